// Shared by the vector drawers (zb_vecto_*.cpp): the clip window they draw into and
// the solid span writer.
#pragma once

#include <cstring>

#include "ZBlib.h"

// The current clip window, inclusive, intersected with the back buffer so that no
// drawer can write outside it whatever the window tables hold.
struct zb_vectwin {
    int32_t left, top, right, bottom;
};

static inline zb_vectwin zb_vectwindow() {
    const ZB_Rect& w = zb_truewindow[zb_curwindow];
    zb_vectwin v = {w.x1, w.y1, w.x2, w.y2};
    if (v.left < 0) v.left = 0;
    if (v.top < 0) v.top = 0;
    if (v.right > ZB_WIDTH - 1) v.right = ZB_WIDTH - 1;
    if (v.bottom > ZB_MAXHEIGHT - 1) v.bottom = ZB_MAXHEIGHT - 1;
    return v;
}

static inline uint16_t* zb_vectrow(int32_t y) { return zb_buffer + y * ZB_WIDTH; }

// Columns s .. e - 1 of one row in one colour: an odd first pixel alone, then pairs
// as 32-bit stores, then a last single pixel if one is left.
static inline void zb_vectspan(uint16_t* row, int32_t s, int32_t e, uint16_t color) {
    if (s >= e) return;
    if (s & 1) row[s++] = color;
    uint32_t pair = color | (uint32_t)color << 16;
    for (; s + 1 < e; s += 2) std::memcpy(row + s, &pair, sizeof pair);
    if (s < e) row[s] = color;
}

// Columns s .. e - 1 of one row, each blended toward the colour with weight a.
static inline void zb_vectblendspan(uint16_t* row, int32_t s, int32_t e, uint16_t color, uint32_t a) {
    for (int32_t x = s; x < e; x++) row[x] = ZB_Blend(row[x], color, a);
}
