# The web build's page: index.html and the page's scripts beside the program's .js and .wasm, and
# the data tree packed into one .data file that the page loads before the game starts (the folder
# VZ_WEB_DATA holds data/, textures/, sounds/ and music/ as the desktop build generated them;
# scripts/web stages it). The music's recordings (music/*.ogg) stay out of the .data: the page
# fetches them after the game's first frame. The game links into game/; WebSite.cmake makes the
# served folder, bin/, from it, the page's sources, the recordings and the icons (VZ_WEB_ICONS,
# the desktop build's, which scripts/web copies).
set(VZ_WEB_DATA "" CACHE PATH "The generated data tree the page preloads")
if(NOT EXISTS ${VZ_WEB_DATA}/data)
  message(FATAL_ERROR "VZ_WEB_DATA (${VZ_WEB_DATA}) holds no data tree: scripts/web stages one")
endif()

set(VZ_WEB_ICONS ${CMAKE_BINARY_DIR}/icons CACHE PATH
    "The icons the page's manifest lists: <n>x<n>/apps/vexel-zuriz.png")

if(NOT EXISTS ${VZ_WEB_DATA}.stamp)
  file(TOUCH ${VZ_WEB_DATA}.stamp)
endif()

# A build for checking the sleep paths: emscripten's run-time checks and the functions' names.
option(VZ_WEB_ASSERTIONS "Build the page with run-time checks: a missed sleep path traps" OFF)

# The game's own loop runs as written; it yields to the browser at each frame and sleep. Asyncify
# rewrites only the functions on the way to a sleep (platform/web/sleep-paths.txt, its lines
# that name one; the build checks the list against the program after each link).
set(sleep_paths ${CMAKE_SOURCE_DIR}/platform/web/sleep-paths.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sleep_paths})
file(STRINGS ${sleep_paths} sleeping REGEX "^[^#!]")
list(JOIN sleeping "\n" sleeping)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/asyncify-only.txt CONTENT "${sleeping}\n")
target_link_options(vexel-zuriz PRIVATE -sASYNCIFY -sASYNCIFY_STACK_SIZE=262144
                    -sASYNCIFY_ONLY=@${CMAKE_CURRENT_BINARY_DIR}/asyncify-only.txt)
set(linked ${CMAKE_BINARY_DIR}/game)
set(sleeps_checked)
if(VZ_WEB_ASSERTIONS)
  target_link_options(vexel-zuriz PRIVATE -sASSERTIONS --profiling-funcs)
else()
  find_program(VZ_NODE node REQUIRED)
  find_program(VZ_WASM_DIS wasm-dis REQUIRED)
  target_link_options(vexel-zuriz PRIVATE --emit-symbol-map)
  set(sleeps_checked ${CMAKE_CURRENT_BINARY_DIR}/sleep-paths.checked)
  add_custom_command(
    OUTPUT ${sleeps_checked}
    COMMAND ${VZ_NODE} ${CMAKE_SOURCE_DIR}/platform/web/check-sleep-paths.mjs ${sleep_paths}
            ${linked}/vexel-zuriz.wasm ${linked}/vexel-zuriz.js.symbols ${VZ_WASM_DIS}
    COMMAND ${CMAKE_COMMAND} -E touch ${sleeps_checked}
    DEPENDS vexel-zuriz ${sleep_paths} ${CMAKE_SOURCE_DIR}/platform/web/check-sleep-paths.mjs
    COMMENT "Checking the sleep paths against the program"
    VERBATIM)
endif()

set(page ${CMAKE_SOURCE_DIR}/platform/web/page)
target_link_options(vexel-zuriz PRIVATE
  -sALLOW_MEMORY_GROWTH -sINITIAL_MEMORY=134217728
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  # The game draws with WebGL 2's own features: enabling every extension the browser offers, as
  # the context's creation otherwise does, only costs the start a few hundred milliseconds.
  -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
  -sFORCE_FILESYSTEM -lidbfs.js
  -sENVIRONMENT=web
  # The page's Replays panel asks the running game for its tables' demos.
  -sEXPORTED_FUNCTIONS=_main,_ReplayListForPage -sEXPORTED_RUNTIME_METHODS=UTF8ToString
  --pre-js ${page}/storage.js
  --preload-file ${VZ_WEB_DATA}@/game)
# SDL's audio resumes the page's audio context on the first key or click; the functions it needs
# for that are named with a $, which a command line would expand, so they go in a response file,
# with the recordings' pattern, which a shell would expand.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/web-link.rsp
     "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=$autoResumeAudioContext,$dynCall\n--exclude-file *.ogg\n")
target_link_options(vexel-zuriz PRIVATE @${CMAKE_CURRENT_BINARY_DIR}/web-link.rsp)
set_property(TARGET vexel-zuriz APPEND PROPERTY LINK_DEPENDS ${page}/storage.js
    ${VZ_WEB_DATA}.stamp ${CMAKE_CURRENT_BINARY_DIR}/web-link.rsp
    ${CMAKE_CURRENT_BINARY_DIR}/asyncify-only.txt ${sleep_paths})

set_target_properties(vexel-zuriz PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${linked})
file(GLOB page_sources CONFIGURE_DEPENDS ${page}/*)
file(GLOB_RECURSE icons CONFIGURE_DEPENDS ${VZ_WEB_ICONS}/*.png)
add_custom_command(
  OUTPUT ${VZ_GAME_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -DGAME=${linked} -DPAGE=${page} -DRECORDINGS=${VZ_WEB_DATA}/music
          -DICONS=${VZ_WEB_ICONS} -DOUT=${VZ_GAME_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/WebSite.cmake
  DEPENDS vexel-zuriz ${sleeps_checked} ${page_sources} ${icons} ${VZ_WEB_DATA}.stamp
          ${CMAKE_SOURCE_DIR}/cmake/WebSite.cmake
  COMMENT "Making the served folder with hashed file names"
  VERBATIM)
add_custom_target(web_site ALL DEPENDS ${VZ_GAME_DIR}/index.html)
