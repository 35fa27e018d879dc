#!/usr/bin/env bash
# shellcheck disable=SC2016  # the formats apt-get and dpkg-query fill in, in single quotes
# Installs the Debian package as a user would, in a clean Debian 12, runs the
# installed murkle on this session's display and purges it again:
#
#     install_test.sh DEB APP_ID CACHE     (on a desktop: session.sh)
#
# The clean system is made once by debootstrap into CACHE (from the mirror
# this machine's apt uses) and then only read: each run works on an overlay of
# it, mounted in a mount namespace of its own, so nothing it does reaches the
# host's dpkg, and the mounts end with the run. Downloaded packages are kept
# in CACHE/archives for the next run. What the package's fields ask for (GTK,
# the fonts) is brought once for those fields, into a layer of its own over
# the clean system, and each run lays its overlay over both; the clean
# system itself is asked each time that layer is made whether
# `apt-get install ./murkle…deb` would bring them, and, on an overlay of its
# own, whether `dpkg -i` then `apt-get -f install` (which brings nothing it
# recommends, as --no-install-recommends does not) brings a face that shows
# the error boxes' Japanese. It needs root (debootstrap,
# mounts and chroot); elsewhere it says so and is skipped (status 77).
set -euo pipefail

inside=""
if [ "${1:-}" = --inside ]; then
    inside=$2
    shift 2
fi
deb=$(realpath "$1")
app_id=$2
cache=$(realpath -m "$3")
suite=bookworm

fail() {
    echo "install_test: $*" >&2
    exit 1
}

if [ -z "$inside" ]; then
    if [ "$(id -u)" != 0 ]; then
        echo "SKIPPED: installing the package into a clean Debian 12 needs root" \
            "(debootstrap, mounts in a namespace of its own, chroot); run the tests as root to include it"
        exit 77
    fi
    for tool in debootstrap unshare chroot flock xdotool xwininfo xprop wmctrl; do
        command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
    done

    # The mirror and suites this machine's apt takes Debian 12 from, so that
    # the clean system comes from the same place (a local mirror or proxy
    # included); Debian's own where it names none.
    mapfile -t sources < <(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' \
        'Identifier: Packages' 2>/dev/null |
        awk -v suite="$suite" '$2 == suite || $2 == suite "-updates" || $2 == suite "-security" { print $1, $2, $3 }' |
        sort -u)
    mirror=""
    for line in "${sources[@]}"; do
        read -r uri release _ <<<"$line"
        [ "$release" = "$suite" ] && mirror=$uri
    done
    if [ -z "$mirror" ]; then
        mirror=http://deb.debian.org/debian/
        sources=("$mirror $suite main")
    fi

    mkdir -p "$cache/archives/partial"
    # One run makes the system; the others wait for it, then share it.
    exec 9>"$cache/lock"
    flock 9
    # Runs hold the lock shared while they last: any run left now was cut short.
    rm -rf "$cache"/run.*
    if [ ! -e "$cache/made" ]; then
        echo "install_test: making a clean Debian 12 in $cache/root with debootstrap from $mirror (once)"
        rm -rf "$cache/root"
        started=$SECONDS
        unshare -m debootstrap --variant=minbase "$suite" "$cache/root" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
            { tail -n 20 "$cache/debootstrap.log" >&2; fail "debootstrap failed; its log is $cache/debootstrap.log"; }
        for line in "${sources[@]}"; do
            read -r uri release _ <<<"$line"
            echo "deb $uri $release main"
        done >"$cache/root/etc/apt/sources.list"
        # The packages debootstrap fetched are installed; each run keeps what
        # it fetches in CACHE/archives instead.
        rm -f "$cache/root/var/cache/apt/archives"/*.deb
        echo "install_test: made in $((SECONDS - started)) s, $(du -sh "$cache/root" | cut -f1)"
        touch "$cache/made"
    fi
    # The layer with what this package's fields ask for, made again only when
    # they change (the layer of other fields goes then).
    fields="$(dpkg-deb -f "$deb" Depends), $(dpkg-deb -f "$deb" Recommends)"
    prepared=$cache/with-$(printf '%s' "$fields" | sha256sum | cut -c1-16)
    if [ ! -e "$prepared/made" ]; then
        rm -rf "$cache"/with-*
        mkdir -p "$prepared"
        echo "install_test: bringing what the package asks for ($fields) into $prepared (once for these fields)"
        unshare -m --propagation private bash "${BASH_SOURCE[0]}" --inside prepare "$deb" "$app_id" "$cache" \
            "$prepared"
        rm -rf "$prepared/work" "$prepared/root"
        # The package installed without what it recommends, in a system of
        # its own; also once for these fields, which alone decide it.
        without=$(mktemp -d "$cache/run.XXXXXX")
        unshare -m --propagation private bash "${BASH_SOURCE[0]}" --inside without-recommends "$deb" "$app_id" \
            "$cache" "$without"
        rm -rf "$without"
        touch "$prepared/made"
    fi
    flock -s 9

    run=$(mktemp -d "$cache/run.XXXXXX")
    trap 'rm -rf "$run"' EXIT
    unshare -m --propagation private bash "${BASH_SOURCE[0]}" --inside run "$deb" "$app_id" "$cache" "$run" \
        "$prepared"
    exit
fi

# Inside the namespace: the mounts below are this run's alone.
run=$4
root=$run/root
lower=$cache/root
[ "$inside" = run ] && lower=$5/upper:$lower
mkdir -p "$run/upper" "$run/work" "$root"
mount -t overlay overlay -o "lowerdir=$lower,upperdir=$run/upper,workdir=$run/work" "$root"
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
mount --bind "$cache/archives" "$root/var/cache/apt/archives"
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"
package=/tmp/$(basename "$deb")

# The host's apt settings on the age of a mirror's index (a snapshot mirror's
# has expired), nothing else of the host's.
apt_options=()
eval "$(apt-config shell check_valid_until Acquire::Check-Valid-Until)"
[ -n "${check_valid_until:-}" ] && apt_options+=(-o "Acquire::Check-Valid-Until=$check_valid_until")

in_system() {
    chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}
apt() {
    in_system apt-get -q -y "${apt_options[@]}" "$@" >>"$run/apt.log" 2>&1 ||
        { tail -n 30 "$run/apt.log" >&2; fail "apt-get $* failed"; }
}
# What a purge must leave as it found it: every path with its type, mode,
# owner, size and, for a file, its time; dpkg's and apt's own records and
# logs apart.
file_tree() {
    (cd "$root" && find . \( -path ./proc -o -path ./dev -o -path ./run -o -path ./tmp \
        -o -path ./var/lib/dpkg -o -path ./var/lib/apt -o -path ./var/cache/apt -o -path ./var/log \) -prune \
        -o -type d -printf '%p %y %m %U:%G\n' -o -printf '%p %y %m %U:%G %s %T@ %l\n' | LC_ALL=C sort)
}

if [ "$inside" = prepare ]; then
    apt update
    # On the clean system apt would bring GTK and the recommended fonts with it.
    apt install --simulate "$package"
    for needed in libgtk-3-0 fonts-inconsolata fonts-vlgothic; do
        grep -q "^Inst $needed " "$run/apt.log" || fail "apt-get install ./murkle would not bring $needed"
    done
    # What the package asks for is brought first, as apt brings it (its
    # recommends with it), so that what the purge leaves can be told from
    # what came with it.
    apt satisfy "$(dpkg-deb -f "$deb" Depends), $(dpkg-deb -f "$deb" Recommends)"
    rm -f "$root$package"
    exit 0
fi

if [ "$inside" = without-recommends ]; then
    # `dpkg -i` then `apt-get -f install` brings what the package depends
    # on and nothing it recommends, as `apt-get install
    # --no-install-recommends` does: a face that shows Japanese must come
    # all the same, or every error box is a row of boxes nobody can read.
    apt update
    apt install --simulate --no-install-recommends "$package"
    in_system dpkg -i "$package" >>"$run/apt.log" 2>&1 || true
    apt -f install
    installed=$(in_system dpkg-query -W -f '${db:Status-Abbrev}' murkle)
    [ "$installed" = "ii " ] || fail "after dpkg -i and apt-get -f install, dpkg has murkle as '$installed', not 'ii'"
    # Read by this machine's fontconfig, whatever the clean system has; the
    # files themselves, not links, which would lead out of the system.
    face=$(find "$root/usr/share/fonts" -type f \( -name '*.[ot]tf' -o -name '*.tt[cf]' \) -print0 |
        xargs -0 -r fc-scan --format '%{file}\t%{lang}\n' 2>/dev/null |
        awk -F '\t' '$2 ~ /(^|\|)ja(\||$)/ { print $1; exit }')
    [ -n "$face" ] || fail "dpkg -i and apt-get -f install brought no face that shows Japanese:" \
        "the error boxes would be unreadable"
    owner=$(in_system dpkg-query -S "${face#"$root"}" | cut -d: -f1)
    grep -q "^Inst $owner " "$run/apt.log" ||
        fail "apt-get install --no-install-recommends would not bring $owner, the Japanese face -f install brought"
    echo "install_test: without what it recommends, the package brings $owner, a face that shows Japanese"
    exit 0
fi

file_tree >"$run/before"
in_system dpkg-query -W -f '${Package}\n' | LC_ALL=C sort >"$run/packages-before"

apt install "$package"
version=$(dpkg-deb -f "$deb" Version)
installed=$(in_system dpkg-query -W -f '${db:Status-Abbrev}${Version}' murkle)
[ "$installed" = "ii $version" ] || fail "after apt-get install, dpkg has murkle as '$installed', not 'ii $version'"
in_system dpkg-query -W -f '${Package}\n' | LC_ALL=C sort >"$run/packages-after"
extra=$(comm -13 "$run/packages-before" "$run/packages-after" | grep -vx murkle || true)
[ -z "$extra" ] || fail "apt-get install ./murkle brought packages its fields do not name: $extra"
for font in fonts-inconsolata fonts-vlgothic; do
    in_system dpkg-query -W "$font" >/dev/null 2>&1 || fail "the recommended $font was not installed"
done

# The installed program, started as a desktop would start it from its entry,
# on this session's display; closed through the window manager.
desktop=$root/usr/share/applications/$app_id.desktop
[ -f "$desktop" ] || fail "no desktop entry /usr/share/applications/$app_id.desktop"
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
chroot "$root" env -i PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 DISPLAY="$DISPLAY" \
    "$exec_line" >"$run/murkle.out" 2>&1 &
pid=$!
window=""
for _ in $(seq 200); do
    window=$(xdotool search --all --pid "$pid" --onlyvisible 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || { cat "$run/murkle.out" >&2; fail "the installed murkle ended before it showed a window"; }
    sleep 0.1
done
[ -n "$window" ] || { kill "$pid"; fail "the installed murkle showed no window in 20 s"; }
size=$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
[ "$size" = 320x240 ] || fail "the installed murkle's window is $size, not 320x240"
class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "\([^"]*\)", "\([^"]*\)"$/\2/p')
[ "$class" = "$wm_class" ] || fail "the window's class is '$class', the desktop entry's StartupWMClass '$wm_class'"
wmctrl -i -c "$window"
status=0
wait "$pid" || status=$?
[ "$status" = 0 ] || { cat "$run/murkle.out" >&2; fail "the installed murkle ended with $status after a close, not 0"; }
echo "install_test: the installed murkle showed its ${size} window of class $class and ended with 0 on a close"

apt purge murkle
file_tree >"$run/after"
if ! diff -u "$run/before" "$run/after" >"$run/tree.diff"; then
    cat "$run/tree.diff" >&2
    fail "apt-get purge murkle left the file tree changed (above: - before the install, + after the purge)"
fi
echo "install_test: installed with apt-get, run, purged: the file tree is as it was"
