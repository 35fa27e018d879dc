# The GTK 3 backend's part of platform/ (platform/CMakeLists.txt includes this).
set(MURKLE_PLATFORM_BACKEND
  src/shared/css.cpp
  src/gtk/command_line.cpp
  src/gtk/display.cpp
  src/gtk/error_box.cpp
  src/gtk/fonts.cpp
  src/gtk/session.cpp
  src/gtk/windows.cpp
)

find_package(PkgConfig REQUIRED)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET GLOBAL gtk+-3.0)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
# The display's own libraries, for what GDK leaves to its caller: a lost
# connection, windows destroyed by other programs.
pkg_check_modules(DISPLAY_CLIENTS REQUIRED IMPORTED_TARGET x11 wayland-client)
add_library(platform STATIC $<TARGET_OBJECTS:platform_objects> ${MURKLE_PLATFORM_BACKEND})
target_include_directories(platform PUBLIC include PRIVATE src src/shared)
target_link_libraries(platform PUBLIC PkgConfig::GTK3 PkgConfig::FONTCONFIG PkgConfig::DISPLAY_CLIENTS)
# On Linux std::terminate keeps libstdc++'s handler, which says on stderr
# what went wrong; a terminal shows it.
add_library(platform_no_faults OBJECT src/shared/faults_none.cpp)
