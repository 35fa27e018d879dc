#!/usr/bin/env bash
# The listing of a folder's Python tests by unittest's own loader
# (cmake/python-tests.cmake) in a tree of its own: a folder whose modules
# load gives a ctest test for each test method, each run by itself, and each
# knows the names of all of them (MURKLE_TESTS_HERE); a test method added to a
# module is a test at the next build; a module added that does not load makes
# the folder one failed test that says why, and the tree still configures.
#
#     python_listing_test.sh CMAKE CTEST SOURCE_ROOT
set -euo pipefail
cmake=$1
ctest=$2
root=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/murkle-python-listing-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "python_listing_test: $*" >&2
    failed=1
}

mkdir -p "$work/source/drivers"
cat >"$work/source/CMakeLists.txt" <<PROJECT
cmake_minimum_required(VERSION 3.25)
project(listing NONE)
enable_testing()
set(MURKLE_TEST_PREFIX tree/)
include([==[$root/cmake/test-listing.cmake]==])
include([==[$root/cmake/python-tests.cmake]==])
murkle_python_tests(some_test DIRECTORY \${PROJECT_SOURCE_DIR}/drivers TIMEOUT 20)
PROJECT
cat >"$work/source/drivers/some_test.py" <<'MODULE'
import os
import unittest


class Suite(unittest.TestCase):
    def test_Passes(self):
        with open(os.environ["MURKLE_TESTS_HERE"], encoding="utf-8") as listing:
            print("listed: " + " ".join(sorted(line.strip() for line in listing)))

    def test_Fails(self):
        self.fail("as it should")
MODULE

# The tree as a build and a run find it: the tests' results, or why it has
# none. Only the first configures it; the build configures it again where
# what it listed from changed.
"$cmake" -G Ninja -S "$work/source" -B "$work/build" >"$work/configure.out" 2>&1 ||
    { cat "$work/configure.out" >&2; exit 1; }
run() { # name
    "$cmake" --build "$work/build" >"$work/$1.build" 2>&1 || fail "$1: the tree did not build: $(cat "$work/$1.build")"
    "$ctest" --test-dir "$work/build" --verbose >"$work/$1.out" 2>&1 || true
}

run loading
grep -q 'tree/Suite.Passes .*Passed' "$work/loading.out" || fail "the test that passes did not pass"
grep -q 'tree/Suite.Fails .*Failed' "$work/loading.out" || fail "the test that fails did not fail"
grep -q 'as it should' "$work/loading.out" || fail "the failing test's own message is not shown"
grep -q 'listed: Suite.Fails Suite.Passes$' "$work/loading.out" || fail "the tests do not know what is listed"
grep -q '^50% tests passed, 1 tests failed out of 2$' "$work/loading.out" || fail "not the two tests of the module"

printf '\n    def test_IsNew(self):\n        pass\n' >>"$work/source/drivers/some_test.py"
run added
grep -q 'tree/Suite.IsNew .*Passed' "$work/added.out" || fail "a test method added is no test at the next run"

printf 'import no_such_module  # a driver whose library is missing\n' >"$work/source/drivers/other_test.py"
run broken
grep -q 'tree/drivers.ListsItsTests .*Failed' "$work/broken.out" ||
    fail "a folder whose module does not load is no failed test of its own"
grep -q "No module named 'no_such_module'" "$work/broken.out" || fail "the failed listing does not say why"
grep -q '^0% tests passed, 1 tests failed out of 1$' "$work/broken.out" || fail "not the one failed test"

if [ "$failed" != 0 ]; then
    cat "$work"/*.out >&2
    exit 1
fi
echo "python_listing_test: unittest's loader lists the tests, a module that does not load is one failed test"
