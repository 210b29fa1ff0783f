# `cmake --install BUILD --prefix PREFIX` lays the game out as a desktop expects it:
#   PREFIX/bin/vexel-zuriz
#   PREFIX/share/vexel-zuriz/{data,textures,sounds,music}   the generated data tree
#   PREFIX/share/applications, icons/hicolor, metainfo, man/man6
#   PREFIX/share/doc/vexel-zuriz/{copyright,changelog.gz}   the licences and the release history
# The executable finds its data tree in ../share/vexel-zuriz when none is beside it.
include(GNUInstallDirs)

install(TARGETS vexel-zuriz RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(VZ_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/vexel-zuriz)
# Only the data tree: the build's bin folder also holds the player's files of test runs.
foreach(folder data textures sounds music)
  install(DIRECTORY ${VZ_GAME_DIR}/${folder} DESTINATION ${VZ_INSTALL_DATA_DIR})
endforeach()

# The game converts its JPEG backgrounds to bitmaps on a first start; an installed tree is not
# the players' to write, so the install converts them, with the game's own code.
add_executable(convert_pictures tools/convert_pictures.cpp)
target_link_libraries(convert_pictures PRIVATE vz_app)
set_target_properties(convert_pictures PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
add_dependencies(vexel-zuriz convert_pictures)
# The build's own data tree gets its bitmaps at build time too, made again when a JPEG changes:
# made by the first game started on it, they would appear while tests running side by side copy
# the tree.
set(VZ_BACKGROUND_BITMAPS "")
set(VZ_BACKGROUND_JPEGS "")
foreach(name background bkgrgame bkgrgame2 bkgrgame3 bkgrgame4)
  list(APPEND VZ_BACKGROUND_BITMAPS ${VZ_GAME_DIR}/textures/${name}.bmp)
  list(APPEND VZ_BACKGROUND_JPEGS ${VZ_GAME_DIR}/textures/${name}.jpg)
endforeach()
add_custom_command(
  OUTPUT ${VZ_BACKGROUND_BITMAPS}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${VZ_BACKGROUND_BITMAPS}
  COMMAND convert_pictures ${VZ_GAME_DIR}
  DEPENDS convert_pictures ${VZ_BACKGROUND_JPEGS}
  COMMENT "Converting the backgrounds of the build's data tree")
add_custom_target(background_bitmaps ALL DEPENDS ${VZ_BACKGROUND_BITMAPS})
add_dependencies(background_bitmaps content)
install(CODE "
  set(vz_tree \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VZ_INSTALL_DATA_DIR}\")
  message(STATUS \"Converting the backgrounds in \${vz_tree}\")
  execute_process(COMMAND \"$<TARGET_FILE:convert_pictures>\" \"\${vz_tree}\"
                  RESULT_VARIABLE vz_result)
  if(NOT vz_result EQUAL 0)
    message(FATAL_ERROR \"Converting the backgrounds failed\")
  endif()
")

install(FILES dist/vexel-zuriz.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES dist/io.github.vexelzuriz.VexelZuriz.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The man page and the release history are installed compressed, as Debian's tools expect;
# gzip -n keeps the file's name and time out, so the same sources give the same bytes.
find_program(VZ_GZIP gzip REQUIRED)
set(VZ_DIST_OUT ${CMAKE_BINARY_DIR}/dist)
add_custom_command(
  OUTPUT ${VZ_DIST_OUT}/vexel-zuriz.6.gz ${VZ_DIST_OUT}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VZ_DIST_OUT}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/dist/vexel-zuriz.6
          ${CMAKE_SOURCE_DIR}/dist/debian/changelog ${VZ_DIST_OUT}
  COMMAND ${VZ_GZIP} -9nf ${VZ_DIST_OUT}/vexel-zuriz.6 ${VZ_DIST_OUT}/changelog
  DEPENDS dist/vexel-zuriz.6 dist/debian/changelog
  COMMENT "Compressing the man page and the release history"
  VERBATIM)
add_custom_target(dist_docs ALL DEPENDS ${VZ_DIST_OUT}/vexel-zuriz.6.gz ${VZ_DIST_OUT}/changelog.gz)
install(FILES ${VZ_DIST_OUT}/vexel-zuriz.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES dist/debian/copyright ${VZ_DIST_OUT}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vexel-zuriz)
install(DIRECTORY ${VZ_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
