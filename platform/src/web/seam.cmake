# The seam's contract in the browser (tests/seam/CMakeLists.txt includes
# this): the fixture as resource TSEAMFORM in a table made from
# seam.gresource.xml, as the program's forms are; the file itself, for the
# test to compare with, in the program's own file system at the path
# MURKLE_SEAM_FORM names.
set(resources_cpp ${CMAKE_CURRENT_BINARY_DIR}/seam-resources.cpp)
murkle_embedded_resources(${resources_cpp} ${CMAKE_CURRENT_SOURCE_DIR}/seam.gresource.xml ${MURKLE_SEAM_FORM})
target_sources(seam_contract_test PRIVATE ${resources_cpp} ${no_faults})
target_include_directories(seam_contract_test PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(seam_contract_test PRIVATE platform)
target_link_options(seam_contract_test PRIVATE
  "SHELL:--js-library ${CMAKE_CURRENT_LIST_DIR}/dom.js"
  "SHELL:--embed-file ${MURKLE_SEAM_FORM}@${MURKLE_SEAM_FORM}"
  -sEXIT_RUNTIME=1 -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1
  # A test program, not a page: optimising GoogleTest whole for size would
  # take most of the tree's build.
  -O1)
set_target_properties(seam_contract_test PROPERTIES LINK_DEPENDS
  "${CMAKE_CURRENT_LIST_DIR}/dom.js;${MURKLE_SEAM_FORM}")

# In a page of headless Chromium, listing included, driven from the pinned
# Node (node.cmake).
set_target_properties(seam_contract_test PROPERTIES CROSSCOMPILING_EMULATOR
  "${MURKLE_NODE};${PROJECT_SOURCE_DIR}/tests/window/web/run_in_page.js")
