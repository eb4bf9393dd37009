# Run by cpack on the staged files: strips the program of its symbols and of the
# compiler's notes, as Debian strips the programs it ships.
execute_process(
    COMMAND "${CPACK_KIVO_STRIP}" --remove-section=.comment --remove-section=.note --strip-unneeded
        "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/kivo"
    COMMAND_ERROR_IS_FATAL ANY)
