# The Win32 backend's part of platform/ (platform/CMakeLists.txt includes this).
set(MURKLE_PLATFORM_BACKEND
  src/win32/error_box.cpp
  src/win32/gdi.cpp
  src/win32/session.cpp
  src/win32/text.cpp
  src/win32/thread_hooks.cpp
  src/win32/window_procedure.cpp
  src/win32/windows.cpp
)

# The portable classes and the Win32 backend call each other: one library.
add_library(platform STATIC $<TARGET_OBJECTS:platform_objects> ${MURKLE_PLATFORM_BACKEND})
target_include_directories(platform PUBLIC include PRIVATE src src/shared)
target_compile_definitions(platform PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
target_link_libraries(platform PUBLIC user32 gdi32 kernel32)
# What the shipped program links where test builds inject faults, and its
# quiet std::terminate.
add_library(platform_no_faults OBJECT src/shared/faults_none.cpp src/shared/terminate_quietly.cpp)

# What links the program's units without being the program (the unit tests,
# the benchmark): the real backend with no faults injected.
add_library(murkle_test_desktop INTERFACE)
target_sources(murkle_test_desktop INTERFACE $<TARGET_OBJECTS:platform_no_faults>)
