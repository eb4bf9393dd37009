# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cpack on the staged files before it packs them: adds the files only the
# Debian package carries (CPACK_KIVO_DEBIAN_FILES, each SOURCE=PATH-IN-PACKAGE) and
# strips the program of its symbols and of the compiler's notes, as Debian strips
# the programs it ships.
foreach(entry IN LISTS CPACK_KIVO_DEBIAN_FILES)
    string(REGEX MATCH "^([^=]+)=(.+)$" matched "${entry}")
    configure_file("${CMAKE_MATCH_1}" "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${CMAKE_MATCH_2}" COPYONLY)
endforeach()
execute_process(
    COMMAND "${CPACK_KIVO_STRIP}" --remove-section=.comment --remove-section=.note --strip-unneeded
        "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/kivo"
    COMMAND_ERROR_IS_FATAL ANY)
