# The seam's contract on the stand-in (tests/seam/CMakeLists.txt includes
# this): the fixture as the stand-in's resource, in fake_resources.cpp there.
target_sources(seam_contract_test PRIVATE fake_resources.cpp)
target_link_libraries(seam_contract_test PRIVATE fake_desktop platform_portable)
