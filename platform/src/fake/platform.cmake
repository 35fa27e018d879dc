# No desktop's part of platform/ (platform/CMakeLists.txt includes this): the
# portable classes are the whole library, and the stand-in (CMakeLists.txt
# here) supplies the desktop to what links them.
add_library(platform ALIAS platform_portable)

# What links the program's units without being the program (the unit tests,
# the benchmark).
add_library(murkle_test_desktop INTERFACE)
target_link_libraries(murkle_test_desktop INTERFACE fake_desktop)
