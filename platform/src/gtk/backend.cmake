# The GTK 3 backend (cmake/backend.cmake includes this): murkle for Linux on
# the host's compiler, its tests probing it from outside on a desktop of
# their own (tests/window/x11), and its Debian package.
murkle_backend_builds_for(${CMAKE_HOST_SYSTEM_NAME} "the host's own compiler")

set(MURKLE_TEST_PREFIX "linux/")
# The sanitised Linux tree (linux-asan) runs the same tests as the linux one.
set(MURKLE_SANITIZED_TEST_PREFIX "linux-asan/")
set(MURKLE_HAS_PROGRAM ON)
set(MURKLE_TREE_PARTS tests/window/programs tests/window/x11 tests/seam tests/style bench)
# The Debian package of this very build, and the tests that install it; the
# sanitised tree is for its tests alone.
if(NOT MURKLE_SANITIZED)
  list(APPEND MURKLE_TREE_PARTS packaging/debian/cpack.cmake tests/package)
endif()

include(${PROJECT_SOURCE_DIR}/platform/src/shared/packed-relocations.cmake)
# Debian's hardening of the day (cmake/hardening.cmake), but for the
# sanitised tree.
if(NOT MURKLE_SANITIZED)
  set(MURKLE_HARDENED ON)
endif()
