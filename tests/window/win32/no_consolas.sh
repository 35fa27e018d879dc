#!/usr/bin/env bash
# Runs a window test on a desktop that has no Consolas: the prefix is the
# usual one but for the substitute that maps Consolas to Inconsolata. In a
# prefix of its own, so that the other sessions keep theirs.
#
#     no_consolas.sh [--japanese] test.exe [arguments]
#
# --japanese runs it under a Japanese system locale (code page 932), where
# Wine's font mapper picks its stand-ins differently; the locale is built
# into build/locale if the system has none.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
prefix="$repo/build/wineprefix-no-consolas"

if [ "${1:-}" = --japanese ]; then
    shift
    prefix+=-ja
    if ! locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
        export LOCPATH="$repo/build/locale"
        if [ ! -d "$LOCPATH/ja_JP.UTF-8" ]; then
            mkdir -p "$LOCPATH"
            staging=$(mktemp -d "$LOCPATH/.ja_JP.XXXXXX")
            localedef -i ja_JP -f UTF-8 "$staging/ja_JP.UTF-8"
            mv -T "$staging/ja_JP.UTF-8" "$LOCPATH/ja_JP.UTF-8" 2>/dev/null || true
            rm -rf "$staging"
        fi
    fi
    export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
fi
test_exe=$1
shift

export MURKLE_WINEPREFIX=$prefix
unset DISPLAY
# shellcheck source=../../../scripts/wine-session.sh
. "$repo/scripts/wine-session.sh"

substitutes='HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
reg="$WINEPREFIX/murkle-no-consolas.reg"
printf '%s\r\n' 'REGEDIT4' '' "[$substitutes]" '"Consolas"=-' '' >"$reg"
wine regedit /S "$(winepath -w "$reg" 2>/dev/null)" </dev/null >/dev/null 2>&1
if wine reg query "$substitutes" /v Consolas </dev/null >/dev/null 2>&1; then
    echo "no_consolas: the prefix still substitutes Consolas" >&2
    exit 1
fi
wine "$test_exe" "$@" 2>&1
