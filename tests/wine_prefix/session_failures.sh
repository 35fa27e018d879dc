#!/usr/bin/env bash
# A Wine session that cannot be had says why, in one line, and where to look:
# a disk too full to make the prefix (where a window test of its own session
# fails with that line alone), an Xvfb that does not start, a Wine that
# cannot start programs. The faults come from stand-ins for df, Xvfb and wine
# put first on PATH; the session script itself has no way in for them.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work="$repo/build/session-failures-test"
rm -rf "$work"
mkdir -p "$work"
failed=0

stand_in() { # case tool shell-body
    mkdir -p "$work/$1/bin"
    printf '#!/bin/sh\n%s\n' "$3" >"$work/$1/bin/$2"
    chmod +x "$work/$1/bin/$2"
}

# Runs a command with the case's stand-ins; its output must be the one
# expected line (a first session may say, before it, that it makes the base).
expect() { # case line-pattern command...
    local name=$1 pattern=$2 status=0
    shift 2
    PATH="$work/$name/bin:$PATH" "$@" >"$work/$name/output" 2>&1 </dev/null || status=$?
    grep -v '^wine-session: creating the base Wine prefix' "$work/$name/output" >"$work/$name/reason" || true
    if [ "$status" = 0 ] || [ "$(wc -l <"$work/$name/reason")" != 1 ] || ! grep -Eq "^$pattern\$" "$work/$name/reason"; then
        echo "session_failures: $name: expected a failure saying only /$pattern/; got status $status and:" >&2
        cat "$work/$name/output" >&2
        failed=1
        return 1
    fi
}

expect_log() { # case log text
    if ! grep -qF "$3" "$2" 2>/dev/null; then
        echo "session_failures: $1: $2 does not hold the tool's own output \"$3\"" >&2
        failed=1
    fi
}

# shellcheck disable=SC2317 # run by name, by the cases below
session() { # prefix
    MURKLE_WINEPREFIX=$1 bash -c 'unset DISPLAY; . "$0/scripts/wine-session.sh"' "$repo"
}

# A full disk, seen by a window test that needs a prefix of its own.
stand_in full-disk df "echo 'Filesystem 1024-blocks Used Available Capacity Mounted on'
echo '/dev/full 1048576 1038336 10240 99% /full'"
prefix="$repo/build/wineprefix-97dpi"
rm -rf "$prefix"
expect full-disk "wine-session: not enough free disk space to make the Wine prefix $prefix: it needs about [0-9]+ MB in $repo/build, and that file system \(/full\) has 10 MB free" \
    bash "$repo/tests/window/win32/density.sh" 97 never-started.exe || true
if [ -e "$prefix" ]; then
    echo "session_failures: full-disk: $prefix was made all the same" >&2
    failed=1
    rm -rf "$prefix"
fi

# An Xvfb that dies at once, as it does when it cannot write its keymap.
stand_in xvfb Xvfb 'echo "Xvfb stand-in: could not compile the keymap" >&2; exit 1'
prefix="$work/xvfb-prefix"
log="$repo/build/logs/session-failures-test-xvfb-prefix-xvfb.log"
expect xvfb "wine-session: Xvfb did not start; its output is in $log" session "$prefix" &&
    expect_log xvfb "$log" "could not compile the keymap"

# A Wine that makes the prefix but then cannot start a program in it.
stand_in wine wine 'if [ "$*" = wineboot ]; then echo "wine stand-in: could not load kernel32.dll" >&2; exit 1; fi
exec /usr/bin/wine "$@"'
prefix="$work/wine-prefix"
log="$repo/build/logs/session-failures-test-wine-prefix-wineboot.log"
expect wine "wine-session: Wine cannot start programs in $prefix; its output is in $log" session "$prefix" &&
    expect_log wine "$log" "could not load kernel32.dll"

[ "$failed" = 0 ] && rm -rf "$work" "$repo/build/logs/session-failures-test-"*
exit "$failed"
