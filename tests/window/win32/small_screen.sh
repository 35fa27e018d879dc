#!/usr/bin/env bash
# Runs a window test on a screen of 300 by 200 pixels, smaller than murkle's
# window. Wine takes the screen's size from the first display its server
# meets, so this needs a server of its own: its own prefix and display.
#
#     small_screen.sh TEST_EXE CONTROL_EXE
#
# CONTROL_EXE (larger_than_the_screen.exe) is a plain window larger than
# the screen, run first: where it gets no messages either, Wine itself stops
# serving such a window, whatever program shows it, and the test is skipped
# (status 77), saying so.
set -euo pipefail
test_exe=$1
control_exe=$2
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)

export MURKLE_WINEPREFIX="$repo/build/wineprefix-small"
export MURKLE_XVFB_SCREEN=300x200x24
unset DISPLAY
# shellcheck source=../../../scripts/wine-session.sh
. "$repo/scripts/wine-session.sh"
# The control gives up by itself after 5 s; where Wine never hands control
# back to it at all, it is ended at 15.
if ! timeout 15 wine "$control_exe" </dev/null >/dev/null 2>&1; then
    echo "SKIPPED: $(wine --version 2>/dev/null) stops serving a window larger than the screen," \
        "whichever program shows it (a plain one got no timer message, or hung): not murkle's" \
        "fault, and its own test cannot tell it apart"
    exit 77
fi
wine "$test_exe" 2>&1
