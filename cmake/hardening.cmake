# The hardening Debian builds its own programs with, for the Linux tree's
# optimised builds (the package's murkle among them): what this release's
# dpkg-buildflags gives with every hardening feature on (stack protector,
# _FORTIFY_SOURCE, format checks, RELRO and BIND_NOW; from Debian 13 on also
# stack clash protection and, on amd64, control-flow protection), so that
# each release's set comes with it. Its optimisation, debug information and
# file-prefix map are left out: the preset chooses those for the whole tree.
# Where there is no dpkg-buildflags (not a Debian system), Debian 12's set.
find_program(MURKLE_DPKG_BUILDFLAGS dpkg-buildflags)

function(murkle_buildflags kind out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${MURKLE_DPKG_BUILDFLAGS} --get ${kind}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^(-O.*|-g[0-9]*|-f(file|debug|macro)-prefix-map=.*)$")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

if(MURKLE_DPKG_BUILDFLAGS)
  murkle_buildflags(CPPFLAGS cppflags)
  murkle_buildflags(CFLAGS cflags)
  murkle_buildflags(CXXFLAGS cxxflags)
  murkle_buildflags(LDFLAGS ldflags)
  set(origin "from ${MURKLE_DPKG_BUILDFLAGS}")
else()
  set(cppflags -D_FORTIFY_SOURCE=2)
  set(cflags -fstack-protector-strong -Wformat -Werror=format-security)
  set(cxxflags ${cflags})
  set(ldflags -Wl,-z,relro -Wl,-z,now)
  set(origin "Debian 12's (no dpkg-buildflags here)")
endif()
list(JOIN cppflags " " shown_cpp)
list(JOIN cxxflags " " shown_cxx)
list(JOIN ldflags " " shown_ld)
message(STATUS "Hardening ${origin}: ${shown_cpp} ${shown_cxx}; linking ${shown_ld}")

# _FORTIFY_SOURCE needs optimisation: a Debug build of this tree goes without.
# A comma inside a generator expression would end its argument.
foreach(flags cppflags cflags cxxflags ldflags)
  list(TRANSFORM ${flags} REPLACE "," "$<COMMA>")
endforeach()
set(optimised "$<NOT:$<CONFIG:Debug>>")
add_compile_options(
  "$<${optimised}:${cppflags}>"
  "$<$<AND:${optimised},$<COMPILE_LANGUAGE:C>>:${cflags}>"
  "$<$<AND:${optimised},$<COMPILE_LANGUAGE:CXX>>:${cxxflags}>")
add_link_options("$<${optimised}:${ldflags}>")
