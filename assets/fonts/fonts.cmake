# The five built-in fonts: text art in assets/fonts/font<N>.txt, packed at build time
# by tumble-fontgen into the tables zb_text0 .. zb_text4 of the zb_assets library.
add_executable(tumble-fontgen ${CMAKE_SOURCE_DIR}/tools/fontgen/fontgen.cpp)
target_compile_options(tumble-fontgen PRIVATE ${TUMBLE_WARNINGS})

set(FONT_ART
  ${CMAKE_CURRENT_LIST_DIR}/font0.txt
  ${CMAKE_CURRENT_LIST_DIR}/font1.txt
  ${CMAKE_CURRENT_LIST_DIR}/font2.txt
  ${CMAKE_CURRENT_LIST_DIR}/font3.txt
  ${CMAKE_CURRENT_LIST_DIR}/font4.txt)
set(FONT_TABLES ${CMAKE_BINARY_DIR}/generated/fonts.cpp)

add_custom_command(
  OUTPUT ${FONT_TABLES}
  COMMAND tumble-fontgen ${FONT_TABLES} ${FONT_ART}
  DEPENDS tumble-fontgen ${FONT_ART}
  COMMENT "Packing the built-in fonts")
target_sources(zb_assets PRIVATE ${FONT_TABLES})
