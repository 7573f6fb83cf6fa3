// Vector shapes: bordered rectangles, vertical gradients and midpoint circles.
#include "zb_vecto_internal.h"

// The visible part of a shape covering columns L .. L + W - 1 and rows T .. T + H - 1,
// as offsets from (L, T): columns cx0 .. cx1 - 1, rows cy0 .. cy1 - 1. The same rule
// as the blitters' clip, kept in 64 bits because shape corners are 32-bit values.
struct zb_vectclip {
    int64_t cx0, cx1, cy0, cy1;
};

static zb_vectclip zb_vectvisible(const zb_vectwin& w, int64_t L, int64_t T, int64_t W, int64_t H) {
    zb_vectclip c;
    c.cx0 = L < w.left ? w.left - L : 0;
    c.cx1 = L + W > w.right ? w.right - L + 1 : W;
    c.cy0 = T < w.top ? w.top - T : 0;
    c.cy1 = T + H > w.bottom ? w.bottom - T + 1 : H;
    return c;
}

// Columns s .. e - 1 of row y: a solid span at weight 32, blended otherwise.
// Both writers skip what lies outside the composition's limit.
static void zb_vectfill(int64_t y, int64_t s, int64_t e, uint16_t color, uint32_t a) {
    zb_vectwin l = zb_vectlimit();
    if (y < l.top || y > l.bottom) return;
    if (s < l.left) s = l.left;
    if (e > l.right + 1) e = l.right + 1;
    if (s >= e) return;
    uint16_t* row = zb_vectrow((int32_t)y);
    if (a == 32)
        zb_vectspan(row, (int32_t)s, (int32_t)e, color);
    else
        zb_vectblendspan(row, (int32_t)s, (int32_t)e, color, a);
}

// Rows r0 .. r1 - 1 of column x, set at weight 32, blended otherwise.
static void zb_vectcolumn(int64_t x, int64_t r0, int64_t r1, uint16_t color, uint32_t a) {
    zb_vectwin l = zb_vectlimit();
    if (x < l.left || x > l.right) return;
    if (r0 < l.top) r0 = l.top;
    if (r1 > l.bottom + 1) r1 = l.bottom + 1;
    for (int64_t y = r0; y < r1; y++) {
        uint16_t* p = zb_vectrow((int32_t)y) + x;
        *p = a == 32 ? color : ZB_Blend(*p, color, a);
    }
}

void zb_vectrectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t width, uint16_t color1,
                      uint16_t color2, uint8_t alpha) {
    int64_t L = x1 < x2 ? x1 : x2, R = x1 < x2 ? x2 : x1;
    int64_t T = y1 < y2 ? y1 : y2, B = y1 < y2 ? y2 : y1;
    int64_t W = R - L + 1, H = B - T + 1, w = width;
    zb_vectclip c = zb_vectvisible(zb_vectwindow(), L, T, W, H);
    if (c.cx0 >= c.cx1 || c.cy0 >= c.cy1) return;

    // Bands in order top, left, bottom, right; the side bands leave out the first and
    // last visible rows, and translucent corners of wide borders are blended twice.
    if (color1 != zb_transpcolor && w != 0) {
        for (int64_t j = c.cy0; j < w && j < c.cy1; j++) zb_vectfill(T + j, L + c.cx0, L + c.cx1, color1, alpha);
        for (int64_t i = c.cx0; i < w && i < c.cx1; i++)
            zb_vectcolumn(L + i, T + c.cy0 + 1, T + c.cy1 - 1, color1, alpha);
        for (int64_t j = c.cy1 - 1; j >= H - w && j >= c.cy0; j--)
            zb_vectfill(T + j, L + c.cx0, L + c.cx1, color1, alpha);
        for (int64_t i = c.cx1 - 1; i >= W - w && i >= c.cx0; i--)
            zb_vectcolumn(L + i, T + c.cy0 + 1, T + c.cy1 - 1, color1, alpha);
    }
    // The fill is inset by the border width even when no border is drawn.
    if (color2 != zb_transpcolor) {
        int64_t fx0 = L + w > L + c.cx0 ? L + w : L + c.cx0;
        int64_t fx1 = R - w + 1 < L + c.cx1 ? R - w + 1 : L + c.cx1;
        int64_t fy0 = T + w > T + c.cy0 ? T + w : T + c.cy0;
        int64_t fy1 = B - w + 1 < T + c.cy1 ? B - w + 1 : T + c.cy1;
        if (fx0 < fx1 && fy0 < fy1)
            for (int64_t y = fy0; y < fy1; y++) zb_vectfill(y, fx0, fx1, color2, alpha);
    }
}

void zb_vectgradient(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t color1, uint16_t color2,
                     uint8_t alpha) {
    int64_t L = x1 < x2 ? x1 : x2, R = x1 < x2 ? x2 : x1;
    // Each colour belongs to the row of its own point.
    int64_t T = y1, B = y2;
    uint16_t top = color1, bottom = color2;
    if (y2 < y1) T = y2, B = y1, top = color2, bottom = color1;
    int64_t H = B - T + 1;
    zb_vectclip c = zb_vectvisible(zb_vectwindow(), L, T, R - L + 1, H);
    int64_t step = 65536 / H;
    if (alpha != 32 || c.cx0 > c.cx1 || c.cy0 >= c.cy1) return;  // never translucent

    // The ramp is measured from the gradient's own top row, visible or not.
    // Rows and columns outside the composition's limit are left out of the same ramp.
    zb_vectwin l = zb_vectlimit();
    int64_t j0 = c.cy0 > l.top - T ? c.cy0 : l.top - T, j1 = c.cy1 < l.bottom - T + 1 ? c.cy1 : l.bottom - T + 1;
    int64_t s = L + c.cx0 > l.left ? L + c.cx0 : l.left, e = L + c.cx1 < l.right + 1 ? L + c.cx1 : l.right + 1;
    if (s >= e) return;
    for (int64_t j = j0; j < j1; j++) {
        uint32_t k = 32 - ((uint32_t)(j * step) >> 11);
        uint16_t color = k == 32 ? top : k == 0 ? bottom : ZB_Blend(bottom, top, k);
        zb_vectspan(zb_vectrow((int32_t)(T + j)), (int32_t)s, (int32_t)e, color);
    }
}

// One midpoint step from (x, y): always right, and down (y - 1) when d says so.
// Returns whether the step went down.
static bool zb_circlestep(int32_t& x, int32_t& y, int32_t& d) {
    x += 1;
    if (d < 0) {
        d += 2 * x + 1;
        return false;
    }
    y -= 1;
    d += 2 * (x - y) + 1;
    return true;
}

// Outline only and wholly inside the window: no per-pixel tests but the limit's, and
// those only when the circle crosses it (test).
static void zb_circlefast(int32_t cx, int32_t cy, int32_t r, uint16_t color, bool test) {
    zb_vectwin l = zb_vectlimit();
    auto put = [&](int32_t x, int32_t y) {
        if (!test || zb_vectmay(l, x, y)) zb_vectrow(y)[x] = color;
    };
    put(cx, cy + r), put(cx, cy - r), put(cx + r, cy), put(cx - r, cy);
    if (r == 0) return;
    int32_t x = 0, y = r, d = (5 - 4 * r) >> 2;
    for (;;) {
        zb_circlestep(x, y, d);
        if (y <= x) break;
        put(cx + x, cy + y), put(cx - x, cy + y), put(cx + x, cy - y), put(cx - x, cy - y);
        put(cx + y, cy + x), put(cx - y, cy + x), put(cx + y, cy - x), put(cx - y, cy - x);
    }
    if (x == y) put(cx + x, cy + x), put(cx - x, cy + x), put(cx + x, cy - x), put(cx - x, cy - x);
}

// Everything else: outline points tested against the window, the two poles against
// the screen, fill spans cut at the screen's columns and the window's rows.
static void zb_circlegeneral(const zb_vectwin& w, int32_t cx, int32_t cy, int32_t r, uint16_t outline,
                             uint16_t fill) {
    int32_t rows = HEIGHT < ZB_MAXHEIGHT ? HEIGHT : ZB_MAXHEIGHT;
    bool filled = fill != zb_transpcolor;
    zb_vectwin l = zb_vectlimit();  // every write below is also held to it
    auto pole = [&](int32_t y) {
        if (cx >= 0 && cx < ZB_WIDTH && y >= 0 && y < rows && zb_vectmay(l, cx, y)) zb_vectrow(y)[cx] = outline;
    };
    // The row's two outline points at cx - dx and cx + dx, then the fill between them.
    auto row = [&](int32_t y, int32_t dx, bool span) {
        if (y < w.top || y > w.bottom || y < l.top || y > l.bottom) return;
        uint16_t* p = zb_vectrow(y);
        if (cx - dx >= w.left && cx - dx <= w.right && zb_vectmay(l, cx - dx, y)) p[cx - dx] = outline;
        if (cx + dx >= w.left && cx + dx <= w.right && zb_vectmay(l, cx + dx, y)) p[cx + dx] = outline;
        if (span && filled) {
            int32_t s = cx - dx + 1 > 0 ? cx - dx + 1 : 0;
            int32_t e = cx + dx < ZB_WIDTH ? cx + dx : ZB_WIDTH;
            if (s < l.left) s = l.left;
            if (e > l.right + 1) e = l.right + 1;
            if (!zb_drawmask) {
                zb_vectspan(p, s, e, fill);
            } else {
                for (int32_t x = s; x < e; x++)
                    if (zb_vectmasked(x, y)) p[x] = fill;
            }
        }
    };
    pole(cy + r);
    pole(cy - r);
    row(cy, r, true);
    if (r <= 0) return;
    int32_t x = 0, y = r, d = (5 - 4 * r) >> 2;
    while (x < y) {
        bool down = zb_circlestep(x, y, d);
        if (x > y) continue;
        row(cy + y, x, down);
        row(cy - y, x, down);
        if (x < y) {
            row(cy + x, y, true);
            row(cy - x, y, true);
        }
    }
}

void zb_vectcircle(int16_t x, int16_t y, int16_t radius, uint16_t color1, uint16_t color2, uint16_t) {
    zb_vectwin w = zb_vectwindow();
    int32_t cx = x, cy = y, r = radius;
    bool inside = r >= 0 && w.left + r <= cx && cx <= w.right - r && w.top + r <= cy && cy <= w.bottom - r;
    int64_t reach = r < 0 ? -(int64_t)r : r;
    int meets = zb_vectlimited() ? zb_vectmeets(zb_vectlimit(), cx - reach, cy - reach, cx + reach, cy + reach, true) : 1;
    if (!meets) return;  // every pixel of a circle lies within its radius
    if (color2 == zb_transpcolor && inside)
        zb_circlefast(cx, cy, r, color1, meets == 2);
    else
        zb_circlegeneral(w, cx, cy, r, color1, color2);
}
