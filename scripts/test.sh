#!/usr/bin/env bash
# The one test command: installs what is missing, builds every preset that
# has tests (CMakePresets.json's test presets: native, 64-bit and 32-bit
# Windows, Linux on GTK and sanitised, the browser, the terminal and
# sanitised) and runs every test, native, under Wine, on Linux's own desktop,
# in Chromium and in tmux, as one ctest run. Its summary is the last thing printed;
# the exit status is non-zero if anything failed.
#
# The Wine window tests run in lanes: each lane is a Wine session of its own
# (its own virtual display, server, desktop and prefix), and ctest hands a
# lane to one test at a time through its resource allocation (the resource
# resource file written below, the tests' RESOURCE_GROUPS). MURKLE_WINE_LANES
# sets how many; by default 8, fewer where the memory available would not
# hold them (see lane_count).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
repo=$PWD
jobs=$(nproc)

# Set up first (sudo may ask for a password meanwhile). The rest runs again
# under scripts/reap.py, so that nothing a test or a session starts outlives
# the run, and in a temporary folder of the run's own (TMPDIR), removed at
# the end whatever was left in it.
if [ "${MURKLE_REAPER_PID:-}" != "$PPID" ]; then
    bash scripts/setup.sh
    run_tmp=$(mktemp -d "${TMPDIR:-/tmp}/murkle-test.XXXXXX")
    status=0
    TMPDIR=$run_tmp /usr/bin/python3 scripts/reap.py --name test -- bash scripts/test.sh "$@" || status=$?
    rm -rf "$run_tmp"
    exit "$status"
fi

# Each lane takes about 110 MB (proportional set size: Xvfb, the server,
# the desktop and a test's programs). More than 8 lanes made no run faster,
# on 15 cores or on two: the window tests mostly wait on the program. The
# lanes take at most a quarter of the memory available, so that the builds
# and the other tests keep the rest.
lane_count() {
    local available_kb lanes
    if [ -n "${MURKLE_WINE_LANES:-}" ]; then
        case $MURKLE_WINE_LANES in
            '' | *[!0-9]* | 0*) echo "test: MURKLE_WINE_LANES must be a positive number" >&2; return 1 ;;
        esac
        echo "$MURKLE_WINE_LANES"
        return
    fi
    available_kb=$(awk '$1 == "MemAvailable:" { print $2 }' /proc/meminfo)
    lanes=$((${available_kb:-0} / 4 / (110 * 1024)))
    ((lanes > 8)) && lanes=8
    ((lanes < 1)) && lanes=1
    echo "$lanes"
}
lanes=$(lane_count)

# Never the caller's desktop: every session of the test command has a
# display of its own.
unset DISPLAY

# The sessions start now, so that on a first run the base prefix is made
# while the trees build. Each is held by a process of its own, which says
# when its session is ready (its display, on a pipe this script reads) and
# ends it when told to or when this script is gone. The one in
# build/wineprefix-tests serves the tests that need Wine but no desktop to
# themselves (unit tests, the listing of tests). None is in build/wineprefix,
# scripts/run.sh's: a session's end ends every Wine process of its prefix,
# so a run.sh closed meanwhile would end the tests' programs at once, with no
# output, as a test run's end would end run.sh's murkle.
mkdir -p build/logs
sessions=$(mktemp -d "${TMPDIR:-/tmp}/murkle-sessions.XXXXXX")
holders=()
ready=()
stop_sessions() {
    trap '' INT TERM
    if [ ${#holders[@]} -gt 0 ]; then
        kill "${holders[@]}" 2>/dev/null || true
        wait "${holders[@]}" 2>/dev/null || true
    fi
    rm -rf "$sessions"
}
trap stop_sessions EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

hold_session() { # pipe prefix
    local test_command=$$ waiter
    exec 3>"$1"
    export MURKLE_WINEPREFIX=$2
    # Nothing the session starts gets the pipe: it ends with this process.
    # shellcheck source=wine-session.sh
    . scripts/wine-session.sh 3>&-
    printf '%s\n' "$DISPLAY" >&3
    exec 3>&-
    tail --pid="$test_command" -f /dev/null </dev/null >/dev/null 2>&1 &
    waiter=$!
    trap 'kill "$waiter" 2>/dev/null || true; murkle_wine_session_stop' EXIT
    wait "$waiter" || true
}

start_session() { # prefix
    local pipe fd
    pipe="$sessions/${#ready[@]}"
    mkfifo "$pipe"
    # What the session says goes to the terminal and to its log, which is
    # the reason given if it cannot be had.
    hold_session "$pipe" "$1" </dev/null 2> >(tee "$sessions/${#ready[@]}.log" >&2) &
    holders+=($!)
    exec {fd}<"$pipe"
    ready+=("$fd")
}

# The display of the n-th session started, once it is ready, in $display; a
# session that cannot be had has said why, and the tests do not run.
await_session() { # n
    local fd=${ready[$1]}
    display=""
    read -r display <&"$fd" || true
    exec {fd}<&-
    [ -n "$display" ]
}

start_session "$repo/build/wineprefix-tests"
for ((lane = 0; lane < lanes; lane++)); do
    start_session "$repo/build/wineprefix-lane$lane"
done

# The trees build side by side where there are cores enough: each is mostly
# single-threaded while it configures and links, and they share nothing but
# the sources (on 15 cores 40-47 s against 50-62 s one after another). On
# two cores side by side was no faster, so there they take turns.
mapfile -t presets < <(/usr/bin/python3 -c '
import json, sys
for preset in json.load(open(sys.argv[1]))["testPresets"]:
    if not preset.get("hidden"):
        print(preset["name"])' CMakePresets.json)
build_preset() { # preset
    {
        cmake --preset "$1" >"build/configure-$1.log" 2>&1 ||
            { cat "build/configure-$1.log"; return 1; }
        # A preset whose compiler changed (clang-14 became Debian's clang)
        # makes CMake throw its cache away and configure again without the
        # preset's variables: the tree would build another backend. Such a
        # tree is configured afresh.
        if grep -q "require your cache to be deleted" "build/configure-$1.log"; then
            rm -rf "build/$1/CMakeCache.txt" "build/$1/CMakeFiles"
            cmake --preset "$1" >"build/configure-$1.log" 2>&1 ||
                { cat "build/configure-$1.log"; return 1; }
        fi
        cmake --build --preset "$1" --parallel "$jobs"
    } >"build/logs/build-$1.log" 2>&1 || {
        # The end of the log, where the error is; all of it is named.
        {
            echo "The $1 preset did not build; the end of build/logs/build-$1.log:"
            tail -n 60 "build/logs/build-$1.log"
        } >"build/logs/build-$1.failed"
        return 1
    }
}
# A tree that cannot be tested (it did not build, or the Wine session its
# tests need could not be had) is one failed test in the summary, named
# <tree>/<what>, whose output says why; the other trees' tests still run.
declare -A stand_in=()
# A tree's tests are named after its preset (the prefix its backend gives
# them, platform/src/<backend>/backend.cmake), but for the 64-bit Windows one.
declare -A tree_prefix=([windows]=windows-x64/)
fail_tree() { # preset test-name reason-file
    local folder="$repo/build/all/$1"
    mkdir -p "$folder"
    cp "$3" "$folder/reason.txt"
    # shellcheck disable=SC2016 # $1 is the stand-in's, when ctest runs it
    printf 'add_test([==[%s%s]==] sh -c [==[cat "$1" >&2; exit 1]==] sh [==[%s]==])\n' \
        "${tree_prefix[$1]:-$1/}" "$2" "$folder/reason.txt" >"$folder/CTestTestfile.cmake"
    stand_in[$1]=$folder
}

builders=()
for preset in "${presets[@]}"; do
    echo "test: building the $preset preset"
    rm -f "build/logs/build-$preset.failed"
    if ((jobs >= 4)); then
        build_preset "$preset" &
        builders+=($!)
    else
        build_preset "$preset" || true
    fi
done
for index in "${!builders[@]}"; do
    wait "${builders[index]}" || echo "test: the ${presets[index]} preset did not build" >&2
done
for preset in "${presets[@]}"; do
    if [ -s "build/logs/build-$preset.failed" ]; then
        fail_tree "$preset" Builds "build/logs/build-$preset.failed"
    fi
done
echo "test: built, ${SECONDS} s after the start"

export WINEPREFIX="$repo/build/wineprefix-tests" WINEARCH=win64
# shellcheck source=wine-environment.sh
. scripts/wine-environment.sh
sessions_failed=""
if await_session 0; then
    export DISPLAY=$display
else
    sessions_failed=1
fi
# platform/src/win32/wine-emulator.sh runs a test that holds lane N in the session named
# by MURKLE_WINE_LANE_N: its display, then its prefix.
resources='{"version": {"major": 1, "minor": 0}, "local": [{"wine_lanes": ['
for ((lane = 0; lane < lanes; lane++)); do
    if await_session $((lane + 1)); then
        export "MURKLE_WINE_LANE_$lane=$display $repo/build/wineprefix-lane$lane"
    else
        sessions_failed=1
    fi
    resources+="$([ "$lane" = 0 ] || echo ', '){\"id\": \"$lane\", \"slots\": 1}"
done
if [ -n "$sessions_failed" ]; then
    {
        echo "A Wine session for the tests could not be had; what the sessions said:"
        cat "$sessions"/*.log
    } >"$sessions/reason"
    for preset in windows windows-x86; do
        [ -n "${stand_in[$preset]:-}" ] || fail_tree "$preset" WineSessionStarts "$sessions/reason"
    done
fi
resources+=']}]}'

# One ctest run over every build tree gives a single summary; the test names
# say which tree each ran in (native/, windows-x64/, windows-x86/, linux/,
# linux-asan/, web/, terminal/, terminal-asan/). Each preset builds in build/<its name>.
mkdir -p build/all
trees=()
for preset in "${presets[@]}"; do trees+=("${stand_in[$preset]:-$repo/build/$preset}"); done
printf 'subdirs(%s)\n' "$(printf '"%s" ' "${trees[@]}")" >build/all/CTestTestfile.cmake
echo "$resources" >build/all/wine-lanes.json

echo "test: $lanes Wine lanes"
# Beyond one test per core: the window tests mostly wait on the program.
ctest --test-dir build/all --output-on-failure --no-tests=error --timeout 180 \
    --parallel $((jobs + lanes)) --resource-spec-file "$repo/build/all/wine-lanes.json"
