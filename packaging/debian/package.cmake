# What every Debian package of murkle shares, included by the package's own
# description (cpack.cmake for the GTK build's murkle, term.cmake for
# murkle-term) before its own files: the facts the changelog gives, the
# copyright file, the manual page and the changelog compressed, and the
# program, its page and its documents installed. The includer sets
#
#   MURKLE_DEB_PACKAGE  the package's name, also the program's and its page's
#                       (packaging/debian/<name>.1.in)
#   MURKLE_DEB_PROGRAM  the target that builds the program
#
# and ends with packaging/debian/pack.cmake, which packs it.
foreach(var MURKLE_DEB_PACKAGE MURKLE_DEB_PROGRAM)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "packaging/debian/package.cmake: ${var} is not set")
  endif()
endforeach()

set(debian_sources ${PROJECT_SOURCE_DIR}/packaging/debian)
set(debian_files ${PROJECT_BINARY_DIR}/debian-files)
file(GLOB debian_inputs CONFIGURE_DEPENDS ${debian_sources}/*)

# The changelog is the packages' history: its newest entry gives the version
# (which must be the project's), the maintainer and the date the manual page
# carries.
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

set(man_page ${MURKLE_DEB_PACKAGE}.1)
configure_file(${debian_sources}/${man_page}.in ${debian_files}/${man_page} @ONLY)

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
set(MURKLE_DEB_GZIPPED ${debian_files}/${man_page}.gz ${debian_files}/changelog.gz)
add_custom_command(OUTPUT ${MURKLE_DEB_GZIPPED}
  COMMAND ${GZIP} -9 -n -c ${debian_files}/${man_page} > ${debian_files}/${man_page}.gz
  COMMAND ${GZIP} -9 -n -c ${debian_sources}/changelog > ${debian_files}/changelog.gz
  DEPENDS ${debian_files}/${man_page} ${debian_sources}/changelog
  VERBATIM)

# Modes spelled out, so that the package does not depend on the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(MURKLE_DEB_DATA OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(TARGETS ${MURKLE_DEB_PROGRAM} RUNTIME DESTINATION bin
  PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(FILES ${debian_files}/${man_page}.gz DESTINATION share/man/man1 PERMISSIONS ${MURKLE_DEB_DATA})
install(FILES ${debian_files}/copyright ${debian_files}/changelog.gz DESTINATION share/doc/${MURKLE_DEB_PACKAGE}
  PERMISSIONS ${MURKLE_DEB_DATA})
