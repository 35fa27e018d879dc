# What clang-tidy checks in the 64-bit Windows tree (tests/style/CMakeLists.txt
# includes this; the 32-bit one compiles the same): the Win32 backend, the
# program's entry and faults and its quiet std::terminate, as the inner tree
# compiles them (programs.cmake).
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  murkle_clang_tidy_tests(DATABASE ${MURKLE_PROGRAMS_DIR} TARGET x86_64-w64-mingw32
    FILES ${MURKLE_PLATFORM_BACKEND} ${MURKLE_CLANG_TIDY_PROGRAM_FILES} platform/src/shared/terminate_quietly.cpp)
endif()
