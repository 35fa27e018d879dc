# The seam's contract on Win32 (tests/seam/CMakeLists.txt includes this): the
# fixture as resource TSEAMFORM of the test program's own resources
# (seam_contract.rc, which finds it in tests/seam/); the test runs under
# Wine, as every test program of the tree does.
target_sources(seam_contract_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/seam_contract.rc ${no_faults})
target_include_directories(seam_contract_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(seam_contract_test PRIVATE platform)
