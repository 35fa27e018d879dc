# ctest hangs when it starts the first Wine process of a session itself: the
# services Wine launches alongside keep that process's output pipe open, and
# ctest waits for it to close. The windows build's CTestTestfile therefore
# first joins (or starts) a session with all output sent to /dev/null, before
# it discovers or runs any test. scripts/wine-session.sh has normally done this
# already; this makes a bare `ctest --preset windows` safe as well.
find_program(MURKLE_WINESERVER NAMES wineserver NO_CMAKE_FIND_ROOT_PATH)
if(MURKLE_WINE AND MURKLE_WINESERVER)
  set(MURKLE_DEFAULT_WINEPREFIX ${CMAKE_SOURCE_DIR}/build/wineprefix)
  # What every Wine process of the project runs with, from the one place
  # it is written.
  block(PROPAGATE MURKLE_WINEDEBUG MURKLE_WINEDLLOVERRIDES)
  set(environment ${PROJECT_SOURCE_DIR}/scripts/wine-environment.sh)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${environment})
  file(READ ${environment} exports)
  foreach(name WINEDEBUG WINEDLLOVERRIDES)
    if(NOT exports MATCHES "\nexport ${name}=\"?([^\"\n]*)")
      message(FATAL_ERROR "${environment} exports no ${name}")
    endif()
    set(MURKLE_${name} "${CMAKE_MATCH_1}")
  endforeach()
  endblock()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-ctest-session.cmake.in
                 ${CMAKE_BINARY_DIR}/wine-ctest-session.cmake @ONLY)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
               ${CMAKE_BINARY_DIR}/wine-ctest-session.cmake)
endif()
