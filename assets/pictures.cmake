# The program's pictures. Each assets/<name>.gif is drawn from its text source
# assets/pictures/<name>.txt by tumble-gifgen and committed; the build embeds the GIF
# files into zb_assets as byte arrays (asset_<name>, declared in assets.h).
set(TUMBLE_PICTURES
  menu_bar menu_tabicons menu_move menu_plot menu_save menu_play menu_secondary
  menu_scrollbar menu_gravity numbers quit pin save_back save_buttons newfile)

set(picture_sources "")
foreach(name ${TUMBLE_PICTURES})
  set(gif ${CMAKE_CURRENT_SOURCE_DIR}/${name}.gif)
  set(embedded ${CMAKE_CURRENT_BINARY_DIR}/embedded/asset_${name}.cpp)
  add_custom_command(OUTPUT ${embedded}
    COMMAND ${CMAKE_COMMAND} -DNAME=asset_${name} -DINPUT=${gif} -DOUTPUT=${embedded}
            -P ${CMAKE_SOURCE_DIR}/cmake/embed.cmake
    DEPENDS ${gif} ${CMAKE_SOURCE_DIR}/cmake/embed.cmake
    COMMENT "Embedding ${name}.gif"
    VERBATIM)
  target_sources(zb_assets PRIVATE ${embedded})
  list(APPEND picture_sources ${CMAKE_CURRENT_SOURCE_DIR}/pictures/${name}.txt)
endforeach()

# The generator, and the targets that redraw the GIF files from their sources
# (`cmake --build BUILD --target pictures`, then commit the changed GIF files) and draw
# the preview sheets into BUILD/assets/preview.
file(GLOB GIFGEN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/gifgen/*.cpp)
add_executable(tumble-gifgen ${GIFGEN_SOURCES})
target_link_libraries(tumble-gifgen PRIVATE GIF::GIF PNG::PNG)
target_compile_options(tumble-gifgen PRIVATE ${TUMBLE_WARNINGS})

add_custom_target(pictures
  COMMAND tumble-gifgen gif ${CMAKE_CURRENT_SOURCE_DIR} ${picture_sources}
  DEPENDS ${picture_sources}
  COMMENT "Drawing assets/*.gif from assets/pictures"
  VERBATIM)

set(preview ${CMAKE_CURRENT_BINARY_DIR}/preview)
add_custom_target(pictures-preview
  COMMAND ${CMAKE_COMMAND} -E make_directory ${preview}
  COMMAND tumble-gifgen sheet ${preview}/sheet.png 4 ${picture_sources}
  COMMAND tumble-gifgen mock ${preview}/mock.png 2 ${CMAKE_CURRENT_SOURCE_DIR}/pictures
  DEPENDS ${picture_sources}
  COMMENT "Drawing the picture previews into ${preview}"
  VERBATIM)
