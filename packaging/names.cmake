# The names a release's files go by in a tree for one architecture: x64 or
# x86, as Windows users know them.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(MURKLE_ARCHITECTURE x86)
else()
  set(MURKLE_ARCHITECTURE x64)
endif()
set(MURKLE_RELEASE_NAME murkle-${PROJECT_VERSION}-${MURKLE_ARCHITECTURE})
set(MURKLE_RELEASE_ZIP ${MURKLE_RELEASE_NAME}.zip)
set(MURKLE_RELEASE_SETUP ${MURKLE_RELEASE_NAME}-setup.exe)
