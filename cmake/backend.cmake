# The one place that says which desktop a build tree is for. Every preset sets
# MURKLE_BACKEND; a tree configured by hand gets it from its toolchain. All
# else that differs between trees follows from it here, and the CMake files
# below ask these variables, never the toolchain, which desktop they build for:
#
#   win32  the Win32 backend, cross-compiled with mingw-w64; tests run under Wine
#   gtk    the GTK 3 backend, the host's compiler; tests probe it from outside
#   web    the browser backend, Debian's emscripten
#   terminal  the terminal backend on ncurses, the host's compiler; tests probe it in tmux
#   fake   no desktop: the unit tests' stand-in (platform/src/fake/)
#
# What follows from it:
#   MURKLE_TEST_PREFIX       how this tree's tests are told apart in the one
#                            ctest run of scripts/test.sh
#   MURKLE_TESTS_UNDER_WINE  the tree's test programs are Windows programs
#   MURKLE_HOST_PATH_PREFIX  what a test program puts before a host path (Wine
#                            shows the host's file system as drive Z:)
#   MURKLE_SANITIZED         the tree is built with the sanitisers (the native
#                            and linux-asan presets' flags say so)
set(MURKLE_BACKENDS win32 gtk web fake terminal)

if(WIN32)
  set(default win32)
elseif(EMSCRIPTEN)
  set(default web)
else()
  set(default fake)
endif()
list(JOIN MURKLE_BACKENDS ", " backends)
set(MURKLE_BACKEND ${default} CACHE STRING "The desktop this tree builds for: ${backends}")
set_property(CACHE MURKLE_BACKEND PROPERTY STRINGS ${MURKLE_BACKENDS})
unset(default)

if(NOT MURKLE_BACKEND IN_LIST MURKLE_BACKENDS)
  message(FATAL_ERROR "MURKLE_BACKEND is '${MURKLE_BACKEND}'; it must be one of: ${backends}")
endif()
unset(backends)

# A backend builds only with the toolchain of its desktop.
if(MURKLE_BACKEND STREQUAL "win32" AND NOT WIN32)
  message(FATAL_ERROR "MURKLE_BACKEND=win32 needs a Windows toolchain "
                      "(cmake/mingw-w64-x86_64.cmake or cmake/mingw-w64-i686.cmake; the windows presets)")
elseif(MURKLE_BACKEND STREQUAL "web" AND NOT EMSCRIPTEN)
  message(FATAL_ERROR "MURKLE_BACKEND=web needs emscripten's toolchain (configure with emcmake)")
elseif(MURKLE_BACKEND MATCHES "^(gtk|fake|terminal)$" AND (WIN32 OR EMSCRIPTEN))
  message(FATAL_ERROR "MURKLE_BACKEND=${MURKLE_BACKEND} builds with the host's compiler, "
                      "not for ${CMAKE_SYSTEM_NAME}")
endif()

# The inner tree that builds only the Windows executables (cmake/programs.cmake).
if(MURKLE_PROGRAMS_ONLY AND NOT MURKLE_BACKEND STREQUAL "win32")
  message(FATAL_ERROR "MURKLE_PROGRAMS_ONLY is the Windows trees' inner tree; MURKLE_BACKEND is ${MURKLE_BACKEND}")
endif()

set(MURKLE_TESTS_UNDER_WINE OFF)
set(MURKLE_HOST_PATH_PREFIX "")
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  set(MURKLE_SANITIZED ON)
else()
  set(MURKLE_SANITIZED OFF)
endif()
if(MURKLE_BACKEND STREQUAL "win32")
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(MURKLE_TEST_PREFIX "windows-x86/")
  else()
    set(MURKLE_TEST_PREFIX "windows-x64/")
  endif()
  set(MURKLE_TESTS_UNDER_WINE ON)
  set(MURKLE_HOST_PATH_PREFIX "Z:")
elseif(MURKLE_BACKEND STREQUAL "gtk" AND MURKLE_SANITIZED)
  # The sanitised Linux tree (linux-asan) runs the same tests as the linux one.
  set(MURKLE_TEST_PREFIX "linux-asan/")
elseif(MURKLE_BACKEND STREQUAL "gtk")
  set(MURKLE_TEST_PREFIX "linux/")
elseif(MURKLE_BACKEND STREQUAL "terminal" AND MURKLE_SANITIZED)
  set(MURKLE_TEST_PREFIX "terminal-asan/")
elseif(MURKLE_BACKEND STREQUAL "terminal")
  set(MURKLE_TEST_PREFIX "terminal/")
elseif(MURKLE_BACKEND STREQUAL "web")
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/platform/src/web)
    message(FATAL_ERROR "MURKLE_BACKEND=web: the browser backend, platform/src/web/, is not in this tree yet")
  endif()
  set(MURKLE_TEST_PREFIX "web/")
else()
  set(MURKLE_TEST_PREFIX "native/")
endif()

message(STATUS "murkle: the ${MURKLE_BACKEND} backend; tests named ${MURKLE_TEST_PREFIX}...")
