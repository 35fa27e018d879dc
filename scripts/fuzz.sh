#!/usr/bin/env bash
# Fuzzes the form-description parser and reader with libFuzzer for the given
# number of seconds (default 60), on every core. It builds its own clang tree
# in build/fuzz with AddressSanitizer and UndefinedBehaviorSanitizer; inputs
# the fuzzer finds go to build/fuzz/corpus, a crashing input (a finding) to
# build/fuzz/artifacts. The repository's seeds are only read. The last line
# printed is the total number of executions; the exit status is non-zero if
# there was a finding.
#
#   scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

seconds=${1:-60}
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: scripts/fuzz.sh [seconds]" >&2
    exit 2
fi

# What configuring the tree needs, clang with its runtime libraries (libFuzzer
# among them) included.
bash scripts/setup.sh

build=build/fuzz
# Coverage instrumentation for everything; only the fuzz binary links libFuzzer.
sanitizers="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
mkdir -p "$build"
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE= \
    -DCMAKE_C_FLAGS="-O1 -g $sanitizers" -DCMAKE_CXX_FLAGS="-O1 -g $sanitizers" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DMURKLE_FUZZ=ON >"$build/configure.log" 2>&1 ||
    { cat "$build/configure.log"; exit 1; }
cmake --build "$build" --target form_description_fuzz

mkdir -p "$build/corpus" "$build/artifacts"
# The program's own description as it is now, next to the fixed seeds.
cp src/murkel1.dfm "$build/corpus/murkel1.dfm"

log=$build/fuzz.log
echo "fuzz: $seconds s on $(nproc) workers; log in $log"
status=0
# The first corpus folder receives the new inputs; the seeds are only read.
"$build/tests/fuzz/form_description_fuzz" \
    -fork="$(nproc)" -max_total_time="$seconds" \
    -max_len=4096 -timeout=5 -rss_limit_mb=2048 \
    -artifact_prefix="$build/artifacts/" \
    "$build/corpus" tests/fuzz/corpus >"$log" 2>&1 || status=$?

# Each finished job adds its runs to the "#N:" count of the fork's progress lines.
executions=$(grep -oE '^#[0-9]+:' "$log" | tail -n 1 | tr -d '#:')
if [ "$status" -ne 0 ]; then
    grep -E '^(==[0-9]+==ERROR|SUMMARY|form description fuzz:|.*runtime error)' "$log" >&2 || true
    echo "fuzz: FINDING (exit status $status); see $log and $build/artifacts/" >&2
fi
echo "fuzz: ${executions:-0} executions in $seconds s"
exit "$status"
