# Read by ctest as it starts, through a program's <target>_listing.cmake
# (cmake/test-listing.cmake, which sets the listing_* variables): the
# program's tests, listed now or kept from the last listing, or the one
# failed test that says why they could not be listed.
set(tests_file "${listing_base}_tests.cmake")
set(reason_file "${listing_base}_listing_failure.txt")

function(listing_argument out value)
  set(${out} "[==[${value}]==]" PARENT_SCOPE)
endfunction()

# The listing GoogleTest prints: "Suite." lines, each followed by its tests
# indented by two spaces; "  # GetParam() = ..." and the like are comments.
function(listing_write output)
  set(script "")
  set(suite "")
  string(REPLACE ";" "\\;" output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE " *#.*" "" line "${line}")
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.$")
      set(suite "${CMAKE_MATCH_1}")
    elseif(suite AND line MATCHES "^  ([A-Za-z_][A-Za-z0-9_/]*)$")
      set(test "${CMAKE_MATCH_1}")
      listing_argument(name "${listing_prefix}${suite}.${test}")
      set(command "")
      foreach(word IN LISTS listing_executor ITEMS "${listing_executable}" "--gtest_filter=${suite}.${test}"
          --gtest_also_run_disabled_tests)
        listing_argument(word "${word}")
        string(APPEND command " ${word}")
      endforeach()
      set(properties "")
      foreach(word IN LISTS listing_properties)
        listing_argument(word "${word}")
        string(APPEND properties " ${word}")
      endforeach()
      listing_argument(directory "${listing_working_directory}")
      string(APPEND script "add_test(${name}${command})\n"
        "set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY ${directory}"
        " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]${properties})\n")
    endif()
  endforeach()
  if(script STREQUAL "")
    set(listing_reason "it listed no tests" PARENT_SCOPE)
    return()
  endif()
  file(WRITE "${tests_file}" "${script}")
endfunction()

set(listing_reason "")
if(NOT EXISTS "${tests_file}" OR
   NOT "${tests_file}" IS_NEWER_THAN "${listing_executable}" OR
   NOT "${tests_file}" IS_NEWER_THAN "${listing_base}_listing.cmake" OR
   NOT "${tests_file}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}")
  file(REMOVE "${tests_file}")
  if(NOT EXISTS "${listing_executable}")
    set(listing_reason "${listing_executable} was not built")
  else()
    set(filter "")
    if(listing_filter)
      set(filter "--gtest_filter=${listing_filter}")
    endif()
    execute_process(
      COMMAND ${listing_executor} "${listing_executable}" --gtest_list_tests ${filter}
      WORKING_DIRECTORY "${listing_working_directory}"
      TIMEOUT ${listing_timeout}
      OUTPUT_VARIABLE output
      ERROR_VARIABLE errors
      RESULT_VARIABLE result)
    if(NOT result STREQUAL "0")
      string(JOIN " " command ${listing_executor} "${listing_executable}" --gtest_list_tests ${filter})
      set(listing_reason "${command}\nended with: ${result}\nits output:\n${output}${errors}")
    else()
      listing_write("${output}")
      if(listing_reason)
        set(listing_reason "${listing_executable} --gtest_list_tests: ${listing_reason}; its output:\n${output}${errors}")
      endif()
    endif()
  endif()
endif()

if(EXISTS "${tests_file}")
  include("${tests_file}")
else()
  file(WRITE "${reason_file}" "The tests of ${listing_target} could not be listed: ${listing_reason}\n")
  add_test("${listing_prefix}${listing_target}.ListsItsTests" sh -c "cat \"$1\" >&2; exit 1" sh "${reason_file}")
endif()
