# murkle-term and its test builds, from src/ of the terminal's tree
# (src/CMakeLists.txt includes this). The form descriptions src/murkle.gresource.xml
# lists are a table of the program's (shared/embedded_resources.hpp).
include(${PROJECT_SOURCE_DIR}/platform/src/shared/embedded-resources.cmake)
murkle_embedded_resources(${CMAKE_CURRENT_BINARY_DIR}/murkle-resources.cpp ${PROJECT_SOURCE_DIR}/src/murkle.gresource.xml
  ${PROJECT_SOURCE_DIR}/src/murkel1.dfm)
add_library(murkle_resources OBJECT ${CMAKE_CURRENT_BINARY_DIR}/murkle-resources.cpp)
target_include_directories(murkle_resources PRIVATE ${PROJECT_SOURCE_DIR}/platform/src/shared)

# murkle-term and its test builds: the same entry, resources and link; `faults`
# is what answers the backend's questions about injected faults.
function(murkle_program name faults)
  add_executable(${name} ${PROJECT_SOURCE_DIR}/src/murkle.cpp $<TARGET_OBJECTS:murkle_resources>)
  target_link_libraries(${name} PRIVATE murkel1 ${faults} platform_library_failures)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
endfunction()
# What the user gets carries no symbols, nor the compiler's name and version
# (which -s leaves in .comment), as Debian strips its own programs. A
# sanitised Debug tree keeps them, for its reports.
murkle_program(murkle-term platform_no_faults)
if(NOT MURKLE_SANITIZED)
  target_link_options(murkle-term PRIVATE $<$<CONFIG:Release>:-s>)
  add_custom_command(TARGET murkle-term POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:murkle-term>
    VERBATIM)
endif()
