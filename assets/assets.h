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

// ---------------------------------------------------------------------------------
// Fonts (assets/fonts/fonts.cmake)
// ---------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------
// Console font (assets/console)
// ---------------------------------------------------------------------------------
