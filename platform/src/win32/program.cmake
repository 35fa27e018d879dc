# murkle.exe and its test builds, from src/ (src/CMakeLists.txt includes
# this): in the Windows trees themselves they come from an inner tree of
# their own (programs.cmake), which builds them here.
if(NOT MURKLE_PROGRAMS_ONLY)
  include(${CMAKE_CURRENT_LIST_DIR}/programs.cmake)
  return()
endif()

# The manifest names the architecture the program is built for, and the
# executable's header the oldest Windows it loads on: nothing it imports is
# newer than Windows 2000 (32-bit), or than the first 64-bit Windows, XP x64
# and Server 2003 (64-bit).
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(MURKLE_MANIFEST_ARCHITECTURE x86)
  set(MURKLE_WINDOWS_VERSION 5 0)
else()
  set(MURKLE_MANIFEST_ARCHITECTURE amd64)
  set(MURKLE_WINDOWS_VERSION 5 2)
endif()
list(GET MURKLE_WINDOWS_VERSION 0 major)
list(GET MURKLE_WINDOWS_VERSION 1 minor)
set(MURKLE_WINDOWS_VERSION_FLAGS
  -Wl,--major-os-version,${major},--minor-os-version,${minor}
  -Wl,--major-subsystem-version,${major},--minor-subsystem-version,${minor})
configure_file(murkle.manifest.in ${CMAKE_CURRENT_BINARY_DIR}/resources/murkle.manifest @ONLY)
configure_file(murkle_version.h.in ${CMAKE_CURRENT_BINARY_DIR}/resources/murkle_version.h @ONLY)

# windres reads these by name from murkle.rc, and the build does not see
# that: a changed form description, icon, manifest or version must still
# rebuild the resources.
set_source_files_properties(murkle.rc PROPERTIES OBJECT_DEPENDS
  "${CMAKE_CURRENT_SOURCE_DIR}/murkel1.dfm;${CMAKE_CURRENT_SOURCE_DIR}/murkle.ico;${CMAKE_CURRENT_BINARY_DIR}/resources/murkle.manifest;${CMAKE_CURRENT_BINARY_DIR}/resources/murkle_version.h")

# murkle and its test builds: the same entry, resources and link; `faults` is
# what answers the backend's questions about injected faults. They are linked
# with link-time optimisation (the preset compiles everything with the IR it
# needs): that keeps the program small.
function(murkle_program name faults)
  add_executable(${name} WIN32
    ${PROJECT_SOURCE_DIR}/src/murkle.cpp
    ${PROJECT_SOURCE_DIR}/src/murkle.rc)
  target_link_libraries(${name} PRIVATE murkel1 ${faults} platform_library_failures)
  target_compile_definitions(${name} PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX)
  # Where murkle.rc finds the generated manifest.
  target_include_directories(${name} PRIVATE ${PROJECT_BINARY_DIR}/src/resources)
  target_link_options(${name} PRIVATE -flto ${MURKLE_WINDOWS_VERSION_FLAGS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
endfunction()

# What the user gets carries no symbols.
murkle_program(murkle platform_no_faults)
target_link_options(murkle PRIVATE -s)

# What a release ships, and how CPack packs it (scripts/release.sh).
include(${PROJECT_SOURCE_DIR}/packaging/cpack.cmake)
