# The web build's page: index.html and the page's script beside the program's .js and .wasm, and
# the data tree packed into one .data file that the page loads before the game starts (the folder
# VZ_WEB_DATA holds data/, textures/, sounds/ and music/ as the desktop build generated them;
# scripts/web stages it).
set(VZ_WEB_DATA "" CACHE PATH "The generated data tree the page preloads")
if(NOT EXISTS ${VZ_WEB_DATA}/data)
  message(FATAL_ERROR "VZ_WEB_DATA (${VZ_WEB_DATA}) holds no data tree: scripts/web stages one")
endif()

if(NOT EXISTS ${VZ_WEB_DATA}.stamp)
  file(TOUCH ${VZ_WEB_DATA}.stamp)
endif()

set(page ${CMAKE_SOURCE_DIR}/platform/web/page)
target_link_options(vexel-zuriz PRIVATE
  # The game's own loop runs as written; it yields to the browser at each frame and sleep.
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=262144
  -sALLOW_MEMORY_GROWTH -sINITIAL_MEMORY=134217728
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sFORCE_FILESYSTEM -lidbfs.js
  -sENVIRONMENT=web
  --pre-js ${page}/storage.js
  --preload-file ${VZ_WEB_DATA}@/game)
# SDL's audio resumes the page's audio context on the first key or click; the functions it needs
# for that are named with a $, which a command line would expand, so they go in a response file.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/web-link.rsp
     "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=$autoResumeAudioContext,$dynCall\n")
target_link_options(vexel-zuriz PRIVATE @${CMAKE_CURRENT_BINARY_DIR}/web-link.rsp)
set_property(TARGET vexel-zuriz APPEND PROPERTY LINK_DEPENDS ${page}/storage.js
                                                            ${VZ_WEB_DATA}.stamp)

foreach(file index.html page.js touch.js touch.css)
  configure_file(${page}/${file} ${VZ_GAME_DIR}/${file} COPYONLY)
endforeach()
