#!/usr/bin/env bash
# Runs a window test on a screen of 300 by 200 pixels, smaller than murkle's
# window. Wine takes the screen's size from the first display its server
# meets, so this needs a server of its own: its own prefix and display.
set -euo pipefail
test_exe=$1
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

export WINEPREFIX="$repo/build/wineprefix-small"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d;winemenubuilder.exe=d"
export WINEARCH=win64

fifo=$(mktemp -u "${TMPDIR:-/tmp}/murkle-small.XXXXXX")
mkfifo "$fifo"
setsid Xvfb -displayfd 3 -screen 0 300x200x24 -nolisten tcp 3>"$fifo" </dev/null >/dev/null 2>&1 &
xvfb=$!
read -r -t 30 number <"$fifo" || number=""
rm -f "$fifo"
stop() {
    wineserver -k 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
}
trap stop EXIT
[ -n "$number" ] || { echo "small_screen: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"

mkdir -p "$WINEPREFIX"
wineserver -p
if [ ! -f "$WINEPREFIX/.murkle-small-ready" ]; then
    wine wineboot -i </dev/null >/dev/null 2>&1
    # Wine draws the frames itself, so that window geometry is what X shows.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
    touch "$WINEPREFIX/.murkle-small-ready"
fi
# Warm the session before the test, so that its services do not hold the
# test runner's output open.
wine wineboot </dev/null >/dev/null 2>&1
wine "$test_exe" 2>&1
