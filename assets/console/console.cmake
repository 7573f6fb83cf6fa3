# The debug console's 6 x 6 font: text art in assets/console/console.txt, packed at
# build time by tumble-consolegen into zb_debug and its tables in the zb_assets library.
add_executable(tumble-consolegen ${CMAKE_SOURCE_DIR}/tools/consolegen/consolegen.cpp)
target_compile_options(tumble-consolegen PRIVATE ${TUMBLE_WARNINGS})

set(CONSOLE_ART ${CMAKE_CURRENT_LIST_DIR}/console.txt)
set(CONSOLE_TABLES ${CMAKE_BINARY_DIR}/generated/console.cpp)

add_custom_command(
  OUTPUT ${CONSOLE_TABLES}
  COMMAND tumble-consolegen ${CONSOLE_TABLES} ${CONSOLE_ART}
  DEPENDS tumble-consolegen ${CONSOLE_ART}
  COMMENT "Packing the console font")
target_sources(zb_assets PRIVATE ${CONSOLE_TABLES})
