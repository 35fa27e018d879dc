# The browser backend's part of platform/ (platform/CMakeLists.txt includes this).
set(MURKLE_PLATFORM_BACKEND
  src/shared/css.cpp
  src/web/error_box.cpp
  src/web/fonts.cpp
  src/web/session.cpp
  src/web/windows.cpp
)

add_library(platform STATIC $<TARGET_OBJECTS:platform_objects> ${MURKLE_PLATFORM_BACKEND})
target_include_directories(platform PUBLIC include PRIVATE src src/shared src/web)
add_library(platform_no_faults OBJECT src/shared/faults_none.cpp)
# The programs link no platform_library_failures here: libc++ raises its
# failures from code inline in its headers, which no definition can take the
# place of. An exhausted allocator still reaches the box as EOutOfMemory,
# through the layer's new handler; the library's other failures reach it as
# the platform's failure without a message.
