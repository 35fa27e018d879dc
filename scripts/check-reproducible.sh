#!/usr/bin/env bash
# Builds murkle.exe twice from this source tree, in two fresh build folders at
# different paths, and compares the two executables byte for byte. Exit
# status 0 when they are identical. The folders are removed afterwards.
#
#     scripts/check-reproducible.sh
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/setup.sh

first=$(mktemp -d "${TMPDIR:-/tmp}/murkle-build-a.XXXXXX")
second=$(mktemp -d "${TMPDIR:-/tmp}/murkle-build-bb.XXXXXX")
trap 'rm -rf "$first" "$second" "$first.log" "$second.log"' EXIT

for folder in "$first" "$second"; do
    echo "building in $folder..." >&2
    cmake --preset windows -B "$folder" --log-level=WARNING >"$folder.log" 2>&1 ||
        { cat "$folder.log" >&2; exit 1; }
    cmake --build "$folder" --target murkle >>"$folder.log" 2>&1 || { cat "$folder.log" >&2; exit 1; }
    rm -f "$folder.log"
done

a="$first/src/murkle.exe" b="$second/src/murkle.exe"
if cmp -s "$a" "$b"; then
    echo "reproducible: both builds of murkle.exe are identical ($(stat -c %s "$a") bytes, sha256 $(sha256sum "$a" | cut -c1-16)...)"
    exit 0
fi
echo "NOT reproducible: the two builds of murkle.exe differ" >&2
cmp -l "$a" "$b" | head -n 10 >&2 || true
echo "($(cmp -l "$a" "$b" | wc -l) bytes differ)" >&2
exit 1
