# Cross-compiling for 32-bit Windows with Debian's mingw-w64. Its exceptions
# unwind by DWARF-2 tables, which cannot pass through a frame of the system's
# own code: no exception may leave a callback that Windows calls.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(MURKLE_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
