# The five built-in fonts: text art in assets/fonts/font<N>.txt, packed at build time
# by tumble-fontgen into the tables zb_text0 .. zb_text4 of the zb_assets library.
tumble_pack_text_art(tumble-fontgen ${CMAKE_SOURCE_DIR}/tools/fontgen/fontgen.cpp fonts.cpp
  "Packing the built-in fonts"
  ${CMAKE_CURRENT_LIST_DIR}/font0.txt
  ${CMAKE_CURRENT_LIST_DIR}/font1.txt
  ${CMAKE_CURRENT_LIST_DIR}/font2.txt
  ${CMAKE_CURRENT_LIST_DIR}/font3.txt
  ${CMAKE_CURRENT_LIST_DIR}/font4.txt)
