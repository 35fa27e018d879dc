# shellcheck shell=bash
# shellcheck disable=SC2034,SC2154 # run_tools is read, and tree, work, run, root and the helpers are set, by the script that sources this
# What is murkle's own, the GTK build's package, in its tests: sourced by
# contents_test.sh and install_test.sh, whose helpers and variables it uses.
# Its ARGUMENTs are the id the desktop knows it by and the program's own icon.

# ---- contents_test.sh

icon_names() { (cd "$tree/usr/share/icons/hicolor" && find . -type f -printf '%f\n' | sort -u); }
icon_is_the_programs() { # APP_ID ICO: the 32-pixel PNG, pixel for pixel the .ico as ImageMagick reads it
    convert "$2" -depth 8 "RGBA:$work/ico.rgba" &&
        convert "$tree/usr/share/icons/hicolor/32x32/apps/$1.png" -depth 8 "RGBA:$work/png.rgba" &&
        cmp -s "$work/ico.rgba" "$work/png.rgba"
}

contents_checks() { # APP_ID ICO
    local app_id=$1 ico=$2
    local desktop=$tree/usr/share/applications/$app_id.desktop
    local metainfo=$tree/usr/share/metainfo/$app_id.metainfo.xml
    local icons=$tree/usr/share/icons/hicolor
    local newest_release
    newest_release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n 1)

    check "AppStream's newest release is the project's version" same "$version" "$newest_release"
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
    check "the icon theme has the size every desktop looks for (48)" test -f "$icons/48x48/apps/$app_id.png"
    check "every icon is named by the id" same "$app_id.png" "$(icon_names)"
    check "the icon is the program's own" icon_is_the_programs "$app_id" "$ico"
    check "the AppStream metadata is valid" appstreamcli validate --no-net --pedantic "$metainfo"
    check "the installed tree is valid to AppStream" appstreamcli validate-tree --no-net --pedantic "$tree"
    # The icons are taken by name above.
    shipped="$shipped
/usr/share/applications/$app_id.desktop
/usr/share/metainfo/$app_id.metainfo.xml"
    shipped=$(LC_ALL=C sort <<<"$shipped")
    unlisted='./usr/share/icons/hicolor/*'
}

# ---- install_test.sh

# What the run needs on this machine: it starts murkle on the test's own
# display (tests/window/x11/session.sh) and closes it through the window
# manager.
run_tools=(xdotool xwininfo xprop wmctrl)

# Inside that Debian's system, with the package unpacked in /tmp/tree.
release_checks() { # APP_ID ICO
    local app_id=$1 appstream_version validate arguments
    appstream_version=$(in_system appstreamcli --version | head -n 1)
    for validate in "validate --no-net --pedantic /tmp/tree/usr/share/metainfo/$app_id.metainfo.xml" \
        "validate-tree --no-net --pedantic /tmp/tree"; do
        read -r -a arguments <<<"$validate"
        in_system appstreamcli "${arguments[@]}" >"$run/appstream.log" 2>&1 ||
            { cat "$run/appstream.log" >&2; fail "Debian $release's appstreamcli ${arguments[0]} fails the package (above)"; }
    done
    echo "install_test: Debian $release's appstreamcli ($appstream_version) finds the metadata valid"
}

# On the clean system apt would bring GTK (libgtk-3-0t64 from Debian 13 on)
# and the recommended fonts with it.
prepare_checks() {
    local needed
    for needed in 'libgtk-3-0(t64)?' fonts-inconsolata fonts-vlgothic; do
        grep -Eq "^Inst $needed " "$run/apt.log" || fail "apt-get install ./murkle would not bring $needed"
    done
}

# Without what it recommends a face that shows Japanese must come all the
# same, or every error box is a row of boxes nobody can read.
without_recommends_checks() {
    local face owner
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
}

# Started as a desktop would start it from its entry, on this session's
# display; closed through the window manager.
run_installed() { # APP_ID ICO
    local app_id=$1 font desktop exec_line wm_class pid window size class status
    for font in fonts-inconsolata fonts-vlgothic; do
        in_system dpkg-query -W "$font" >/dev/null 2>&1 || fail "the recommended $font was not installed"
    done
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
        kill -0 "$pid" 2>/dev/null ||
            { cat "$run/murkle.out" >&2; fail "the installed murkle ended before it showed a window"; }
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
    [ "$status" = 0 ] ||
        { cat "$run/murkle.out" >&2; fail "the installed murkle ended with $status after a close, not 0"; }
    echo "install_test: the installed murkle showed its ${size} window of class $class and ended with 0 on a close"
}
