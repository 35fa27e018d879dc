#!/usr/bin/env bash
# The one run command: installs what is missing, builds the Windows preset and
# starts murkle under Wine, on your display if there is one. Without a display
# it runs on a virtual one and keeps build/murkle-screen.png showing it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

program_exe=build/windows/src/murkle.exe
screenshot=build/murkle-screen.png

bash scripts/setup.sh
cmake --preset windows --log-level=WARNING
cmake --build --preset windows --parallel "$(nproc)"

. scripts/wine-session.sh

if [ ! -f "$program_exe" ]; then
    echo "run: $program_exe is not built yet; running the Windows unit tests under Wine instead"
    exec ctest --test-dir build/windows --output-on-failure --no-tests=error
fi

if [ -z "$MURKLE_XVFB_PID" ]; then
    echo "run: starting murkle on display $DISPLAY"
    wine "$program_exe" </dev/null
    exit
fi

echo "run: no display reachable, so murkle runs on a virtual display (Xvfb $DISPLAY)."
echo "run: $screenshot shows it, refreshed every 2 s; press Ctrl+C to stop."
wine "$program_exe" </dev/null &
program_pid=$!
trap 'kill "$program_pid" 2>/dev/null; murkle_wine_session_stop' EXIT

while kill -0 "$program_pid" 2>/dev/null; do
    # Written beside it and renamed, so a viewer never sees half a picture.
    if import -window root "png:$screenshot.part" 2>/dev/null; then
        mv -f "$screenshot.part" "$screenshot"
    fi
    # In the background and waited for, so that Ctrl+C ends the wait at once.
    sleep 2 &
    wait $!
done
echo "run: murkle has exited"
