# The debug console's 6 x 6 font: text art in assets/console/console.txt, packed at
# build time by tumble-consolegen into zb_debug and its tables in the zb_assets library.
tumble_pack_text_art(tumble-consolegen ${CMAKE_SOURCE_DIR}/tools/consolegen/consolegen.cpp console.cpp
  "Packing the console font"
  ${CMAKE_CURRENT_LIST_DIR}/console.txt)
