# shellcheck shell=bash
# What the two desktops of the Linux tests (session.sh on X, wayland_session.sh
# on weston) share, for the script that sources this file:
#
#     murkle_desktop_reaped "$0" "$@"   # first: the script again, under scripts/reap.py
#     murkle_desktop_service PID        # a server of the desktop, ended last-in first-out
#     murkle_desktop_bus                # the session bus, DBUS_SESSION_BUS_ADDRESS
#     murkle_desktop_run command...     # the command; its status in $status
#
# Everything runs under scripts/reap.py, so whatever the command starts stays
# below it, however it detaches. When the command has ended, anything it left
# running is named, ended and fails the run: a test leaves nothing behind.
# Then the desktop ends in order: the window manager and the bus (and what
# the bus started for the command: the accessibility bus, xfconfd), then the
# display, then the folder. A SIGINT or SIGTERM is passed to the command
# alone; the desktop outlasts it, so a program is never left without its
# display. The EXIT trap is this file's: a script that sources it puts its
# own clean-up in murkle_desktop_cleanup_hook.

MURKLE_DESKTOP_PIDS=()
MURKLE_DESKTOP_COMMAND=""
MURKLE_DESKTOP_GROUP=""
MURKLE_DESKTOP_WORK=""
# A command told to stop has this long before it is killed.
MURKLE_DESKTOP_STOP_SECONDS=10

murkle_desktop_reaped() { # script arguments...
    if [ "${MURKLE_REAPER_PID:-}" != "$PPID" ]; then
        local here
        here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
        exec /usr/bin/python3 "$here/../../../scripts/reap.py" --name "$(basename "$1" .sh)" -- bash "$@"
    fi
    MURKLE_DESKTOP_WORK=$(mktemp -d "${TMPDIR:-/tmp}/murkle-x11.XXXXXX")
    trap murkle_desktop_exit EXIT
}

murkle_desktop_service() { # pid
    MURKLE_DESKTOP_PIDS+=("$1")
}

# Live processes whose stat fields (after the name) match: field $1 is $2.
murkle_desktop_processes() { # field value
    local stat line pid
    local -a fields
    for stat in /proc/[0-9]*/stat; do
        { read -r line <"$stat"; } 2>/dev/null || continue
        # The fields after the name, which may hold anything but ") ".
        set -f
        # shellcheck disable=SC2206 # split on purpose; no globbing
        fields=(${line##*\) })
        set +f
        [ "${fields[$1]}" = "$2" ] || continue
        case ${fields[0]} in Z | X) continue ;; esac
        pid=${stat#/proc/}
        pid=${pid%/stat}
        [ "$pid" = $$ ] || echo "$pid"
    done
}

# Microseconds on a clock that a loaded machine's slow scans do not stretch.
murkle_desktop_now() { echo "${EPOCHREALTIME/[.,]/}"; }

# What the reaper has taken in: what the bus started, once the bus is gone.
murkle_desktop_orphans() { murkle_desktop_processes 1 "$MURKLE_REAPER_PID"; }
# What the command started and left, in its process group.
murkle_desktop_left() { murkle_desktop_processes 2 "$MURKLE_DESKTOP_GROUP"; }

# Waits up to $2 seconds for the processes that $1 lists to end by
# themselves; those still running are then ended, and named.
murkle_desktop_end() { # lister seconds
    local pid left deadline
    deadline=$(($(murkle_desktop_now) + $2 * 1000000))
    while left=$($1) && [ -n "$left" ]; do
        (($(murkle_desktop_now) < deadline)) || break
        sleep 0.1
    done
    [ -z "$left" ] && return 0
    for pid in $left; do
        echo "$pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | cut -c1-160)"
        kill "$pid" 2>/dev/null || true
    done
    deadline=$(($(murkle_desktop_now) + 2000000))
    while left=$($1) && [ -n "$left" ]; do
        if (($(murkle_desktop_now) >= deadline)); then
            for pid in $left; do kill -KILL "$pid" 2>/dev/null || true; done
            return 0
        fi
        sleep 0.1
    done
}

# The session bus of the desktop: started here rather than by
# dbus-run-session, so that it ends when the desktop does, signal or not.
murkle_desktop_bus() {
    local fifo="$MURKLE_DESKTOP_WORK/bus-address" address=""
    mkfifo "$fifo"
    dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$fifo" </dev/null \
        >"$MURKLE_DESKTOP_WORK/bus.log" 2>&1 &
    murkle_desktop_service $!
    read -r -t 30 address <"$fifo" || true
    rm -f "$fifo"
    if [ -z "$address" ]; then
        echo "session: the session bus did not start:" >&2
        cat "$MURKLE_DESKTOP_WORK/bus.log" >&2
        return 1
    fi
    export DBUS_SESSION_BUS_ADDRESS=$address
}

murkle_desktop_stop_command() { # signal
    [ -n "$MURKLE_DESKTOP_COMMAND" ] || exit $((128 + $(kill -l "$1")))
    kill -"$1" "$MURKLE_DESKTOP_COMMAND" 2>/dev/null || true
}

# The bus and the accessibility registry announce themselves; only the
# command's own output is of interest.
murkle_desktop_run() { # command...
    local left
    status=0
    trap 'murkle_desktop_stop_command INT' INT
    trap 'murkle_desktop_stop_command TERM' TERM
    trap 'murkle_desktop_stop_command TERM' HUP
    # A process group of its own (job control on for this one job): a signal
    # reaches it only through this script, and it may set its own handlers.
    set -m
    "$@" > >(grep --line-buffered -v -e '^SpiRegistry daemon is running') \
        2> >(grep --line-buffered -v -e 'Failed to set fd limit' -e 'Activating service' \
            -e 'Successfully activated' >&2) &
    MURKLE_DESKTOP_COMMAND=$!
    MURKLE_DESKTOP_GROUP=$!
    set +m
    while :; do
        wait "$MURKLE_DESKTOP_COMMAND" && status=0 || status=$?
        kill -0 "$MURKLE_DESKTOP_COMMAND" 2>/dev/null || break
        # Told to stop: bounded, a command that does not stop is killed, its
        # group with it.
        for ((tick = 0; tick < MURKLE_DESKTOP_STOP_SECONDS * 10; tick++)); do
            kill -0 "$MURKLE_DESKTOP_COMMAND" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL -- "-$MURKLE_DESKTOP_COMMAND" 2>/dev/null || true
    done
    MURKLE_DESKTOP_COMMAND=""
    left=$(murkle_desktop_end murkle_desktop_left 1)
    if [ -n "$left" ]; then
        echo "session: the command left these running (now ended):" >&2
        echo "$left" >&2
        [ "$status" = 0 ] && status=1
    fi
    trap '' INT TERM HUP
}

murkle_desktop_cleanup_hook() { :; }

murkle_desktop_exit() {
    local status=$? pid i
    trap '' INT TERM HUP
    murkle_desktop_cleanup_hook
    # Last in, first out, each given two seconds to end on TERM; what the bus
    # started ends with the bus, and the display ends last of all.
    for ((i = ${#MURKLE_DESKTOP_PIDS[@]} - 1; i >= 0; i--)); do
        pid=${MURKLE_DESKTOP_PIDS[i]}
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 40); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.05
        done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        murkle_desktop_end murkle_desktop_orphans 1 >/dev/null
    done
    [ -n "$MURKLE_DESKTOP_WORK" ] && rm -rf "$MURKLE_DESKTOP_WORK"
    exit "$status"
}
