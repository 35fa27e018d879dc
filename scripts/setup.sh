#!/usr/bin/env bash
# Installs the Debian packages murkle needs to build, test and run, and any
# further ones named as arguments (scripts/fuzz.sh asks for clang). Safe to
# run again: when everything is present it only asks dpkg and returns.
set -euo pipefail

packages=(
    # native build, unit tests and benchmark
    cmake ninja-build g++ libgtest-dev googletest libbenchmark-dev
    # cross build for Windows (the -posix variant has std::mutex, GoogleTest needs it)
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools
    # running and testing under Wine on a virtual display
    wine wine64 xvfb xauth xdotool x11-utils imagemagick
    # fonts the Wine prefix maps the program's faces onto
    fonts-wine fonts-inconsolata fonts-horai-umefont
    # the sources localedef builds a Japanese locale from, for tests that pin one
    locales
    "$@"
)

missing=()
installed=$(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${packages[@]}" 2>/dev/null || true)
for package in "${packages[@]}"; do
    if ! grep -qx "$package ii *" <<<"$installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

install_line="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    as_root=(sudo)
else
    echo "setup: missing packages and not root; as root, run:" >&2
    echo "    apt-get update && DEBIAN_FRONTEND=noninteractive $install_line" >&2
    exit 1
fi
echo "setup: installing ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
