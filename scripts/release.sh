#!/usr/bin/env bash
# Builds the release for both architectures and leaves it in build/release/:
# for each, a portable zip (murkle.exe as the build leaves it, README.txt,
# LICENSE.txt) and an installer; the Debian packages of the Linux build
# (murkle, on GTK) and of the terminal build (murkle-term); the page's zip for
# the browser; and SHA256SUMS for them, which
# `sha256sum -c SHA256SUMS` checks there. File times inside them are the
# time of the commit (SOURCE_DATE_EPOCH), so a release built twice from one
# commit gives the same bytes (scripts/check-reproducible.sh checks that).
#
#     scripts/release.sh
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
jobs=$(nproc)

# The release is built on the oldest Debian it supports: dpkg-shlibdeps asks
# for the C library, GTK and ncurses the build ran against, so a .deb built on
# Debian 13 does not install on 12, while one built on 12 installs on both.
# shellcheck source=/dev/null
built_on=$(. /etc/os-release 2>/dev/null && echo "${ID:-}-${VERSION_ID:-}")
if [ "$built_on" != debian-12 ] && [ -z "${MURKLE_RELEASE_ANYWHERE:-}" ]; then
    echo "release: this is ${built_on:-not Debian}; the release is built on Debian 12, the oldest Debian" \
        "it supports, so that its .deb installs on Debian 12 and 13. MURKLE_RELEASE_ANYWHERE=1 builds" \
        "it here anyway, for a look and not for publishing." >&2
    exit 1
fi

bash scripts/setup.sh

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    if ! SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null); then
        echo "release: not a git checkout; set SOURCE_DATE_EPOCH to the release's time" >&2
        exit 1
    fi
fi
export SOURCE_DATE_EPOCH
if [ -n "$(git status --porcelain --untracked-files=no 2>/dev/null)" ]; then
    echo "release: note: the working tree has uncommitted changes; they are built too" >&2
fi

release=build/release
rm -rf "$release"
mkdir -p "$release"
# One preset's packages: built by its target, packed afresh (so that their
# files take this commit's time) and copied into the release.
release_packages() { # preset target file-pattern...
    local preset=$1 target=$2 pattern
    shift 2
    echo "release: building the $preset preset"
    cmake --preset "$preset" >"build/configure-$preset.log" 2>&1 ||
        { cat "build/configure-$preset.log" >&2; exit 1; }
    rm -rf "build/$preset/packages"
    cmake --build --preset "$preset" --target "$target" --parallel "$jobs"
    for pattern in "$@"; do
        # shellcheck disable=SC2086 # the pattern names the files
        cp "build/$preset/packages/"$pattern "$release/"
    done
}
release_packages windows murkle_packages '*.zip' '*-setup.exe'
release_packages windows-x86 murkle_packages '*.zip' '*-setup.exe'
# The Debian packages, each from the tree whose program its tests run.
release_packages linux murkle_deb '*.deb'
release_packages terminal murkle_deb '*.deb'
# The page, for the browser: one zip.
release_packages web murkle_packages '*.zip'

cd "$release"
sha256sum -- *.zip *-setup.exe *.deb >SHA256SUMS
echo "release: in $PWD"
ls -l
