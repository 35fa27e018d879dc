# The seam's contract on Win32 (tests/seam/CMakeLists.txt includes this): the
# fixture as resource TSEAMFORM of the test program's own .rc; the test runs
# under Wine, as every test program of the tree does.
target_sources(seam_contract_test PRIVATE seam_contract.rc ${no_faults})
target_link_libraries(seam_contract_test PRIVATE platform)
