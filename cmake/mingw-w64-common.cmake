# What the 64-bit and the 32-bit toolchain files share; each sets
# CMAKE_SYSTEM_PROCESSOR and MURKLE_MINGW_TRIPLET, then includes this.
#
# The -posix compilers are the ones with std::thread and std::mutex, which
# GoogleTest needs; the -win32 variant has neither, but its runtime has no
# threading library to carry either, so the shipped program is built with it
# (MURKLE_MINGW_THREADS=win32, see platform/src/win32/programs.cmake).
set(CMAKE_SYSTEM_NAME Windows)

if(NOT MURKLE_MINGW_THREADS)
  set(MURKLE_MINGW_THREADS posix)
endif()
set(CMAKE_C_COMPILER ${MURKLE_MINGW_TRIPLET}-gcc-${MURKLE_MINGW_THREADS})
set(CMAKE_CXX_COMPILER ${MURKLE_MINGW_TRIPLET}-g++-${MURKLE_MINGW_THREADS})
set(CMAKE_RC_COMPILER ${MURKLE_MINGW_TRIPLET}-windres)
# The archiver must read the LTO objects of the Release build.
set(CMAKE_AR /usr/bin/${MURKLE_MINGW_TRIPLET}-gcc-ar-${MURKLE_MINGW_THREADS} CACHE FILEPATH "")
set(CMAKE_RANLIB /usr/bin/${MURKLE_MINGW_TRIPLET}-gcc-ranlib-${MURKLE_MINGW_THREADS} CACHE FILEPATH "")

# Headers and libraries come from the mingw sysroot only; build tools (and
# Wine) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${MURKLE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Link the C++ runtime and libgcc (and, with -posix, winpthread) into every
# executable, so that an .exe imports nothing but system DLLs and runs from
# any folder.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
