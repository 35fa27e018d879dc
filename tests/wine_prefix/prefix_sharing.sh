#!/usr/bin/env bash
# Prefixes made from the base share its programs, libraries and fonts, and
# none of them can change a file of another: a session that writes the
# registry, a .ini file and a file in the user's folder, and runs murkle,
# leaves the base and a second prefix exactly as they were, and keeps its
# own settings to itself.
#
#     prefix_sharing.sh murkle.exe
set -euo pipefail
program=$1
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work="$repo/build/prefix-sharing-test"
base="$repo/build/wineprefix-base"
rm -rf "$work"
mkdir -p "$work"

session() { # prefix log-pixels [command...]
    local prefix=$1 log_pixels=$2
    shift 2
    (
        export MURKLE_WINEPREFIX=$prefix MURKLE_LOG_PIXELS=$log_pixels
        unset DISPLAY
        # shellcheck source=../../scripts/wine-session.sh
        . "$repo/scripts/wine-session.sh"
        "$@"
    )
    # The session's end stops the server, which then saves the registry.
    # (Debian 13's Wine cannot start with TMPDIR set: scripts/wine-session.sh.)
    env -u TMPDIR WINEPREFIX="$prefix" wineserver -w
}

# What a write in place changes: a file's size and modification time.
snapshot() {
    (cd "$1" && find . \( -type f -o -type l \) -printf '%p %i %s %T@\n' | LC_ALL=C sort)
}

# shellcheck disable=SC2317 # run by name, by session
write_everywhere() {
    wine reg add 'HKCU\Software\murkle\sharing-test' /v written /d yes /f </dev/null >/dev/null 2>&1
    wine cmd /c 'echo [murkle-sharing-test]>>C:\windows\win.ini' </dev/null >/dev/null 2>&1
    wine cmd /c 'echo written>"%TEMP%\murkle-sharing-test.txt"' </dev/null >/dev/null 2>&1
    wine "$program" </dev/null >/dev/null 2>&1 &
    # The program loads its libraries and fonts and opens its window; the
    # session's end then stops it and the server saves the registry.
    sleep 1
}

# Prefix b is made and used, then prefix a is made and written in.
session "$work/b" 96 true
snapshot "$base" >"$work/base.before"
snapshot "$work/b" >"$work/b.before"
session "$work/a" 120 write_everywhere

failed=0
fail() {
    echo "prefix_sharing: $*" >&2
    failed=1
}
for tree in base b; do
    dir=$base
    [ "$tree" = b ] && dir=$work/b
    if ! snapshot "$dir" | diff "$work/$tree.before" - >"$work/$tree.diff"; then
        fail "a session in another prefix changed files of $dir:"
        cat "$work/$tree.diff" >&2
    fi
done

grep -q 'murkle\\\\sharing-test' "$work/a/user.reg" || fail "the registry key written in prefix a is not in its registry"
grep -q '\[murkle-sharing-test\]' "$work/a/drive_c/windows/win.ini" || fail "prefix a's win.ini was not written"
for dir in "$base" "$work/b"; do
    if grep -q 'murkle\\\\sharing-test' "$dir/user.reg"; then fail "prefix a's registry key reached $dir"; fi
done
grep -q '"LogPixels"=dword:00000078' "$work/a/user.reg" || fail "prefix a lost its own density"
grep -q '"LogPixels"=dword:00000060' "$work/b/user.reg" || fail "prefix b lost its own density"

# And the point of it all: what a prefix holds of its own is small.
own_kb=$(du -sk "$base" "$work/a" | awk 'NR == 2 { print $1 }')
if [ "$own_kb" -gt 51200 ]; then fail "prefix a holds $own_kb KB of its own: it shares too little with the base"; fi

[ "$failed" = 0 ] && rm -rf "$work"
exit "$failed"
