# The benchmark's floor on Windows and the tool that measures both from
# outside (bench/CMakeLists.txt includes this; the sources are there).
# The yardstick: plain Win32 and the C runtime, nothing of ours, no exceptions.
add_executable(murkle_floor WIN32 EXCLUDE_FROM_ALL floor.cpp)
target_compile_options(murkle_floor PRIVATE -fno-exceptions -fno-rtti)
target_compile_definitions(murkle_floor PRIVATE WIN32_LEAN_AND_MEAN UNICODE _UNICODE)
target_link_libraries(murkle_floor PRIVATE user32 gdi32 kernel32)

# A console tool: its figures go to stdout.
add_executable(murkle_measure EXCLUDE_FROM_ALL measure.cpp)
target_compile_options(murkle_measure PRIVATE -municode)
target_link_options(murkle_measure PRIVATE -municode)
target_compile_definitions(murkle_measure PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)
# It works out the frames it expects apart from the program, on msvcrt's rand().
target_link_libraries(murkle_measure PRIVATE window_probe psapi)
