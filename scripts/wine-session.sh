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
#   display number ($MURKLE_XVFB_PID tells; unset when the user's display is used).
# - A persistent wineserver is started before any other Wine process and the
#   session is warmed up, so that ctest never starts the first Wine process of
#   a session: that one's helper services would keep ctest's output pipe open
#   and ctest would hang.
# - The first time, the prefix is created and set up (registry, fonts) and
#   stamped; later sessions only warm up.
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

# Bump when the prefix setup below changes: existing prefixes are then set up again.
MURKLE_PREFIX_VERSION="murkle-prefix 3"
MURKLE_PREFIX_STAMP="$WINEPREFIX/.murkle-prefix-ready"

MURKLE_XVFB_PID=""
MURKLE_WINESERVER_OURS=""

murkle_display_reachable() {
    [ -n "${DISPLAY:-}" ] && xdpyinfo -display "$DISPLAY" >/dev/null 2>&1
}

# Xvfb picks the first free display number itself and reports it through
# -displayfd once it accepts connections, so there is nothing to poll.
murkle_start_xvfb() {
    local fifo number=""
    fifo=$(mktemp -u "${TMPDIR:-/tmp}/murkle-xvfb.XXXXXX")
    mkfifo "$fifo" || return 1
    mkdir -p "$MURKLE_REPO/build"
    # In a session of its own, so that a Ctrl+C meant for the script does
    # not pull the display from under programs that are still running.
    setsid Xvfb -displayfd 3 -screen 0 "${MURKLE_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp \
        3>"$fifo" </dev/null >"$MURKLE_REPO/build/xvfb.log" 2>&1 &
    MURKLE_XVFB_PID=$!
    read -r -t 30 number <"$fifo" || true
    rm -f "$fifo"
    if [ -z "$number" ]; then
        echo "wine-session: Xvfb did not start (see build/xvfb.log)" >&2
        kill "$MURKLE_XVFB_PID" 2>/dev/null || true
        MURKLE_XVFB_PID=""
        return 1
    fi
    export DISPLAY=":$number"
}

# A REG_MULTI_SZ of one ASCII string, as the hex(7) bytes regedit reads.
murkle_multi_sz() {
    printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE | od -An -v -tx1 |
        tr -s ' \n' ',' | sed 's/^,//; s/,$//; s/$/,00,00,00,00/'
}

murkle_write_prefix_registry() {
    # regedit reads non-ASCII only from UTF-16LE files with a byte order mark.
    # The Japanese face is written as its UTF-8 bytes to keep this script ASCII.
    local japanese_face
    japanese_face=$(printf '\xef\xbc\xad\xef\xbc\xb3\x20\xef\xbc\xb0\xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf')
    {
        printf '\xff\xfe'
        printf '%s\r\n' \
            'Windows Registry Editor Version 5.00' \
            '' \
            '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]' \
            '"Managed"="N"' \
            '' \
            '[HKEY_CURRENT_USER\Software\Wine\WineDbg]' \
            '"ShowCrashDialog"=dword:00000000' \
            '' \
            '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]' \
            '"Consolas"="Inconsolata"' \
            "\"$japanese_face\"=\"Ume P Gothic\"" \
            '' \
            '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink]' \
            '"Tahoma"=hex(7):'"$(murkle_multi_sz 'ume-ugo4.ttf,Ume UI Gothic')" \
            '"MS Shell Dlg"=hex(7):'"$(murkle_multi_sz 'ume-ugo4.ttf,Ume UI Gothic')" \
            '"MS Shell Dlg 2"=hex(7):'"$(murkle_multi_sz 'ume-ugo4.ttf,Ume UI Gothic')" \
            '' | iconv -f UTF-8 -t UTF-16LE
    } >"$1"
}

murkle_set_up_prefix() {
    echo "wine-session: creating the Wine prefix in $WINEPREFIX (first run only)" >&2
    if ! wine wineboot -i </dev/null >/dev/null 2>&1; then
        echo "wine-session: wineboot could not create the prefix" >&2
        return 1
    fi

    local reg="$WINEPREFIX/murkle-prefix.reg"
    murkle_write_prefix_registry "$reg"
    wine regedit /S "$(winepath -w "$reg" 2>/dev/null)" </dev/null >/dev/null 2>&1

    # Without these the Consolas and Japanese faces fall back through
    # fontconfig to DejaVu, which has no Japanese glyphs. The Japanese face
    # maps to Ume P Gothic, whose metrics match it: "0" at 12 pixels is 12
    # pixels high, as where the form was designed, so the form is not
    # rescaled. The dialog font links to Ume UI Gothic for the Japanese of
    # the error boxes. Debian's Wine does not find its own Marlett either,
    # and window frames drawn by Wine then show the letters "0 1 r" for
    # their caption buttons.
    local fonts="$WINEPREFIX/drive_c/windows/Fonts" font
    mkdir -p "$fonts"
    while read -r font; do
        cp -f "$font" "$fonts/"
    done < <(dpkg -L fonts-inconsolata fonts-horai-umefont fonts-wine 2>/dev/null |
        grep -E '/(Inconsolata[^/]*|ume-pgo4|ume-ugo4|marlett)\.(ttf|otf)$')

    if ! wine reg query 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' /v Consolas \
            </dev/null 2>/dev/null | grep -q Inconsolata; then
        echo "wine-session: the prefix's registry setup did not take" >&2
        return 1
    fi
    echo "$MURKLE_PREFIX_VERSION" >"$MURKLE_PREFIX_STAMP"

    # Creating a prefix leaves the set-up's own processes running, and with
    # 32-bit Wine installed a second services.exe among them; programs started
    # beside it hang now and then. The session proper starts on a new server.
    murkle_stop_wineserver
    murkle_start_wineserver
}

# Status 2 means a server for this prefix is already running (another session
# of ours); it is theirs to stop.
murkle_start_wineserver() {
    if wineserver -p </dev/null >/dev/null 2>&1; then
        MURKLE_WINESERVER_OURS=1
    fi
}

# Ends every Wine process of the prefix, and waits until the server is gone.
murkle_stop_wineserver() {
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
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
        # Ends every Wine process of the prefix; the server saves the registry.
        wineserver -k 2>/dev/null || true
        MURKLE_WINESERVER_OURS=""
    fi
    if [ -n "$MURKLE_XVFB_PID" ]; then
        kill "$MURKLE_XVFB_PID" 2>/dev/null || true
        wait "$MURKLE_XVFB_PID" 2>/dev/null || true
        MURKLE_XVFB_PID=""
    fi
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
    mkdir -p "$WINEPREFIX"

    if ! murkle_display_reachable; then
        murkle_start_xvfb || return 1
    fi
    trap murkle_wine_session_stop EXIT
    murkle_default_signal_handling

    murkle_start_wineserver

    if [ "$(cat "$MURKLE_PREFIX_STAMP" 2>/dev/null)" != "$MURKLE_PREFIX_VERSION" ]; then
        murkle_set_up_prefix || return 1
    fi
    if ! wine wineboot </dev/null >/dev/null 2>&1; then
        # Typically a prefix made before 32-bit Wine was installed: wine then
        # starts its 32-bit loader first, which finds no kernel32.dll there.
        echo "wine-session: the Wine prefix in $WINEPREFIX no longer starts programs" \
            "(made by another Wine installation?); making it again" >&2
        murkle_remake_prefix || return 1
    fi
    murkle_apply_log_pixels || return 1
    murkle_start_desktop
}

# Only a prefix that this script made and stamped is ever removed.
murkle_remake_prefix() {
    if [ ! -f "$MURKLE_PREFIX_STAMP" ]; then
        echo "wine-session: $WINEPREFIX was not made by this script; remove it yourself" >&2
        return 1
    fi
    murkle_stop_wineserver
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    murkle_start_wineserver
    murkle_set_up_prefix || return 1
    if ! wine wineboot </dev/null >/dev/null 2>&1; then
        echo "wine-session: Wine cannot start programs even in a new prefix" >&2
        return 1
    fi
}

# Wine's desktop process is started by the first program that opens a window
# and inherits that program's output; it lingers a while after the last
# window closes, and a test runner waiting on the output waits with it, on
# every test. Started here, once, with its output going nowhere, it serves
# the whole session instead.
murkle_start_desktop() {
    wine explorer.exe /desktop </dev/null >/dev/null 2>&1 &
    disown 2>/dev/null || true
}

murkle_wine_session_start
