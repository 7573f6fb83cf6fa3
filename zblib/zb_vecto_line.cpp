// Vector lines: the window clip, the plain line and the anti-aliased (Wu) line.
#include "zb_int128.h"
#include "zb_vecto_internal.h"

// Lines are clipped in 10-bit fixed point. Coordinates far off screen would overflow
// 64 bits in the slope products, so such lines take the same steps in 128 bits.

template <typename T>
static int zb_clipline(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    zb_vectwin w = zb_vectwindow();
    // A line stays left of the window's right edge and above its bottom edge.
    T left = w.left, top = w.top, right = w.right, bottom = w.bottom;
    if (left > right - 1 || top > bottom - 1) return 0;
    // Both ends inside: nothing below would move them, so the slope is not needed.
    auto inside = [&](T x, T y) { return x >= left && x < right && y >= top && y < bottom; };
    if (inside(*x1, *y1) && inside(*x2, *y2)) return 1;

    T xs = *x1, ys = *y1, xe = *x2, ye = *y2;
    T m = xs == xe ? 0 : ((ys - ye) * 1024) / (xs - xe);
    T b = ys * 1024 - xs * m;
    auto yat = [&](T x) { return (m * x + b) >> 10; };
    auto xat = [&](T y) { return (y * 1024 - b) / m; };

    if (xs < left) {
        if (xe < left) return 0;
        xs = left;
        ys = yat(left);
    } else if (xe < left) {
        xe = left;
        ye = yat(left);
    }
    if (xs >= right) {
        if (xe >= right) return 0;
        xs = right - 1;
        ys = yat(right - 1);
    } else if (xe >= right) {
        xe = right - 1;
        ye = yat(right - 1);
    }
    // A slope that truncated to 0 has no x(y); such a line is flat enough to keep its x.
    if (ys < top) {
        if (ye < top) return 0;
        ys = top;
        if (xs != xe && m != 0) xs = xat(top);
    }
    if (ye >= bottom) {
        if (ys >= bottom) return 0;
        ye = bottom - 1;
        if (xs != xe && m != 0) xe = xat(bottom - 1);
    }

    // The rounded intersections can land a column outside the window: pull them in.
    auto clamp = [](T v, T lo, T hi) { return v < lo ? lo : v > hi ? hi : v; };
    *x1 = (int32_t)clamp(xs, left, right - 1);
    *y1 = (int32_t)clamp(ys, top, bottom - 1);
    *x2 = (int32_t)clamp(xe, left, right - 1);
    *y2 = (int32_t)clamp(ye, top, bottom - 1);
    return 1;
}

int AjustLineLimits(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    const int32_t small = 1 << 20;
    auto near = [&](int32_t v) { return v > -small && v < small; };
    if (near(*x1) && near(*y1) && near(*x2) && near(*y2)) return zb_clipline<int64_t>(x1, y1, x2, y2);
    return zb_clipline<zb_int128>(x1, y1, x2, y2);
}

// Orders the end points top first (the first given stays first on a tie) and clips.
static int zb_orderclip(int32_t& xs, int32_t& ys, int32_t& xe, int32_t& ye) {
    if (ye < ys) {
        int32_t tx = xs, ty = ys;
        xs = xe, ys = ye;
        xe = tx, ye = ty;
    }
    return AjustLineLimits(&xs, &ys, &xe, &ye);
}

int zb_linebounds(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ZB_Rect* r) {
    if (!zb_orderclip(x1, y1, x2, y2)) return 0;
    // The clipped ends bound the line: the error of Wu's line wraps fewer times than
    // the minor axis is long, so the second pixel of a pair never passes the last end.
    *r = {(int16_t)(x1 < x2 ? x1 : x2), (int16_t)(y1 < y2 ? y1 : y2), (int16_t)(x1 < x2 ? x2 : x1),
          (int16_t)(y1 < y2 ? y2 : y1)};
    return 1;
}

// How the clipped line between (xs, ys) and (xe, ye), which its pixels never pass,
// meets the composition's limit and mask (zb_vectmeets).
static inline int zb_linemeets(int32_t xs, int32_t ys, int32_t xe, int32_t ye) {
    if (__builtin_expect(!zb_vectlimited(), 1)) return 1;
    return zb_vectmeets(zb_vectlimit(), xs < xe ? xs : xe, ys < ye ? ys : ye, xs < xe ? xe : xs, ys < ye ? ye : ys,
                        true);
}

// The plain line between clipped ends; Test: each pixel is tested against the limit.
template <bool Test>
static void zb_plainline(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t color) {
    zb_vectwin l = zb_vectlimit();
    auto put = [&](int32_t px, int32_t py) {
        if (!Test || zb_vectmay(l, px, py)) zb_vectrow(py)[px] = color;
    };
    int32_t x = x1, y = y1;
    put(x, y);
    int32_t dx = x2 - x1 > 0 ? x2 - x1 : x1 - x2;
    int32_t xdir = x2 - x1 > 0 ? 1 : -1;
    int32_t dy = y2 - y1;
    if (dy < dx) {
        int32_t e = dx >> 1;
        for (int32_t k = 0; k < dx; k++) {
            e += dy;
            x += xdir;
            if (e >= dx) {
                y += 1;
                e -= dx;
            }
            put(x, y);
        }
    } else {
        int32_t e = dy >> 1;
        for (int32_t k = 0; k < dy; k++) {
            e += dx;
            if (e >= dy) x += xdir;
            y += 1;
            put(x, y);
            if (e >= dy) e -= dy;
        }
    }
}

void zb_vectline(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t color) {
    if (!zb_orderclip(x1, y1, x2, y2)) return;
    int meets = zb_linemeets(x1, y1, x2, y2);
    if (meets == 1) zb_plainline<false>(x1, y1, x2, y2, color);
    if (meets == 2) zb_plainline<true>(x1, y1, x2, y2, color);
}

// Wu's line with a 16-bit error accumulator whose top 5 bits weigh each pixel pair.
// Single pixels get weight alpha; a pair at intensity W gets (32 - W) and (W + 1),
// both scaled by alpha / 32. With alpha 32 every single pixel is the exact colour.
template <bool Test>
static void zb_wuline(int32_t xs, int32_t ys, int32_t xe, int32_t ye, uint16_t color, int32_t alpha) {
    zb_vectwin l = zb_vectlimit();
    auto put = [&](int32_t x, int32_t y, int32_t w) {
        if (Test && !zb_vectmay(l, x, y)) return;
        uint16_t* p = zb_vectrow(y) + x;
        *p = w == 32 ? color : ZB_Blend(*p, color, (uint32_t)w);
    };
    put(xs, ys, alpha);
    int32_t dx = xe - xs;
    int32_t xdir = dx >= 0 ? 1 : -1;
    dx = dx >= 0 ? dx : -dx;
    int32_t dy = ye - ys;

    if (dy == 0 || dx == 0 || dx == dy) {  // horizontal, vertical, diagonal: no blending
        int32_t n = dx > dy ? dx : dy;
        int32_t sx = dy == 0 || dx == dy ? xdir : 0;
        int32_t sy = dy == 0 ? 0 : 1;
        for (int32_t k = 1; k <= n; k++) put(xs + k * sx, ys + k * sy, alpha);
        return;
    }
    uint16_t err = 0;
    if (dy > dx) {
        uint16_t adj = (uint16_t)(((uint32_t)dx << 16) / (uint32_t)dy);
        int32_t x = xs;
        for (int32_t y = ys + 1; y < ye; y++) {
            uint16_t t = (uint16_t)(err + adj);
            if (t <= err) x += xdir;
            err = t;
            int32_t W = err >> 11;
            put(x, y, ((32 - W) * alpha) >> 5);
            put(x + xdir, y, (alpha * (W + 1)) >> 5);
        }
    } else {
        uint16_t adj = (uint16_t)(((uint32_t)dy << 16) / (uint32_t)dx);
        int32_t x = xs, y = ys;
        for (int32_t k = 0; k < dx - 1; k++) {
            x += xdir;
            uint16_t t = (uint16_t)(err + adj);
            if (t <= err) y += 1;
            err = t;
            int32_t W = err >> 11;
            put(x, y, ((32 - W) * alpha) >> 5);
            put(x, y + 1, (alpha * (W + 1)) >> 5);
        }
    }
    put(xe, ye, alpha);
}

// A line that meets the limit in part is the rare case: kept out of line, so that the
// common one stays as lean as it was.
static __attribute__((noinline)) void zb_wulinetested(int32_t xs, int32_t ys, int32_t xe, int32_t ye, uint16_t color,
                                                      int32_t alpha) {
    zb_wuline<true>(xs, ys, xe, ye, color, alpha);
}

void DrawWuLineAlpha(int32_t xs, int32_t ys, int32_t xe, int32_t ye, uint16_t color, int32_t alpha) {
    if (!zb_orderclip(xs, ys, xe, ye)) return;
    int meets = zb_linemeets(xs, ys, xe, ye);
    if (meets == 1) zb_wuline<false>(xs, ys, xe, ye, color, alpha);
    if (meets == 2) zb_wulinetested(xs, ys, xe, ye, color, alpha);
}

void DrawWuLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t color) {
    DrawWuLineAlpha(x1, y1, x2, y2, color, 32);
}
