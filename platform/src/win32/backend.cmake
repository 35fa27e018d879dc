# The Win32 backend (cmake/backend.cmake includes this): cross-compiled with
# mingw-w64 (cmake/mingw-w64-*.cmake, the windows presets), its
# programs built in an inner tree of their own (programs.cmake), its tests run
# under Wine, the release's zip and installer packed and tested here.
murkle_backend_builds_for(Windows "cmake/mingw-w64-x86_64.cmake or cmake/mingw-w64-i686.cmake; the windows presets")

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(MURKLE_TEST_PREFIX "windows-x86/")
else()
  set(MURKLE_TEST_PREFIX "windows-x64/")
endif()
set(MURKLE_HAS_PROGRAM ON)
if(NOT MURKLE_PROGRAMS_ONLY)
  set(MURKLE_PROGRAMS_DIR ${PROJECT_BINARY_DIR}/programs)
endif()
set(MURKLE_TESTS_UNDER_WINE ON)
set(MURKLE_HOST_PATH_PREFIX "Z:")
# The unit tests against msvcrt's rand(), the seam's contract, the Wine
# prefixes the window tests need, the window tests, the release's packages,
# the soak run and the benchmarks against a bare Win32 floor.
set(MURKLE_TREE_PARTS tests/unit tests/seam tests/wine_prefix tests/window/win32 tests/release tests/style tests/soak bench)

# Test executables (and GoogleTest's discovery) run through Wine, by way of
# a launcher that copes with Wine's own failures to start a program.
find_program(MURKLE_WINE NAMES wine NO_CMAKE_FIND_ROOT_PATH)
if(MURKLE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-emulator.sh)
  if(NOT MURKLE_PROGRAMS_ONLY)
    include(${CMAKE_CURRENT_LIST_DIR}/wine-ctest.cmake)
  endif()
else()
  message(WARNING "wine not found: Windows tests cannot run (scripts/setup.sh installs it)")
endif()
