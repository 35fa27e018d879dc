# The seam's contract on the stand-in (tests/seam/CMakeLists.txt includes
# this): the fixture as the stand-in's resource (seam_resources.cpp).
target_sources(seam_contract_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/seam_resources.cpp)
target_link_libraries(seam_contract_test PRIVATE fake_desktop platform_portable)
