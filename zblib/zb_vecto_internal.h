// Shared by the vector drawers (zb_vecto_*.cpp), and by the damage listing that reads
// their records: the clip window they draw into, the opacity an object is drawn at and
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

// The composition's limit (zb_drawlimit): writes outside it are skipped.
static inline zb_vectwin zb_vectlimit() {
    const ZB_Rect& l = zb_drawlimit;
    return {l.x1, l.y1, l.x2, l.y2};
}

// Whether the composition limits the drawers at all (a limit smaller than the buffer,
// or a mask).
static inline bool zb_vectlimited() {
    const ZB_Rect& l = zb_drawlimit;
    return zb_drawmask || l.x1 > 0 || l.y1 > 0 || l.x2 < ZB_WIDTH - 1 || l.y2 < ZB_MAXHEIGHT - 1;
}

static inline bool zb_vectinside(const zb_vectwin& w, int32_t x, int32_t y) {
    return x >= w.left && x <= w.right && y >= w.top && y <= w.bottom;
}

// Whether the mask (zb_drawmask) lets a pixel of the buffer be written.
static inline bool zb_vectmasked(int32_t x, int32_t y) {
    return !zb_drawmask || (zb_drawmask[y >> 3] >> (x >> 3) & 1u);
}

// Whether a line or a circle may write this pixel of the buffer: limit and mask.
static inline bool zb_vectmay(const zb_vectwin& l, int32_t x, int32_t y) {
    return zb_vectinside(l, x, y) && zb_vectmasked(x, y);
}

// How a drawing whose pixels all lie in columns x1..x2, rows y1..y2 meets the limit
// (and, for lines and circles, the mask): 0 not at all, 1 wholly inside (no test per
// pixel), 2 in part.
static inline int zb_vectmeets(const zb_vectwin& l, int64_t x1, int64_t y1, int64_t x2, int64_t y2,
                               bool masked = false) {
    if (x2 < l.left || x1 > l.right || y2 < l.top || y1 > l.bottom) return 0;
    int meets = x1 >= l.left && x2 <= l.right && y1 >= l.top && y2 <= l.bottom ? 1 : 2;
    if (!masked || !zb_drawmask) return meets;
    // The tiles of the part inside the limit, which lies inside the buffer.
    int64_t c1 = (x1 > l.left ? x1 : l.left) >> 3, c2 = (x2 < l.right ? x2 : l.right) >> 3;
    int64_t r1 = (y1 > l.top ? y1 : l.top) >> 3, r2 = (y2 < l.bottom ? y2 : l.bottom) >> 3;
    uint32_t bits = (uint32_t)((2ull << c2) - (1ull << c1));
    bool some = false, all = true;
    for (int64_t r = r1; r <= r2; r++) {
        uint32_t m = zb_drawmask[r] & bits;
        some = some || m != 0;
        all = all && m == bits;
    }
    if (!some) return 0;
    return all ? meets : 2;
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

// What the anti-aliased lines of one pass over a layer share, taken once before the
// pass (no drawer changes it): the clip window, the spans of columns and rows whose
// points the clip leaves as they are, and whether the composition limits the drawers.
struct zb_linepass {
    zb_vectwin win;
    uint32_t cols, rows;
    bool limited;
};

zb_linepass zb_linepassbegin();
// DrawWuLine with the pass's window and limit.
void zb_passwuline(const zb_linepass& pass, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t color);
// The run of lines that starts at o, each drawn as zb_DoVect draws one; returns the
// object after the run.
const zb_vectObject* zb_passlines(const zb_linepass& pass, const ZB_Bg& bg, const zb_vectObject* o);

// The opacity an object of the layer is drawn at: floor(layer alpha * object alpha /
// 32) for values in 0..32; 0 draws nothing.
static inline uint32_t zb_vectalpha(const ZB_Bg& bg, const zb_vectObject* o) {
    return ((uint32_t)(bg.alpha * o->alpha) * 2048u) >> 16;
}
