# The benchmark's floor on Linux (bench/CMakeLists.txt includes this; the
# figures come from bench/measure_linux.py): plain GTK 3 and the C library,
# nothing of ours.
add_executable(murkle_floor_gtk EXCLUDE_FROM_ALL floor_gtk.c)
target_link_libraries(murkle_floor_gtk PRIVATE PkgConfig::GTK3)
target_link_options(murkle_floor_gtk PRIVATE -flto)
