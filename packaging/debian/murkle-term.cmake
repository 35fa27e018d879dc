# The Debian package murkle-term, packed by CPack's DEB generator from the
# terminal tree: the very murkle-term the terminal tests run, with its manual
# page, for a machine with no desktop (a server, one reached over SSH). It
# depends on the C library and ncurses alone: the C++ runtime and GCC's
# support library are linked into the program, so that such a machine needs
# no compiler's runtime for it, and what dpkg-shlibdeps finds is all it asks
# for. Every build of the tree packs it into packages/ whenever what it holds
# changes; scripts/release.sh copies it into the release.
set(MURKLE_DEB_PACKAGE murkle-term)
set(MURKLE_DEB_PROGRAM murkle-term)
target_link_options(murkle-term PRIVATE -static-libstdc++ -static-libgcc)

include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)

set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "aqua character noise in a terminal")
# Lines of at most 80 columns, as dpkg shows them.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "murkle-term draws a small window of box-drawing characters in the middle of\n"
  "the terminal and fills it with aqua character noise: every 500 milliseconds\n"
  "a fresh frame of glyphs drawn at random replaces the last one, until the\n"
  "window is closed (Ctrl+Q, or a click on its close button). Whatever is typed\n"
  "into it is swept away by the next frame.\n"
  "\n"
  "It needs no display: a machine without a desktop, or one reached over SSH,\n"
  "shows it in any terminal ncurses knows. It takes no options; it reads and\n"
  "writes no files and keeps no settings.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(MURKLE_DEB_INPUTS "")

include(${CMAKE_CURRENT_LIST_DIR}/pack.cmake)
