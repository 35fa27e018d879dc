#!/usr/bin/env bash
# What a Debian package of murkle holds, checked as Debian's own tools see it:
#
#     contents_test.sh DEB PROGRAM VERSION [ARGUMENT...]
#
# PROGRAM is the tree's own build of the program the package holds (the one
# the tree's tests run), VERSION the project's. What only that package holds
# is checked by its own file beside this one, tests/package/<package>.sh
# (contents_checks), which takes the ARGUMENTs. Every check runs; each
# failure is one line, and any fails the test.
set -uo pipefail
deb=$1 program=$2 version=$3
shift 3

work=$(mktemp -d "${TMPDIR:-/tmp}/murkle-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
tree=$work/tree
dpkg-deb -x "$deb" "$tree" && dpkg-deb -e "$deb" "$work/control" || exit 1
field() { dpkg-deb -f "$deb" "$1"; }
package=$(field Package)
name=$(basename "$program")
binary=$tree/usr/bin/$name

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
# Control-flow protection (from Debian 13 on, where this Debian's
# dpkg-buildflags asks for -fcf-protection): the code's indirect branch
# targets start with endbr64. Without it only the C library's start files
# bring a few; with it every function that can be called through a pointer
# has one, hundreds in murkle. A package whose program carries marked code
# of others (a static library) sets a higher floor, branch_targets_floor.
branch_targets_floor=100
branch_targets_marked() {
    local count
    count=$(objdump -d "$binary" | grep -c 'endbr64')
    [ "$count" -ge "$branch_targets_floor" ] ||
        { echo "$count endbr64 instructions, not the $branch_targets_floor and more -fcf-protection leaves"; return 1; }
}
cf_protection_asked() {
    DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS | grep -qw -- -fcf-protection
}
# What every package holds; the package's own file adds its own to
# `shipped` and may leave a folder out of the listing (`unlisted`, a find
# -path pattern) that its checks take by name.
shipped="/usr/bin/$name
/usr/share/doc/$package/changelog.gz
/usr/share/doc/$package/copyright
/usr/share/man/man1/$name.1.gz"
unlisted=""
files() {
    (cd "$tree" && find . ! -type d ${unlisted:+! -path "$unlisted"} -printf '/%P\n' | LC_ALL=C sort)
}
man_version() { zcat "$tree/usr/share/man/man1/$name.1.gz" | sed -n "s/^\\.TH .*\"$name \\([^\"]*\\)\".*/\\1/p"; }
changelog_version() { zcat "$tree/usr/share/doc/$package/changelog.gz" | dpkg-parsechangelog -l - -S Version; }
man_page() { LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$tree/usr/share/man/man1/$name.1.gz" >/dev/null; }

# shellcheck source=murkle.sh
. "$(dirname "${BASH_SOURCE[0]}")/$package.sh"

check "/usr/bin/$name is the build the tests run" cmp "$program" "$binary"
check "it is stripped" lacks '\.symtab|\.debug' sections
check "it carries no compiler banner (.comment)" lacks '\.comment' sections
check "it is position-independent" has 'Type: +DYN' readelf -h "$binary"
check "its relocations are read-only once loaded (RELRO)" has 'GNU_RELRO' headers
check "it binds every symbol at start (BIND_NOW)" has 'BIND_NOW' dynamic
check "its stack is guarded (-fstack-protector-strong)" has '__stack_chk_fail' symbols
check "it calls the fortified functions (_FORTIFY_SOURCE)" has '__[a-z]+_chk@' symbols
if cf_protection_asked; then
    check "its indirect branch targets are marked (-fcf-protection)" branch_targets_marked
else
    echo "ok: no control-flow protection asked for by this Debian's dpkg-buildflags"
fi
check "the package's version is the project's" same "$version" "$(field Version)"
check "the changelog's newest version is the project's" same "$version" "$(changelog_version)"
check "the manual page is of the project's version" same "$version" "$(man_version)"
check "the manual page formats without a warning" quiet man_page
check "the copyright file is machine-readable" \
    has '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' \
    cat "$tree/usr/share/doc/$package/copyright"
contents_checks "$@"
check "it holds what $package ships and nothing else" same "$shipped" "$(files)"

[ "$failures" = 0 ] || { echo "$failures of the package's checks failed"; exit 1; }
