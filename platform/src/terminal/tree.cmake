# The terminal's tree: murkle-term on the terminal backend, its fault-injecting
# test build, the seam's contract and the tests that probe the program from
# outside in tmux. Included by the top CMakeLists.txt when MURKLE_BACKEND is terminal.
include(cmake/googletest.cmake)
add_compile_options(-Wall -Wextra)
# Debian's hardening of the day, as the Linux tree's (optimised builds only).
include(cmake/hardening.cmake)
add_subdirectory(platform)
add_subdirectory(src)

# The form descriptions src/murkle.gresource.xml lists, as a table of the program's.
set(MURKLE_TERMINAL_FOLDER ${PROJECT_SOURCE_DIR}/platform/src/terminal)
function(murkle_terminal_resources output list)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DLIST=${list} -DOUTPUT=${output} -P ${MURKLE_TERMINAL_FOLDER}/resources.cmake
    DEPENDS ${list} ${MURKLE_TERMINAL_FOLDER}/resources.cmake ${ARGN}
    VERBATIM)
endfunction()
murkle_terminal_resources(${PROJECT_BINARY_DIR}/src/murkle-resources.cpp ${PROJECT_SOURCE_DIR}/src/murkle.gresource.xml
  ${PROJECT_SOURCE_DIR}/src/murkel1.dfm)
add_library(murkle_resources OBJECT ${PROJECT_BINARY_DIR}/src/murkle-resources.cpp)
target_include_directories(murkle_resources PRIVATE ${PROJECT_SOURCE_DIR}/platform/src/shared)

# murkle-term and its test builds: the same entry, resources and link; `faults`
# is what answers the backend's questions about injected faults.
function(murkle_program name faults)
  add_executable(${name} ${PROJECT_SOURCE_DIR}/src/murkle.cpp $<TARGET_OBJECTS:murkle_resources>)
  target_link_libraries(${name} PRIVATE murkel1 ${faults} platform_library_failures)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
endfunction()
murkle_program(murkle-term platform_no_faults)
target_link_options(murkle-term PRIVATE $<$<CONFIG:Release>:-s>)

add_subdirectory(tests/window/programs)
add_subdirectory(tests/seam)
add_subdirectory(tests/window/terminal)
add_subdirectory(tests/style)
