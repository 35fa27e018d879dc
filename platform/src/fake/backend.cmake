# No desktop (cmake/backend.cmake includes this): the unit tests' stand-in
# (fake_desktop.cpp), on the host's compiler. Its tree (the native preset,
# and the bench preset's optimised one) has the program's units but no
# program, and runs what is the same in every tree once.
murkle_backend_builds_for(${CMAKE_HOST_SYSTEM_NAME} "the host's own compiler")

set(MURKLE_TEST_PREFIX "native/")
set(MURKLE_TREE_WIDE_CHECKS ON)
# The unit tests against glibc's rand(), the seam's contract on the stand-in,
# the frame's benchmark, the test runner's own test, the style checks and the
# form descriptions from the fuzzer.
set(MURKLE_TREE_PARTS tests/unit tests/seam tests/benchmark tests/runner tests/style tests/fuzz)
