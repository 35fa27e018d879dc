# The Debian package of murkle for Linux, packed by CPack's DEB generator from
# the linux tree: the very executable the tests run, as its build leaves it
# (stripped, with Debian's hardening flags from the preset), under /usr with
# what a Debian desktop looks for beside it. Every build of the tree packs it
# into packages/ whenever what it holds changes; scripts/release.sh copies it
# into the release. What it shares with murkle-term's package is in
# package.cmake and pack.cmake.
set(MURKLE_DEB_PACKAGE murkle)
set(MURKLE_DEB_PROGRAM murkle)
# The desktop knows murkle by one id, MURKLE_APP_ID: the desktop entry's and
# the AppStream component's file names, the icon's name and the launchable.
set(MURKLE_APP_ID org.murkle.murkle)
# GDK names the window's class after the program, capitalised (WM_CLASS
# "murkle", "Murkle"); the desktop entry says so, so that a dock matches the
# running window to its entry.
set(MURKLE_WM_CLASS Murkle)
# The icon theme's sizes; 48 is the one every desktop is sure to look for.
set(MURKLE_ICON_SIZES 32 48 64 128 256)
# Its tests (tests/package) start it on a desktop of their own, and check it
# by its id and the program's own icon (tests/package/murkle.sh).
set(MURKLE_DEB_TEST_SESSION ${PROJECT_SOURCE_DIR}/tests/window/x11/session.sh)
set(MURKLE_DEB_TEST_ARGUMENTS ${MURKLE_APP_ID} ${PROJECT_SOURCE_DIR}/src/murkle.ico)

include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)

# The AppStream release carries the changelog's date.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${debian_sources}/murkle.metainfo.xml.in)
file(READ ${debian_sources}/murkle.metainfo.xml.in metainfo)
if(NOT metainfo MATCHES "<release version=\"([^\"]+)\" date=\"([^\"]+)\"")
  message(FATAL_ERROR "packaging/debian/murkle.metainfo.xml.in: no release listed")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION OR NOT CMAKE_MATCH_2 STREQUAL MURKLE_CHANGELOG_DATE)
  message(FATAL_ERROR "packaging/debian/murkle.metainfo.xml.in: its newest release is ${CMAKE_MATCH_1} of "
    "${CMAKE_MATCH_2}, the changelog's ${PROJECT_VERSION} of ${MURKLE_CHANGELOG_DATE}: list the release first")
endif()

configure_file(${debian_sources}/murkle.desktop.in ${debian_files}/${MURKLE_APP_ID}.desktop @ONLY)
configure_file(${debian_sources}/murkle.metainfo.xml.in ${debian_files}/${MURKLE_APP_ID}.metainfo.xml @ONLY)

# The icon theme's PNGs, made by ImageMagick (magick where it is version 7,
# convert in Debian 12's 6) from the program's own icon, the .ico the
# executables carry, with its transparency. The icon is pixel art: it is
# scaled by repeating pixels (-sample), never smoothed. Nothing but the
# pixels is written (-strip, and no date or time chunk), so that the same
# icon gives the same bytes whenever and wherever it is built.
find_program(MURKLE_IMAGEMAGICK NAMES magick convert REQUIRED)
set(icons)
foreach(size IN LISTS MURKLE_ICON_SIZES)
  set(folder ${debian_files}/icons/${size}x${size}/apps)
  add_custom_command(OUTPUT ${folder}/${MURKLE_APP_ID}.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${MURKLE_IMAGEMAGICK} ${PROJECT_SOURCE_DIR}/src/murkle.ico[0] -sample ${size}x${size} -strip
      -define png:exclude-chunks=date,time PNG32:${folder}/${MURKLE_APP_ID}.png
    DEPENDS ${PROJECT_SOURCE_DIR}/src/murkle.ico
    VERBATIM)
  list(APPEND icons ${folder}/${MURKLE_APP_ID}.png)
endforeach()
add_custom_target(murkle_debian_files ALL DEPENDS ${MURKLE_DEB_GZIPPED} ${icons})

install(FILES ${debian_files}/${MURKLE_APP_ID}.desktop DESTINATION share/applications
  PERMISSIONS ${MURKLE_DEB_DATA})
install(FILES ${debian_files}/${MURKLE_APP_ID}.metainfo.xml DESTINATION share/metainfo
  PERMISSIONS ${MURKLE_DEB_DATA})
install(DIRECTORY ${debian_files}/icons/ DESTINATION share/icons/hicolor FILE_PERMISSIONS ${MURKLE_DEB_DATA})

# CPack puts the summary on the first line of the description itself; what
# follows it here is the body.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "aqua character noise in a small black window")
# Lines of at most 80 columns, as dpkg shows them.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "murkle opens a black window of 320 by 240 pixels and fills it with aqua\n"
  "character noise: every 500 milliseconds a fresh frame of glyphs drawn at\n"
  "random replaces the last one, until the window is closed. Whatever is typed\n"
  "into it is swept away by the next frame.\n"
  "\n"
  "Beyond --help and --version it takes no options; it reads and writes no\n"
  "files and keeps no settings.")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
# What it links against (pack.cmake) after a face that shows Japanese: every
# error box and its caption is Japanese text, which without such a face is a
# row of boxes nobody can read, and a failure must reach the user. Any of
# Debian's Japanese Gothic faces will do (VL Gothic first, which also stands
# in for the form's face; fonts-japanese-gothic is what the others provide);
# Debian 12 and 13 have them all.
set(MURKLE_JAPANESE_FACE "fonts-vlgothic | fonts-japanese-gothic | fonts-noto-cjk | fonts-horai-umefont")
set(CPACK_DEBIAN_PACKAGE_DEPENDS ${MURKLE_JAPANESE_FACE})
# The faces the window is designed for: the view's, and the stand-ins of
# matching metrics for the form's Japanese face.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-inconsolata, fonts-vlgothic | fonts-horai-umefont")
set(MURKLE_DEB_INPUTS ${icons})

include(${CMAKE_CURRENT_LIST_DIR}/pack.cmake)
