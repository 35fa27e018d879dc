# ctest hangs when it starts the first Wine process of a session itself: the
# services Wine launches alongside keep that process's output pipe open, and
# ctest waits for it to close. The windows build's CTestTestfile therefore
# first joins (or starts) a session with all output sent to /dev/null, before
# it discovers or runs any test. scripts/wine-session.sh has normally done this
# already; this makes a bare `ctest --preset windows` safe as well.
find_program(MURKLE_WINESERVER NAMES wineserver NO_CMAKE_FIND_ROOT_PATH)
if(MURKLE_WINE AND MURKLE_WINESERVER)
  set(MURKLE_DEFAULT_WINEPREFIX ${CMAKE_SOURCE_DIR}/build/wineprefix)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-ctest-session.cmake.in
                 ${CMAKE_BINARY_DIR}/wine-ctest-session.cmake @ONLY)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
               ${CMAKE_BINARY_DIR}/wine-ctest-session.cmake)
endif()
