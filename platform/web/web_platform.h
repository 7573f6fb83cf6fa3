// What the web platform offers the page's own entry points beside platform.h.
#pragma once

#include <cstdint>

// The picture as the canvas shows it (RGB565, `width` pixels a row), or null while
// there is no canvas.
const uint16_t* Web_ShownPicture(int32_t* width, int32_t* height);
