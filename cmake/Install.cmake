# `cmake --install BUILD --prefix PREFIX` lays the game out as a desktop expects it:
#   PREFIX/bin/vexel-zuriz
#   PREFIX/share/vexel-zuriz/{data,textures,sounds,music}   the generated data tree
#   PREFIX/share/applications, icons/hicolor, metainfo, man/man6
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
install(FILES dist/vexel-zuriz.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(DIRECTORY ${VZ_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
