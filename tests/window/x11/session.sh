#!/usr/bin/env bash
# Runs a command on a desktop of its own: a virtual X display, the openbox
# window manager and a session bus that ends with it (the accessibility bus
# and registry start on it on demand, and end with it too). So each Linux
# window test can run beside any other, the Wine ones included. Whatever the
# command leaves running fails it (desktop.sh); a SIGINT or SIGTERM goes to
# the command, and the desktop ends after it.
#
#     session.sh [--dpi N] [--window-manager openbox|fluxbox|xfwm4]
#                [--no-window-manager] [--screen WxHxD] command...
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=desktop.sh
. "$here/desktop.sh"
murkle_desktop_reaped "$0" "$@"
work=$MURKLE_DESKTOP_WORK

dpi=""
window_manager=openbox
screen=${MURKLE_XVFB_SCREEN:-1280x1024x24}
while [ $# -gt 0 ]; do
    case $1 in
    --dpi) dpi=$2; shift 2 ;;
    --window-manager) window_manager=$2; shift 2 ;;
    --no-window-manager) window_manager=""; shift ;;
    --screen) screen=$2; shift 2 ;;
    *) break ;;
    esac
done

# shellcheck source=../../../scripts/xvfb.sh
. "$here/../../../scripts/xvfb.sh"
if ! murkle_start_xvfb "$screen" "$work/xvfb.log"; then
    echo "session: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
murkle_desktop_service "$MURKLE_XVFB_PID"
# For tests of a display that goes away under the program.
export MURKLE_DISPLAY_SERVER_PID=$MURKLE_XVFB_PID
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS XDG_SESSION_TYPE
# The locale and theme the tests expect whatever the caller's: GTK's own
# words (the error box's name, its OK button) stay untranslated.
export LANG=C.UTF-8 LC_ALL=C.UTF-8 GTK_THEME=Adwaita GDK_BACKEND=x11
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"

[ -n "$dpi" ] && echo "Xft.dpi: $dpi" | xrdb -merge
# One bus for the window manager and the command.
murkle_desktop_bus

if [ -n "$window_manager" ]; then
    command -v "$window_manager" >/dev/null ||
        { echo "session: $window_manager is missing (Debian's package $window_manager; scripts/setup.sh installs it)" >&2; exit 1; }
    case $window_manager in
    openbox) openbox --sm-disable >"$work/wm.log" 2>&1 & ;;
    fluxbox) HOME="$work" fluxbox >"$work/wm.log" 2>&1 & ;;
    # Its settings come from xfconfd, over the session bus; no compositing,
    # so that the tests read the windows' own pixels.
    xfwm4) xfwm4 --compositor=off --sm-client-disable >"$work/wm.log" 2>&1 & ;;
    *) echo "session: no such window manager: $window_manager" >&2; exit 2 ;;
    esac
    murkle_desktop_service $!
    export MURKLE_WINDOW_MANAGER=$window_manager
    # Managed once the window manager names itself on the root window.
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.05
    done
fi

murkle_desktop_run "$@"
exit "$status"
