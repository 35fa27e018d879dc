#!/usr/bin/env bash
# What the Debian package holds, checked as Debian's own tools see it:
#
#     contents_test.sh DEB PROGRAM APP_ID VERSION ICO
#
# PROGRAM is the tree's murkle (the one the window tests run), APP_ID the id
# the desktop knows it by, VERSION the project's, ICO the program's own icon.
# Every check runs; each failure is one line, and any fails the test.
set -uo pipefail
deb=$1 program=$2 app_id=$3 version=$4 ico=$5

work=$(mktemp -d "${TMPDIR:-/tmp}/murkle-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
tree=$work/tree
dpkg-deb -x "$deb" "$tree" && dpkg-deb -e "$deb" "$work/control" || exit 1
field() { dpkg-deb -f "$deb" "$1"; }
binary=$tree/usr/bin/murkle
desktop=$tree/usr/share/applications/$app_id.desktop
metainfo=$tree/usr/share/metainfo/$app_id.metainfo.xml

failures=0
check() { # what it means, then the command that must succeed (and print nothing on standard error)
    local what=$1 output
    shift
    if output=$("$@" 2>&1); then
        echo "ok: $what"
    else
        echo "FAILED: $what${output:+: $output}" | head -n 20
        failures=$((failures + 1))
    fi
}
same() { # expected actual
    [ "$1" = "$2" ] || { echo "'$2', not '$1'"; return 1; }
}
quiet() { # the command succeeds and says nothing
    local output
    output=$("$@" 2>&1) || { echo "$output"; return 1; }
    [ -z "$output" ] || { echo "$output"; return 1; }
}
dynamic() { readelf -d "$binary"; }
headers() { readelf -lW "$binary"; }
symbols() { readelf --dyn-syms -W "$binary"; }
sections() { readelf -SW "$binary"; }
has() { # pattern, command...
    local pattern=$1
    shift
    "$@" | grep -E -- "$pattern" >/dev/null || { echo "no match for '$pattern'"; return 1; }
}
lacks() {
    local pattern=$1
    shift
    ! "$@" | grep -E -- "$pattern" >/dev/null || { echo "'$pattern' is there"; return 1; }
}
shlibdeps() {
    mkdir -p "$work/shlibdeps/debian" && touch "$work/shlibdeps/debian/control" &&
        (cd "$work/shlibdeps" && dpkg-shlibdeps -O "$binary" 2>/dev/null) | sed -n 's/^shlibs:Depends=//p'
}
icon_names() {
    (cd "$tree/usr/share/icons/hicolor" && find . -type f -printf '%f\n' | sort -u)
}
icon_is_the_programs() { # the 32-pixel PNG, pixel for pixel the .ico as ImageMagick reads it
    convert "$ico" -depth 8 "RGBA:$work/ico.rgba" &&
        convert "$tree/usr/share/icons/hicolor/32x32/apps/$app_id.png" -depth 8 "RGBA:$work/png.rgba" &&
        cmp -s "$work/ico.rgba" "$work/png.rgba"
}
# Every file but the icons, which the checks below take by name.
shipped="/usr/bin/murkle
/usr/share/applications/$app_id.desktop
/usr/share/doc/murkle/changelog.gz
/usr/share/doc/murkle/copyright
/usr/share/man/man1/murkle.1.gz
/usr/share/metainfo/$app_id.metainfo.xml"
files() { (cd "$tree" && find . ! -type d ! -path './usr/share/icons/hicolor/*' -printf '/%P\n' | LC_ALL=C sort); }
newest_release() { sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n 1; }
man_version() { zcat "$tree/usr/share/man/man1/murkle.1.gz" | sed -n 's/^\.TH .*"murkle \([^"]*\)".*/\1/p'; }
changelog_version() { zcat "$tree/usr/share/doc/murkle/changelog.gz" | dpkg-parsechangelog -l - -S Version; }
man_page() { LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$tree/usr/share/man/man1/murkle.1.gz" >/dev/null; }

check "/usr/bin/murkle is the build the tests run" cmp "$program" "$binary"
check "it is stripped" lacks '\.symtab|\.debug' sections
check "it carries no compiler banner (.comment)" lacks '\.comment' sections
check "it is position-independent" has 'Type: +DYN' readelf -h "$binary"
check "its relocations are read-only once loaded (RELRO)" has 'GNU_RELRO' headers
check "it binds every symbol at start (BIND_NOW)" has 'BIND_NOW' dynamic
check "its stack is guarded (-fstack-protector-strong)" has '__stack_chk_fail' symbols
check "it calls the fortified functions (_FORTIFY_SOURCE)" has '__[a-z]+_chk@' symbols
check "the package's version is the project's" same "$version" "$(field Version)"
check "the changelog's newest version is the project's" same "$version" "$(changelog_version)"
check "AppStream's newest release is the project's version" same "$version" "$(newest_release)"
check "the manual page is of the project's version" same "$version" "$(man_version)"
check "Depends is a Japanese face, then what dpkg-shlibdeps finds" \
    same "fonts-vlgothic | fonts-japanese-gothic | fonts-noto-cjk | fonts-horai-umefont, $(shlibdeps)" \
    "$(field Depends)"
check "Recommends the faces the window is designed for" \
    same "fonts-inconsolata, fonts-vlgothic | fonts-horai-umefont" "$(field Recommends)"
check "the desktop entry is valid" quiet desktop-file-validate "$desktop"
check "the desktop entry starts murkle" same murkle "$(sed -n 's/^Exec=//p' "$desktop")"
check "the desktop entry's icon is the id" same "$app_id" "$(sed -n 's/^Icon=//p' "$desktop")"
check "the AppStream component is the id" same "$app_id" "$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")"
check "the AppStream launchable is the desktop entry" \
    same "$app_id.desktop" "$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")"
check "it holds what murkle ships and nothing else" same "$shipped" "$(files)"
check "the icon theme has the size every desktop looks for (48)" test -f "$tree/usr/share/icons/hicolor/48x48/apps/$app_id.png"
check "every icon is named by the id" same "$app_id.png" "$(icon_names)"
check "the icon is the program's own" icon_is_the_programs
check "the AppStream metadata is valid" appstreamcli validate --no-net --pedantic "$metainfo"
check "the installed tree is valid to AppStream" appstreamcli validate-tree --no-net --pedantic "$tree"
check "the manual page formats without a warning" quiet man_page
check "the copyright file is machine-readable" \
    has '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' cat "$tree/usr/share/doc/murkle/copyright"

[ "$failures" = 0 ] || { echo "$failures of the package's checks failed"; exit 1; }
