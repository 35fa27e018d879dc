# The end of every Debian package's description (after
# packaging/debian/package.cmake and the package's own files and fields):
# the fields all of murkle's packages share, and the packing. The includer
# has set CPack's summary and description, section and what the package
# depends on beyond what dpkg-shlibdeps finds, and MURKLE_DEB_INPUTS, the
# files of its own the package is packed again for when they change.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${MURKLE_DEB_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the murkle developers")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${changelog_Maintainer})
# One source, murkle, whose changelog every package carries: a package of
# another name says so.
if(NOT MURKLE_DEB_PACKAGE STREQUAL "murkle")
  set(CPACK_DEBIAN_PACKAGE_SOURCE murkle)
endif()
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# What it links against, as dpkg-shlibdeps finds it, after what the package
# names itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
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
set(MURKLE_DEB ${MURKLE_DEB_DIR}/${MURKLE_DEB_PACKAGE}_${PROJECT_VERSION}_${MURKLE_DEBIAN_ARCHITECTURE}.deb)
add_custom_command(OUTPUT ${MURKLE_DEB}
  COMMAND sh -c "umask 022 && exec \"$@\"" umask-022
    ${CMAKE_COMMAND} -DPROGRAMS_DIR=${PROJECT_BINARY_DIR} -DPACKAGES_DIR=${MURKLE_DEB_DIR}
    -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/packaging/make-packages.cmake
  DEPENDS ${MURKLE_DEB_PROGRAM} ${MURKLE_DEB_GZIPPED} ${MURKLE_DEB_INPUTS} ${debian_inputs}
    ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/packaging/make-packages.cmake
  COMMENT "Packing the Debian package ${MURKLE_DEB_PACKAGE}"
  VERBATIM)
add_custom_target(murkle_deb ALL DEPENDS ${MURKLE_DEB})
