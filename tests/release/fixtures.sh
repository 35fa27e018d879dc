# shellcheck shell=bash
# What the release tests' failure cases need of the machine, for the shell
# that sources this file (release_session.sh) once its Wine session runs:
#
# - a small drive, T:, a tmpfs of 1 MiB (the test fills it to leave as much
#   room as a case wants);
# - a folder nobody may write into, not even root: T:\Read-only, made
#   immutable (chattr +i); without the small drive, C:\users\Public\Read-only.
#
# Each is handed to release_test as a Windows path in an environment
# variable (MURKLE_SMALL_DRIVE, MURKLE_READ_ONLY_FOLDER), or, where this
# machine does not allow it, as the reason why not (MURKLE_NO_SMALL_DRIVE,
# MURKLE_NO_READ_ONLY_FOLDER), which the cases that need it print as they
# skip. Both need root. release_fixtures_remove undoes it all; an immutable
# folder left by a killed run is made writable again by the next one.

release_fixtures_mount=""
release_fixtures_read_only=""

release_fixtures_make() {
    local drive_c=$WINEPREFIX/drive_c fallback
    fallback=$drive_c/users/Public/Read-only
    # What a killed run may have left.
    if [ -e "$fallback" ]; then
        chattr -i "$fallback" 2>/dev/null || true
        rmdir "$fallback" 2>/dev/null || true
    fi
    rm -f "$WINEPREFIX/dosdevices/t:"

    release_fixtures_mount=$(mktemp -d "${TMPDIR:-/tmp}/murkle-small-drive.XXXXXX")
    if mount -t tmpfs -o size=1m,mode=0755 murkle-small-drive "$release_fixtures_mount" 2>/dev/null; then
        ln -s "$release_fixtures_mount" "$WINEPREFIX/dosdevices/t:"
        export MURKLE_SMALL_DRIVE='T:'
        release_fixtures_read_only=$release_fixtures_mount/Read-only
        export MURKLE_READ_ONLY_FOLDER='T:\Read-only'
    else
        rmdir "$release_fixtures_mount"
        release_fixtures_mount=""
        MURKLE_NO_SMALL_DRIVE="this machine does not let $(id -un) mount a tmpfs"
        export MURKLE_NO_SMALL_DRIVE
        release_fixtures_read_only=$fallback
        export MURKLE_READ_ONLY_FOLDER='C:\users\Public\Read-only'
    fi
    mkdir -p "$release_fixtures_read_only"
    if ! chattr +i "$release_fixtures_read_only" 2>/dev/null; then
        rmdir "$release_fixtures_read_only"
        release_fixtures_read_only=""
        unset MURKLE_READ_ONLY_FOLDER
        export MURKLE_NO_READ_ONLY_FOLDER="chattr +i is not allowed here (it needs root, and a file system that has it)"
    fi
}

release_fixtures_remove() {
    if [ -n "$release_fixtures_read_only" ]; then
        chattr -i "$release_fixtures_read_only" 2>/dev/null || true
        rmdir "$release_fixtures_read_only" 2>/dev/null || true
        release_fixtures_read_only=""
    fi
    if [ -n "$release_fixtures_mount" ]; then
        rm -f "$WINEPREFIX/dosdevices/t:"
        umount "$release_fixtures_mount" 2>/dev/null || umount -l "$release_fixtures_mount" 2>/dev/null || true
        rmdir "$release_fixtures_mount" 2>/dev/null || true
        release_fixtures_mount=""
    fi
}
