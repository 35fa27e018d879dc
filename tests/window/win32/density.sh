#!/usr/bin/env bash
# Runs a window test where Wine reports the given density (pixels per inch)
# to every program: density.sh 144 test.exe [arguments]. A program reads the
# density from the prefix when it starts, so the run has a prefix of its
# own, and with it a server and display of its own.
set -euo pipefail
log_pixels=$1
test_exe=$2
shift 2
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)

export MURKLE_WINEPREFIX="$repo/build/wineprefix-${log_pixels}dpi"
export MURKLE_LOG_PIXELS=$log_pixels
unset DISPLAY
# shellcheck source=../../../scripts/wine-session.sh
. "$repo/scripts/wine-session.sh"
wine "$test_exe" "$@" 2>&1
