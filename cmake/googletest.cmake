# GoogleTest for this build: Debian's prebuilt libraries natively, and for the
# Windows build the sources Debian ships in /usr/src/googletest, compiled with
# the cross toolchain. Either way the targets are GTest::gtest, GTest::gtest_main
# and GTest::gmock. Which one is a question of the toolchain, not of the
# desktop: Debian's libraries are built for the host.
include(GoogleTest)
# Its tests listed so that a program that cannot list them fails alone.
include(${CMAKE_CURRENT_LIST_DIR}/test-listing.cmake)

if(CMAKE_CROSSCOMPILING)
  set(MURKLE_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH
      "GoogleTest sources to build with the cross toolchain")
  if(NOT EXISTS ${MURKLE_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found in ${MURKLE_GOOGLETEST_SOURCE_DIR} "
                        "(Debian package googletest; scripts/setup.sh installs it)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  # Only what a test links gets built. Its warnings are not ours to fix: the
  # presets make the project's own an error, never GoogleTest's.
  block()
    set(CMAKE_COMPILE_WARNING_AS_ERROR OFF)
    add_subdirectory(${MURKLE_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  endblock()
  # What the backend builds them with besides (cmake/backend.cmake).
  if(MURKLE_GOOGLETEST_COMPILE_OPTIONS)
    foreach(target gtest gtest_main gmock gmock_main)
      target_compile_options(${target} PRIVATE ${MURKLE_GOOGLETEST_COMPILE_OPTIONS})
    endforeach()
  endif()
else()
  find_package(GTest REQUIRED)
endif()
