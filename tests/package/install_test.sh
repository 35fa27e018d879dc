#!/usr/bin/env bash
# shellcheck disable=SC2016  # the formats apt-get and dpkg-query fill in, in single quotes
# Installs a Debian package of murkle as a user would, in a clean Debian of
# the given release (12 or 13), runs the installed program there as its user
# would start it and purges it again:
#
#     install_test.sh DEB CACHE RELEASE [ARGUMENT...]
#     install_test.sh --checks DEB CACHE RELEASE [ARGUMENT...]
#
# What is the package's own (how its program is started and seen to run,
# what apt must bring for it, the checks beyond lintian) is in its file
# beside this one, tests/package/<package>.sh, which takes the ARGUMENTs.
#
# With --checks it installs nothing: it runs that Debian's own lintian (and
# the package's own checks, AppStream's validator for murkle) on the
# package, from a layer of their own over the clean system, so that the
# package passes the checks of the Debian it is installed on as well as
# those of the one it is built on.
#
# The clean system is made once by debootstrap into CACHE (from the mirror
# this machine's apt uses) and then only read: each run works on an overlay of
# it, mounted in a mount namespace of its own, so nothing it does reaches the
# host's dpkg, and the mounts end with the run. Downloaded packages are kept
# in CACHE/archives for the next run. What the package's fields ask for (for
# murkle GTK and the fonts) is brought once for those fields, into a layer of
# the package's own over the clean system, and each run lays its overlay over
# both; the clean system itself is asked each time that layer is made whether
# `apt-get install ./<package>…deb` would bring what the package's file
# expects, and, for murkle, on an overlay of its own, whether `dpkg -i` then
# `apt-get -f install` (which brings nothing it recommends, as
# --no-install-recommends does not) brings a face that shows the error
# boxes' Japanese. It needs root (debootstrap, mounts and chroot);
# elsewhere it says so and is skipped (status 77). So it is where the
# package was built on a later Debian than RELEASE: such a package asks for
# that Debian's libraries (the release is built on the oldest Debian it
# supports, docs/release.md).
set -euo pipefail

inside=""
checks=""
if [ "${1:-}" = --checks ]; then
    checks=1
    shift
fi
if [ "${1:-}" = --inside ]; then
    # --inside KIND DEB CACHE RUN LAYER ARGUMENT...: one step, in a mount
    # namespace of its own.
    inside=$2
    run=$5
    layer=$6
    set -- "$3" "$4" "" "${@:7}"
fi
deb=$(realpath "$1")
cache=$(realpath -m "$2")
release=$3
shift 3
package_name=$(dpkg-deb -f "$deb" Package)
# shellcheck source=murkle.sh
. "$(dirname "${BASH_SOURCE[0]}")/$package_name.sh"
# What the package's fields ask apt for.
package_fields() {
    local depends recommends
    depends=$(dpkg-deb -f "$deb" Depends)
    recommends=$(dpkg-deb -f "$deb" Recommends)
    printf '%s%s' "$depends" "${recommends:+, $recommends}"
}

fail() {
    echo "install_test: $*" >&2
    exit 1
}

if [ -z "$inside" ]; then
    case $release in
        12) suite=bookworm ;;
        13) suite=trixie ;;
        *) fail "the Debian release to install into is 12 or 13, not '$release'" ;;
    esac
    # This machine's Debian: the one the package was built on.
    # shellcheck source=/dev/null
    host_release=$(. /etc/os-release && echo "${VERSION_ID:-}")
    # shellcheck source=/dev/null
    host_suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    if [ -z "$host_release" ] || [ "${host_release%%.*}" -gt "$release" ]; then
        what="installs it into Debian $release"
        [ -n "$checks" ] && what="checks it with Debian $release's tools"
        echo "SKIPPED: the package was built on ${host_suite:-a later Debian}, whose libraries" \
            "Debian $release lacks; the release is built on Debian 12, the oldest it supports," \
            "and there this test $what"
        exit 77
    fi
    if [ "$(id -u)" != 0 ]; then
        echo "SKIPPED: installing the package into a clean Debian $release needs root" \
            "(debootstrap, mounts in a namespace of its own, chroot); run the tests as root to include it"
        exit 77
    fi
    for tool in debootstrap unshare chroot flock "${run_tools[@]}"; do
        command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
    done

    # The mirrors this machine's apt takes its own Debian from (with its
    # updates and security suites), named for the release asked for, so that
    # the clean system comes from the same place (a local mirror or proxy
    # included); Debian's own where it names none.
    mapfile -t sources < <(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' \
        'Identifier: Packages' 2>/dev/null |
        awk -v host="$host_suite" -v suite="$suite" '
            $2 == host || $2 == host "-updates" || $2 == host "-security" {
                sub("^" host, suite, $2); print $1, $2, $3
            }' |
        sort -u)
    mirror=""
    for line in "${sources[@]}"; do
        read -r uri from _ <<<"$line"
        [ "$from" = "$suite" ] && mirror=$uri
    done
    if [ -z "$mirror" ]; then
        mirror=http://deb.debian.org/debian/
        sources=("$mirror $suite main" "http://deb.debian.org/debian-security/ $suite-security main")
    fi

    mkdir -p "$cache/archives/partial"
    # One run makes the system; the others wait for it, then share it.
    exec 9>"$cache/lock"
    flock 9
    # Runs hold the lock shared while they last: any run left now was cut short.
    rm -rf "$cache"/run.*
    if [ ! -e "$cache/made" ]; then
        echo "install_test: making a clean Debian $release in $cache/root with debootstrap from $mirror (once)"
        rm -rf "$cache/root"
        started=$SECONDS
        unshare -m debootstrap --variant=minbase "$suite" "$cache/root" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
            { tail -n 20 "$cache/debootstrap.log" >&2; fail "debootstrap failed; its log is $cache/debootstrap.log"; }
        for line in "${sources[@]}"; do
            read -r uri from _ <<<"$line"
            echo "deb $uri $from main"
        done >"$cache/root/etc/apt/sources.list"
        # The packages debootstrap fetched are installed; each run keeps what
        # it fetches in CACHE/archives instead.
        rm -f "$cache/root/var/cache/apt/archives"/*.deb
        echo "install_test: made in $((SECONDS - started)) s, $(du -sh "$cache/root" | cut -f1)"
        touch "$cache/made"
    fi
    if [ -n "$checks" ]; then
        # Debian's checks of its own release, brought once.
        tools=$cache/tools
        if [ ! -e "$tools/made" ]; then
            rm -rf "$tools"
            mkdir -p "$tools"
            echo "install_test: bringing Debian $release's lintian and AppStream into $tools (once)"
            unshare -m --propagation private bash "${BASH_SOURCE[0]}" --inside tools "$deb" "$cache" "$tools" "" "$@"
            rm -rf "$tools/work" "$tools/root"
            touch "$tools/made"
        fi
        flock -s 9
        run=$(mktemp -d "$cache/run.XXXXXX")
        trap 'rm -rf "$run"' EXIT
        unshare -m --propagation private bash "${BASH_SOURCE[0]}" --inside checks "$deb" "$cache" "$run" \
            "$tools" "$@"
        exit
    fi
    # The layer with what this package's fields ask for, made again only when
    # they change (the layer of its other fields goes then; another
    # package's stays).
    prepared=$cache/with-$package_name-$(package_fields | sha256sum | cut -c1-16)
    if [ ! -e "$prepared/made" ]; then
        # This package's layers of other fields go (murkle's are not
        # murkle-term's), and so does one named by its fields alone, from
        # before each package had its own.
        for old in "$cache"/with-*; do
            case ${old##*/} in
                "with-$package_name-"???????????????? | with-????????????????)
                    [[ ${old##*/} =~ -[0-9a-f]{16}$ ]] && rm -rf "$old" ;;
            esac
        done
        mkdir -p "$prepared"
        echo "install_test: bringing what $package_name asks for ($(package_fields)) into $prepared" \
            "(once for these fields)"
        unshare -m --propagation private bash "${BASH_SOURCE[0]}" --inside prepare "$deb" "$cache" "$prepared" "" \
            "$@"
        rm -rf "$prepared/work" "$prepared/root"
        # The package installed without what it recommends, in a system of
        # its own; also once for these fields, which alone decide it.
        if declare -F without_recommends_checks >/dev/null; then
            without=$(mktemp -d "$cache/run.XXXXXX")
            unshare -m --propagation private bash "${BASH_SOURCE[0]}" --inside without-recommends "$deb" "$cache" \
                "$without" "" "$@"
            rm -rf "$without"
        fi
        touch "$prepared/made"
    fi
    flock -s 9

    run=$(mktemp -d "$cache/run.XXXXXX")
    trap 'rm -rf "$run"' EXIT
    unshare -m --propagation private bash "${BASH_SOURCE[0]}" --inside run "$deb" "$cache" "$run" "$prepared" "$@"
    exit
fi

# Inside the namespace: the mounts below are this run's alone.
release=$(sed -n 's/^VERSION_ID="\{0,1\}\([0-9]*\).*/\1/p' "$cache/root/etc/os-release")
root=$run/root
lower=$cache/root
case $inside in run | checks) lower=$layer/upper:$lower ;; esac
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

if [ "$inside" = tools ]; then
    apt update
    apt install --no-install-recommends lintian appstream
    exit 0
fi

if [ "$inside" = checks ]; then
    # As tests/package/CMakeLists.txt runs the host's: MURKLE_LINTIAN_OPTIONS.
    read -r -a lintian_options <<<"${MURKLE_LINTIAN_OPTIONS:?}"
    lintian_version=$(in_system lintian --version)
    in_system lintian "${lintian_options[@]}" "$package" >"$run/lintian.log" 2>&1 ||
        { cat "$run/lintian.log" >&2; fail "Debian $release's $lintian_version finds fault with the package (above)"; }
    grep -v '^running with root privileges' "$run/lintian.log" || true
    echo "install_test: Debian $release's $lintian_version finds nothing"
    if declare -F release_checks >/dev/null; then
        mkdir -p "$root/tmp/tree"
        in_system dpkg-deb -x "$package" /tmp/tree
        release_checks "$@"
    fi
    exit 0
fi

if [ "$inside" = prepare ]; then
    apt update
    apt install --simulate "$package"
    # What apt would bring into the clean system, from its own list.
    prepare_checks "$@"
    # What the package asks for is brought first, as apt brings it (its
    # recommends with it), so that what the purge leaves can be told from
    # what came with it.
    apt satisfy "$(package_fields)"
    rm -f "$root$package"
    exit 0
fi

if [ "$inside" = without-recommends ]; then
    # `dpkg -i` then `apt-get -f install` brings what the package depends
    # on and nothing it recommends, as `apt-get install
    # --no-install-recommends` does.
    apt update
    apt install --simulate --no-install-recommends "$package"
    in_system dpkg -i "$package" >>"$run/apt.log" 2>&1 || true
    apt -f install
    installed=$(in_system dpkg-query -W -f '${db:Status-Abbrev}' "$package_name")
    [ "$installed" = "ii " ] ||
        fail "after dpkg -i and apt-get -f install, dpkg has $package_name as '$installed', not 'ii'"
    without_recommends_checks "$@"
    exit 0
fi

file_tree >"$run/before"
in_system dpkg-query -W -f '${Package}\n' | LC_ALL=C sort >"$run/packages-before"

apt install "$package"
version=$(dpkg-deb -f "$deb" Version)
installed=$(in_system dpkg-query -W -f '${db:Status-Abbrev}${Version}' "$package_name")
[ "$installed" = "ii $version" ] ||
    fail "after apt-get install, dpkg has $package_name as '$installed', not 'ii $version'"
in_system dpkg-query -W -f '${Package}\n' | LC_ALL=C sort >"$run/packages-after"
extra=$(comm -13 "$run/packages-before" "$run/packages-after" | grep -vx "$package_name" || true)
[ -z "$extra" ] || fail "apt-get install ./$package_name brought packages its fields do not name: $extra"

# The installed program, started as its user would start it, seen to run
# and ended as its user would end it.
run_installed "$@"

apt purge "$package_name"
file_tree >"$run/after"
if ! diff -u "$run/before" "$run/after" >"$run/tree.diff"; then
    cat "$run/tree.diff" >&2
    fail "apt-get purge $package_name left the file tree changed (above: - before the install, + after the purge)"
fi
echo "install_test: installed with apt-get, run, purged: the file tree is as it was"
