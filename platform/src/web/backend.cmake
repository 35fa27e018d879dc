# The browser backend (cmake/backend.cmake includes this): the page
# (murkle.js, murkle.wasm and the project's own index.html) built with
# Debian's emscripten, and the tests that drive it in Chromium
# (tests/window/web).
murkle_backend_builds_for(Emscripten "emscripten's toolchain: configure with emcmake, or the web preset")

set(MURKLE_TEST_PREFIX "web/")
set(MURKLE_HAS_PROGRAM ON)
set(MURKLE_TREE_PARTS tests/window/programs tests/window/web tests/seam tests/style)

# C++ exceptions as JavaScript exceptions: with WebAssembly's own, Asyncify
# (docs/design.md) crashes this emscripten's wasm-opt. GoogleTest is built
# so too, and without threads: the page's program has none.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
# Only the page is linked whole (link-time optimisation, in the preset):
# GoogleTest gains nothing from it and would take most of the build.
set(MURKLE_GOOGLETEST_COMPILE_OPTIONS -fno-lto)

include(${CMAKE_CURRENT_LIST_DIR}/node.cmake)
