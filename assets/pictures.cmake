# The program's pictures. Every assets/<name>.gif is embedded into zb_assets as a byte
# array with its size (asset_<name>, declared in assets.h), so a new picture is embedded
# by dropping its file in. The GIF files are drawn from their text sources
# assets/pictures/<name>.txt by tumble-gifgen and committed.
file(GLOB TUMBLE_PICTURE_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.gif)
file(GLOB picture_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/pictures/*.txt)

foreach(gif ${TUMBLE_PICTURE_FILES})
  get_filename_component(name ${gif} NAME_WE)
  string(MAKE_C_IDENTIFIER "asset_${name}" symbol)  # e.g. save-back.gif gives asset_save_back
  set(embedded ${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp)
  add_custom_command(OUTPUT ${embedded}
    COMMAND ${CMAKE_COMMAND} -DNAME=${symbol} -DINPUT=${gif} -DOUTPUT=${embedded}
            -P ${CMAKE_SOURCE_DIR}/cmake/embed.cmake
    DEPENDS ${gif} ${CMAKE_SOURCE_DIR}/cmake/embed.cmake
    COMMENT "Embedding ${name}.gif"
    VERBATIM)
  target_sources(zb_assets PRIVATE ${embedded})
endforeach()

# The generator, and the targets that redraw the GIF files from their sources
# (`cmake --build BUILD --target pictures`, then commit the changed GIF files) and draw
# the preview sheets into BUILD/assets/preview.
file(GLOB GIFGEN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/gifgen/*.cpp)
add_executable(tumble-gifgen ${GIFGEN_SOURCES})
target_link_libraries(tumble-gifgen PRIVATE GIF::GIF PNG::PNG)
target_compile_options(tumble-gifgen PRIVATE ${TUMBLE_WARNINGS})
tumble_node_tool(tumble-gifgen)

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
