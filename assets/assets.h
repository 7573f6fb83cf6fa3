// The program's embedded pictures (GIF files) and font tables.
#pragma once

#include <cstddef>
#include <cstdint>

struct ZB_EmbeddedFile {
    const uint8_t* data;
    size_t size;
};

// ---------------------------------------------------------------------------------
// Pictures (assets/pictures.cmake): each GIF file as asset_<name>, e.g. asset_menu_bar
// ---------------------------------------------------------------------------------

// Each is the complete GIF file assets/<name>.gif (drawn from assets/pictures/<name>.txt).
// Pictures with transparent pixels hold magenta 0xFF00FF (RGB565 0xF81F) at palette
// index 0 and use it for exactly those pixels; in opaque pictures no pixel uses index 0
// (mirrored sprites treat it as clear). Every picture has a full 256-entry colour table.
extern const ZB_EmbeddedFile asset_menu_bar;
extern const ZB_EmbeddedFile asset_menu_tabicons;
extern const ZB_EmbeddedFile asset_menu_move;
extern const ZB_EmbeddedFile asset_menu_plot;
extern const ZB_EmbeddedFile asset_menu_polygon;
extern const ZB_EmbeddedFile asset_menu_machine;
extern const ZB_EmbeddedFile asset_menu_machinetab;
extern const ZB_EmbeddedFile asset_menu_save;
extern const ZB_EmbeddedFile asset_menu_play;
extern const ZB_EmbeddedFile asset_menu_secondary;
extern const ZB_EmbeddedFile asset_menu_time;
extern const ZB_EmbeddedFile asset_menu_material;
extern const ZB_EmbeddedFile asset_menu_machinetab;
extern const ZB_EmbeddedFile asset_menu_machine_tools;
extern const ZB_EmbeddedFile asset_menu_scrollbar;
extern const ZB_EmbeddedFile asset_menu_gravity;
extern const ZB_EmbeddedFile asset_numbers;
extern const ZB_EmbeddedFile asset_quit;
extern const ZB_EmbeddedFile asset_pin;
extern const ZB_EmbeddedFile asset_save_back;
extern const ZB_EmbeddedFile asset_save_buttons;
extern const ZB_EmbeddedFile asset_newfile;

// ---------------------------------------------------------------------------------
// Fonts (assets/fonts/fonts.cmake)
// ---------------------------------------------------------------------------------

// A built-in font, packed from assets/fonts/font<N>.txt by tools/fontgen. The glyphs
// lie one after another at one bit per pixel, least significant bit first; starts[c]
// is the byte offset of c's glyph in the expanded 16-bit pixels (pixel index times 2).
struct ZB_FontDesc {
    const uint8_t* packed;
    const int32_t* starts;  // 256 entries
    const int8_t* widths;   // 256 entries
    int32_t height;
};

extern const ZB_FontDesc zb_text0, zb_text1, zb_text2, zb_text3, zb_text4;
extern const int32_t zb_text_packedsize[5];  // bytes of each packed bitmap

// ---------------------------------------------------------------------------------
// Console font (assets/console)
// ---------------------------------------------------------------------------------

// The debug console's 6 x 6 font, packed from assets/console/console.txt by
// tools/consolegen: 87 tiles (tile 0 blank) and the 32 x 9 font sheet in which
// cell c shows character c, some characters as another's tile mirrored.
struct ZB_DebugDesc {
    const uint32_t* map;      // the font sheet
    uint32_t mapsize;         // cells in the sheet
    const uint8_t* tiles;     // each tile: its flag byte, then tile width x height indices
    uint32_t tilesize;        // bytes of tiles
    const uint16_t* palette;
    const uint32_t* info;     // type, format, width, height, tile width, tile height
};

extern const ZB_DebugDesc zb_debug;
extern const uint32_t zb_debug_Info[6];
extern const uint8_t zb_debug_Tiles[];
extern const uint16_t zb_debug_Pal[2];
extern const uint32_t zb_debug_Map[288];
