#!/usr/bin/env bash
# Runs a command on a Wayland desktop of its own: Debian's weston on its
# headless backend, in a runtime folder of its own, and a session bus that
# ends with it (the accessibility bus and registry start on it on demand).
# No X display: GDK can only reach the compositor. As on session.sh's
# desktop, whatever the command leaves running fails it (desktop.sh).
#
#     wayland_session.sh command...
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=desktop.sh
. "$here/desktop.sh"
murkle_desktop_reaped "$0" "$@"
work=$MURKLE_DESKTOP_WORK

export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
socket=murkle-wayland
weston --backend=headless-backend.so --socket="$socket" --width=1280 --height=1024 --idle-time=0 \
    --no-config >"$work/weston.log" 2>&1 &
compositor=$!
murkle_desktop_service "$compositor"
for _ in $(seq 200); do
    [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
    kill -0 "$compositor" 2>/dev/null || { cat "$work/weston.log" >&2; exit 1; }
    sleep 0.05
done
[ -S "$XDG_RUNTIME_DIR/$socket" ] || { echo "wayland-session: weston did not start" >&2; exit 1; }
export WAYLAND_DISPLAY=$socket MURKLE_DISPLAY_SERVER_PID=$compositor
unset DISPLAY DBUS_SESSION_BUS_ADDRESS
# As session.sh: the locale and theme the tests expect, GTK's own words untranslated.
export LANG=C.UTF-8 LC_ALL=C.UTF-8 GTK_THEME=Adwaita GDK_BACKEND=wayland XDG_SESSION_TYPE=wayland
murkle_desktop_bus

murkle_desktop_run "$@"
exit "$status"
