# A GoogleTest program's tests, one ctest test each, listed when ctest starts
# (as gtest_discover_tests in PRE_TEST mode does), with one difference: a
# program that cannot list its tests (not built, does not start, a launcher
# or tool that refuses, a listing that times out) is one failed test named
# <prefix><target>.ListsItsTests, whose output says why, and every other
# test of the run still runs. GoogleTest's own discovery stops ctest there,
# before any test has run and with no summary.
#
#     murkle_discover_tests(target [TEST_PREFIX p] [DISCOVERY_TIMEOUT s]
#                           [TEST_FILTER f] [PROPERTIES name value...])
#
# The listing is kept beside the program and made again only when the program
# or this module's part of the tree changes; a failed listing is never kept.
set(MURKLE_LIST_TESTS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/list-tests.cmake)

function(murkle_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TEST_PREFIX;DISCOVERY_TIMEOUT;TEST_FILTER" "PROPERTIES")
  if(NOT arg_DISCOVERY_TIMEOUT)
    set(arg_DISCOVERY_TIMEOUT 60)
  endif()
  get_property(emulator TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR)
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target})
  # Every value as a bracket argument: lists keep their semicolons, paths
  # their spaces.
  set(values "")
  foreach(pair IN ITEMS
      "executable=$<TARGET_FILE:${target}>" "executor=${emulator}" "working_directory=${CMAKE_CURRENT_BINARY_DIR}"
      "prefix=${arg_TEST_PREFIX}" "target=${target}" "timeout=${arg_DISCOVERY_TIMEOUT}"
      "filter=${arg_TEST_FILTER}" "properties=${arg_PROPERTIES}" "base=${base}")
    string(FIND "${pair}" "=" at)
    string(SUBSTRING "${pair}" 0 ${at} name)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${pair}" ${at} -1 value)
    string(APPEND values "set(listing_${name} [==[${value}]==])\n")
  endforeach()
  file(GENERATE OUTPUT ${base}_listing.cmake
    CONTENT "${values}include([==[${MURKLE_LIST_TESTS_SCRIPT}]==])\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_listing.cmake)
endfunction()

# The one failed test that stands for tests that could not be listed when
# the tree was configured (a runner that does not start, a module that does
# not load): <prefix><what>.ListsItsTests, whose output is `reason`. The
# rest of the tree still builds and its other tests still run.
function(murkle_unlisted_tests what reason)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${what}_listing_failure.txt)
  file(WRITE ${file} "${reason}\n")
  add_test(NAME ${MURKLE_TEST_PREFIX}${what}.ListsItsTests COMMAND sh -c "cat \"$1\" >&2; exit 1" sh ${file})
endfunction()
