# What clang-tidy checks in the Linux tree (tests/style/CMakeLists.txt
# includes this): the GTK backend and the program's entry and faults; the
# sanitised tree compiles the same, so only the linux one.
if(NOT MURKLE_SANITIZED)
  murkle_clang_tidy_tests(DATABASE ${PROJECT_BINARY_DIR} FILES ${MURKLE_PLATFORM_BACKEND} ${MURKLE_CLANG_TIDY_PROGRAM_FILES})
endif()
