# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cpack on the staged files before it packs them: adds the files only the
# Debian package carries (CPACK_KIVO_DEBIAN_FILES, each SOURCE=PATH-IN-PACKAGE) and
# strips the program of its symbols and of the compiler's notes, as Debian strips
# the programs it ships.
# Their modes are set here: a source file's own follows the umask of whoever
# unpacked the tree.
foreach(entry IN LISTS CPACK_KIVO_DEBIAN_FILES)
    string(REGEX MATCH "^([^=]+)=(.+)$" matched "${entry}")
    set(source "${CMAKE_MATCH_1}")
    set(target "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${CMAKE_MATCH_2}")
    get_filename_component(folder "${target}" DIRECTORY)
    get_filename_component(name "${source}" NAME)
    file(COPY "${source}" DESTINATION "${folder}"
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    if(NOT "${folder}/${name}" STREQUAL "${target}")
        file(RENAME "${folder}/${name}" "${target}")
    endif()
endforeach()
execute_process(
    COMMAND "${CPACK_KIVO_STRIP}" --remove-section=.comment --remove-section=.note --strip-unneeded
        "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/kivo"
    COMMAND_ERROR_IS_FATAL ANY)
