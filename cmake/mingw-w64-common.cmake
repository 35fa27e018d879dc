# Cross-compiling for 64-bit Windows with Debian's mingw-w64.
#
# The -posix compilers are the ones with std::thread and std::mutex, which
# GoogleTest needs; the default -win32 variant has neither.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MURKLE_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MURKLE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MURKLE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MURKLE_MINGW_TRIPLET}-windres)

# Headers and libraries come from the mingw sysroot only; build tools (and
# Wine) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${MURKLE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Link the C++ runtime, libgcc and winpthread into every executable, so that
# an .exe imports nothing but system DLLs and runs from any folder.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test executables (and GoogleTest's discovery) run through Wine.
find_program(MURKLE_WINE NAMES wine NO_CMAKE_FIND_ROOT_PATH)
if(MURKLE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MURKLE_WINE})
else()
  message(WARNING "wine not found: Windows tests cannot run (scripts/setup.sh installs it)")
endif()
