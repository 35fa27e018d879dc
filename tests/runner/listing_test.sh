#!/usr/bin/env bash
# The test runner's listing of a test program's tests (cmake/list-tests.cmake)
# on two stand-in programs: one that lists two tests, runs them by
# --gtest_filter and fails one; one that cannot list them (as a Node.js too
# old for the browser's driver refuses). ctest must run the listed tests,
# turn the other program into one failed test that says why, end in its
# summary, and keep only the listing that worked.
#
#     listing_test.sh CTEST SOURCE_ROOT
set -euo pipefail
ctest=$1
root=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/murkle-listing-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "listing_test: $*" >&2
    failed=1
}

cat >"$work/lists.sh" <<'PROGRAM'
#!/bin/sh
case $1 in
    --gtest_list_tests) printf 'Running main() from gtest_main.cc\nSuite.\n  Passes\n  Fails  # a comment\n' ;;
    --gtest_filter=Suite.Passes) echo "[  PASSED  ] 1 test." ;;
    *) echo "[  FAILED  ] $1"; exit 1 ;;
esac
PROGRAM
printf '#!/bin/sh\necho "playwright-core: Node.js 18 is too old" >&2\nexit 1\n' >"$work/refuses.sh"
chmod +x "$work/lists.sh" "$work/refuses.sh"

listing() { # target executable
    cat <<LISTING
set(listing_executable [==[$work/$2]==])
set(listing_executor [==[sh]==])
set(listing_working_directory [==[$work]==])
set(listing_prefix [==[tree/]==])
set(listing_target [==[$1]==])
set(listing_timeout [==[20]==])
set(listing_filter [==[]==])
set(listing_properties [==[TIMEOUT;20]==])
set(listing_base [==[$work/$1]==])
include([==[$root/cmake/list-tests.cmake]==])
LISTING
}
listing lists lists.sh >"$work/lists_listing.cmake"
listing refuses refuses.sh >"$work/refuses_listing.cmake"
printf 'include("%s")\ninclude("%s")\n' "$work/lists_listing.cmake" "$work/refuses_listing.cmake" \
    >"$work/CTestTestfile.cmake"

for run in first second; do
    status=0
    "$ctest" --test-dir "$work" --output-on-failure >"$work/$run.out" 2>&1 || status=$?
    [ "$status" != 0 ] || fail "$run run: ctest passed with a failing listing"
    grep -q 'tree/Suite.Passes .*Passed' "$work/$run.out" || fail "$run run: the listed test that passes did not pass"
    grep -q 'tree/Suite.Fails .*Failed' "$work/$run.out" || fail "$run run: the listed test that fails did not fail"
    grep -q 'tree/refuses.ListsItsTests .*Failed' "$work/$run.out" ||
        fail "$run run: the program that cannot list its tests is no failed test of its own"
    grep -q 'Node.js 18 is too old' "$work/$run.out" || fail "$run run: the failed listing does not say why"
    grep -q '^33% tests passed, 2 tests failed out of 3$' "$work/$run.out" ||
        fail "$run run: ctest did not end in its summary of three tests"
    [ -e "$work/lists_tests.cmake" ] || fail "$run run: the listing that worked was not kept"
    [ ! -e "$work/refuses_tests.cmake" ] || fail "$run run: the failed listing was kept"
done
[ "$failed" = 0 ] || { cat "$work/first.out" >&2; exit 1; }
echo "listing_test: a failed listing is one failed test, the rest runs"
