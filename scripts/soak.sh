#!/usr/bin/env bash
# Soak and input stress of the real murkle.exe under Wine; prints figures, is
# not a test. Builds the Windows program and the soak tool (tests/soak), then
# runs the program for the given time (default 600 s) while the tool samples
# its memory and object counts every 30 s, types 100,000 characters and pastes
# 1 MiB into its view (per ten minutes: shorter runs get their share), and
# checks every tick, the process and its answers.
#
#     scripts/soak.sh [--x86] [seconds]    # --x86: the 32-bit build
#
# Exit status non-zero on any fault (crash, hang, a tick that did not replace
# the text, a close that did not end the program with code 0).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

preset=windows
if [ "${1:-}" = --x86 ]; then
    preset=windows-x86
    shift
fi
seconds=${1:-600}
if ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ] || [ $# -gt 1 ]; then
    echo "usage: scripts/soak.sh [--x86] [seconds]" >&2
    exit 2
fi

bash scripts/setup.sh
mkdir -p build
cmake --preset "$preset" >"build/configure-$preset.log" 2>&1 ||
    { cat "build/configure-$preset.log" >&2; exit 1; }
cmake --build --preset "$preset" --target murkle_soak --parallel "$(nproc)"

# The run gets a Wine session of its own: its own prefix, server and virtual
# display. Any session of the shared prefix that stops its wineserver ends
# every process of that prefix, which would cut a ten-minute run short, and
# no other program may cover or type into our window.
export MURKLE_WINEPREFIX="$PWD/build/soak/wineprefix"
unset DISPLAY
# shellcheck source=wine-session.sh
. scripts/wine-session.sh
echo "soak: Wine prefix $WINEPREFIX, display $DISPLAY" >&2

wine "build/$preset/tests/soak/murkle_soak.exe" "$seconds"
