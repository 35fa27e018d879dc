#!/usr/bin/env bash
# Runs a window test on a screen of 300 by 200 pixels, smaller than murkle's
# window. Wine takes the screen's size from the first display its server
# meets, so this needs a server of its own: its own prefix and display.
set -euo pipefail
test_exe=$1
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

export MURKLE_WINEPREFIX="$repo/build/wineprefix-small"
export MURKLE_XVFB_SCREEN=300x200x24
unset DISPLAY
# shellcheck source=../../scripts/wine-session.sh
. "$repo/scripts/wine-session.sh"
wine "$test_exe" 2>&1
