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
# - The first time, the prefix is made from the base prefix,
#   build/wineprefix-base, which is itself made once (wineboot -i, registry,
#   fonts): its programs, libraries and fonts are hard links into the base,
#   its registry and everything else Wine writes are its own copy. Later
#   sessions only warm up. Whatever cannot be made says so and why: too
#   little free disk space (checked first), or the output of Xvfb or
#   wineboot, in a log under build/logs named in the message.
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

# Bump when the prefix setup below changes: existing prefixes are then made again.
MURKLE_PREFIX_VERSION="murkle-prefix 4"
MURKLE_PREFIX_STAMP="$WINEPREFIX/.murkle-prefix-ready"

# Every prefix is made from one base prefix, set up once, that no session
# runs in: the programs, libraries and fonts (1.2 GB with both Wine
# architectures) are hard links into it, the rest is the prefix's own copy.
MURKLE_BASE_PREFIX="$MURKLE_REPO/build/wineprefix-base"
MURKLE_LOGS="$MURKLE_REPO/build/logs"
# What wineboot -i makes (1.3 GB with 32-bit Wine installed), with room for
# the registry to grow; and what a prefix made from the base takes of its
# own (about 4 MB), with the same room.
MURKLE_FULL_PREFIX_MB=1600
MURKLE_LINKED_PREFIX_MB=100

MURKLE_XVFB_PID=""
MURKLE_WINESERVER_OURS=""
MURKLE_DESKTOP_PID=""

murkle_display_reachable() {
    [ -n "${DISPLAY:-}" ] && xdpyinfo -display "$DISPLAY" >/dev/null 2>&1
}

# The log of one of a prefix's tools, named after the prefix: build/logs/<prefix>-<tool>.log.
murkle_log_file() { # prefix tool
    local name=${1#"$MURKLE_REPO/build/"}
    name=${name#/}
    printf '%s/%s-%s.log' "$MURKLE_LOGS" "${name//\//-}" "$2"
}

# Xvfb picks the first free display number itself and reports it through
# -displayfd once it accepts connections, so there is nothing to poll.
murkle_start_xvfb() {
    local fifo number="" log
    log=$(murkle_log_file "$WINEPREFIX" xvfb)
    fifo=$(mktemp -u "${TMPDIR:-/tmp}/murkle-xvfb.XXXXXX")
    mkfifo "$fifo" || return 1
    mkdir -p "$MURKLE_LOGS"
    # In a session of its own, so that a Ctrl+C meant for the script does
    # not pull the display from under programs that are still running.
    setsid Xvfb -displayfd 3 -screen 0 "${MURKLE_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp \
        3>"$fifo" </dev/null >"$log" 2>&1 &
    MURKLE_XVFB_PID=$!
    read -r -t 30 number <"$fifo" || true
    rm -f "$fifo"
    if [ -z "$number" ]; then
        echo "wine-session: Xvfb did not start; its output is in $log" >&2
        kill "$MURKLE_XVFB_PID" 2>/dev/null || true
        wait "$MURKLE_XVFB_PID" 2>/dev/null || true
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

# Sets up a prefix of its own in $1 (wineboot -i, the registry settings and
# the fonts), on a server of its own that is stopped at the end. wineboot's
# output goes to the log $2.
murkle_set_up_prefix() ( # prefix log
    export WINEPREFIX=$1
    local log=$2
    mkdir -p "$WINEPREFIX" "$MURKLE_LOGS"
    wineserver -p </dev/null >/dev/null 2>&1 || true
    if ! wine wineboot -i </dev/null >"$log" 2>&1; then
        echo "wine-session: wineboot could not create the Wine prefix in $WINEPREFIX; its output is in $log" >&2
        murkle_stop_wineserver
        exit 1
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
        cp -f "$font" "$fonts/" || exit 1
    done < <(dpkg -L fonts-inconsolata fonts-horai-umefont fonts-wine 2>/dev/null |
        grep -E '/(Inconsolata[^/]*|ume-pgo4|ume-ugo4|marlett)\.(ttf|otf)$')

    if ! wine reg query 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' /v Consolas \
            </dev/null 2>/dev/null | grep -q Inconsolata; then
        echo "wine-session: the registry setup of the Wine prefix in $WINEPREFIX did not take" >&2
        murkle_stop_wineserver
        exit 1
    fi
    # Creating a prefix leaves the set-up's own processes running, and with
    # 32-bit Wine installed a second services.exe among them; programs started
    # beside it hang now and then. Sessions start on a server of their own.
    murkle_stop_wineserver
)

# What a prefix is made for: this script's setup and the Wine that made it.
# When Wine changes, it rewrites a prefix's libraries on its first start, and
# through the links every other prefix's: so every prefix is made again first.
murkle_prefix_identity() {
    local loaders="" loader
    for loader in wine wine64; do
        if [ -x "/usr/lib/wine/$loader" ]; then loaders+=" $loader"; fi
    done
    printf '%s; %s; wine.inf %s; loaders%s' "$MURKLE_PREFIX_VERSION" "$(wine --version 2>/dev/null)" \
        "$(stat -c %Y /usr/share/wine/wine.inf 2>/dev/null)" "$loaders"
}

murkle_stamp_of() {
    cat "$1/.murkle-prefix-ready" 2>/dev/null
}

murkle_base_current() { # identity
    local stamp
    stamp=$(murkle_stamp_of "$MURKLE_BASE_PREFIX") || return 1
    [ "${stamp%% made *}" = "$1" ]
}

# A prefix made from the base is current while the base it was made from is
# (a base made again does not share its files, so the prefix is made again
# too); a prefix that was here before this script and set up in place is
# current as long as Wine does not change.
murkle_prefix_current() { # identity
    local stamp base_stamp
    stamp=$(murkle_stamp_of "$WINEPREFIX") || return 1
    [ "$stamp" = "$1 own" ] && return 0
    [ "${stamp%% made *}" = "$1" ] || return 1
    base_stamp=$(murkle_stamp_of "$MURKLE_BASE_PREFIX") || return 0
    [ "$stamp" = "$base_stamp" ]
}

# A folder that holds something, but no stamp of ours, is set up in place;
# nothing in it is removed.
murkle_prefix_foreign() {
    [ ! -f "$MURKLE_PREFIX_STAMP" ] && [ -n "$(ls -A "$WINEPREFIX" 2>/dev/null)" ]
}

murkle_nearest_folder() {
    local dir=$1
    while [ ! -d "$dir" ]; do dir=$(dirname "$dir"); done
    printf '%s' "$dir"
}

murkle_same_file_system() { # path path
    [ "$(stat -c %d "$(murkle_nearest_folder "$1")")" = "$(stat -c %d "$(murkle_nearest_folder "$2")")" ]
}

murkle_check_space() { # folder megabytes
    local dir free mount
    dir=$(murkle_nearest_folder "$1")
    read -r free mount < <(df -Pk -- "$dir" 2>/dev/null | awk 'NR == 2 { print int($4 / 1024), $6 }') || true
    # A file system df cannot tell about is tried as it is.
    case $free in '' | *[!0-9]*) return 0 ;; esac
    if [ "$free" -lt "$2" ]; then
        echo "wine-session: not enough free disk space to make the Wine prefix $WINEPREFIX:" \
            "it needs about $2 MB in $dir, and that file system ($mount) has $free MB free" >&2
        return 1
    fi
}

# Before anything is made: the base, unless it is current, and the prefix,
# with links on the base's file system and as a whole copy anywhere else.
murkle_check_prefix_space() { # identity
    local base_mb=0 prefix_mb=$MURKLE_LINKED_PREFIX_MB
    if murkle_prefix_foreign; then
        murkle_check_space "$WINEPREFIX" "$MURKLE_FULL_PREFIX_MB"
        return
    fi
    murkle_base_current "$1" || base_mb=$MURKLE_FULL_PREFIX_MB
    if murkle_same_file_system "$MURKLE_BASE_PREFIX" "$WINEPREFIX"; then
        murkle_check_space "$WINEPREFIX" $((base_mb + prefix_mb))
    else
        murkle_check_space "$MURKLE_BASE_PREFIX" "$base_mb" &&
            murkle_check_space "$WINEPREFIX" "$MURKLE_FULL_PREFIX_MB"
    fi
}

murkle_make_base() { # identity
    murkle_base_current "$1" && return 0
    local staging="$MURKLE_BASE_PREFIX.new"
    echo "wine-session: creating the base Wine prefix in $MURKLE_BASE_PREFIX (first run only)" >&2
    rm -rf "$staging"
    # In one locale for every caller: what a prefix keeps of the locale it is
    # made in is then the same in all of them, and the system locale is
    # whatever LANG says when a program runs.
    if ! (export LANG=C.UTF-8 LC_ALL=C.UTF-8; unset LANGUAGE LOCPATH
            murkle_set_up_prefix "$staging" "$(murkle_log_file "$MURKLE_BASE_PREFIX" wineboot)"); then
        rm -rf "$staging"
        return 1
    fi
    echo "$1 made $(date +%s.%N)" >"$staging/.murkle-prefix-ready" &&
        rm -rf "$MURKLE_BASE_PREFIX" && mv -T "$staging" "$MURKLE_BASE_PREFIX"
}

# The base's files that Wine only ever reads once wineboot has put them in
# place: programs, libraries, drivers, code page tables and fonts. Everything
# else is each prefix's own copy: above all the registry files, which the
# server rewrites in place, the .ini files, the users' folders and the
# drive links in dosdevices, which Wine's mount manager touches.
murkle_base_files_to_copy() {
    find . -regextype posix-extended \( -type l -o -type f ! \( -path './drive_c/*' ! -path './drive_c/users/*' \
        -iregex '.*\.(dll|exe|drv|sys|vxd|ocx|cpl|acm|ax|ds|tlb|com|nls|msstyles|mod|icm|ttf|otf|ttc|fon)' \) \) -print0
}

# Only a prefix that this script made and stamped is ever removed.
murkle_remove_prefix() {
    if [ -f "$MURKLE_PREFIX_STAMP" ]; then
        murkle_stop_wineserver
        rm -rf "$WINEPREFIX"
    elif [ -d "$WINEPREFIX" ]; then
        rmdir "$WINEPREFIX"
    fi
}

murkle_make_prefix_from_base() {
    local staging
    murkle_remove_prefix || return 1
    mkdir -p "$(dirname "$WINEPREFIX")"
    staging=$(mktemp -d "$WINEPREFIX.new.XXXXXX") || return 1
    if murkle_same_file_system "$MURKLE_BASE_PREFIX" "$WINEPREFIX"; then
        cp -al "$MURKLE_BASE_PREFIX/." "$staging/" &&
            (cd "$MURKLE_BASE_PREFIX" && murkle_base_files_to_copy |
                xargs -0r cp -P -p --remove-destination --parents -t "$staging")
    else
        cp -a --reflink=auto "$MURKLE_BASE_PREFIX/." "$staging/"
    fi || {
        echo "wine-session: could not make the Wine prefix $WINEPREFIX from $MURKLE_BASE_PREFIX" >&2
        rm -rf "$staging"
        return 1
    }
    mv -T "$staging" "$WINEPREFIX"
}

# Makes the prefix: from the base (made first if need be), or, for a folder
# that was here before, set up in place. One session at a time, so that two
# never make the base together, nor the same prefix one after the other.
murkle_make_prefix() { # identity
    mkdir -p "$MURKLE_REPO/build"
    (
        flock 9
        if murkle_prefix_current "$1"; then
            exit 0
        elif murkle_prefix_foreign; then
            echo "wine-session: setting up the Wine prefix in $WINEPREFIX" >&2
            murkle_set_up_prefix "$WINEPREFIX" "$(murkle_log_file "$WINEPREFIX" wineboot)" &&
                echo "$1 own" >"$MURKLE_PREFIX_STAMP"
        else
            murkle_make_base "$1" && murkle_make_prefix_from_base
        fi
    ) 9>"$MURKLE_REPO/build/.wineprefix-base.lock"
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
    local identity made="" log
    identity=$(murkle_prefix_identity)
    log=$(murkle_log_file "$WINEPREFIX" wineboot)
    if ! murkle_prefix_current "$identity"; then
        murkle_check_prefix_space "$identity" || return 1
        made=1
    fi

    if ! murkle_display_reachable; then
        murkle_start_xvfb || return 1
    fi
    trap murkle_wine_session_stop EXIT
    murkle_default_signal_handling

    if [ -n "$made" ]; then
        murkle_make_prefix "$identity" || return 1
    fi
    murkle_start_wineserver
    if ! wine wineboot </dev/null >"$log" 2>&1; then
        if [ -n "$made" ] || murkle_prefix_foreign; then
            echo "wine-session: Wine cannot start programs in $WINEPREFIX; its output is in $log" >&2
            return 1
        fi
        # Typically a prefix made before 32-bit Wine was installed: wine then
        # starts its 32-bit loader first, which finds no kernel32.dll there.
        echo "wine-session: the Wine prefix in $WINEPREFIX no longer starts programs" \
            "(made by another Wine installation?); making it again" >&2
        murkle_check_prefix_space "$identity" || return 1
        murkle_remove_prefix
        MURKLE_WINESERVER_OURS=""
        murkle_make_prefix "$identity" || return 1
        murkle_start_wineserver
        if ! wine wineboot </dev/null >"$log" 2>&1; then
            echo "wine-session: Wine cannot start programs even in a new prefix made from" \
                "$MURKLE_BASE_PREFIX; its output is in $log" >&2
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
