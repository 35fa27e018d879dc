# shellcheck shell=bash
# What every Wine process of the project runs with, written only here: the
# scripts source it (wine-session.sh, test.sh, the tests' own sessions), the
# prefix store reads it (wine_prefix_store.py) and so do the Windows trees'
# test files (platform/src/win32/wine-ctest.cmake). One `export NAME=value` a line.
#
# Wine prints nothing of its own; no Mono or Gecko installer prompts; a
# crashing program just ends (status 5) instead of waiting in a debugger
# dialog; nothing is added to the desktop's menus outside the prefix.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d;winemenubuilder.exe=d"
