#!/usr/bin/env bash
# How ctest runs a Windows test program: through Wine, by the loader of the
# program's own architecture.
#
# Debian's `wine` starts the 32-bit loader first when 32-bit Wine is
# installed, and that hands a 64-bit program to start.exe, which creates it
# as a second process: twice the start-up, and a second place for Wine to
# fail. A 64-bit program goes straight to the 64-bit loader instead.
#
# Listing a program's tests is the one launch that is retried. GoogleTest's
# discovery runs it while ctest reads the test files, and one failed listing
# ends the whole run before any test has run. Now and then Wine fails to
# start a program at all: start.exe then says "Application could not be
# started" and ends with 1, before any of the program's own code has run.
# That, and only that, is tried again; every other outcome is the program's
# own.
#
# A window test holds a Wine lane, handed out by ctest's resource allocation
# (CTEST_RESOURCE_GROUP_0_WINE_LANES="id:N,slots:1"), and runs in that lane's
# session, which the test command names in MURKLE_WINE_LANE_N as its display
# and its prefix. Where no session is named for the lane (a bare ctest, with
# the test presets' one lane) it runs in the session it was started in.
set -uo pipefail

# A locale whose character set is UTF-8: Wine spells file names on the Unix
# side in the character set of the Unix locale, and without a locale (LANG
# unset, as on a minimal system) that is ASCII, where a name such as a
# renamed copy's in the failure tests cannot be created. A UTF-8 locale of
# the caller's (ja_JP.UTF-8, say) is kept, and with it the code page Wine
# derives from it.
if [ "$(locale charmap 2>/dev/null)" != UTF-8 ]; then
    export LC_ALL=C.UTF-8
fi
# Debian 13's Wine 10 cannot start with TMPDIR set (scripts/wine-session.sh).
unset TMPDIR

lane=${CTEST_RESOURCE_GROUP_0_WINE_LANES:-}
lane=${lane#id:}
lane=${lane%%,*}
case $lane in
    '' | *[!0-9]*) ;;
    *)
        session=MURKLE_WINE_LANE_$lane
        if [ -n "${!session:-}" ]; then
            read -r DISPLAY WINEPREFIX <<<"${!session}"
            export DISPLAY WINEPREFIX
        fi
        ;;
esac

wine64_loader=/usr/lib/wine/wine64

# IMAGE_FILE_MACHINE_AMD64 in the PE header that e_lfanew points to.
is_64_bit_program() {
    local header_at machine
    header_at=$(od -An -t u4 -j 60 -N 4 -- "$1" 2>/dev/null | tr -d ' ') || return 1
    [ -n "$header_at" ] || return 1
    machine=$(od -An -t x2 -j $((header_at + 4)) -N 2 -- "$1" 2>/dev/null | tr -d ' ') || return 1
    [ "$machine" = 8664 ]
}

loader=wine
if [ -x "$wine64_loader" ] && is_64_bit_program "$1"; then
    loader=$wine64_loader
fi

listing=""
for argument in "$@"; do
    [ "$argument" = --gtest_list_tests ] && listing=1
done
# A Wine server that ends (its session's end, wineserver -k) ends every
# process of its prefix before it can print more: with SIGQUIT, or, where
# the process finds its server gone first, quietly with status 0. So a test
# program that ends without GoogleTest's closing summary has not passed,
# whatever its status.
explain_status() { # status
    if [ "$1" = 131 ]; then
        echo "wine-emulator: $program was ended by its Wine server (SIGQUIT): the server of $WINEPREFIX" \
            "ended under it, as when another session in that prefix ends" >&2
    fi
}
program=$1

# A test runs under scripts/reap.py: whatever Wine process it leaves running
# (a program it started and did not end) fails it and is ended.
if [ -z "$listing" ]; then
    output=$(mktemp "${TMPDIR:-/tmp}/murkle-test-output.XXXXXX") || exit 1
    trap 'rm -f "$output"' EXIT
    /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/reap.py" --name wine-test --strict -- \
        "$loader" "$@" | tee "$output"
    status=${PIPESTATUS[0]}
    explain_status "$status"
    if [ "$status" = 0 ] && ! grep -q '^\[  PASSED  \]' "$output"; then
        echo "wine-emulator: $program ended with status 0 but before GoogleTest's summary: its Wine" \
            "server ($WINEPREFIX) ended under it, as when another session in that prefix ends" >&2
        status=1
    elif [ "$status" != 0 ] && grep -q '^\[  PASSED  \]' "$output"; then
        # Seen once in some hundred runs, on a loaded machine: said, so that
        # the next one shows where the status came from.
        echo "wine-emulator: $program passed its tests but ended with status $status" >&2
    fi
    exit "$status"
fi

output=$(mktemp "${TMPDIR:-/tmp}/murkle-listing.XXXXXX") || exit 1
trap 'rm -f "$output"' EXIT
attempts=3
for ((attempt = 1; ; attempt++)); do
    "$loader" "$@" >"$output"
    status=$?
    if [ "$status" -ne 1 ] || [ "$attempt" -ge "$attempts" ] ||
            ! grep -q '^Application could not be started' "$output"; then
        cat "$output"
        explain_status "$status"
        exit "$status"
    fi
    echo "wine-emulator: Wine could not start $1 (try $attempt of $attempts); trying again" >&2
    sleep 1
done
