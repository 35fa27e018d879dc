# The test drivers written in Python (unittest) as ctest tests, one a test
# method, run by Debian's Python:
#
#     murkle_python_tests(module [SUFFIX s] [TIMEOUT seconds]
#                         [LAUNCHER words...] [PYTHON_OPTIONS words...]
#                         [ENVIRONMENT name=value...])
#
# adds <prefix><Class>.<method><s> for each `def test_<method>` of each
# `class <Class>` in <module>.py of the folder that calls it, started through
# LAUNCHER (a session of its own, say) in that folder, with ENVIRONMENT.
find_program(MURKLE_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

function(murkle_python_tests module)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SUFFIX;TIMEOUT" "LAUNCHER;PYTHON_OPTIONS;ENVIRONMENT")
  set(file ${CMAKE_CURRENT_SOURCE_DIR}/${module}.py)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(STRINGS ${file} lines REGEX "^class [A-Za-z]+|^    def test_")
  foreach(line IN LISTS lines)
    if(line MATCHES "^class ([A-Za-z]+)")
      set(class ${CMAKE_MATCH_1})
    elseif(line MATCHES "def test_([A-Za-z0-9_]+)")
      set(method ${CMAKE_MATCH_1})
      set(name ${MURKLE_TEST_PREFIX}${class}.${method}${arg_SUFFIX})
      add_test(NAME ${name}
        COMMAND ${arg_LAUNCHER} ${MURKLE_SYSTEM_PYTHON} ${arg_PYTHON_OPTIONS} -m unittest ${module}.${class}.test_${method}
        WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
      set_tests_properties(${name} PROPERTIES
        TIMEOUT ${arg_TIMEOUT}
        ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1;${arg_ENVIRONMENT}")
    endif()
  endforeach()
endfunction()
