# The seam's contract on the terminal backend (tests/seam/CMakeLists.txt
# includes this): the fixture as resource TSEAMFORM in a table made as the
# program's is, and the test run in a terminal of its own (tmux).
murkle_embedded_resources(${CMAKE_CURRENT_BINARY_DIR}/seam-resources.cpp ${CMAKE_CURRENT_SOURCE_DIR}/seam.gresource.xml
  ${MURKLE_SEAM_FORM})
target_sources(seam_contract_test PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/seam-resources.cpp ${no_faults})
target_include_directories(seam_contract_test PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(seam_contract_test PRIVATE platform)
set_target_properties(seam_contract_test PROPERTIES CROSSCOMPILING_EMULATOR
  "bash;${PROJECT_SOURCE_DIR}/tests/window/terminal/in_terminal.sh")
