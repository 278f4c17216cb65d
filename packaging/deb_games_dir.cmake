# deb_games_dir.cmake - CPack, before it makes the .deb: the program from usr/bin to usr/games.
#
# Debian's policy puts games' programs in /usr/games (on every user's PATH);
# a package of section games without one fails lintian. Other generators are
# left as they are.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
file(GLOB_RECURSE _programs LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/korvane")
if(NOT _programs)
  file(GLOB_RECURSE _programs LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/bin/korvane")
endif()
list(LENGTH _programs _count)
if(NOT _count EQUAL 1)
  message(FATAL_ERROR "deb_games_dir: expected one staged bin/korvane under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}, found: ${_programs}")
endif()
get_filename_component(_bin "${_programs}" DIRECTORY)
get_filename_component(_usr "${_bin}" DIRECTORY)
file(MAKE_DIRECTORY "${_usr}/games")
file(RENAME "${_programs}" "${_usr}/games/korvane")
file(GLOB _left "${_bin}/*")
if(NOT _left)
  file(REMOVE_RECURSE "${_bin}")
endif()
