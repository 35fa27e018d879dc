#!/usr/bin/env bash
# The Linux tests' desktop (session.sh) as a test and a user meet it: what a
# command leaves running fails it and is ended; a session with xfwm4 (whose
# settings daemon and the accessibility bus start on the session bus) leaves
# no process and no folder behind; and a SIGINT or SIGTERM to the session
# reaches the command once, while its display is still there, and the
# session then ends with the command's status.
#
#     session_test.sh
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/murkle-session-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "session_test: $*" >&2
    failed=1
}

# A process named in $work/pid that must be gone.
gone() { # case
    local pid
    pid=$(cat "$work/$1.pid" 2>/dev/null) || { fail "$1: the command did not say its process"; return; }
    if kill -0 "$pid" 2>/dev/null; then
        fail "$1: process $pid is still running after the session"
        kill -KILL "$pid" 2>/dev/null || true
    fi
}

# Each case says when it starts, so that a run cut short shows where.
started() { echo "session_test: $1, ${SECONDS} s after the start"; }

# 1. A command that leaves a process: the session fails, naming it, and ends it.
started "a command that leaves a process"
status=0
bash "$here/session.sh" --no-window-manager bash -c 'sleep 300 & echo $! >"$1/leaves.pid"' leaves "$work" \
    2>"$work/leaves.err" || status=$?
[ "$status" != 0 ] || fail "leaves: a command that left a process running passed"
grep -q 'sleep 300' "$work/leaves.err" || { fail "leaves: the process left is not named:"; cat "$work/leaves.err" >&2; }
gone leaves

# 2. xfwm4 and what the bus starts for it and for an accessible program:
# nothing left, and the session's folder stays gone.
if command -v xfwm4 >/dev/null; then
    started "xfwm4"
    status=0
    bash "$here/session.sh" --window-manager xfwm4 bash -c '
        echo "$XDG_RUNTIME_DIR" >"$1/xfwm4.folder"
        gdbus call --session --dest org.xfce.Xfconf --object-path /org/xfce/Xfconf \
            --method org.xfce.Xfconf.ListChannels >/dev/null
        /usr/bin/python3 -c "import pyatspi; pyatspi.Registry.getDesktop(0)"
        pgrep -f -d " " xfconfd >"$1/xfwm4.daemons"' xfwm4 "$work" 2>"$work/xfwm4.err" || status=$?
    [ "$status" = 0 ] || { fail "xfwm4: the session failed ($status):"; cat "$work/xfwm4.err" >&2; }
    grep -q 'left running' "$work/xfwm4.err" && { fail "xfwm4: the session left processes:"; cat "$work/xfwm4.err" >&2; }
    sleep 1
    folder=$(cat "$work/xfwm4.folder")
    [ ! -e "$(dirname "$folder")" ] || fail "xfwm4: the session's folder $(dirname "$folder") is still there"
    if pgrep -f "$(dirname "$folder")" >/dev/null; then
        fail "xfwm4: processes of the session are still running: $(pgrep -af "$(dirname "$folder")")"
    fi
else
    fail "xfwm4 is not installed (Debian package xfwm4; scripts/setup.sh installs it)"
fi

# 3. A signal to the session: the command gets it once, on its display, and
# its status is the session's.
for signal in INT TERM; do
    started "SIG$signal"
    rm -f "$work/$signal.ready"
    # As from a terminal: not a background job, which would ignore SIGINT.
    set -m
    bash "$here/session.sh" --no-window-manager bash -c '
        signals=0
        trap "signals=\$((signals + 1)); echo \$signals >\"\$1/$2.signals\"" "$2"
        echo $$ >"$1/$2.pid"
        touch "$1/$2.ready"
        while [ "$signals" = 0 ]; do sleep 0.1; done
        sleep 0.5
        if xdpyinfo >/dev/null 2>&1; then echo yes >"$1/$2.display"; fi
        exit 7' signal "$work" "$signal" 2>"$work/$signal.err" &
    session=$!
    set +m
    for _ in $(seq 200); do [ -e "$work/$signal.ready" ] && break; sleep 0.05; done
    kill -"$signal" "$session"
    for _ in $(seq 300); do kill -0 "$session" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$session" 2>/dev/null; then
        fail "$signal: the session still runs 30 s after the signal"
        kill -KILL "$session" 2>/dev/null || true
    fi
    status=0
    wait "$session" || status=$?
    [ "$status" = 7 ] || fail "$signal: the session ended with $status, not the command's 7"
    [ "$(cat "$work/$signal.signals" 2>/dev/null)" = 1 ] ||
        fail "$signal: the command got the signal $(cat "$work/$signal.signals" 2>/dev/null || echo 0) times, not once"
    [ -e "$work/$signal.display" ] || fail "$signal: the display was gone before the command ended"
    gone "$signal"
done

[ "$failed" = 0 ] && echo "session_test: all cases hold"
exit "$failed"
