#!/usr/bin/env bash
# Builds murkle.exe twice from this source tree, for each architecture, in two
# fresh build folders at different paths, and compares the two executables
# byte for byte. Exit status 0 when both architectures' pairs are identical.
# The folders are removed afterwards.
#
#     scripts/check-reproducible.sh
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/setup.sh

first=$(mktemp -d "${TMPDIR:-/tmp}/murkle-build-a.XXXXXX")
second=$(mktemp -d "${TMPDIR:-/tmp}/murkle-build-bb.XXXXXX")
trap 'rm -rf "$first" "$second"' EXIT

status=0
for preset in windows windows-x86; do
    for folder in "$first/$preset" "$second/$preset"; do
        echo "building $preset in $folder..." >&2
        mkdir -p "$folder"
        { cmake --preset "$preset" -B "$folder" --log-level=WARNING &&
            cmake --build "$folder" --target murkle_programs; } >"$folder.log" 2>&1 ||
            { cat "$folder.log" >&2; exit 1; }
    done

    a="$first/$preset/programs/murkle.exe" b="$second/$preset/programs/murkle.exe"
    if cmp -s "$a" "$b"; then
        echo "reproducible ($preset): both builds of murkle.exe are identical" \
            "($(stat -c %s "$a") bytes, sha256 $(sha256sum "$a" | cut -c1-16)...)"
        continue
    fi
    echo "NOT reproducible ($preset): the two builds of murkle.exe differ" >&2
    cmp -l "$a" "$b" | head -n 10 >&2 || true
    echo "($(cmp -l "$a" "$b" | wc -l) bytes differ)" >&2
    status=1
done
exit "$status"
