#!/usr/bin/env bash
# Runs a window test on a desktop that has no Consolas: the prefix is the
# usual one but for the substitute that maps Consolas to Inconsolata. In a
# prefix of its own, so that the other sessions keep theirs.
set -euo pipefail
test_exe=$1
shift
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

export MURKLE_WINEPREFIX="$repo/build/wineprefix-no-consolas"
unset DISPLAY
# shellcheck source=../../scripts/wine-session.sh
. "$repo/scripts/wine-session.sh"

substitutes='HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
reg="$WINEPREFIX/murkle-no-consolas.reg"
printf '%s\r\n' 'REGEDIT4' '' "[$substitutes]" '"Consolas"=-' '' >"$reg"
wine regedit /S "$(winepath -w "$reg" 2>/dev/null)" </dev/null >/dev/null 2>&1
if wine reg query "$substitutes" /v Consolas </dev/null >/dev/null 2>&1; then
    echo "no_consolas: the prefix still substitutes Consolas" >&2
    exit 1
fi
wine "$test_exe" "$@" 2>&1
