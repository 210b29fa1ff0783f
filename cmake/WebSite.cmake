# Assembles the web build's served folder (cmake -P, run by the build after each link): every file
# under a name that carries its content's hash (vexel-zuriz.3f2a9c1b.wasm), so that a browser may
# keep it for good, and the few that keep their names, index.html and the service worker sw.js,
# which tell the browser which hashed files make up this build.
#
#   -DGAME=DIR        the linked game: vexel-zuriz.js, .wasm and .data
#   -DPAGE=DIR        the page's sources: index.html, sw.js, vexel-zuriz.webmanifest (its
#                     "icons": [] is filled in), scripts
#   -DRECORDINGS=DIR  the music's recordings, theme<n>.ogg, served as music/theme<n>.ogg
#   -DICONS=DIR       the icons, <n>x<n>/apps/vexel-zuriz.png, served as icon-<n>.png
#   -DOUT=DIR         the served folder, made anew
#
# index.html and sw.js are given the file table (`servedFiles`: each file's own name to the name
# it is served under) and `laterFiles`: the recordings, in the order the page fetches them after
# the game's first frame. Every other file is what the menu needs before it, or the page's
# manifest and icons.
cmake_minimum_required(VERSION 3.21)
foreach(folder GAME PAGE RECORDINGS ICONS OUT)
  if(NOT DEFINED ${folder})
    message(FATAL_ERROR "WebSite.cmake needs -D${folder}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
set(names)

# Copies `source` into OUT as `name` with its hash before the extension; the served name goes
# into served_<name>.
function(publish source name)
  file(SHA256 ${source} hash)
  string(SUBSTRING ${hash} 0 8 short)
  string(REGEX REPLACE "^(.*)(\\.[^./]+)$" "\\1.${short}\\2" served ${name})
  get_filename_component(folder ${OUT}/${served} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  file(COPY_FILE ${source} ${OUT}/${served})
  set(served_${name} ${served} PARENT_SCOPE)
  set(names ${names} ${name} PARENT_SCOPE)
endfunction()

# The text of `file` with every quoted name of a published file ("page.js") turned into its
# served name, in `out`.
function(rewrite_references file out)
  file(READ ${file} text)
  foreach(name IN LISTS names)
    string(REPLACE "\"${name}\"" "\"${served_${name}}\"" text "${text}")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

foreach(extension js wasm data)
  publish(${GAME}/vexel-zuriz.${extension} vexel-zuriz.${extension})
endforeach()

file(GLOB recordings RELATIVE ${RECORDINGS} ${RECORDINGS}/*.ogg)
list(SORT recordings COMPARE NATURAL)
set(later)
foreach(recording IN LISTS recordings)
  publish(${RECORDINGS}/${recording} music/${recording})
  list(APPEND later "\"music/${recording}\"")
endforeach()

file(GLOB icon_folders RELATIVE ${ICONS} ${ICONS}/*x*)
list(SORT icon_folders COMPARE NATURAL)
set(icons)
foreach(folder IN LISTS icon_folders)
  string(REGEX REPLACE "x.*" "" size ${folder})
  publish(${ICONS}/${folder}/apps/vexel-zuriz.png icon-${size}.png)
  list(APPEND icons
       "{\"src\": \"${served_icon-${size}.png}\", \"sizes\": \"${folder}\", \"type\": \"image/png\"}")
endforeach()
foreach(size 192 512)
  if(NOT DEFINED served_icon-${size}.png)
    message(WARNING "no ${size}x${size} icon in ${ICONS}: the page cannot be installed as an app")
  endif()
endforeach()

# The page's own scripts and styles; storage.js is compiled into the game's script.
file(GLOB page_files RELATIVE ${PAGE} ${PAGE}/*.js ${PAGE}/*.css)
list(REMOVE_ITEM page_files sw.js storage.js)
foreach(file IN LISTS page_files)
  publish(${PAGE}/${file} ${file})
endforeach()

# The manifest, with the icons the build made.
file(READ ${PAGE}/vexel-zuriz.webmanifest manifest)
list(JOIN icons ",\n    " icons)
string(REPLACE "\"icons\": []" "\"icons\": [\n    ${icons}\n  ]" manifest "${manifest}")
file(WRITE ${OUT}/manifest.tmp "${manifest}")
publish(${OUT}/manifest.tmp vexel-zuriz.webmanifest)
file(REMOVE ${OUT}/manifest.tmp)

set(table)
foreach(name IN LISTS names)
  list(APPEND table "\"${name}\": \"${served_${name}}\"")
endforeach()
list(JOIN table ",\n  " table)
list(JOIN later ", " later)
string(SHA256 version "${table}")
string(SUBSTRING ${version} 0 8 version)
set(files "var buildVersion = '${version}';
var servedFiles = {
  ${table}
};
var laterFiles = [${later}];
")

rewrite_references(${PAGE}/index.html page)
string(REPLACE "<!-- the build's files -->" "<script>\n${files}</script>" page "${page}")
file(WRITE ${OUT}/index.html "${page}")
file(READ ${PAGE}/sw.js worker)
file(WRITE ${OUT}/sw.js "${files}\n${worker}")
