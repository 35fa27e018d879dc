# murkle for the browser and its test builds, from src/ of the web tree
# (src/CMakeLists.txt includes this): each program is a .js and a .wasm
# beside a page of the project's own (index.html.in here), all in the tree's
# top folder, build/web/. Every page there shares one loader and one style
# sheet, files of their own.
set(MURKLE_WEB_BACKEND ${CMAKE_CURRENT_LIST_DIR})
include(${PROJECT_SOURCE_DIR}/platform/src/shared/embedded-resources.cmake)
configure_file(${MURKLE_WEB_BACKEND}/loader.js ${PROJECT_BINARY_DIR}/murkle-loader.js COPYONLY)
configure_file(${MURKLE_WEB_BACKEND}/page.css ${PROJECT_BINARY_DIR}/murkle-page.css COPYONLY)

# The form descriptions, from the resource list the Linux build compiles in.
set(MURKLE_RESOURCES_CPP ${CMAKE_CURRENT_BINARY_DIR}/murkle-resources.cpp)
murkle_embedded_resources(${MURKLE_RESOURCES_CPP} ${PROJECT_SOURCE_DIR}/src/murkle.gresource.xml
  ${PROJECT_SOURCE_DIR}/src/murkel1.dfm)
add_library(murkle_resources OBJECT ${MURKLE_RESOURCES_CPP})
target_include_directories(murkle_resources PRIVATE ${MURKLE_WEB_BACKEND} ${PROJECT_SOURCE_DIR}/platform/src
  ${PROJECT_SOURCE_DIR}/platform/src/shared ${PROJECT_SOURCE_DIR}/platform/include)

# How the program waits for the page (docs/design.md, "Waiting in a browser"):
# Asyncify suspends it in murkle_take_message and resumes it with the page's
# next message. Its stack holds the frames of every box open at once (up to
# 32 nested loops) with room to spare.
set_property(GLOBAL PROPERTY MURKLE_WEB_LINK_OPTIONS
  "SHELL:--js-library ${MURKLE_WEB_BACKEND}/dom.js"
  -sASYNCIFY=1
  "-sASYNCIFY_IMPORTS=['murkle_take_message']"
  -sASYNCIFY_STACK_SIZE=131072
  # main is started by the page (dom.js), which then ends the runtime with
  # main's status: the program's static objects are destroyed as in a process.
  -sINVOKE_RUN=0
  -sEXIT_RUNTIME=1
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  # The small allocator: the program holds a few kilobytes at a time.
  -sMALLOC=emmalloc
  # Every browser with WebAssembly decodes UTF-8 itself.
  -sTEXTDECODER=2
  -sEXPORTED_FUNCTIONS=['_main']
  -sEXPORTED_RUNTIME_METHODS=['ccall'])

# murkle and its test builds: the same entry, resources and link; `faults` is
# what answers the backend's questions about injected faults. The page of
# each is <name>.html; the shipped program's is index.html.
function(murkle_program name faults)
  set(MURKLE_WEB_BACKEND ${PROJECT_SOURCE_DIR}/platform/src/web)
  add_executable(${name} ${PROJECT_SOURCE_DIR}/src/murkle.cpp $<TARGET_OBJECTS:murkle_resources>)
  target_link_libraries(${name} PRIVATE murkel1 ${faults})
  get_property(options GLOBAL PROPERTY MURKLE_WEB_LINK_OPTIONS)
  target_link_options(${name} PRIVATE ${options})
  set_target_properties(${name} PROPERTIES
    SUFFIX .js
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}
    LINK_DEPENDS ${MURKLE_WEB_BACKEND}/dom.js)
  if(NOT faults STREQUAL "platform_no_faults")
    # A test build takes its fault from its page's address (?fault=...), as
    # the desktops' test builds take it from their environment.
    set(environment ${PROJECT_SOURCE_DIR}/tests/window/web/fault_environment.js)
    target_link_options(${name} PRIVATE "SHELL:--pre-js ${environment}")
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${environment})
  endif()
  set(MURKLE_PROGRAM ${name})
  if(name STREQUAL "murkle")
    set(page index.html)
  else()
    set(page ${name}.html)
  endif()
  configure_file(${MURKLE_WEB_BACKEND}/index.html.in ${PROJECT_BINARY_DIR}/${page} @ONLY)
endfunction()

murkle_program(murkle platform_no_faults)

# What the release ships (scripts/release.sh).
include(${PROJECT_SOURCE_DIR}/packaging/web.cmake)
