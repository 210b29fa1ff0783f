# `cpack -G DEB` in a build configured for /usr makes the Debian package of the installed layout
# (cmake/Install.cmake); scripts/package does it all, as a packager would. Its dependencies are
# read from the libraries the executable links (dpkg-shlibdeps), plus what the game opens only at
# run time: the OpenGL and EGL libraries libepoxy loads, Mesa's drivers (software rendering
# without a GPU, and headless runs), the General MIDI SoundFont the music plays with, and SDL2_mixer
# and FluidSynth, which the game loads as its audio starts.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vexel-zuriz)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "The Vexel Zuriz developers <vexel-zuriz@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D falling-block puzzle game")
# The package's long description, one line of at most 80 characters each.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Figures of four cubic bricks fall into an upright well of ten columns by"
  "twenty rows. Slide them, turn them and drop them; full rows are cleared and"
  "scored, and the pace rises with the level."
  ""
  "Four game types, each with its own table of the ten best scores: Classic and"
  "Crazy raise the level every 1000 points, Advanced and Special every two"
  "minutes and every ninety seconds of play, and Advanced and Crazy push a"
  "garbage row into the well every 45 seconds."
  ""
  "The game is drawn as a lit, textured 3D scene with sound effects and twelve"
  "music themes, and plays with the keyboard or a game controller.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1, libgl1-mesa-dri, fluid-soundfont-gm")
# The libraries the game loads while it runs (platform/desktop/SharedLibrary.h) are no entries
# of the executable's for the shared-library dependencies to find: their packages are added.
foreach(soname IN ITEMS ${VZ_SDL2_MIXER_LIBRARY} ${VZ_FLUIDSYNTH_LIBRARY})
  execute_process(COMMAND dpkg-query -S "*/${soname}" OUTPUT_VARIABLE owner ERROR_QUIET
                  RESULT_VARIABLE failed)
  if(failed OR NOT owner MATCHES "^([^:]+):")
    message(FATAL_ERROR "no installed package holds ${soname}")
  endif()
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${CMAKE_MATCH_1}")
endforeach()
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
