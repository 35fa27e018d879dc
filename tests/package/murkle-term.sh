# shellcheck shell=bash
# shellcheck disable=SC2034,SC2154 # run_tools is read, and tree, work, run, root and the helpers are set, by the script that sources this
# What is murkle-term's own, the terminal build's package, in its tests:
# sourced by contents_test.sh and install_test.sh, whose helpers and
# variables it uses. It takes no ARGUMENTs.

# ---- contents_test.sh

# The C++ runtime linked in brings marked branch targets of its own (120 of
# Debian 12's libstdc++): murkle-term's code with -fcf-protection brings 550
# more (measured 2026-12-31 with Debian 12's g++ 12), without it none.
branch_targets_floor=400

# Each word of the first list is one of the second's, and the first has
# the second's first (what the program cannot do without).
only_of() { # words allowed
    local word
    [[ " $1 " == *" ${2%% *} "* ]] || { echo "no ${2%% *} in '$1'"; return 1; }
    for word in $1; do
        [[ " $2 " == *" $word "* ]] || { echo "$word, in '$1', is not one of $2"; return 1; }
    done
}
needed() { readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' | xargs; }
depends_names() { field Depends | tr ',' '\n' | sed 's/^ *\([^ ]*\).*/\1/' | xargs; }

contents_checks() {
    # A machine with no desktop and no compiler installs it: the C library
    # (its loader and libm among it) and ncurses are all it may need, which
    # dpkg-shlibdeps alone names.
    check "it links against the C library and ncurses alone" \
        only_of "$(needed)" "libncursesw.so.6 libtinfo.so.6 libc.so.6 libm.so.6 ld-linux-x86-64.so.2"
    check "Depends is what dpkg-shlibdeps finds, nothing more" same "$(shlibdeps)" "$(field Depends)"
    check "Depends names the C library and ncurses alone" only_of "$(depends_names)" "libncursesw6 libtinfo6 libc6"
    check "it recommends and suggests nothing" same "" "$(field Recommends)$(field Suggests)"
    check "it comes from the one source, murkle" same murkle "$(field Source)"
}

# ---- install_test.sh

# What the run needs on this machine: a terminal to start murkle-term in.
run_tools=(tmux)

# A clean system has the C library; apt may bring ncurses' libraries beside
# the package (and libgpm2, the console's mouse, which libncursesw6
# recommends), and nothing else.
prepare_checks() {
    local brought
    brought=$(sed -n 's/^Inst \([^ ]*\) .*/\1/p' "$run/apt.log" | LC_ALL=C sort | xargs)
    case " $brought " in
        *" murkle-term "*) ;;
        *) fail "apt-get install ./murkle-term would not install it (it would bring: ${brought:-nothing})" ;;
    esac
    local package
    for package in $brought; do
        case $package in
            murkle-term | libncursesw6 | libtinfo6 | libgpm2) ;;
            *) fail "apt-get install ./murkle-term would bring $package, which is neither ncurses nor the C library" ;;
        esac
    done
    echo "install_test: apt-get install ./murkle-term would bring: $brought"
}

# Started by its name in a terminal of its own (a private tmux server of 80
# by 24, the pane's type one the clean system's ncurses-base knows, a UTF-8
# locale every C library has), seen to draw its window with its noise
# changing, closed with Ctrl+Q, which must end it with 0 and give the
# terminal back.
run_installed() {
    local socket=$run/tmux columns=80 lines=24
    local tmux_in=(tmux -S "$socket")
    printf 'set -g remain-on-exit on\nset -g status off\n' >"$run/tmux.conf"
    # The status by way of a file, written by a shell that waits for it and
    # then holds the terminal as the program left it.
    "${tmux_in[@]}" -f "$run/tmux.conf" new-session -d -x "$columns" -y "$lines" -s p \
        "exec chroot $root env -i PATH=/usr/bin:/bin HOME=/root TERM=tmux-256color LANG=C.UTF-8 \
            /bin/sh -c 'murkle-term 2>/tmp/murkle-term.err; echo \$? >/tmp/murkle-term.status; exec sleep infinity'"
    # Whatever happens below, the terminal and what runs in it end with the run.
    trap '"${tmux_in[@]}" kill-server 2>/dev/null || true' EXIT

    # The window, 34 by 16 cells with its frame, centred: its top-left corner.
    local left=$(((columns - 34) / 2)) top=$(((lines - 16) / 2)) screen first="" second="" _
    local rule
    rule=$(printf '─%.0s' $(seq 32))
    window_of() { # the screen's lines: the window's 16 rows, or nothing where it is not drawn
        local -a rows
        mapfile -t rows <<<"$1"
        local row=$top view="" line
        [ "${rows[row]:left:34}" = "┌${rule}┐" ] || return 1
        line=${rows[row + 1]:left:34}
        [[ $line =~ ^│murkle\ +\[_\]\[.\]\[X\]│$ ]] || return 1
        [ "${rows[row + 2]:left:34}" = "├${rule}┤" ] || return 1
        for ((row = top + 3; row < top + 15; row++)); do
            line=${rows[row]:left:34}
            # 32 glyphs of the ten, between the borders.
            [[ $line =~ ^│[\].:_\ \;O%/\\?]{32}│$ ]] || return 1
            view+=${line}
        done
        [ "${rows[top + 15]:left:34}" = "└${rule}┘" ] || return 1
        printf '%s' "$view"
    }
    for _ in $(seq 200); do
        screen=$("${tmux_in[@]}" capture-pane -p -t p)
        if first=$(window_of "$screen"); then break; fi
        [ -s "$root/tmp/murkle-term.status" ] && break
        sleep 0.1
    done
    if [ -z "$first" ]; then
        printf '%s\n' "$screen" >&2
        cat "$root/tmp/murkle-term.err" >&2 2>/dev/null || true
        fail "the installed murkle-term drew no window in 20 s (its terminal above)"
    fi
    # A tick every 500 ms: within 5 s the view has changed.
    for _ in $(seq 50); do
        sleep 0.1
        second=$(window_of "$("${tmux_in[@]}" capture-pane -p -t p)") || continue
        [ "$second" != "$first" ] && break
    done
    if [ -z "$second" ] || [ "$second" = "$first" ]; then
        fail "the installed murkle-term's noise did not change in 5 s"
    fi

    "${tmux_in[@]}" send-keys -t p C-q
    local status=""
    for _ in $(seq 100); do
        status=$(cat "$root/tmp/murkle-term.status" 2>/dev/null || true)
        [ -n "$status" ] && break
        sleep 0.1
    done
    [ -n "$status" ] || fail "the installed murkle-term did not end in 10 s after Ctrl+Q"
    [ "$status" = 0 ] || { cat "$root/tmp/murkle-term.err" >&2; fail "the installed murkle-term ended with $status after Ctrl+Q, not 0"; }
    local modes
    modes=$("${tmux_in[@]}" display -p -t p '#{alternate_on} #{cursor_flag}')
    [ "$modes" = "0 1" ] ||
        fail "the installed murkle-term left the terminal changed (alternate screen, cursor shown: $modes, not 0 1)"
    "${tmux_in[@]}" kill-server
    trap - EXIT
    echo "install_test: the installed murkle-term drew its window, its noise ticked, and Ctrl+Q ended it with 0," \
        "the terminal as it was"
}
