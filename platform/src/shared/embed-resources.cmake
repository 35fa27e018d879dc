# Writes OUTPUT, a C++ file that holds the form descriptions a resource list
# (src/murkle.gresource.xml) names under /forms, as ProgramResources() of a
# backend that carries its resources as a table (embedded_resources.hpp here):
# the same list as the Linux build's, so a form added there reaches every
# desktop that reads resources by name. Run by murkle_embedded_resources
# (embedded-resources.cmake):
#   cmake -DLIST=<gresource.xml> -DOUTPUT=<file.cpp> -P embed-resources.cmake
foreach(argument LIST OUTPUT)
  if(NOT ${argument})
    message(FATAL_ERROR "embed-resources.cmake needs -D${argument}=...")
  endif()
endforeach()
file(READ ${LIST} list)
get_filename_component(folder ${LIST} DIRECTORY)
string(FIND "${list}" "<gresource prefix=\"/forms\">" start)
if(start LESS 0)
  message(FATAL_ERROR "${LIST} has no /forms")
endif()
string(SUBSTRING "${list}" ${start} -1 forms)
string(FIND "${forms}" "</gresource>" end)
string(SUBSTRING "${forms}" 0 ${end} forms)
string(REGEX MATCHALL "<file alias=\"[A-Za-z0-9_]+\">[^<]+</file>" files "${forms}")

set(entries "")
set(data "")
set(index 0)
foreach(entry IN LISTS files)
  string(REGEX MATCH "alias=\"([A-Za-z0-9_]+)\">([^<]+)<" _ "${entry}")
  set(name ${CMAKE_MATCH_1})
  set(path ${folder}/${CMAKE_MATCH_2})
  file(READ ${path} bytes HEX)
  string(LENGTH "${bytes}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${bytes}")
  string(APPEND data "constexpr char resource${index}[] = \"${escaped}\";\n")
  string(APPEND entries "    {\"${name}\", resource${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
if(index EQUAL 0)
  message(FATAL_ERROR "${LIST} lists no form under /forms")
endif()

file(WRITE ${OUTPUT}.part "// Made by platform/src/shared/embed-resources.cmake from a resource list; do not edit.
#include \"embedded_resources.hpp\"

namespace backend {

namespace {

${data}
constexpr EmbeddedResource resources[] = {
${entries}};

}  // namespace

EmbeddedResources ProgramResources() noexcept { return {resources, ${index}}; }

}  // namespace backend
")
file(COPY_FILE ${OUTPUT}.part ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.part)
