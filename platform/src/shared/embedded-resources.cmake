# For a backend that carries the program's resources as a table of its own
# (the browser's, the terminal's; embedded_resources.hpp):
# murkle_embedded_resources(output list [inputs...]) makes the C++ file
# `output` from the resource list `list` (a .gresource.xml), and makes it
# again when the list, any of `inputs` (the files it names) or the script
# changes. What compiles it needs this folder among its include directories.
function(murkle_embedded_resources output list)
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embed-resources.cmake)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DLIST=${list} -DOUTPUT=${output}
      -P ${script}
    DEPENDS ${list} ${script} ${ARGN}
    VERBATIM)
endfunction()
