# shellcheck shell=bash
# A Wine session for murkle, for the shell that sources this file:
#
#     . scripts/wine-session.sh
#
# - Wine runs in the project's own prefix, build/wineprefix, never ~/.wine.
#   A run that needs a session of its own (a server no other session can
#   stop, a screen of another size) sets MURKLE_WINEPREFIX to another folder
#   and, for its virtual display, MURKLE_XVFB_SCREEN (default 1280x1024x24).
# - MURKLE_LOG_PIXELS (default 96) is the density Wine reports to programs
#   (GetDeviceCaps LOGPIXELSY). A run at another density uses a prefix of its
#   own; the density is set before any program of the session starts.
# - Without a reachable $DISPLAY an Xvfb of our own is started on a free
#   display number, by scripts/xvfb.sh ($MURKLE_XVFB_PID tells; unset when
#   the user's display is used). A caller whose session must never reach
#   the user's desktop (every test) unsets DISPLAY first.
# - A persistent wineserver is started before any other Wine process and the
#   session is warmed up, so that ctest never starts the first Wine process of
#   a session: that one's helper services would keep ctest's output pipe open
#   and ctest would hang.
# - The first time, the prefix is made from the base prefix,
#   build/wineprefix-base, by the prefix store (scripts/wine_prefix_store.py:
#   the base made once, prefixes hard-linked from it, stamps, locks and the
#   disk check). Later sessions only warm up. Whatever cannot be had says so
#   and why: too little free disk space (checked first), or the output of
#   Xvfb or wineboot, in a log under build/logs named in the message.
#
# The session ends when the sourcing shell exits (an EXIT trap). A script that
# sets its own EXIT trap must call murkle_wine_session_stop from it; a script
# that wants the session gone earlier can call it at any time. Works under
# `set -euo pipefail`; stopping never changes the script's exit status.

MURKLE_REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

export WINEPREFIX="${MURKLE_WINEPREFIX:-$MURKLE_REPO/build/wineprefix}"
export WINEDEBUG=-all
# No Mono or Gecko installer prompts; a crashing program just ends (status 5)
# instead of waiting in a debugger dialog; nothing is added to the desktop's
# menus outside the prefix.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d;winemenubuilder.exe=d"
export WINEARCH=win64

# The prefixes themselves (made from the base, stamped, checked for disk
# space, locked while made) are the store's: scripts/wine_prefix_store.py.
MURKLE_PREFIX_STORE=(/usr/bin/python3 "$MURKLE_REPO/scripts/wine_prefix_store.py")
MURKLE_LOGS="$MURKLE_REPO/build/logs"

MURKLE_WINESERVER_OURS=""
MURKLE_DESKTOP_PID=""

# shellcheck source=xvfb.sh
. "$MURKLE_REPO/scripts/xvfb.sh"

murkle_display_reachable() {
    [ -n "${DISPLAY:-}" ] && xdpyinfo -display "$DISPLAY" >/dev/null 2>&1
}

# The log of one of a prefix's tools, named after the prefix: build/logs/<prefix>-<tool>.log.
murkle_log_file() { # prefix tool
    local name=${1#"$MURKLE_REPO/build/"}
    name=${name#/}
    printf '%s/%s-%s.log' "$MURKLE_LOGS" "${name//\//-}" "$2"
}

# Status 2 means a server for this prefix is already running (another session
# of ours); it is theirs to stop. When that session ends, its server ends
# every Wine process of the prefix, this session's too: they die at once,
# with no output. So each user of Wine here has a prefix of its own (the
# test command's sessions theirs, scripts/run.sh build/wineprefix), and a
# session that shares one says so.
murkle_start_wineserver() {
    if wineserver -p </dev/null >/dev/null 2>&1; then
        MURKLE_WINESERVER_OURS=1
    else
        echo "wine-session: another session's Wine server runs in $WINEPREFIX;" \
            "this session's programs end when that session ends" >&2
    fi
}

# The density is stamped apart from the prefix setup, so that it is applied
# again whenever a session asks for another one.
murkle_apply_log_pixels() {
    local log_pixels="${MURKLE_LOG_PIXELS:-96}" stamp="$WINEPREFIX/.murkle-log-pixels" reg
    case $log_pixels in
        '' | *[!0-9]* | 0*) echo "wine-session: MURKLE_LOG_PIXELS must be a positive number" >&2; return 1 ;;
    esac
    [ "$(cat "$stamp" 2>/dev/null)" = "$log_pixels" ] && return 0
    reg="$WINEPREFIX/murkle-log-pixels.reg"
    printf '%s\r\n' 'REGEDIT4' '' \
        '[HKEY_CURRENT_USER\Control Panel\Desktop]' "\"LogPixels\"=dword:$(printf '%08x' "$log_pixels")" '' \
        '[HKEY_CURRENT_CONFIG\Software\Fonts]' "\"LogPixels\"=dword:$(printf '%08x' "$log_pixels")" '' >"$reg"
    wine regedit /S "$(winepath -w "$reg" 2>/dev/null)" </dev/null >/dev/null 2>&1
    if ! wine reg query 'HKCU\Control Panel\Desktop' /v LogPixels </dev/null 2>/dev/null |
            grep -qi "0x$(printf '%x' "$log_pixels")\b"; then
        echo "wine-session: the density $log_pixels did not take" >&2
        return 1
    fi
    echo "$log_pixels" >"$stamp"
}

murkle_wine_session_stop() {
    # Stopping runs to the end even if another Ctrl+C or TERM arrives.
    trap '' INT TERM
    if [ -n "$MURKLE_WINESERVER_OURS" ]; then
        # The desktop process first: one still starting up would otherwise
        # start a server of its own once this one is gone, and keep the
        # prefix in use after the session.
        if [ -n "$MURKLE_DESKTOP_PID" ]; then
            kill -KILL "$MURKLE_DESKTOP_PID" 2>/dev/null || true
            MURKLE_DESKTOP_PID=""
        fi
        # Ends every Wine process of the prefix; the server saves the registry.
        wineserver -k 2>/dev/null || true
        MURKLE_WINESERVER_OURS=""
    fi
    murkle_stop_xvfb
    murkle_default_signal_handling
}

murkle_default_signal_handling() {
    # In a script, turn Ctrl+C and termination into an ordinary exit so that
    # the EXIT trap runs; an interactive shell keeps its own handling.
    case $- in
        *i*) trap - INT TERM ;;
        *) trap 'exit 130' INT; trap 'exit 143' TERM ;;
    esac
}

murkle_wine_session_start() {
    local made log
    log=$(murkle_log_file "$WINEPREFIX" wineboot)
    if ! murkle_display_reachable; then
        if ! murkle_start_xvfb "${MURKLE_XVFB_SCREEN:-1280x1024x24}" "$(murkle_log_file "$WINEPREFIX" xvfb)"; then
            echo "wine-session: Xvfb did not start; its output is in $(murkle_log_file "$WINEPREFIX" xvfb)" >&2
            return 1
        fi
    fi
    trap murkle_wine_session_stop EXIT
    murkle_default_signal_handling

    made=$("${MURKLE_PREFIX_STORE[@]}" ensure "$WINEPREFIX") || return 1
    murkle_start_wineserver
    if ! wine wineboot </dev/null >"$log" 2>&1; then
        if [ "$made" = made ] || [ ! -f "$WINEPREFIX/.murkle-prefix-ready" ] ||
                grep -q ' own$' "$WINEPREFIX/.murkle-prefix-ready"; then
            echo "wine-session: Wine cannot start programs in $WINEPREFIX; its output is in $log" >&2
            return 1
        fi
        # Typically a prefix made before 32-bit Wine was installed: wine then
        # starts its 32-bit loader first, which finds no kernel32.dll there.
        echo "wine-session: the Wine prefix in $WINEPREFIX no longer starts programs" \
            "(made by another Wine installation?); making it again" >&2
        MURKLE_WINESERVER_OURS=""
        "${MURKLE_PREFIX_STORE[@]}" remake "$WINEPREFIX" >/dev/null || return 1
        murkle_start_wineserver
        if ! wine wineboot </dev/null >"$log" 2>&1; then
            echo "wine-session: Wine cannot start programs even in a new prefix made from" \
                "$MURKLE_REPO/build/wineprefix-base; its output is in $log" >&2
            return 1
        fi
    fi
    murkle_apply_log_pixels || return 1
    murkle_start_desktop
}

# Wine's desktop process is started by the first program that opens a window
# and inherits that program's output; it lingers a while after the last
# window closes, and a test runner waiting on the output waits with it, on
# every test. Started here, once, with its output going nowhere, it serves
# the whole session instead.
murkle_start_desktop() {
    wine explorer.exe /desktop </dev/null >/dev/null 2>&1 &
    MURKLE_DESKTOP_PID=$!
    disown 2>/dev/null || true
}

murkle_wine_session_start
