# The web build's SDL2, SDL2_image and SDL2_mixer, compiled from Debian's source packages
# (scripts/web fetches them once with apt-get source into VZ_WEB_SOURCES). Their own build
# systems would spend minutes probing the compiler; emscripten is one fixed target whose
# configuration SDL ships (include/SDL_config_emscripten.h), so the sources are compiled straight
# from lists, as emscripten's own ports do. No library is downloaded: SDL2_image decodes with
# its bundled stb_image, SDL2_mixer plays Ogg Vorbis with its bundled stb_vorbis.
enable_language(C)
set(VZ_WEB_SOURCES "" CACHE PATH "Folder holding SDL2-2.26.5, SDL2_image-2.6.3, SDL2_mixer-2.6.2")
set(sdl ${VZ_WEB_SOURCES}/SDL2-2.26.5)
set(image ${VZ_WEB_SOURCES}/SDL2_image-2.6.3)
set(mixer ${VZ_WEB_SOURCES}/SDL2_mixer-2.6.2)
foreach(dir ${sdl} ${image} ${mixer})
  if(NOT EXISTS ${dir})
    message(FATAL_ERROR "${dir} is missing: scripts/web fetches Debian's sources into VZ_WEB_SOURCES")
  endif()
endforeach()

# Their code is theirs: built without our warnings, optimised like a release.
set(vz_foreign_options -w -O2)

set(sdl_folders
    . atomic audio audio/disk audio/dummy audio/emscripten cpuinfo dynapi events file
    filesystem/emscripten haptic haptic/dummy joystick joystick/emscripten libm loadso/dlopen
    locale locale/emscripten misc misc/emscripten power power/emscripten render
    render/opengles2 render/software sensor sensor/dummy stdlib thread thread/generic timer
    timer/unix video video/dummy video/emscripten video/yuv2rgb)
set(sdl_sources)
foreach(folder ${sdl_folders})
  file(GLOB found ${sdl}/src/${folder}/*.c)
  list(APPEND sdl_sources ${found})
endforeach()
add_library(vz_web_sdl2 STATIC ${sdl_sources})
target_include_directories(vz_web_sdl2 SYSTEM PUBLIC ${sdl}/include)
target_compile_options(vz_web_sdl2 PRIVATE ${vz_foreign_options})
set_target_properties(vz_web_sdl2 PROPERTIES COMPILE_WARNING_AS_ERROR OFF)

file(GLOB image_sources ${image}/IMG*.c)
list(FILTER image_sources EXCLUDE REGEX "IMG_WIC\\.c$")
add_library(vz_web_sdl2_image STATIC ${image_sources})
target_include_directories(vz_web_sdl2_image SYSTEM PUBLIC ${image})
target_compile_definitions(vz_web_sdl2_image PRIVATE USE_STBIMAGE LOAD_BMP LOAD_JPG LOAD_PNG
                                                     LOAD_TGA SAVE_PNG)
target_compile_options(vz_web_sdl2_image PRIVATE ${vz_foreign_options})
target_link_libraries(vz_web_sdl2_image PUBLIC vz_web_sdl2)
set_target_properties(vz_web_sdl2_image PROPERTIES COMPILE_WARNING_AS_ERROR OFF)

file(GLOB mixer_sources ${mixer}/src/*.c ${mixer}/src/codecs/*.c)
add_library(vz_web_sdl2_mixer STATIC ${mixer_sources})
target_include_directories(vz_web_sdl2_mixer SYSTEM PUBLIC ${mixer}/include)
target_include_directories(vz_web_sdl2_mixer PRIVATE ${mixer}/src ${mixer}/src/codecs)
target_compile_definitions(vz_web_sdl2_mixer PRIVATE MUSIC_WAV MUSIC_OGG OGG_USE_STB)
target_compile_options(vz_web_sdl2_mixer PRIVATE ${vz_foreign_options})
target_link_libraries(vz_web_sdl2_mixer PUBLIC vz_web_sdl2)
set_target_properties(vz_web_sdl2_mixer PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
# The mixer's stb_vorbis, whose functions it compiles as extern: the music synthesizer decodes
# the recorded themes with it.
add_library(vz_web_stb_vorbis INTERFACE)
target_include_directories(vz_web_stb_vorbis SYSTEM INTERFACE ${mixer}/src/codecs/stb_vorbis)
target_link_libraries(vz_web_stb_vorbis INTERFACE vz_web_sdl2_mixer)

# CLI11 and nlohmann/json are header-only: their folders alone, not the host's whole /usr/include.
set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${host_headers})
file(CREATE_LINK /usr/include/CLI ${host_headers}/CLI SYMBOLIC)
file(CREATE_LINK /usr/include/nlohmann ${host_headers}/nlohmann SYMBOLIC)
include_directories(SYSTEM ${host_headers})
add_library(CLI11::CLI11 INTERFACE IMPORTED)
