#!/usr/bin/env bash
# The one test command: installs what is missing, builds the six presets
# (native, 64-bit and 32-bit Windows, Linux on GTK and sanitised, the
# browser) and runs every test, native, under Wine, on Linux's own desktop
# and in Chromium, as one ctest run. Its summary is the last thing printed; the exit status is
# non-zero if anything failed.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
repo=$PWD
jobs=$(nproc)

bash scripts/setup.sh

presets=(native windows windows-x86 linux linux-asan web)
for preset in "${presets[@]}"; do
    echo "test: building the $preset preset"
    mkdir -p build
    cmake --preset "$preset" >"build/configure-$preset.log" 2>&1 ||
        { cat "build/configure-$preset.log"; exit 1; }
    cmake --build --preset "$preset" --parallel "$jobs"
done

# Before ctest: see scripts/wine-session.sh for why ctest must not start the
# session itself.
. scripts/wine-session.sh

# One ctest run over every build tree gives a single summary; the test names
# say which tree each ran in (native/, windows-x64/, windows-x86/, linux/,
# linux-asan/, web/). Each preset builds in build/<its name>.
mkdir -p build/all
printf 'subdirs(%s)\n' "$(printf '"%s" ' "${presets[@]/#/$repo/build/}")" >build/all/CTestTestfile.cmake

ctest --test-dir build/all --output-on-failure --no-tests=error --timeout 180 --parallel "$jobs"
