#!/usr/bin/env bash
# What the running murkle costs, against the same window written directly on
# Win32 (bench/floor.cpp), for the 64-bit and the 32-bit build, and on Linux
# against the same window written directly on GTK 3 (bench/floor_gtk.c). For
# each Windows build it builds both programs and the measuring tool
# (bench/measure.cpp) of that architecture, runs the two one after the other
# in one warm Wine session on a virtual display, and prints a table with the
# ratios; for Linux the same on a desktop of its own (Xvfb, openbox, a session
# bus), measured by bench/measure_linux.py; for the browser the page against a
# bare page filling a textarea with the same frames (bench/floor_web.html), in
# headless Chromium, measured by bench/measure_web.js, with the page's goals;
# for the terminal murkle-term against a bare ncurses program writing the
# same frames (bench/floor_term.c), both in pseudo-terminals of the same size,
# type and locale, measured at the pty by bench/measure_terminal.py.
#
#     scripts/bench-program.sh            # 120 ticks (a minute) per program
#     scripts/bench-program.sh --full     # 1200 ticks (ten minutes) per program
#     scripts/bench-program.sh --windows  # the two Windows tables alone
#     scripts/bench-program.sh --linux    # the Linux table alone
#     scripts/bench-program.sh --web      # the browser's table alone
#     scripts/bench-program.sh --terminal # the terminal's table alone
#     scripts/bench-program.sh --rounds=5 # untouched stretches by turns (3)
#
# Not part of the tests: the figures depend on the machine and its load.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

ticks=120
cpu_rounds=3
windows=1
linux=1
web=1
terminal=1
for argument in "$@"; do
    case $argument in
    --full) ticks=1200 ;;
    --windows) linux="" web="" terminal="" ;;
    --linux) windows="" web="" terminal="" ;;
    --web) windows="" linux="" terminal="" ;;
    --terminal) windows="" linux="" web="" ;;
    --rounds=[1-9]*) cpu_rounds=${argument#--rounds=} ;;
    *)
        echo "usage: scripts/bench-program.sh [--full] [--windows | --linux | --web | --terminal] [--rounds=N]" >&2
        exit 2
        ;;
    esac
done
case $cpu_rounds in *[!0-9]* | 0*)
    echo "bench-program: --rounds takes a whole number of rounds from 1" >&2
    exit 2
    ;;
esac
idle_seconds=60
launches=5
# The CPU of one untouched stretch moves with the machine's load by more than
# the programs differ: single runs of the same two executables on a shared
# 15-core machine gave the 64-bit build 0.86x and 1.22x the floor's, and
# rounds taken by turns still spread from 0.93x to 1.22x, the load moving
# between one program's minute and the other's. So the stretches are taken
# in rounds with the program and its floor running side by side, in the
# same seconds (each in a launch of its own, to tick 120), and the figures
# are medians: each program's, and of the rounds' ratios, whose range is
# printed beside. The launches' times and the memory figures come from a
# run of each by turns before the rounds.
round_ticks=$((idle_seconds * 2))

bash scripts/setup.sh

# Always a virtual display and a Wine session of our own: the figures then do
# not depend on whatever desktop the caller has, and no other session can end
# or disturb the runs.
if [ -n "$windows" ]; then
    export MURKLE_WINEPREFIX="$PWD/build/bench-program/wineprefix"
    unset DISPLAY
    # shellcheck source=scripts/wine-session.sh
    . scripts/wine-session.sh
fi

ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else print "-" }'
}
# From lines "program floor", one a round: the median of each, the median of
# the rounds' ratios and their lowest and highest, in that order (median()
# sorts the array it is given, so r[1] and r[n] are the extremes).
cpu_figures() { # file
    awk '{ p[NR] = $1; f[NR] = $2; r[NR] = $2 > 0 ? $1 / $2 : 0 }
        function median(a, n,   i, j, t) {
            for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
            return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
        }
        END { n = NR; pm = median(p, n); fm = median(f, n); rm = median(r, n)
              printf "%s %s %.2fx %.2fx %.2fx\n", pm, fm, rm, r[1], r[n] }' "$1"
}
# The untouched stretches' CPU from a folder's figures, one round a line:
# murkle-cpu-N.txt and floor-cpu-N.txt.
cpu_rounds_file() { # folder
    local round
    for ((round = 1; round <= cpu_rounds; round++)); do
        echo "$(awk '$1 == "idle_cpu_ms" { print $2 }' "$1/murkle-cpu-$round.txt")" \
            "$(awk '$1 == "idle_cpu_ms" { print $2 }' "$1/floor-cpu-$round.txt")"
    done
}
cpu_row() { # label file
    local p f rm low high
    read -r p f rm low high < <(cpu_figures "$2")
    row "$1" "$p" "$f" "$rm"
    echo "  (median of $cpu_rounds rounds side by side; the rounds' ratios $low to $high)"
}
row() { # label program floor ratio
    printf '%-34s %14s %14s %10s\n' "$1" "$2" "$3" "$4"
}

# One architecture: its own build of murkle, of the floor and of the tool.
bench() { # preset mingw-triplet label
    local preset=$1 triplet=$2 label=$3
    local tree=build/$preset out=build/bench-program/$preset
    echo "bench: building the $preset preset" >&2
    cmake --preset "$preset" --log-level=WARNING >/dev/null
    cmake --build --preset "$preset" --target murkle_programs murkle_floor murkle_measure >/dev/null

    # The measured copies live in a folder of their own: the tool finds the
    # Linux process of each by the path it was started from, which no test uses.
    rm -rf "$out"
    mkdir -p "$out/stripped"
    cp "$tree/programs/murkle.exe" "$out/murkle.exe"
    cp "$tree/bench/murkle_floor.exe" "$out/floor.exe"
    local exe
    for exe in murkle floor; do
        "$triplet-strip" -o "$out/stripped/$exe.exe" "$out/$exe.exe"
    done

    measure() { # exe window-class output launches ticks
        echo "measuring $preset/$1: $4 launches, then $5 ticks ($(($5 / 2)) s)..." >&2
        wine "$tree/bench/murkle_measure.exe" "$(winepath -w "$(pwd -P)/$out/$1.exe" 2>/dev/null)" "$2" \
            --launches "$4" --idle-seconds "$idle_seconds" --ticks "$5" | tr -d '\r' >"$out/$3.txt"
    }
    measure murkle TForm1 murkle "$launches" "$ticks"
    measure floor MurkleFloor floor "$launches" "$ticks"
    local round program floor
    for ((round = 1; round <= cpu_rounds; round++)); do
        measure murkle TForm1 "murkle-cpu-$round" 1 "$round_ticks" &
        program=$!
        measure floor MurkleFloor "floor-cpu-$round" 1 "$round_ticks" &
        floor=$!
        wait "$program"
        wait "$floor"
    done

    figure() { # exe key
        awk -v key="$2" '$1 == key { print $2 }' "$out/$1.txt"
    }
    imports() { # exe
        "$triplet-objdump" -p "$out/stripped/$1.exe" | awk '/DLL Name:/ { print $3 }' | sort | paste -sd' '
    }

    local size_program size_floor p f key label_row when
    size_program=$(stat -c %s "$out/stripped/murkle.exe")
    size_floor=$(stat -c %s "$out/stripped/floor.exe")
    echo
    echo "$label"
    row "" "murkle" "floor" "ratio"
    row "stripped .exe (bytes)" "$size_program" "$size_floor" "$(ratio "$size_program" "$size_floor")"
    for key in visible_ms first_frame_ms; do
        p=$(figure murkle "$key") f=$(figure floor "$key")
        label_row="start to window visible (ms)"
        [ "$key" = first_frame_ms ] && label_row="start to first frame (ms)"
        row "$label_row" "$p" "$f" "$(ratio "$p" "$f")"
    done
    cpu_rounds_file "$out" >"$out/cpu-rounds.txt"
    cpu_row "CPU over ${idle_seconds} s untouched (ms)" "$out/cpu-rounds.txt"
    for when in early late; do
        p=$(figure murkle "rss_anon_kb_$when") f=$(figure floor "rss_anon_kb_$when")
        row "private (RssAnon) at tick $(figure murkle "ticks_$when") (kB)" "$p" "$f" "$(ratio "$p" "$f")"
    done
    row "private growth, tick 20 to $ticks (kB)" \
        "$(($(figure murkle rss_anon_kb_late) - $(figure murkle rss_anon_kb_early)))" \
        "$(($(figure floor rss_anon_kb_late) - $(figure floor rss_anon_kb_early)))" ""
    row "exit code on close" "$(figure murkle exit_code)" "$(figure floor exit_code)" ""
    echo "imports: murkle: $(imports murkle)"
    echo "         floor:  $(imports floor)"
    echo "first frame minus floor's:" \
        "$(awk -v a="$(figure murkle first_frame_ms)" -v b="$(figure floor first_frame_ms)" 'BEGIN { printf "%+.1f ms", a - b }')"
    echo "raw figures: $out/murkle.txt, $out/floor.txt"
}

# Linux: murkle on GTK against the bare GTK 3 floor, each on a desktop of its own.
bench_linux() {
    local tree=build/linux out=build/bench-program/linux
    echo "bench: building the linux preset" >&2
    cmake --preset linux --log-level=WARNING >/dev/null
    cmake --build --preset linux --target murkle murkle_floor_gtk >/dev/null
    rm -rf "$out"
    mkdir -p "$out"
    strip -o "$out/murkle" "$tree/murkle"
    strip -o "$out/floor" "$tree/bench/murkle_floor_gtk"
    measure() { # exe output launches ticks
        echo "measuring linux/$1: $3 launches, then $4 ticks ($(($4 / 2)) s)..." >&2
        bash tests/window/x11/session.sh /usr/bin/python3 -W ignore bench/measure_linux.py "$PWD/$out/$1" \
            --launches "$3" --idle-seconds "$idle_seconds" --ticks "$4" >"$out/$2.txt" 2>/dev/null
    }
    measure murkle murkle "$launches" "$ticks"
    measure floor floor "$launches" "$ticks"
    local round program floor
    for ((round = 1; round <= cpu_rounds; round++)); do
        measure murkle "murkle-cpu-$round" 1 "$round_ticks" &
        program=$!
        measure floor "floor-cpu-$round" 1 "$round_ticks" &
        floor=$!
        wait "$program"
        wait "$floor"
    done

    figure() { # exe key
        awk -v key="$2" '$1 == key { print $2 }' "$out/$1.txt"
    }
    local size_program size_floor p f key when
    size_program=$(stat -c %s "$out/murkle")
    size_floor=$(stat -c %s "$out/floor")
    echo
    echo "Linux (x86_64, GTK 3)"
    row "" "murkle" "floor" "ratio"
    row "stripped executable (bytes)" "$size_program" "$size_floor" "$(ratio "$size_program" "$size_floor")"
    p=$(figure murkle visible_ms) f=$(figure floor visible_ms)
    row "start to window visible (ms)" "$p" "$f" "$(ratio "$p" "$f")"
    p=$(figure murkle first_frame_ms) f=$(figure floor first_frame_ms)
    row "start to first frame (ms)" "$p" "$f" "$(ratio "$p" "$f")"
    cpu_rounds_file "$out" >"$out/cpu-rounds.txt"
    cpu_row "CPU over ${idle_seconds} s untouched (ms)" "$out/cpu-rounds.txt"
    for key in rss_kb rss_anon_kb; do
        for when in early late; do
            p=$(figure murkle "${key}_$when") f=$(figure floor "${key}_$when")
            local name="RSS"
            [ "$key" = rss_anon_kb ] && name="RssAnon"
            row "$name at tick $(figure murkle "ticks_$when") (kB)" "$p" "$f" "$(ratio "$p" "$f")"
        done
    done
    row "exit code on close" "$(figure murkle exit_code)" "$(figure floor exit_code)" ""
    echo "libraries: murkle: $(objdump -p "$out/murkle" | awk '/NEEDED/ { print $2 }' | paste -sd' ')"
    echo "           floor:  $(objdump -p "$out/floor" | awk '/NEEDED/ { print $2 }' | paste -sd' ')"
    echo "first frame minus floor's:" \
        "$(awk -v a="$(figure murkle first_frame_ms)" -v b="$(figure floor first_frame_ms)" 'BEGIN { printf "%+.1f ms", a - b }')"
    echo "raw figures: $out/murkle.txt, $out/floor.txt"
}

# The browser: the page against the bare page, in headless Chromium, and the
# goals the page is held to.
bench_web() {
    local out=build/bench-program/web
    echo "bench: building the web preset" >&2
    cmake --preset web --log-level=WARNING >/dev/null
    cmake --build --preset web --target murkle >/dev/null
    mkdir -p "$out"
    tests/window/web/node_modules/.bin/node bench/measure_web.js build/web bench/floor_web.html --launches "$launches" \
        --idle-seconds "$idle_seconds" --rounds "$launches" 2> >(grep -v "unexpected operator" >&2) >"$out/figures.txt"
    figure() { # page key
        awk -v key="$1.$2" '$1 == key { print $2 }' "$out/figures.txt"
    }
    goal() { # met-condition (awk) text
        awk "BEGIN { exit !($1) }" && echo "met ($2)" || echo "MISSED ($2)"
    }
    local p f
    echo
    echo "Browser (headless Chromium $(chromium --version 2>/dev/null | awk '{ print $2 }'), Debian's emscripten"
    printf '%-34s %12s %12s %8s  %s\n' "" "murkle" "bare page" "ratio" "goal"
    p=$(figure murkle gzipped_bytes) f=$(figure floor gzipped_bytes)
    printf '%-34s %12s %12s %8s  %s\n' "page, gzipped (bytes)" "$p" "$f" "$(ratio "$p" "$f")" \
        "$(goal "$p <= 60000" "<= 60 KB")"
    p=$(figure murkle visible_ms) f=$(figure floor visible_ms)
    printf '%-34s %12s %12s %8s  %s\n' "navigation to window visible (ms)" "$p" "$f" "$(ratio "$p" "$f")" \
        "$(goal "$p <= 2 * $f" "<= 2x")"
    p=$(figure murkle first_frame_ms) f=$(figure floor first_frame_ms)
    printf '%-34s %12s %12s %8s  %s\n' "navigation to first frame (ms)" "$p" "$f" "$(ratio "$p" "$f")" \
        "$(goal "$p <= $f + 20" "<= bare + 20 ms")"
    p=$(figure murkle idle_cpu_ms) f=$(figure floor idle_cpu_ms)
    printf '%-34s %12s %12s %8s  %s\n' "renderer CPU, ${idle_seconds} s untouched (ms)" "$p" "$f" \
        "$(ratio "$p" "$f")" "$(goal "$p <= 1.05 * $f" "<= 1.05x")"
    p=$(figure murkle rss_anon_kb) f=$(figure floor rss_anon_kb)
    printf '%-34s %12s %12s %8s  %s\n' "renderer RssAnon after it (kB)" "$p" "$f" "$(ratio "$p" "$f")" \
        "$(goal "$p <= 1.1 * $f" "<= 1.1x")"
    printf '%-34s %12s %12s\n' "ticks seen, frames in order" "$(figure murkle ticks) $(figure murkle frames_in_order)" \
        "$(figure floor ticks) $(figure floor frames_in_order)"
    echo "times are medians of $launches launches, CPU and memory of $launches untouched stretches run side by side"
    echo "raw figures: $out/figures.txt"
}

# The terminal: murkle-term against the bare ncurses floor, in ptys of their
# own, the untouched stretches side by side.
bench_terminal() {
    local tree=build/terminal out=build/bench-program/terminal
    echo "bench: building the terminal preset" >&2
    cmake --preset terminal --log-level=WARNING >/dev/null
    cmake --build --preset terminal --target murkle-term murkle_floor_term >/dev/null
    rm -rf "$out"
    mkdir -p "$out"
    strip -o "$out/murkle-term" "$tree/murkle-term"
    strip -o "$out/floor" "$tree/bench/murkle_floor_term"
    echo "measuring terminal: $launches launches each, then $cpu_rounds stretches of $idle_seconds s side by side..." >&2
    /usr/bin/python3 bench/measure_terminal.py "$out/murkle-term" "$out/floor" --launches "$launches" \
        --idle-seconds "$idle_seconds" --rounds "$cpu_rounds" >"$out/figures.txt"
    figure() { # program key
        awk -v key="$1.$2" '$1 == key { $1 = ""; sub(/^ /, ""); print }' "$out/figures.txt"
    }
    goal() { # met-condition (awk) text
        awk "BEGIN { exit !($1) }" && echo "met ($2)" || echo "MISSED ($2)"
    }
    line() { # label murkle floor ratio goal
        printf '%-36s %12s %12s %8s  %s\n' "$@"
    }
    local p f size_program size_floor
    size_program=$(stat -c %s "$out/murkle-term") size_floor=$(stat -c %s "$out/floor")
    echo
    echo "Terminal (ncurses $(ncursesw6-config --version 2>/dev/null), a pty of 80x24, TERM=xterm-256color, LANG=C.UTF-8)"
    line "" "murkle-term" "floor" "ratio" "goal"
    line "stripped executable (bytes)" "$size_program" "$size_floor" "$(ratio "$size_program" "$size_floor")" ""
    p=$(figure murkle drawn_ms) f=$(figure floor drawn_ms)
    line "start to window drawn (ms)" "$p" "$f" "$(ratio "$p" "$f")" ""
    p=$(figure murkle first_frame_ms) f=$(figure floor first_frame_ms)
    line "start to first frame (ms)" "$p" "$f" "$(ratio "$p" "$f")" ""
    paste -d' ' <(figure murkle idle_cpu_ms | tr ' ' '\n') <(figure floor idle_cpu_ms | tr ' ' '\n') >"$out/cpu-rounds.txt"
    local rm low high
    read -r p f rm low high < <(cpu_figures "$out/cpu-rounds.txt")
    line "CPU over ${idle_seconds} s untouched (ms)" "$p" "$f" "$rm" "$(goal "${rm%x} <= 1.05" "<= 1.05x")"
    echo "  (median of $cpu_rounds stretches side by side; their ratios $low to $high)"
    p=$(figure murkle peak_rss_kb) f=$(figure floor peak_rss_kb)
    line "peak RSS (VmHWM, kB)" "$p" "$f" "$(ratio "$p" "$f")" "$(goal "$p <= 1.1 * $f" "<= 1.1x")"
    p=$(figure murkle rss_anon_kb) f=$(figure floor rss_anon_kb)
    line "RssAnon at the end (kB)" "$p" "$f" "$(ratio "$p" "$f")" ""
    line "bytes written before the first frame" "$(figure murkle start_bytes)" "$(figure floor start_bytes)" "" ""
    p=$(figure murkle frame_bytes) f=$(figure floor frame_bytes)
    line "bytes written per frame (median)" "$p" "$f" "$(ratio "$p" "$f")" "$(goal "$p <= 1.1 * $f" "<= 1.1x")"
    line "  the least a frame needs (mean)" "$(figure murkle least_frame_bytes)" "$(figure floor least_frame_bytes)" \
        "" "murkle-term $(ratio "$p" "$(figure murkle least_frame_bytes)") of it"
    line "frames shown in a stretch" "$(figure murkle ticks)" "$(figure floor ticks)" "" ""
    line "exit code on SIGTERM" "$(figure murkle exit_code)" "$(figure floor exit_code)" "" ""
    echo "libraries: murkle-term: $(objdump -p "$out/murkle-term" | awk '/NEEDED/ { print $2 }' | paste -sd' ')"
    echo "           floor:       $(objdump -p "$out/floor" | awk '/NEEDED/ { print $2 }' | paste -sd' ')"
    echo "times are medians of $launches launches by turns; raw figures: $out/figures.txt"
}

if [ -n "$windows" ]; then
    bench windows x86_64-w64-mingw32 "64-bit (x86_64)"
    bench windows-x86 i686-w64-mingw32 "32-bit (i686)"
fi
if [ -n "$linux" ]; then bench_linux; fi
if [ -n "$web" ]; then bench_web; fi
if [ -n "$terminal" ]; then bench_terminal; fi
echo
echo "times are medians of $launches launches; ticks are counted by matching the view's text against the"
echo "expected frame sequence; each program is compared with the floor built for its own architecture"
