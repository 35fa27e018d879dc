# What the browser's release ships, from the web tree: the page as the build
# leaves it (index.html, its loader and style sheet, murkle.js, murkle.wasm),
# a README on serving it and the licence, at the top of a zip,
# murkle-<version>-web.zip. CPack packs it (packaging/make-packages.cmake runs
# it, as for the Windows zips) into packages/, whenever what it holds changes.
set(MURKLE_RELEASE_ZIP murkle-${PROJECT_VERSION}-web.zip)
set(release_files ${PROJECT_BINARY_DIR}/release-files)
configure_file(${PROJECT_SOURCE_DIR}/packaging/README-web.txt.in ${release_files}/README.txt @ONLY)

set(page_files ${PROJECT_BINARY_DIR}/index.html ${PROJECT_BINARY_DIR}/murkle-loader.js
  ${PROJECT_BINARY_DIR}/murkle-page.css ${PROJECT_BINARY_DIR}/murkle.js ${PROJECT_BINARY_DIR}/murkle.wasm)
# Permissions spelled out, so that the zip does not depend on the umask.
install(FILES ${page_files} ${release_files}/README.txt ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME murkle)
set(CPACK_PACKAGE_VENDOR "the murkle developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME murkle-${PROJECT_VERSION}-web)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/staged-file-times.cmake)
include(CPack)

set(packages ${PROJECT_BINARY_DIR}/packages)
add_custom_command(OUTPUT ${packages}/${MURKLE_RELEASE_ZIP}
  COMMAND ${CMAKE_COMMAND} -DPROGRAMS_DIR=${PROJECT_BINARY_DIR} -DPACKAGES_DIR=${packages}
    -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/packaging/make-packages.cmake
  # murkle.wasm comes with murkle.js, from the same link.
  DEPENDS murkle ${PROJECT_BINARY_DIR}/index.html ${PROJECT_BINARY_DIR}/murkle-loader.js
    ${PROJECT_BINARY_DIR}/murkle-page.css $<TARGET_FILE:murkle> ${release_files}/README.txt ${PROJECT_SOURCE_DIR}/LICENSE
    ${PROJECT_SOURCE_DIR}/packaging/web.cmake ${PROJECT_SOURCE_DIR}/packaging/make-packages.cmake
  COMMENT "Packing the browser's zip"
  VERBATIM)
add_custom_target(murkle_packages ALL DEPENDS ${packages}/${MURKLE_RELEASE_ZIP})
# Where the tests find it.
set_target_properties(murkle_packages PROPERTIES MURKLE_ZIP ${packages}/${MURKLE_RELEASE_ZIP})
