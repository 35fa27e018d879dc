# What clang-tidy checks in the native tree (tests/style/CMakeLists.txt
# includes this): the portable layer and the program's own unit.
murkle_clang_tidy_tests(DATABASE ${PROJECT_BINARY_DIR} FILES ${MURKLE_PLATFORM_PORTABLE} src/murkel1.cpp)
