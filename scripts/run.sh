#!/usr/bin/env bash
# The one run command: installs what is missing, builds murkle for Windows and
# starts it under Wine, or builds it for Linux and starts it natively, on your
# display if there is one. Without a display it runs on a virtual one and
# keeps build/murkle-screen.png showing it. For the browser it builds the page,
# serves it on 127.0.0.1 and opens it, or without a display keeps a headless
# Chromium's screenshot of it there. In a terminal it runs murkle-term in
# yours, or without one in a tmux of its own, keeping build/murkle-screen.txt
# showing it.
#
#     scripts/run.sh          # the 64-bit build
#     scripts/run.sh --x86    # the 32-bit build
#     scripts/run.sh --linux  # the Linux build, on GTK
#     scripts/run.sh --web    # the page, served on 127.0.0.1
#     scripts/run.sh --terminal  # murkle-term, in this terminal
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

case "${1:-}" in
"") preset=windows ;;
--x86) preset=windows-x86 ;;
--linux) preset=linux ;;
--web) preset=web ;;
--terminal) preset=terminal ;;
*)
    echo "usage: scripts/run.sh [--x86 | --linux | --web | --terminal]" >&2
    exit 2
    ;;
esac
program_exe=build/$preset/programs/murkle.exe
screenshot=build/murkle-screen.png

# Set up and built first (sudo may ask for a password meanwhile); the rest
# runs again under scripts/reap.py, so that nothing it starts outlives it,
# and a Ctrl+C reaches this script once, which ends the program first and
# its display after.
if [ "${MURKLE_REAPER_PID:-}" != "$PPID" ]; then
    bash scripts/setup.sh
    mkdir -p build
    cmake --preset "$preset" >"build/configure-$preset.log" 2>&1 ||
        { cat "build/configure-$preset.log"; exit 1; }
    case $preset in
        web | linux) target=murkle ;;
        terminal) target=murkle-term ;;
        *) target=murkle_programs ;;
    esac
    cmake --build --preset "$preset" --parallel "$(nproc)" --target "$target"
    exec /usr/bin/python3 scripts/reap.py --name run -- bash scripts/run.sh "$@"
fi

if [ "$preset" = terminal ]; then
    if [ -t 0 ] && [ -t 1 ] && [ -n "${TERM:-}" ] && infocmp "$TERM" >/dev/null 2>&1; then
        exec build/terminal/murkle-term
    fi
    # No terminal here: one of tmux's, whose screen the text file shows.
    socket=$PWD/build/murkle-tmux
    screen=build/murkle-screen.txt
    tmux -S "$socket" kill-server 2>/dev/null || true
    tmux -S "$socket" -f /dev/null new-session -d -x 80 -y 24 -s murkle \
        "exec env TERM=xterm-256color LC_ALL=C.UTF-8 $(printf '%q' "$PWD/build/terminal/murkle-term")"
    trap 'tmux -S "$socket" kill-server 2>/dev/null || true' EXIT
    # The reaper passes Ctrl+C to this shell alone, and a shell that gets it
    # while its sleep ends normally goes on: so it ends here, on purpose.
    trap 'exit 0' INT TERM HUP
    echo "run: no terminal here, so murkle-term runs in tmux: $screen, refreshed every 2 s;"
    echo "run: see it live with: tmux -S $socket attach. Press Ctrl+C to stop."
    while tmux -S "$socket" capture-pane -p -t murkle >"$screen.part" 2>/dev/null; do
        mv "$screen.part" "$screen"
        sleep 2
    done
    rm -f "$screen.part"
    exit 0
fi

if [ "$preset" = web ]; then
    mkdir -p build/logs
    # A free port, which the server reports in its first line.
    log=build/logs/web-server.log
    /usr/bin/python3 -u -m http.server --bind 127.0.0.1 --directory build/web 0 >"$log" 2>&1 &
    server=$!
    trap 'kill "$server" 2>/dev/null || true' EXIT
    port=""
    for _ in $(seq 50); do
        port=$(sed -n 's/^Serving HTTP on .* port \([0-9]*\).*/\1/p' "$log")
        [ -n "$port" ] && break
        sleep 0.1
    done
    [ -n "$port" ] || { echo "run: the page's server did not start; see $log" >&2; exit 1; }
    url=http://127.0.0.1:$port/
    echo "run: murkle's page is at $url; press Ctrl+C to stop serving it."
    if { [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; } || [ -n "${WAYLAND_DISPLAY:-}" ]; then
        if command -v xdg-open >/dev/null; then
            xdg-open "$url" >/dev/null 2>&1 || { echo "run: xdg-open could not open $url" >&2; exit 1; }
        else chromium "$url" >/dev/null 2>&1 &
        fi
        status=0
        wait "$server" || status=$?
        echo "run: the page's server ended with status $status; see $log" >&2
        exit "$status"
    fi
    echo "run: no display reachable, so headless Chromium shows it: $screenshot, refreshed every 2 s."
    tests/window/web/node_modules/.bin/node tests/window/web/screen.js "$url" "$PWD/$screenshot" &
    viewer=$!
    trap 'kill "$viewer" "$server" 2>/dev/null || true' EXIT
    status=0
    wait "$viewer" || status=$?
    echo "run: headless Chromium ended with status $status" >&2
    exit "$status"
fi

if [ "$preset" = linux ]; then
    if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
        echo "run: murkle runs on display $DISPLAY; close its window or press Ctrl+C to stop."
        exec build/linux/murkle </dev/null
    fi
    echo "run: no display reachable, so murkle runs on a virtual display (Xvfb, openbox)."
    echo "run: $screenshot shows it, refreshed every 2 s; press Ctrl+C to stop."
    # Ctrl+C (or SIGTERM) reaches murkle, once, as a close request (the
    # session passes it on); the loop ends with it, then the display. The
    # status is murkle's, or 130 (143) for a run stopped so.
    exec bash tests/window/x11/session.sh bash -c '
        "$1" </dev/null &
        program=$!
        stopped=""
        trap "stopped=130; kill -INT $program 2>/dev/null" INT
        trap "stopped=143; kill -TERM $program 2>/dev/null" TERM
        while kill -0 "$program" 2>/dev/null; do
            if import -window root "png:$2.part" 2>/dev/null; then mv -f "$2.part" "$2"; fi
            sleep 2 &
            wait $! || true
        done
        status=0
        wait "$program" || status=$?
        rm -f "$2.part"
        echo "run: murkle has exited with status $status"
        [ "$status" != 0 ] || status=${stopped:-0}
        exit "$status"' run "$PWD/build/linux/murkle" "$PWD/$screenshot"
fi

. scripts/wine-session.sh

# In the background and waited for, so that Ctrl+C reaches this script at
# once: a foreground Wine program would hold it off until the window closes.
wine "$program_exe" </dev/null &
program_pid=$!
# shellcheck disable=SC2317 # run by the trap below
stop_program() {
    trap '' INT TERM
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    rm -f "$screenshot.part"
    murkle_wine_session_stop
}
trap stop_program EXIT

if [ -z "$MURKLE_XVFB_PID" ]; then
    echo "run: murkle runs on display $DISPLAY; close its window or press Ctrl+C to stop."
    status=0
    wait "$program_pid" || status=$?
    exit "$status"
fi

echo "run: no display reachable, so murkle runs on a virtual display (Xvfb $DISPLAY)."
echo "run: $screenshot shows it, refreshed every 2 s; press Ctrl+C to stop."
while kill -0 "$program_pid" 2>/dev/null; do
    # Written beside it and renamed, so a viewer never sees half a picture.
    if import -window root "png:$screenshot.part" 2>/dev/null; then
        mv -f "$screenshot.part" "$screenshot"
    fi
    sleep 2 &
    wait $!
done
status=0
wait "$program_pid" || status=$?
echo "run: murkle has exited with status $status"
exit "$status"
