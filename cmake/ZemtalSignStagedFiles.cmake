# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) once the release is installed into its staging folder
# and before NSIS packs it: signs the program, the DLLs and the plugins there, when a
# certificate is given (scripts/sign-windows does nothing otherwise).
file(GLOB_RECURSE files ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.exe
  ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.dll)
execute_process(COMMAND ${CPACK_ZEMTAL_SIGN} ${files} COMMAND_ERROR_IS_FATAL ANY)
