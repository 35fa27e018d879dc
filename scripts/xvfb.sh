# shellcheck shell=bash
# The one way the project gets a display for a session of its own: an Xvfb
# on a free display number, for the shell that sources this file.
#
#     murkle_start_xvfb SCREEN LOG    # e.g. 1280x1024x24; Xvfb's output goes to LOG
#
# On success DISPLAY is exported and MURKLE_XVFB_PID is the server's process;
# murkle_stop_xvfb ends it. On failure it returns 1 and the caller says so,
# naming LOG. Xvfb picks the first free number itself and reports it through
# -displayfd once it accepts connections, so sessions started at once never
# race for a number, and there is nothing to poll.

MURKLE_XVFB_PID=""

murkle_start_xvfb() { # screen log
    local fifo number=""
    fifo=$(mktemp -u "${TMPDIR:-/tmp}/murkle-xvfb.XXXXXX")
    mkfifo "$fifo" || return 1
    mkdir -p "$(dirname "$2")"
    # Apart from the caller's process group, so that a Ctrl+C meant for the
    # script does not pull the display from under programs still running: a
    # shell with job control puts it in a group of its own; in a script it
    # gets a session of its own (setsid, which then need not fork, so $! is
    # the server). No reset when the last client leaves, so what a session
    # sets on the display (its resources, such as Xft.dpi) stays.
    case $- in
        *m*) Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset 3>"$fifo" </dev/null >"$2" 2>&1 & ;;
        *) setsid Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset 3>"$fifo" </dev/null >"$2" 2>&1 & ;;
    esac
    MURKLE_XVFB_PID=$!
    read -r -t 30 number <"$fifo" || true
    rm -f "$fifo"
    case $number in
        '' | *[!0-9]*)
            murkle_stop_xvfb
            return 1
            ;;
    esac
    export DISPLAY=":$number"
}

murkle_stop_xvfb() {
    [ -n "$MURKLE_XVFB_PID" ] || return 0
    kill "$MURKLE_XVFB_PID" 2>/dev/null || true
    wait "$MURKLE_XVFB_PID" 2>/dev/null || true
    MURKLE_XVFB_PID=""
}
