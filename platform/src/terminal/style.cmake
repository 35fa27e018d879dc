# What clang-tidy checks in the terminal's tree (tests/style/CMakeLists.txt
# includes this): the terminal backend alone; the rest it compiles, the Linux
# tree checks. The sanitised tree compiles the same, so only the terminal one.
if(NOT MURKLE_SANITIZED)
  murkle_clang_tidy_tests(DATABASE ${PROJECT_BINARY_DIR} FILES ${MURKLE_PLATFORM_BACKEND})
endif()
