#!/usr/bin/env bash
# The 64-bit installer started on 32-bit Windows: it must stop itself before
# it installs anything (status 7, this Windows is not one it is for; the 32-bit
# installer does install in the same prefix). Runs it silently (its message
# then goes unshown) in a 32-bit Wine prefix of its own,
# build/wineprefix-release-win32, made here the first time: the project's
# session script makes 64-bit prefixes only. Nothing here opens a window, so
# it needs no display.
#
#     on_32bit_windows.sh <murkle-...-x64-setup.exe>
set -euo pipefail
setup=$1
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

export WINEPREFIX="$repo/build/wineprefix-release-win32"
export WINEARCH=win32
# shellcheck source=../../scripts/wine-environment.sh
. "$repo/scripts/wine-environment.sh"
# Debian 13's Wine cannot start with TMPDIR set (scripts/wine-session.sh).
unset DISPLAY TMPDIR
stamp=$WINEPREFIX/.murkle-win32-ready

# Wine's services would keep ctest's output open: nothing of Wine's writes to it.
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1 || true
trap 'wineserver -k 2>/dev/null || true' EXIT
if [ ! -f "$stamp" ]; then
    echo "creating the 32-bit Wine prefix in $WINEPREFIX (first run only)"
    wine wineboot -i </dev/null >/dev/null 2>&1
    touch "$stamp"
fi
if [ "$(wine cmd /c 'echo %PROCESSOR_ARCHITECTURE%' </dev/null 2>/dev/null | tr -d '\r')" != x86 ]; then
    echo "FAIL: the prefix $WINEPREFIX is not 32-bit Windows" >&2
    exit 1
fi

program_files=$WINEPREFIX/drive_c/Program\ Files
rm -rf "$program_files/murkle"
status=0
wine "$setup" /S </dev/null >/dev/null 2>&1 || status=$?
echo "the 64-bit installer exited with status $status on 32-bit Windows"
failed=0
if [ "$status" -ne 7 ]; then
    echo "FAIL: expected status 7, that of an installer for another Windows" >&2
    failed=1
fi
if [ -e "$program_files/murkle" ]; then
    echo "FAIL: it installed into $program_files/murkle" >&2
    failed=1
fi
if wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\murkle-x64' </dev/null >/dev/null 2>&1; then
    echo "FAIL: it wrote an uninstall entry" >&2
    failed=1
fi
exit "$failed"
