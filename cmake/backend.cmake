# The one place that says which desktop a build tree is for. Every preset sets
# MURKLE_BACKEND; a tree configured by hand gets it from its toolchain. A
# backend is a folder of platform/src/ with a backend.cmake, and its name is
# the folder's: this file includes the chosen one's, and nothing else in the
# build asks which desktop it is. What the rest of the tree needs to know it
# asks through the variables that file sets:
#
#   MURKLE_TEST_PREFIX       how this tree's tests are told apart in the one
#                            ctest run of scripts/test.sh (native/, linux/...)
#   MURKLE_SANITIZED_TEST_PREFIX  the same for a sanitised tree of the
#                            backend, where it has one beside the other
#   MURKLE_TREE_PARTS        what the tree builds besides platform/ and src/, in
#                            order: folders it adds (tests/seam, tests/style,
#                            its test driver, bench...), .cmake files it
#                            includes at the top (a package's recipe)
#   MURKLE_HAS_PROGRAM       the tree makes murkle and its test builds: the
#                            backend's program.cmake defines murkle_program()
#   MURKLE_PROGRAMS_DIR      where an inner tree of their own builds the
#                            programs, if one does (unset: this tree does)
#   MURKLE_TESTS_UNDER_WINE  the tree's test programs are Windows programs
#   MURKLE_HOST_PATH_PREFIX  what a test program puts before a host path (Wine
#                            shows the host's file system as drive Z:)
#   MURKLE_TREE_WIDE_CHECKS  this tree runs the checks that are the same in
#                            every tree (layout, scripts, the test runner)
#   MURKLE_HARDENED          the tree's optimised builds get the hardening
#                            Debian builds its own programs with
#   MURKLE_GOOGLETEST_COMPILE_OPTIONS  what GoogleTest's own sources are
#                            compiled with besides, where the tree builds them
#
# and, before it is included, this file sets
#   MURKLE_BACKEND_DIR       the backend's folder
#   MURKLE_SANITIZED         the tree is built with the sanitisers (its
#                            preset's flags say so)
#
# A backend's file says first which system its toolchain builds for, with
# murkle_backend_builds_for(system how), `system` as CMAKE_SYSTEM_NAME names
# it and `how` where such a toolchain is had.
#
# The parts of the tree that differ between desktops include the backend's
# file named after them: platform/ its platform.cmake (its sources and
# packages), src/ its program.cmake, tests/seam/ its seam.cmake, tests/style/
# its style.cmake, bench/ its bench.cmake.
set(MURKLE_BACKENDS_DIR ${CMAKE_CURRENT_LIST_DIR}/../platform/src)
cmake_path(NORMAL_PATH MURKLE_BACKENDS_DIR)
file(GLOB registrations RELATIVE ${MURKLE_BACKENDS_DIR} ${MURKLE_BACKENDS_DIR}/*/backend.cmake)
set(MURKLE_BACKENDS "")
foreach(registration IN LISTS registrations)
  cmake_path(GET registration PARENT_PATH name)
  list(APPEND MURKLE_BACKENDS ${name})
endforeach()
unset(registrations)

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
  message(FATAL_ERROR "MURKLE_BACKEND is '${MURKLE_BACKEND}'; it must be one of: ${backends} "
                      "(the folders of platform/src/ with a backend.cmake)")
endif()
unset(backends)

function(murkle_backend_builds_for system how)
  if(NOT CMAKE_SYSTEM_NAME STREQUAL system)
    message(FATAL_ERROR "MURKLE_BACKEND=${MURKLE_BACKEND} builds for ${system} (${how}); "
                        "this tree's toolchain builds for ${CMAKE_SYSTEM_NAME}")
  endif()
endfunction()

set(MURKLE_BACKEND_DIR ${MURKLE_BACKENDS_DIR}/${MURKLE_BACKEND})
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  set(MURKLE_SANITIZED ON)
else()
  set(MURKLE_SANITIZED OFF)
endif()
set(MURKLE_TREE_PARTS "")
set(MURKLE_HAS_PROGRAM OFF)
set(MURKLE_TESTS_UNDER_WINE OFF)
set(MURKLE_HOST_PATH_PREFIX "")
set(MURKLE_TREE_WIDE_CHECKS OFF)
set(MURKLE_HARDENED OFF)
set(MURKLE_GOOGLETEST_COMPILE_OPTIONS "")
unset(MURKLE_PROGRAMS_DIR)
unset(MURKLE_TEST_PREFIX)
unset(MURKLE_SANITIZED_TEST_PREFIX)

include(${MURKLE_BACKEND_DIR}/backend.cmake)

if(MURKLE_SANITIZED AND MURKLE_SANITIZED_TEST_PREFIX)
  set(MURKLE_TEST_PREFIX ${MURKLE_SANITIZED_TEST_PREFIX})
endif()

if(NOT MURKLE_TEST_PREFIX)
  message(FATAL_ERROR "${MURKLE_BACKEND_DIR}/backend.cmake sets no MURKLE_TEST_PREFIX")
endif()
# The inner tree that builds only the programs (MURKLE_PROGRAMS_DIR).
if(MURKLE_PROGRAMS_ONLY AND NOT MURKLE_HAS_PROGRAM)
  message(FATAL_ERROR "MURKLE_PROGRAMS_ONLY builds the programs, and the ${MURKLE_BACKEND} backend has none")
endif()

message(STATUS "murkle: the ${MURKLE_BACKEND} backend; tests named ${MURKLE_TEST_PREFIX}...")
