#!/usr/bin/env bash
# How ctest runs a Windows test program: through Wine, as it is.
#
# Listing a program's tests is the one launch that is retried. GoogleTest's
# discovery runs it while ctest reads the test files, and one failed listing
# ends the whole run before any test has run. Now and then Wine fails to
# start a freshly built program at all: its loader hands the program to
# start.exe, which says "Application could not be started" and ends with 1,
# before any of the program's own code has run. That, and only that, is tried
# again; every other outcome is the program's own.
set -uo pipefail

listing=""
for argument in "$@"; do
    [ "$argument" = --gtest_list_tests ] && listing=1
done
[ -n "$listing" ] || exec wine "$@"

output=$(mktemp "${TMPDIR:-/tmp}/murkle-listing.XXXXXX") || exit 1
trap 'rm -f "$output"' EXIT
attempts=3
for ((attempt = 1; ; attempt++)); do
    wine "$@" >"$output"
    status=$?
    if [ "$status" -ne 1 ] || [ "$attempt" -ge "$attempts" ] ||
            ! grep -q '^Application could not be started' "$output"; then
        cat "$output"
        exit "$status"
    fi
    echo "wine-emulator: Wine could not start $1 (try $attempt of $attempts); trying again" >&2
    sleep 1
done
