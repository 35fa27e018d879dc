#!/usr/bin/env bash
# Runs release_test in a Wine session of its own: a prefix for this
# architecture's release alone (build/wineprefix-release-<x64|x86>), where
# murkle is installed and removed, and a display of its own. Unpacks the zip
# first, as a user would, into the Downloads of that prefix's Public user.
#
#     release_session.sh <murkle-...-x64.zip> <release_test.exe> [gtest options]
set -euo pipefail
zip=$1 test_exe=$2
shift 2
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

case $zip in
    *-x64.zip) architecture=x64 ;;
    *-x86.zip) architecture=x86 ;;
    *) echo "release_session.sh: $zip is no release zip" >&2; exit 2 ;;
esac
export MURKLE_WINEPREFIX="$repo/build/wineprefix-release-$architecture"
unset DISPLAY
# shellcheck source=../../scripts/wine-session.sh
. "$repo/scripts/wine-session.sh"

# What an interrupted earlier run may have left in this prefix of ours.
drive_c=$WINEPREFIX/drive_c
profile=$(winepath -u "$(wine cmd /c 'echo %USERPROFILE%' </dev/null 2>/dev/null | tr -d '\r')" 2>/dev/null)
for shortcuts in "$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs" \
    "$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"; do
    rm -f "$shortcuts/murkle.lnk" "$shortcuts/murkle (64-bit).lnk" "$shortcuts/murkle (32-bit).lnk" \
        "$shortcuts/murkle (64-bit, current user).lnk" "$shortcuts/murkle (32-bit, current user).lnk"
done
documents=$drive_c/users/Public/Documents
rm -rf "$drive_c/Program Files/murkle" "$drive_c/Program Files (x86)/murkle" \
    "$documents/My Tools" "$documents/Other Tools" "$documents/murkle" "$documents/murkle2" \
    "$documents/ムルクル" "$documents/murkle 🌊" "$documents/murkle-damaged-setup.exe" \
    "$profile/AppData/Local/Programs/murkle" "$profile/AppData/Local/Programs/murkle (32-bit)"
for key in murkle murkle-x64 murkle-x86; do
    for view in 64 32; do
        wine reg delete "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$key" /f /reg:$view \
            </dev/null >/dev/null 2>&1 || true
    done
    wine reg delete "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$key" /f \
        </dev/null >/dev/null 2>&1 || true
done

# The small drive and the read-only folder of the failure cases.
# shellcheck source=fixtures.sh
. "$repo/tests/release/fixtures.sh"
trap 'release_fixtures_remove; murkle_wine_session_stop' EXIT
release_fixtures_make

name=$(basename "$zip" .zip)
unpacked="$drive_c/users/Public/Downloads/$name"
rm -rf "$unpacked"
mkdir -p "$unpacked"
unzip -q "$zip" -d "$unpacked"

status=0
wine "$test_exe" "$@" "$(winepath -w "$unpacked")" 2>&1 || status=$?
exit "$status"
