# The terminal backend's part of platform/ (platform/CMakeLists.txt includes this).
set(MURKLE_PLATFORM_BACKEND
  src/terminal/error_box.cpp
  src/terminal/screen.cpp
  src/terminal/session.cpp
  src/terminal/terminfo.cpp
  src/terminal/text.cpp
  src/terminal/windows.cpp
)

find_package(PkgConfig REQUIRED)
# The wide-character library: the boxes' Japanese takes two cells a character.
pkg_check_modules(NCURSESW REQUIRED IMPORTED_TARGET GLOBAL ncursesw)
add_library(platform STATIC $<TARGET_OBJECTS:platform_objects> ${MURKLE_PLATFORM_BACKEND})
target_include_directories(platform PUBLIC include PRIVATE src src/shared src/terminal)
target_link_libraries(platform PUBLIC PkgConfig::NCURSESW)
add_library(platform_no_faults OBJECT src/shared/faults_none.cpp)
