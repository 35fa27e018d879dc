# Run by cpack once the files are staged (CPACK_PRE_BUILD_SCRIPTS). CPack's
# zip stores each file's time as it finds it, which would make every build's
# zip differ: the staged files take the time of the commit instead
# (SOURCE_DATE_EPOCH, which packaging/make-packages.cmake sets).
if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not set to a number of seconds")
endif()
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
if(NOT staged)
  message(FATAL_ERROR "nothing staged in '${CPACK_TEMPORARY_DIRECTORY}'")
endif()
execute_process(COMMAND touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" ${staged} COMMAND_ERROR_IS_FATAL ANY)
