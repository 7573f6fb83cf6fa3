# The icon is the sandbox's own picture: tumble-replay draws data/icon.replay, and
# tumble-icongen cuts the 64 x 64 square at (88, 100) out of the shot at each size.
add_executable(tumble-icongen ${CMAKE_SOURCE_DIR}/tools/icongen/icongen.cpp
                              ${CMAKE_SOURCE_DIR}/tools/gifgen/pngwrite.cpp)
target_include_directories(tumble-icongen PRIVATE ${CMAKE_SOURCE_DIR}/tools/gifgen)
target_link_libraries(tumble-icongen PRIVATE PNG::PNG)
target_compile_options(tumble-icongen PRIVATE ${TUMBLE_WARNINGS})
tumble_node_tool(tumble-icongen)

set(icon_dir ${CMAKE_BINARY_DIR}/data)
set(icon_shot ${icon_dir}/icon-shot.png)
file(MAKE_DIRECTORY ${icon_dir})  # the working directory of the shot
add_custom_command(OUTPUT ${icon_shot}
  COMMAND tumble-replay ${CMAKE_SOURCE_DIR}/data/icon.replay
  WORKING_DIRECTORY ${icon_dir}
  DEPENDS tumble-replay ${CMAKE_SOURCE_DIR}/data/icon.replay
  COMMENT "Drawing the icon's picture with tumble-replay"
  VERBATIM)

# The rules that make BUILD/data/tumble-SIZE.png for each size; the files into `out`.
function(tumble_icons out)
  set(files)
  foreach(size ${ARGN})
    set(icon ${icon_dir}/tumble-${size}.png)
    add_custom_command(OUTPUT ${icon}
      COMMAND tumble-icongen ${icon_shot} 88 100 64 ${icon} ${size}
      DEPENDS tumble-icongen ${icon_shot}
      VERBATIM)
    list(APPEND files ${icon})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()
