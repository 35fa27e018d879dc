# What a release ships, from the tree that builds murkle.exe: the executable
# as the build leaves it, a README for a Windows user and the licence, all at
# the top of a portable zip and of the folder the installer fills. CPack packs
# them (packaging/make-packages.cmake runs it); the installer comes from the
# project's own NSIS template, packaging/NSIS.template.in.
include(${PROJECT_SOURCE_DIR}/packaging/names.cmake)

if(MURKLE_ARCHITECTURE STREQUAL "x86")
  set(MURKLE_BITS 32)
  set(MURKLE_OLDEST_WINDOWS "Windows 2000")
  set(MURKLE_ALSO_RUNS_ON ", 64-bit Windows and Windows on ARM too")
else()
  set(MURKLE_BITS 64)
  set(MURKLE_OLDEST_WINDOWS "Windows XP Professional x64 Edition (or Windows Server 2003 x64)")
  set(MURKLE_ALSO_RUNS_ON "")
endif()

# Text for Windows users' editors: CR LF line ends.
set(release_files ${PROJECT_BINARY_DIR}/release-files)
configure_file(${PROJECT_SOURCE_DIR}/packaging/README.txt.in ${release_files}/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${release_files}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)

# Permissions spelled out, so that the zip does not depend on the umask.
install(TARGETS murkle RUNTIME DESTINATION .
  PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(FILES ${release_files}/README.txt ${release_files}/LICENSE.txt DESTINATION .
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME murkle)
set(CPACK_PACKAGE_VENDOR "the murkle developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${MURKLE_RELEASE_NAME})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/per-generator.cmake)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/staged-file-times.cmake)
# Where cpack finds the installer's template.
set(CPACK_MODULE_PATH ${PROJECT_SOURCE_DIR}/packaging)
# What the template needs beyond CPack's own values.
set(CPACK_MURKLE_ARCHITECTURE ${MURKLE_ARCHITECTURE})
set(CPACK_MURKLE_ICON ${PROJECT_SOURCE_DIR}/src/murkle.ico)
set(CPACK_MURKLE_OTHER_SETUP murkle-${PROJECT_VERSION}-x86-setup.exe)
# Rewrites the uninstaller's version resource (packaging/uninstaller-version.py).
set(CPACK_MURKLE_PYTHON /usr/bin/python3)
set(CPACK_MURKLE_SOURCE_DIR ${PROJECT_SOURCE_DIR})
include(CPack)
