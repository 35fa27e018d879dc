#!/usr/bin/env bash
# What the running murkle costs, against the same window written directly on
# Win32 (bench/floor.cpp). Builds both and the measuring tool (bench/measure.cpp),
# runs the two one after the other in one warm Wine session on a virtual
# display, and prints a table with the ratios.
#
#     scripts/bench-program.sh            # 120 ticks (a minute) per program
#     scripts/bench-program.sh --full     # 1200 ticks (ten minutes) per program
#
# Not part of the tests: the figures depend on the machine and its load.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

ticks=120
case "${1:-}" in
"") ;;
--full) ticks=1200 ;;
*)
    echo "usage: scripts/bench-program.sh [--full]" >&2
    exit 2
    ;;
esac
idle_seconds=60
launches=5

bash scripts/setup.sh
cmake --preset windows --log-level=WARNING
cmake --build --preset windows --target murkle murkle_floor murkle_measure

# The measured copies live in a folder of their own: the tool finds the Linux
# process of each by the path it was started from, which no test uses.
out=build/bench-program
rm -rf "$out"
mkdir -p "$out/stripped"
cp build/windows/src/murkle.exe "$out/murkle.exe"
cp build/windows/bench/murkle_floor.exe "$out/floor.exe"
for exe in murkle floor; do
    x86_64-w64-mingw32-strip -o "$out/stripped/$exe.exe" "$out/$exe.exe"
done

# Always a virtual display of our own: the figures then do not depend on
# whatever desktop the caller has.
unset DISPLAY
# shellcheck source=scripts/wine-session.sh
. scripts/wine-session.sh

measure() { # exe window-class
    echo "measuring $1: $launches launches, then $ticks ticks ($((ticks / 2)) s)..." >&2
    wine build/windows/bench/murkle_measure.exe "Z:$(pwd -P | tr / '\\')\\build\\bench-program\\$1.exe" "$2" \
        --launches "$launches" --idle-seconds "$idle_seconds" --ticks "$ticks" | tr -d '\r' >"$out/$1.txt"
}
measure murkle TForm1
measure floor MurkleFloor

figure() { # exe key
    awk -v key="$2" '$1 == key { print $2 }' "$out/$1.txt"
}
imports() { # exe
    x86_64-w64-mingw32-objdump -p "$out/stripped/$1.exe" | awk '/DLL Name:/ { print $3 }' | sort | paste -sd' '
}
ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else print "-" }'
}

row() { # label program floor ratio
    printf '%-34s %14s %14s %10s\n' "$1" "$2" "$3" "$4"
}

size_program=$(stat -c %s "$out/stripped/murkle.exe")
size_floor=$(stat -c %s "$out/stripped/floor.exe")
echo
row "" "murkle" "floor" "ratio"
row "stripped .exe (bytes)" "$size_program" "$size_floor" "$(ratio "$size_program" "$size_floor")"
for key in visible_ms first_frame_ms; do
    p=$(figure murkle "$key") f=$(figure floor "$key")
    label="start to window visible (ms)"
    [ "$key" = first_frame_ms ] && label="start to first frame (ms)"
    row "$label" "$p" "$f" "$(ratio "$p" "$f")"
done
p=$(figure murkle idle_cpu_ms) f=$(figure floor idle_cpu_ms)
row "CPU over ${idle_seconds} s untouched (ms)" "$p" "$f" "$(ratio "$p" "$f")"
for when in early late; do
    p=$(figure murkle "rss_anon_kb_$when") f=$(figure floor "rss_anon_kb_$when")
    row "private (RssAnon) at tick $(figure murkle "ticks_$when") (kB)" "$p" "$f" "$(ratio "$p" "$f")"
done
growth_program=$(($(figure murkle rss_anon_kb_late) - $(figure murkle rss_anon_kb_early)))
growth_floor=$(($(figure floor rss_anon_kb_late) - $(figure floor rss_anon_kb_early)))
row "private growth, tick 20 to $ticks (kB)" "$growth_program" "$growth_floor" ""
row "exit code on close" "$(figure murkle exit_code)" "$(figure floor exit_code)" ""
echo
echo "imports: murkle: $(imports murkle)"
echo "         floor:  $(imports floor)"
echo "times are medians of $launches launches; first frame minus floor's:" \
    "$(awk -v a="$(figure murkle first_frame_ms)" -v b="$(figure floor first_frame_ms)" 'BEGIN { printf "%+.1f ms", a - b }')"
echo "ticks are counted by matching the view's text against the expected frame sequence"
echo "raw figures: $out/murkle.txt, $out/floor.txt"
