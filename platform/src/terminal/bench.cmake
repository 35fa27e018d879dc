# The benchmark's floor in a terminal (bench/CMakeLists.txt includes this; the
# figures come from bench/measure_terminal.py): plain ncurses and the C
# library, nothing of ours.
add_executable(murkle_floor_term EXCLUDE_FROM_ALL floor_term.c)
target_link_libraries(murkle_floor_term PRIVATE PkgConfig::NCURSESW)
