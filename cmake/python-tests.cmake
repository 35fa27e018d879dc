# A folder's Python window tests as ctest tests, one per test method, found
# by unittest's own loader (tests/window/list_tests.py) when the tree is
# configured, and again when a module of the folder changes or one is added.
#
#     murkle_python_tests(module [SUFFIX s] [TIMEOUT seconds] [DIRECTORY folder]
#                         [LAUNCHER words...] [PYTHON_OPTIONS words...]
#                         [ENVIRONMENT name=value...])
#
# Each test of `module` (module.py in `folder`, this one unless told)
# becomes <prefix><Class>.<Method><suffix>, run as `LAUNCHER python3
# PYTHON_OPTIONS -m unittest module.Class.test_Method` there. Every test knows, in
# MURKLE_TESTS_HERE, the file that names (Class.Method) each test made so
# from its folder.
find_program(MURKLE_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/test-listing.cmake)
set(MURKLE_PYTHON_LISTER ${CMAKE_CURRENT_LIST_DIR}/../tests/window/list_tests.py)

function(murkle_python_tests module)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SUFFIX;TIMEOUT;DIRECTORY" "LAUNCHER;PYTHON_OPTIONS;ENVIRONMENT")
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 120)
  endif()
  set(folder ${CMAKE_CURRENT_SOURCE_DIR})
  if(arg_DIRECTORY)
    set(folder ${arg_DIRECTORY})
  endif()
  file(RELATIVE_PATH key ${PROJECT_SOURCE_DIR} ${folder})
  string(MAKE_C_IDENTIFIER "${key}" key)
  get_property(listed DIRECTORY PROPERTY MURKLE_PYTHON_TESTS_${key} SET)
  if(NOT listed)
    file(GLOB modules CONFIGURE_DEPENDS ${folder}/*_test.py)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${modules})
    # -B: nothing written into the sources.
    execute_process(
      COMMAND ${MURKLE_SYSTEM_PYTHON} -B -W ignore::DeprecationWarning ${MURKLE_PYTHON_LISTER} ${folder}
      WORKING_DIRECTORY ${folder}
      OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
    set(ids "")
    if(result STREQUAL "0")
      string(REGEX REPLACE "\n$" "" output "${output}")
      string(REPLACE "\n" ";" ids "${output}")
    else()
      get_filename_component(what ${folder} NAME)
      murkle_unlisted_tests(${what} "The tests in ${folder} could not be listed (${result}; scripts/setup.sh installs \
what they need):\n${errors}")
      set(ids FAILED)
    endif()
    set_property(DIRECTORY PROPERTY MURKLE_PYTHON_TESTS_${key} ${ids})
  endif()
  get_property(ids DIRECTORY PROPERTY MURKLE_PYTHON_TESTS_${key})
  if(ids STREQUAL "FAILED")
    return()
  endif()

  set(here ${CMAKE_CURRENT_BINARY_DIR}/python_tests_${key}.txt)
  set(made 0)
  foreach(id IN LISTS ids)
    if(NOT id MATCHES "^${module}\\.([A-Za-z0-9_]+)\\.test_([A-Za-z0-9_]+)$")
      continue()
    endif()
    set(test ${CMAKE_MATCH_1}.${CMAKE_MATCH_2})
    set(name ${MURKLE_TEST_PREFIX}${test}${arg_SUFFIX})
    add_test(NAME ${name}
      COMMAND ${arg_LAUNCHER} ${MURKLE_SYSTEM_PYTHON} ${arg_PYTHON_OPTIONS} -m unittest ${id}
      WORKING_DIRECTORY ${folder})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${arg_TIMEOUT})
    set_property(TEST ${name} PROPERTY ENVIRONMENT
      PYTHONDONTWRITEBYTECODE=1 MURKLE_TESTS_HERE=${here} ${arg_ENVIRONMENT})
    set_property(DIRECTORY APPEND PROPERTY MURKLE_PYTHON_TESTS_MADE_${key} ${test})
    math(EXPR made "${made} + 1")
  endforeach()
  if(made EQUAL 0)
    message(FATAL_ERROR "${module}.py in ${folder} holds no tests unittest finds")
  endif()

  get_property(tests DIRECTORY PROPERTY MURKLE_PYTHON_TESTS_MADE_${key})
  list(REMOVE_DUPLICATES tests)
  list(JOIN tests "\n" tests)
  file(CONFIGURE OUTPUT ${here} CONTENT "${tests}\n" @ONLY)
endfunction()
