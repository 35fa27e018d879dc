#!/usr/bin/env bash
# Makes the release twice from the commit checked out here, in two fresh
# clones at different paths, and compares them byte for byte: murkle.exe for
# each architecture, murkle for Linux, murkle-term for the terminal, and every
# file scripts/release.sh leaves in build/release/ (the zips, the installers,
# the Debian packages and SHA256SUMS). The second is
# made as another builder would: in another time zone, under another umask
# and, when this runs as root, as another user (nobody). Exit status 0 when
# all are identical. Uncommitted changes are not in the clones, so they are
# not checked. The clones are removed afterwards.
#
#     scripts/check-reproducible.sh
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
repo=$PWD

bash scripts/setup.sh

commit=$(git rev-parse HEAD)
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "note: uncommitted changes are not checked; this checks $commit" >&2
fi

first=$(mktemp -d "${TMPDIR:-/tmp}/murkle-a.XXXXXX")
second=$(mktemp -d "${TMPDIR:-/tmp}/murkle-bb.XXXXXX")
trap 'rm -rf "$first" "$second"' EXIT

# Another user: the one a root shell can become; otherwise the same user.
other_user=()
if [ "$(id -u)" = 0 ] && id nobody >/dev/null 2>&1; then
    other_user=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups)
fi

release_in() { # clone [user]
    local clone=$1 user=${2:-}
    echo "making the release in $clone${user:+ as $user}..." >&2
    { git clone --quiet --no-checkout "$repo" "$clone" &&
        git -C "$clone" checkout --quiet --detach "$commit" &&
        if [ -n "$user" ]; then
            chown -R "$user:$(id -gn "$user")" "$(dirname "$clone")" &&
                "${other_user[@]}" env HOME="$(dirname "$clone")" bash "$clone/scripts/release.sh"
        else
            bash "$clone/scripts/release.sh"
        fi; } >"$clone.log" 2>&1 ||
        { cat "$clone.log" >&2; exit 1; }
}
release_in "$first/murkle"
(umask 0077 && TZ=Pacific/Auckland release_in "$second/murkle-clone" "${other_user:+nobody}")

compare() {
    local what=$1 a=$2 b=$3
    if cmp -s "$a" "$b"; then
        echo "reproducible: $what ($(stat -c %s "$a") bytes, sha256 $(sha256sum "$a" | cut -c1-16)...)"
        return 0
    fi
    echo "NOT reproducible: $what differs between the two builds" >&2
    cmp -l "$a" "$b" | head -n 10 >&2 || true
    echo "($(cmp -l "$a" "$b" 2>/dev/null | wc -l) bytes differ)" >&2
    return 1
}

status=0
for preset in windows windows-x86; do
    compare "build/$preset/programs/murkle.exe" \
        "$first/murkle/build/$preset/programs/murkle.exe" \
        "$second/murkle-clone/build/$preset/programs/murkle.exe" || status=1
done
for program in linux/murkle terminal/murkle-term; do
    compare "build/$program" "$first/murkle/build/$program" "$second/murkle-clone/build/$program" || status=1
done
files=$(cd "$first/murkle/build/release" && ls)
if [ "$files" != "$(cd "$second/murkle-clone/build/release" && ls)" ]; then
    echo "NOT reproducible: the two releases hold different files" >&2
    status=1
fi
for file in $files; do
    compare "build/release/$file" "$first/murkle/build/release/$file" \
        "$second/murkle-clone/build/release/$file" || status=1
done
exit "$status"
