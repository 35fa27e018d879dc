# The Debian package of murkle for Linux, packed by CPack's DEB generator from
# the linux tree: the very executable the tests run, as its build leaves it
# (stripped, with Debian's hardening flags from the preset), under /usr with
# what a Debian desktop looks for beside it. Every build of the tree packs it
# into packages/ whenever what it holds changes; scripts/release.sh copies it
# into the release.
#
# The desktop knows murkle by one id, MURKLE_APP_ID: the desktop entry's and
# the AppStream component's file names, the icon's name and the launchable.
set(MURKLE_APP_ID org.murkle.murkle)
# GDK names the window's class after the program, capitalised (WM_CLASS
# "murkle", "Murkle"); the desktop entry says so, so that a dock matches the
# running window to its entry.
set(MURKLE_WM_CLASS Murkle)
# The icon theme's sizes; 48 is the one every desktop is sure to look for.
set(MURKLE_ICON_SIZES 32 48 64 128 256)

set(debian_sources ${PROJECT_SOURCE_DIR}/packaging/debian)
set(debian_files ${PROJECT_BINARY_DIR}/debian-files)
file(GLOB debian_inputs CONFIGURE_DEPENDS ${debian_sources}/*)

# The changelog is the package's history: its newest entry gives the version
# (which must be the project's), the maintainer and the date the manual page
# and the AppStream release carry.
find_program(DPKG_PARSECHANGELOG dpkg-parsechangelog REQUIRED)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${debian_sources}/changelog)
foreach(field Version Maintainer Timestamp)
  execute_process(COMMAND ${DPKG_PARSECHANGELOG} -l ${debian_sources}/changelog -S ${field}
    OUTPUT_VARIABLE changelog_${field} OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endforeach()
if(NOT changelog_Version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/debian/changelog: its newest entry is for ${changelog_Version}, "
    "but the project is at ${PROJECT_VERSION}: add an entry for ${PROJECT_VERSION} (dch -v ${PROJECT_VERSION})")
endif()
# string(TIMESTAMP) formats SOURCE_DATE_EPOCH where it is set: here, the entry's time.
set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${changelog_Timestamp})
string(TIMESTAMP MURKLE_CHANGELOG_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP MURKLE_CHANGELOG_YEAR "%Y" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")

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
configure_file(${debian_sources}/murkle.1.in ${debian_files}/murkle.1 @ONLY)

# The machine-readable copyright file carries the licence's own text.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
if(NOT licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.*)$")
  message(FATAL_ERROR "LICENSE: no copyright line")
endif()
set(MURKLE_COPYRIGHT_HOLDER ${CMAKE_MATCH_1})
string(STRIP "${CMAKE_MATCH_2}" licence)
string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REGEX REPLACE "\n" "\n " MURKLE_LICENCE_TEXT " ${licence}")
configure_file(${debian_sources}/copyright.in ${debian_files}/copyright @ONLY)

# Compressed as Debian does (-9), with no name or time in the header (-n).
find_program(GZIP gzip REQUIRED)
set(gzipped ${debian_files}/murkle.1.gz ${debian_files}/changelog.gz)
add_custom_command(OUTPUT ${gzipped}
  COMMAND ${GZIP} -9 -n -c ${debian_files}/murkle.1 > ${debian_files}/murkle.1.gz
  COMMAND ${GZIP} -9 -n -c ${debian_sources}/changelog > ${debian_files}/changelog.gz
  DEPENDS ${debian_files}/murkle.1 ${debian_sources}/changelog
  VERBATIM)

find_program(MURKLE_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(icons)
foreach(size IN LISTS MURKLE_ICON_SIZES)
  list(APPEND icons ${debian_files}/icons/${size}x${size}/apps/${MURKLE_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${icons}
  COMMAND ${MURKLE_SYSTEM_PYTHON} ${debian_sources}/icon_pngs.py ${PROJECT_SOURCE_DIR}/src/murkle.ico
    ${debian_files}/icons ${MURKLE_APP_ID} ${MURKLE_ICON_SIZES}
  DEPENDS ${debian_sources}/icon_pngs.py ${PROJECT_SOURCE_DIR}/src/murkle.ico
  VERBATIM)
add_custom_target(murkle_debian_files ALL DEPENDS ${gzipped} ${icons})

# Modes spelled out, so that the package does not depend on the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(data OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(TARGETS murkle RUNTIME DESTINATION bin
  PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(FILES ${debian_files}/${MURKLE_APP_ID}.desktop DESTINATION share/applications PERMISSIONS ${data})
install(FILES ${debian_files}/${MURKLE_APP_ID}.metainfo.xml DESTINATION share/metainfo PERMISSIONS ${data})
install(DIRECTORY ${debian_files}/icons/ DESTINATION share/icons/hicolor FILE_PERMISSIONS ${data})
install(FILES ${debian_files}/murkle.1.gz DESTINATION share/man/man1 PERMISSIONS ${data})
install(FILES ${debian_files}/copyright ${debian_files}/changelog.gz DESTINATION share/doc/murkle
  PERMISSIONS ${data})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME murkle)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the murkle developers")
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
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${changelog_Maintainer})
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# What it links against, as dpkg-shlibdeps finds it, after a face that
# shows Japanese: every error box and its caption is Japanese text, which
# without such a face is a row of boxes nobody can read, and a failure must
# reach the user. Any of Debian's Japanese Gothic faces will do (VL Gothic
# first, which also stands in for the form's face; fonts-japanese-gothic is
# what the others provide); Debian 12 and 13 have them all.
set(MURKLE_JAPANESE_FACE "fonts-vlgothic | fonts-japanese-gothic | fonts-noto-cjk | fonts-horai-umefont")
set(CPACK_DEBIAN_PACKAGE_DEPENDS ${MURKLE_JAPANESE_FACE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The faces the window is designed for: the view's, and the stand-ins of
# matching metrics for the form's Japanese face.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-inconsolata, fonts-vlgothic | fonts-horai-umefont")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)

# Packed again whenever what it holds or how it is packed changes, under
# umask 022: the ar members' modes are the modes CPack's files get.
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE MURKLE_DEBIAN_ARCHITECTURE
  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(MURKLE_DEB_DIR ${PROJECT_BINARY_DIR}/packages)
set(MURKLE_DEB ${MURKLE_DEB_DIR}/murkle_${PROJECT_VERSION}_${MURKLE_DEBIAN_ARCHITECTURE}.deb)
add_custom_command(OUTPUT ${MURKLE_DEB}
  COMMAND sh -c "umask 022 && exec \"$@\"" umask-022
    ${CMAKE_COMMAND} -DPROGRAMS_DIR=${PROJECT_BINARY_DIR} -DPACKAGES_DIR=${MURKLE_DEB_DIR}
    -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/packaging/make-packages.cmake
  DEPENDS murkle ${gzipped} ${icons} ${debian_inputs} ${PROJECT_SOURCE_DIR}/LICENSE
    ${PROJECT_SOURCE_DIR}/packaging/make-packages.cmake
  COMMENT "Packing the Debian package"
  VERBATIM)
add_custom_target(murkle_deb ALL DEPENDS ${MURKLE_DEB})
