#!/usr/bin/env bash
# What a newcomer meets on a fresh Debian, for real: a clean minimal system
# (debootstrap's minbase, and git, which brought the clone), a clone of the
# commit checked out here put in it, and in it, timed, what the README tells
# a newcomer to do, in an empty environment (no LANG, no DISPLAY):
#
#     scripts/check-fresh.sh [bookworm|trixie]      (as root; bookworm by default)
#
#  1. scripts/setup.sh as a user with sudo, in a clone of that user's (the
#     packages come in through sudo);
#  2. scripts/test.sh, twice, as root (the package's install test needs root);
#  3. scripts/run.sh, --x86, --linux, --web and --terminal, each until its
#     screenshot (tmux's text screen for the terminal) shows murkle's noise,
#     then Ctrl+C.
#
# It ends with a table: step, time, result and ctest's closing line. Each
# step's output, the screenshots and the table are in build/check-fresh-SUITE/.
#
# The clean system is made once, into ${XDG_CACHE_HOME:-~/.cache}/murkle/fresh
# (MURKLE_FRESH_CACHE elsewhere), and only read after that: each check works
# on a copy of it, removed at the end (MURKLE_FRESH_KEEP=1 keeps it). The
# packages apt downloads are kept there for the next check. The copy is
# entered in mount and PID namespaces of its own, so nothing stays mounted
# or running when the check ends. It trusts this machine's certificate
# authorities and takes its apt mirror, apt's proxy settings, npm's settings
# and the proxy variables, as a container build would; nothing else of the
# host's.
set -euo pipefail

fail() {
    echo "check-fresh: $*" >&2
    exit 1
}

if [ "${1:-}" = --inside ]; then
    inside=1
    shift
else
    inside=""
fi

# ---------------------------------------------------------------------------
# Inside the namespaces: PID 1 of a namespace of its own, with mounts of its
# own. Everything started here ends when this does.
if [ -n "$inside" ]; then
    root=$1 logs=$2 user=$3
    mount --bind "$root" "$root" # a mount point, so unshare inside can make it private
    mount -t proc proc "$root/proc"
    mount -t sysfs -o ro sysfs "$root/sys"
    mount --rbind /dev "$root/dev"
    mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
    mount -t tmpfs -o mode=755 tmpfs "$root/run"
    mount --bind "$4" "$root/var/cache/apt/archives"

    # A login's environment and nothing more: no locale, no display.
    in_root() { # user folder command...
        local who=$1 home=/root
        [ "$who" = root ] || home=/home/$who
        local folder=$2
        shift 2
        local pass=()
        local name
        for name in http_proxy https_proxy no_proxy HTTP_PROXY HTTPS_PROXY NO_PROXY; do
            [ -n "${!name:-}" ] && pass+=("$name=${!name}")
        done
        # shellcheck disable=SC2016  # expanded by the shell in the root
        chroot --userspec="$who:$who" "$root" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
            HOME="$home" USER="$who" LOGNAME="$who" SHELL=/bin/bash "${pass[@]}" \
            bash -c 'cd "$1" && shift && exec "$@"' in_root "$folder" "$@"
    }

    table=$logs/table.tsv
    : >"$table"
    number=0
    record() { # step seconds result summary
        printf '%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" >>"$table"
        printf 'check-fresh: %s: %s s, %s%s\n' "$1" "$2" "$3" "${4:+; $4}"
    }
    # A command run to its end (bounded), timed.
    step() { # name limit who folder command...
        local name=$1 limit=$2 who=$3 folder=$4 log status=0 started summary
        shift 4
        number=$((number + 1))
        log=$logs/$number-${name//[^A-Za-z0-9.-]/_}.log
        echo "check-fresh: $name, log in $log"
        started=$SECONDS
        timeout --kill-after=30 "$limit" bash -c "$(declare -f in_root); root='$root'; in_root \"\$@\"" step \
            "$who" "$folder" "$@" </dev/null >"$log" 2>&1 || status=$?
        summary=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1 || true)
        if [ -z "$summary" ] && grep -q ctest "$log"; then summary="no summary"; fi
        if [ "$status" = 0 ]; then
            record "$name" $((SECONDS - started)) ok "$summary"
        elif [ "$status" = 124 ]; then
            record "$name" $((SECONDS - started)) "timed out after $limit s" "$summary"
        else
            record "$name" $((SECONDS - started)) "failed ($status)" "$summary"
        fi
    }
    # murkle started by run.sh without a display, until the screenshot run.sh
    # keeps shows its noise; then Ctrl+C, as a user would stop it.
    show() { # name option...
        local name=$1 log pid shot=/root/murkle/build/murkle-screen.png started result="" changed last
        shift
        # In a terminal the screenshot is text: tmux's screen of murkle-term.
        [ "${1:-}" != --terminal ] || shot=/root/murkle/build/murkle-screen.txt
        number=$((number + 1))
        log=$logs/$number-${name//[^A-Za-z0-9.-]/_}.log
        echo "check-fresh: $name, log in $log"
        rm -f "$root$shot" "$root/tmp/shot.png" "$root/tmp/shot.txt" "$root/tmp/last-mask.png"
        started=$SECONDS
        # A script's background job starts with SIGINT ignored, and a signal
        # ignored at the start can be neither trapped nor passed on: run.sh
        # gets it back as a terminal's foreground job has it, before setsid.
        /usr/bin/python3 -c 'import os, signal, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)
signal.signal(signal.SIGQUIT, signal.SIG_DFL)
os.execvp(sys.argv[1], sys.argv[1:])' \
            setsid bash -c "$(declare -f in_root); root='$root'; in_root root /root/murkle scripts/run.sh \"\$@\"" \
            show "$@" </dev/null >"$log" 2>&1 &
        pid=$!
        while [ -z "$result" ]; do
            if [ "${shot##*.}" = txt ] && [ -s "$root$shot" ] && ! cmp -s "$root$shot" "$root/tmp/shot.txt"; then
                # The noise is what changes between two screens that both
                # show the window: most of a frame's 384 glyphs.
                if [ -f "$root/tmp/shot.txt" ]; then
                    changed=$(python3 - "$root$shot" "$root/tmp/shot.txt" <<'COUNT' || true
import sys
new, old = (open(name, encoding="utf-8", errors="replace").read() for name in sys.argv[1:])
both = "murkle" in new and "murkle" in old
print(sum(a != b for a, b in zip(new, old)) if both else 0)
COUNT
)
                    if [ "${changed:-0}" -gt 100 ]; then
                        cp "$root$shot" "$logs/$number-screen.txt"
                        result="noise: $changed characters changed"
                    fi
                fi
                cp "$root$shot" "$root/tmp/shot.txt"
            elif [ "${shot##*.}" = png ] && [ -s "$root$shot" ] && ! cmp -s "$root$shot" "$root/tmp/shot.png"; then
                # The noise is what changes: the aqua (within a fifth) of
                # each new screenshot against the last one's. A window or
                # page without it (before the first tick, an aqua focus
                # ring alone) shows the same aqua each time.
                cp "$root$shot" "$root/tmp/shot.png"
                chroot "$root" convert /tmp/shot.png -fuzz 20% -fill black +opaque '#00ffff' \
                    -fill white -opaque '#00ffff' /tmp/mask.png 2>/dev/null || true
                # Against a last screenshot that showed the window already.
                last=0
                if [ -f "$root/tmp/last-mask.png" ]; then
                    last=$(chroot "$root" convert /tmp/last-mask.png -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || true)
                fi
                if [ "${last:-0}" -gt 1000 ]; then
                    changed=$(chroot "$root" compare -metric AE /tmp/mask.png /tmp/last-mask.png null: 2>&1 || true)
                    changed=${changed%%[!0-9]*}
                    if [ "${changed:-0}" -gt 500 ]; then
                        cp "$root/tmp/shot.png" "$logs/$number-screenshot.png"
                        result="noise: $changed px of aqua changed"
                    fi
                fi
                mv -f "$root/tmp/mask.png" "$root/tmp/last-mask.png" 2>/dev/null || true
            fi
            if [ -z "$result" ] && ! kill -0 "$pid" 2>/dev/null; then
                status=0
                wait "$pid" || status=$?
                result="ended with $status before a screenshot showed murkle"
            fi
            if [ -z "$result" ] && ((SECONDS - started > 600)); then
                result="no screenshot of murkle in 600 s"
            fi
            [ -n "$result" ] || sleep 1
        done
        local elapsed=$((SECONDS - started)) stopped=""
        if kill -0 "$pid" 2>/dev/null; then
            kill -INT -- "-$pid" 2>/dev/null || true
            for _ in $(seq 30); do
                kill -0 "$pid" 2>/dev/null || { stopped=1; break; }
                sleep 1
            done
            if [ -z "$stopped" ]; then
                kill -KILL -- "-$pid" 2>/dev/null || true
                result+="; Ctrl+C did not stop it in 30 s"
            fi
            wait "$pid" 2>/dev/null || true
        fi
        case $result in
        noise*\;*) record "$name" "$elapsed" "failed: $result" "" ;;
        noise*) record "$name" "$elapsed" "$result" "" ;;
        *) record "$name" "$elapsed" "failed: $result" "" ;;
        esac
    }

    # The user with sudo that a newcomer who is not root would be.
    step "make a user with sudo" 600 root /root bash -c "
        apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -q -y --no-install-recommends sudo &&
        useradd --create-home --shell /bin/bash $user &&
        { [ ! -f /root/.npmrc ] || install -o $user -g $user -m 600 /root/.npmrc /home/$user/.npmrc; } &&
        echo '$user ALL=(ALL) NOPASSWD: ALL' >/etc/sudoers.d/$user && chmod 440 /etc/sudoers.d/$user"
    # shellcheck disable=SC2016  # expanded in the root
    in_root root /root bash -c 'git clone --quiet /root/murkle "/home/$1/murkle" && chown -R "$1:$1" "/home/$1"' \
        clone "$user" >>"$logs/1-make_a_user_with_sudo.log" 2>&1 || record "clone for the user" 0 failed ""
    step "setup.sh, as a user with sudo" 2700 "$user" "/home/$user/murkle" scripts/setup.sh
    step "test.sh" 3600 root /root/murkle scripts/test.sh
    step "test.sh, again" 3600 root /root/murkle scripts/test.sh
    show "run.sh"
    show "run.sh --x86" --x86
    show "run.sh --linux" --linux
    show "run.sh --web" --web
    show "run.sh --terminal" --terminal
    exit 0
fi

# ---------------------------------------------------------------------------
# On the host.
suite=${1:-bookworm}
case $suite in
bookworm) release="Debian 12" ;;
trixie) release="Debian 13" ;;
*)
    echo "usage: scripts/check-fresh.sh [bookworm|trixie]" >&2
    exit 2
    ;;
esac
[ "$(id -u)" = 0 ] || fail "needs root (debootstrap, mounts in a namespace of its own, chroot): run it with sudo"
for tool in debootstrap unshare chroot git flock; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Run with sudo from a user's clone, git would refuse a repository root
# does not own; it is only read.
git() { command git -c safe.directory='*' "$@"; }
commit=$(git -C "$repo" rev-parse HEAD)
[ -z "$(git -C "$repo" status --porcelain --untracked-files=no)" ] ||
    echo "check-fresh: uncommitted changes are not checked: the clone is of commit $commit"
home=${HOME:-$(getent passwd "$(id -un)" | cut -d: -f6)}
cache=$(realpath -m "${MURKLE_FRESH_CACHE:-${XDG_CACHE_HOME:-$home/.cache}/murkle/fresh}")
base=$cache/$suite
archives=$cache/archives-$suite
logs=$repo/build/check-fresh-$suite
user=newcomer
mkdir -p "$archives/partial" "$base"

# One check of a release at a time: the first makes its clean system, and a
# copy left by a check cut short goes.
exec 9>"$cache/$suite.lock"
flock -n 9 || { echo "check-fresh: waiting for another check of $suite to end"; flock 9; }
for left in "$cache/run-$suite".*; do
    [ -e "$left" ] || continue
    findmnt -rn -o TARGET | grep -q "^$left" && fail "$left is still mounted; unmount it first"
    rm -rf --one-file-system "$left"
done

# The mirror this machine's apt takes its Debian from (a local mirror or a
# proxy included), for the release checked; Debian's own where it names none.
# shellcheck disable=SC2016  # apt-get fills in the format
mapfile -t targets < <(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Identifier: Packages' 2>/dev/null | sort -u)
# shellcheck source=/dev/null
host_suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
mirror="" security=""
for line in "${targets[@]}"; do
    read -r uri found <<<"$line"
    [ -n "$host_suite" ] || break
    [ "$found" = "$host_suite" ] && mirror=$uri
    [ "$found" = "$host_suite-security" ] && security=$uri
done
mirror=${mirror:-http://deb.debian.org/debian/}
security=${security:-http://deb.debian.org/debian-security/}

if [ ! -e "$base/made" ]; then
    echo "check-fresh: making a clean $release in $base/root with debootstrap from $mirror (once)"
    rm -rf --one-file-system "$base/root"
    started=$SECONDS
    unshare -m debootstrap --variant=minbase --include=git --cache-dir="$archives" "$suite" "$base/root" \
        "$mirror" >"$base/debootstrap.log" 2>&1 ||
        { tail -n 20 "$base/debootstrap.log" >&2; fail "debootstrap failed; its log is $base/debootstrap.log"; }
    cat >"$base/root/etc/apt/sources.list" <<EOF
deb $mirror $suite main
deb $mirror $suite-updates main
deb $security $suite-security main
EOF
    rm -f "$base/root/var/cache/apt/archives"/*.deb
    echo "check-fresh: made in $((SECONDS - started)) s, $(du -sh "$base/root" | cut -f1)"
    touch "$base/made"
fi

run=$(mktemp -d "$cache/run-$suite.XXXXXX")
cleanup() {
    [ -z "${owner:-}" ] || chown -R "$owner" "$logs" 2>/dev/null || true
    if [ -n "${MURKLE_FRESH_KEEP:-}" ]; then
        echo "check-fresh: the system checked is kept in $run/root"
    else
        rm -rf --one-file-system "$run"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
started=$SECONDS
cp -a --reflink=auto "$base/root" "$run/root"
root=$run/root

# What a container build would take from its host: the certificate
# authorities this machine trusts (added to the system's own store when the
# set-up installs ca-certificates), apt's proxy and index-age settings,
# npm's settings, the name servers.
mkdir -p "$root/usr/local/share/ca-certificates/host"
if [ -d /usr/local/share/ca-certificates ]; then
    find /usr/local/share/ca-certificates -name '*.crt' -exec cp {} "$root/usr/local/share/ca-certificates/host/" \;
fi
apt-config dump | grep -E '^Acquire::(https?::Proxy|ftp::Proxy|Check-Valid-Until|Check-Date|Retries) ' \
    >"$root/etc/apt/apt.conf.d/01host" || true
for npmrc in /etc/npmrc "$home/.npmrc"; do
    [ -f "$npmrc" ] || continue
    case $npmrc in /etc/*) cp "$npmrc" "$root/etc/npmrc" ;; *) cp "$npmrc" "$root/root/.npmrc" ;; esac
done
cp /etc/resolv.conf "$root/etc/resolv.conf"
# As in Debian's container images: dpkg syncs nothing file by file, which
# shortens the set-up here; a copy thrown away after the check loses
# nothing by it.
echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/unsafe-io"

git clone --quiet --no-checkout "$repo" "$root/root/murkle"
git -C "$root/root/murkle" checkout --quiet --detach "$commit"
echo "check-fresh: a clean $release with a clone of $commit, ready in $((SECONDS - started)) s"

# The clone's owner can read and remove what the check leaves in it.
owner=$(stat -c %u:%g "$repo")
[ -d "$repo/build" ] || { mkdir "$repo/build" && chown "$owner" "$repo/build"; }
rm -rf "$logs"
mkdir "$logs"
chown "$owner" "$logs"
unshare --mount --propagation private --pid --fork --kill-child bash "${BASH_SOURCE[0]}" --inside "$root" "$logs" "$user" \
    "$archives" || fail "the check itself failed (above)"

# What it cost on disk: the packages the set-up installed (what the system
# holds beyond the clean one and the clones) and root's build/.
megabytes() { { du -sm "$@" 2>/dev/null || true; } | awk '{ sum += $1 } END { print sum + 0 }'; }
installed=$(($(megabytes "$root") - $(megabytes "$root/root/murkle" "$root/home/$user/murkle") - $(megabytes "$base/root")))
built=$(megabytes "$root/root/murkle/build")
# apt's "Need to get 1134 MB", or "0 B/1134 MB" where the earlier checks'
# downloads served the rest.
downloaded=$(grep -h -m 1 '^Need to get' "$logs"/*setup*.log |
    sed -E 's|^Need to get ([^ ]+ [^ /]+)/([^ ]+ [^ ]+) .*|\2 (\1 of it fetched now)|; s|^Need to get ([^ ]+ [^ ]+) .*|\1|' || true)

# The table, and a status that says whether every step did what it should.
{
    echo "check-fresh: $release, commit $commit, $SECONDS s in all"
    printf '%-30s %7s  %-34s %s\n' step time result "ctest's closing line"
    while IFS=$'\t' read -r name seconds result summary; do
        printf '%-30s %5d s  %-34s %s\n' "$name" "$seconds" "$result" "$summary"
    done <"$logs/table.tsv"
    echo "check-fresh: packages: ${downloaded:-none} to download, $installed MB installed; root's build/: $built MB"
} | tee "$logs/table.txt"
! grep -qvP '^[^\t]*\t[^\t]*\t(ok|noise[^\t]*)\t' "$logs/table.tsv"
