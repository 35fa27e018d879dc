# murkle for Linux and its test builds, from src/ of the linux tree
# (src/CMakeLists.txt includes this). The form
# description is compiled into the executable by glib-compile-resources, GLib's
# own way: read-only data, registered when the program starts.
# The version, which --version prints, is the project's, written into the
# build tree.
find_program(GLIB_COMPILE_RESOURCES glib-compile-resources REQUIRED)
set(MURKLE_RESOURCES_C ${CMAKE_CURRENT_BINARY_DIR}/murkle-resources.c)
set(MURKLE_VERSION_FILE ${CMAKE_CURRENT_BINARY_DIR}/resources/murkle_version.txt)
file(CONFIGURE OUTPUT ${MURKLE_VERSION_FILE} CONTENT "@PROJECT_VERSION@\n" @ONLY)
add_custom_command(
  OUTPUT ${MURKLE_RESOURCES_C}
  COMMAND ${GLIB_COMPILE_RESOURCES} --generate-source --c-name murkle
    --sourcedir ${PROJECT_SOURCE_DIR}/src --sourcedir ${CMAKE_CURRENT_BINARY_DIR}/resources
    --target ${MURKLE_RESOURCES_C} ${PROJECT_SOURCE_DIR}/src/murkle.gresource.xml
  DEPENDS ${PROJECT_SOURCE_DIR}/src/murkle.gresource.xml ${PROJECT_SOURCE_DIR}/src/murkel1.dfm
    ${PROJECT_SOURCE_DIR}/src/murkle.ico ${MURKLE_VERSION_FILE}
  VERBATIM)
add_library(murkle_resources OBJECT ${MURKLE_RESOURCES_C})
target_link_libraries(murkle_resources PRIVATE PkgConfig::GTK3)
# Generated code: its warnings are not ours to fix.
target_compile_options(murkle_resources PRIVATE -w)

# murkle and its test builds: the same entry, resources and link; `faults` is
# what answers the backend's questions about injected faults.
function(murkle_program name faults)
  add_executable(${name} ${PROJECT_SOURCE_DIR}/src/murkle.cpp $<TARGET_OBJECTS:murkle_resources>)
  target_link_libraries(${name} PRIVATE murkel1 ${faults} platform_library_failures)
  target_link_options(${name} PRIVATE -flto)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
endfunction()

# What the user gets carries no symbols, nor the compiler's name and version
# (which -s leaves in .comment), as Debian strips its own programs. A
# sanitised Debug tree keeps them, for its reports.
murkle_program(murkle platform_no_faults)
target_link_options(murkle PRIVATE $<$<CONFIG:Release>:-s>)
add_custom_command(TARGET murkle POST_BUILD
  COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:murkle>
  VERBATIM)
