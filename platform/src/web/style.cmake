# What clang-tidy checks in the browser's tree (tests/style/CMakeLists.txt
# includes this): the browser backend alone; the rest it compiles, the Linux
# tree checks. Its C library's headers are emscripten's, in the toolchain's
# sysroot.
murkle_clang_tidy_tests(DATABASE ${PROJECT_BINARY_DIR} TARGET wasm32-unknown-emscripten
  SYSROOT ${EMSCRIPTEN_SYSROOT} FILES ${MURKLE_PLATFORM_BACKEND})
