# The seam's contract on GTK 3 (tests/seam/CMakeLists.txt includes this): the
# fixture as resource TSEAMFORM compiled in by glib-compile-resources, as the
# program's form is.
set(resources_c ${CMAKE_CURRENT_BINARY_DIR}/seam-resources.c)
add_custom_command(
  OUTPUT ${resources_c}
  COMMAND ${GLIB_COMPILE_RESOURCES} --generate-source --c-name seam
    --sourcedir ${CMAKE_CURRENT_SOURCE_DIR} --target ${resources_c}
    ${CMAKE_CURRENT_SOURCE_DIR}/seam.gresource.xml
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/seam.gresource.xml ${MURKLE_SEAM_FORM}
  VERBATIM)
add_library(seam_resources OBJECT ${resources_c})
target_link_libraries(seam_resources PRIVATE PkgConfig::GTK3)
target_compile_options(seam_resources PRIVATE -w)
target_sources(seam_contract_test PRIVATE $<TARGET_OBJECTS:seam_resources> ${no_faults})
target_link_libraries(seam_contract_test PRIVATE platform)

# GTK needs a display: the test program, listing its cases included, runs
# on one of its own (with no window manager: nothing is shown). In the
# sanitised tree, any sanitiser's report fails it too.
set(launcher bash ${PROJECT_SOURCE_DIR}/tests/window/x11/session.sh --no-window-manager)
if(MURKLE_SANITIZED)
  set(launcher bash ${PROJECT_SOURCE_DIR}/tests/window/x11/sanitized.sh ${launcher})
endif()
set_target_properties(seam_contract_test PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
