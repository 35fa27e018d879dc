# Makes the release's zip and installer for one architecture with cpack, from
# the tree that built murkle.exe:
#
#     cmake -DPROGRAMS_DIR=<inner tree> -DPACKAGES_DIR=<out> -DSOURCE_DIR=<repo> -P make-packages.cmake
#
# With -DKILL_POINTS=ON it makes only the installer, and the tests' build of
# it: one that ends itself at a named point of its work, as if killed there
# (packaging/NSIS.template.in, KillPoint). The release never has that.
#
# File times inside them come from SOURCE_DATE_EPOCH, or else from the time
# of the commit the sources are at (or 1980 without a commit), so that two
# builds of one commit give the same bytes; the zip's DOS times are written in
# UTC for the same reason. The zip also records each file's owner, user and
# group id, as cpack finds them: cpack runs under fakeroot, where every file
# belongs to root (0), whoever builds.
foreach(var PROGRAMS_DIR PACKAGES_DIR SOURCE_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "make-packages.cmake: ${var} is not given")
  endif()
endforeach()

set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(epoch STREQUAL "")
  execute_process(COMMAND git -C ${SOURCE_DIR} log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE git_status ERROR_QUIET)
  if(NOT git_status EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
    # Sources without their history still build; their files get the
    # earliest time a zip can hold (1980-01-01).
    message(STATUS "make-packages.cmake: no SOURCE_DATE_EPOCH and no git commit; file times are 1980-01-01")
    set(epoch 315532800)
  endif()
endif()

# Only what this run makes is left there.
file(REMOVE_RECURSE ${PACKAGES_DIR})
file(MAKE_DIRECTORY ${PACKAGES_DIR})
find_program(FAKEROOT fakeroot)
set(as_root "")
if(FAKEROOT)
  set(as_root ${FAKEROOT})
else()
  message(STATUS "make-packages.cmake: no fakeroot; the zip records the builder's user and group ids")
endif()
set(variant "")
if(KILL_POINTS)
  set(variant -G NSIS -D CPACK_MURKLE_KILL_POINTS=1)
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch} TZ=UTC
    ${as_root} ${CMAKE_CPACK_COMMAND} --config ${PROGRAMS_DIR}/CPackConfig.cmake -B ${PACKAGES_DIR} ${variant}
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${output}")
endif()
# The staging folders are cpack's own; the packages stand alone.
file(REMOVE_RECURSE ${PACKAGES_DIR}/_CPack_Packages)
