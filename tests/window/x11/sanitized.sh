#!/usr/bin/env bash
# Runs a Linux window test against a sanitised build (the linux-asan tree):
# every report of AddressSanitizer, LeakSanitizer or UndefinedBehaviorSanitizer
# from any program the test starts is written to a folder of this run's own,
# and any report there fails the test, also where the test does not look at
# the program's exit status (a program killed, a box left open). The
# libraries' own one-time allocations are suppressed by lsan.supp, which
# says why for each; leak detection stays on for our code.
#
# Usage: sanitized.sh command...
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
reports=$(mktemp -d "${TMPDIR:-/tmp}/murkle-sanitizers.XXXXXX")
trap 'rm -rf "$reports"' EXIT

# A report stops the program with a status no test expects; the reports go
# to files named after the process, not into the output the tests read.
export ASAN_OPTIONS="log_path=$reports/report:halt_on_error=1:exitcode=86:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="log_path=$reports/report:halt_on_error=1:exitcode=86:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"
# GLib's slice allocator keeps freed blocks in magazines of its own, where a
# lost GObject looks reachable: every block goes through malloc instead, and
# is cleared when freed, so that a stale pointer in it keeps nothing alive.
export G_SLICE=always-malloc G_DEBUG=gc-friendly

status=0
"$@" || status=$?
shopt -s nullglob
found=("$reports"/report*)
if [ ${#found[@]} -gt 0 ]; then
    cat "${found[@]}" >&2
    echo "sanitized: the sanitisers reported the above (${#found[@]} processes)" >&2
    exit 1
fi
exit "$status"
