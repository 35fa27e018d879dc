#!/usr/bin/env bash
# Runs a window test where the ANSI code page is a Western one (1252),
# whatever the locale of the caller: Wine takes the code page from the Unix
# locale, and a prefix made under one locale keeps some of it, so the run has
# a prefix and session of its own.
set -euo pipefail
test_exe=$1
shift
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)

export MURKLE_WINEPREFIX="$repo/build/wineprefix-western"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset LANGUAGE DISPLAY
# shellcheck source=../../../scripts/wine-session.sh
. "$repo/scripts/wine-session.sh"
wine "$test_exe" "$@" 2>&1
