# murkle.exe and its fault-injecting test build, murkle_faults.exe, come from
# a build tree of their own inside this one (MURKLE_PROGRAMS_DIR, programs/;
# program.cmake includes this in the outer tree), made with the same
# toolchain, flags and sources but the -win32 thread model: the program starts
# no thread, and that runtime leaves out the POSIX threading library that the
# -posix runtime carries into every executable (GoogleTest, which the rest of
# this tree builds, needs -posix). Here they are imported targets, so that
# tests name them as if they were built in this tree.
include(ExternalProject)

ExternalProject_Add(murkle_programs
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${MURKLE_PROGRAMS_DIR}
  CMAKE_CACHE_ARGS
    -DCMAKE_TOOLCHAIN_FILE:FILEPATH=${CMAKE_TOOLCHAIN_FILE}
    -DMURKLE_MINGW_THREADS:STRING=win32
    -DMURKLE_BACKEND:STRING=${MURKLE_BACKEND}
    -DMURKLE_PROGRAMS_ONLY:BOOL=ON
    -DCMAKE_BUILD_TYPE:STRING=${CMAKE_BUILD_TYPE}
    -DCMAKE_COMPILE_WARNING_AS_ERROR:BOOL=${CMAKE_COMPILE_WARNING_AS_ERROR}
    -DCMAKE_C_FLAGS_RELEASE:STRING=${CMAKE_C_FLAGS_RELEASE}
    -DCMAKE_CXX_FLAGS_RELEASE:STRING=${CMAKE_CXX_FLAGS_RELEASE}
    -DCMAKE_EXE_LINKER_FLAGS_RELEASE:STRING=${CMAKE_EXE_LINKER_FLAGS_RELEASE}
  # Its own ninja decides what is out of date.
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${MURKLE_PROGRAMS_DIR}/murkle.exe ${MURKLE_PROGRAMS_DIR}/murkle_faults.exe)

foreach(program murkle murkle_faults)
  add_executable(${program} IMPORTED GLOBAL)
  set_target_properties(${program} PROPERTIES IMPORTED_LOCATION ${MURKLE_PROGRAMS_DIR}/${program}.exe)
  add_dependencies(${program} murkle_programs)
endforeach()

# The release's zip and installer, packed from the inner tree (by
# packaging/cpack.cmake there) into packages/, again whenever what they hold
# or how they are packed changes.
include(${PROJECT_SOURCE_DIR}/packaging/names.cmake)
set(MURKLE_PACKAGES_DIR ${PROJECT_BINARY_DIR}/packages)
set(MURKLE_PACKAGES ${MURKLE_PACKAGES_DIR}/${MURKLE_RELEASE_ZIP} ${MURKLE_PACKAGES_DIR}/${MURKLE_RELEASE_SETUP})
file(GLOB packaging_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/*)
add_custom_command(OUTPUT ${MURKLE_PACKAGES}
  COMMAND ${CMAKE_COMMAND} -DPROGRAMS_DIR=${MURKLE_PROGRAMS_DIR} -DPACKAGES_DIR=${MURKLE_PACKAGES_DIR}
    -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/packaging/make-packages.cmake
  DEPENDS ${MURKLE_PROGRAMS_DIR}/murkle.exe ${packaging_sources} ${PROJECT_SOURCE_DIR}/LICENSE
    ${PROJECT_SOURCE_DIR}/src/murkle.ico
  COMMENT "Packing the release's zip and installer"
  VERBATIM)
add_custom_target(murkle_packages ALL DEPENDS ${MURKLE_PACKAGES})
# Where the tests find them.
set_target_properties(murkle_packages PROPERTIES
  MURKLE_ZIP ${MURKLE_PACKAGES_DIR}/${MURKLE_RELEASE_ZIP}
  MURKLE_SETUP ${MURKLE_PACKAGES_DIR}/${MURKLE_RELEASE_SETUP})
