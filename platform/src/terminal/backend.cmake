# The terminal backend (cmake/backend.cmake includes this): murkle-term on
# ncurses and the host's compiler, its tests probing it from outside in tmux
# (tests/window/terminal), and its Debian package.
murkle_backend_builds_for(${CMAKE_HOST_SYSTEM_NAME} "the host's own compiler")

set(MURKLE_TEST_PREFIX "terminal/")
set(MURKLE_SANITIZED_TEST_PREFIX "terminal-asan/")
set(MURKLE_HAS_PROGRAM ON)
set(MURKLE_TREE_PARTS tests/window/programs tests/seam tests/window/terminal tests/style bench)
# The Debian package of this very build, and the tests that install it; the
# sanitised tree is for its tests alone.
if(NOT MURKLE_SANITIZED)
  list(APPEND MURKLE_TREE_PARTS packaging/debian/murkle-term.cmake tests/package)
endif()

include(${PROJECT_SOURCE_DIR}/platform/src/shared/packed-relocations.cmake)

# Debian's hardening of the day, as the Linux tree's (optimised builds only).
set(MURKLE_HARDENED ON)
