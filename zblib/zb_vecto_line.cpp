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

// The colour in the spread form ZB_Blend works in (green in the high half), taken
// once per line; the pen below blends with ZB_Blend's arithmetic on it, so the same bits.
static inline uint32_t zb_spread(uint16_t c) { return (c | (uint32_t)c << 16) & 0x07E0F81Fu; }

// The pixels of Wu's line: one (x, y) at a time, each tested against the limit for
// Test. With alpha 32 (Full) the weights need no scaling, and weight 32 blends to the
// colour itself. A line mostly crosses one background colour: the spread form of the
// last one blended, and its distance to the colour, are kept for the next pixel.
template <bool Test, bool Full>
struct zb_wupen {
    uint32_t S;
    uint16_t color;
    int32_t alpha;
    zb_vectwin l;
    uint32_t last = 0x10000u, D = 0, X = 0;  // no pixel is 0x10000

    zb_wupen(uint16_t c, int32_t a) : S(zb_spread(c)), color(c), alpha(a), l(zb_vectlimit()) {}
    bool may(int32_t x, int32_t y) const { return !Test || zb_vectmay(l, x, y); }
    void put(uint16_t* p, int32_t x, int32_t y, uint32_t w) {
        if (!may(x, y)) return;
        if (*p != last) last = *p, D = zb_spread(*p), X = S - D;
        uint32_t R = (D + ((w * X) >> 5)) & 0x07E0F81Fu;  // ZB_Blend's
        *p = (uint16_t)(R | R >> 16);
    }
    void single(uint16_t* p, int32_t x, int32_t y) {
        if (!Full) return put(p, x, y, (uint32_t)alpha);
        if (may(x, y)) *p = color;
    }
    // The pair at intensity W: (32 - W) and (W + 1), scaled by alpha / 32.
    uint32_t near(int32_t W) const { return Full ? (uint32_t)(32 - W) : (uint32_t)(((32 - W) * alpha) >> 5); }
    uint32_t far(int32_t W) const { return Full ? (uint32_t)(W + 1) : (uint32_t)((alpha * (W + 1)) >> 5); }
};

// Wu's line with a 16-bit error accumulator whose top 5 bits weigh each pixel pair,
// between ends that are single pixels at weight alpha; ordered top first, dx and dy
// both non-zero and unequal. The pixels are reached by stepping a pointer. No pixel
// is written twice. Out of line: the straight lines below need none of its registers.
template <bool Test, bool Full>
static __attribute__((noinline)) void zb_wupairs(int32_t xs, int32_t ys, int32_t xe, int32_t ye, uint16_t color,
                                                 int32_t alpha) {
    zb_wupen<Test, Full> pen(color, alpha);
    int32_t dx = xe - xs;
    int32_t xdir = dx >= 0 ? 1 : -1;
    dx = dx >= 0 ? dx : -dx;
    int32_t dy = ye - ys;
    uint16_t* p = zb_vectrow(ys) + xs;
    pen.single(p, xs, ys);
    // The error keeps 16 bits; the minor axis steps when adding the step carries out
    // of them. The step is 1 .. 65535 (the minor axis is shorter and the major one at
    // most a buffer's side), so a carry is exactly the error wrapping to no more than before.
    uint32_t err = 0;
    if (dy > dx) {  // a row a step, the pair side by side
        uint32_t adj = ((uint32_t)dx << 16) / (uint32_t)dy;
        int32_t x = xs;
        for (int32_t y = ys + 1; y < ye; y++) {
            p += ZB_WIDTH;
            err += adj;
            if (err > 0xFFFFu) x += xdir, p += xdir;
            err &= 0xFFFFu;
            pen.put(p, x, y, pen.near((int32_t)(err >> 11)));
            pen.put(p + xdir, x + xdir, y, pen.far((int32_t)(err >> 11)));
        }
    } else {  // a column a step, the pair one above the other
        uint32_t adj = ((uint32_t)dy << 16) / (uint32_t)dx;
        int32_t x = xs, y = ys;
        for (int32_t k = 0; k < dx - 1; k++) {
            x += xdir, p += xdir;
            err += adj;
            if (err > 0xFFFFu) y += 1, p += ZB_WIDTH;
            err &= 0xFFFFu;
            pen.put(p, x, y, pen.near((int32_t)(err >> 11)));
            pen.put(p + ZB_WIDTH, x, y + 1, pen.far((int32_t)(err >> 11)));
        }
    }
    pen.single(zb_vectrow(ye) + xe, xe, ye);
}

// The anti-aliased line between clipped ends, top first. Horizontal, vertical and
// diagonal lines are not blended: every pixel a single one (at alpha 32 a store of the
// colour, a row as a span).
template <bool Test, bool Full>
static inline void zb_wuline(int32_t xs, int32_t ys, int32_t xe, int32_t ye, uint16_t color, int32_t alpha) {
    int32_t dx = xe - xs;
    int32_t xdir = dx >= 0 ? 1 : -1;
    dx = dx >= 0 ? dx : -dx;
    int32_t dy = ye - ys;
    if (dy != 0 && dx != 0 && dx != dy) return zb_wupairs<Test, Full>(xs, ys, xe, ye, color, alpha);

    uint16_t* p = zb_vectrow(ys) + xs;
    if (Full && !Test) {
        if (dy == 0) return zb_vectspan(p - xs, xs < xe ? xs : xe, (xs < xe ? xe : xs) + 1, color);
        int32_t step = dx == 0 ? ZB_WIDTH : ZB_WIDTH + xdir;
        uint16_t* last = p + dy * step;  // two rows a turn, then the last one if left
        for (; p < last; p += 2 * step) p[0] = color, p[step] = color;
        if (p == last) *p = color;
        return;
    }
    int32_t n = dx > dy ? dx : dy;
    int32_t sx = dy == 0 || dx == dy ? xdir : 0;
    int32_t sy = dy == 0 ? 0 : 1;
    int32_t step = sy * ZB_WIDTH + sx;
    zb_wupen<Test, Full> pen(color, alpha);
    for (int32_t k = 0; k <= n; k++, p += step) pen.single(p, xs + k * sx, ys + k * sy);
}

// A line that meets the limit in part is the rare case: kept out of line, so that the
// common one stays as lean as it was.
static __attribute__((noinline)) void zb_wulinetested(int32_t xs, int32_t ys, int32_t xe, int32_t ye, uint16_t color,
                                                      int32_t alpha) {
    if (alpha == 32) return zb_wuline<true, true>(xs, ys, xe, ye, color, alpha);
    zb_wuline<true, false>(xs, ys, xe, ye, color, alpha);
}

zb_linepass zb_linepassbegin() {
    zb_linepass p;
    p.win = zb_vectwindow();
    p.cols = p.win.right > p.win.left ? (uint32_t)(p.win.right - p.win.left) : 0;
    p.rows = p.win.bottom > p.win.top ? (uint32_t)(p.win.bottom - p.win.top) : 0;
    p.limited = zb_vectlimited();
    return p;
}

// Whether a point lies where the clip leaves it as it is: columns left .. right - 1,
// rows top .. bottom - 1. One unsigned compare an axis, whatever the coordinates.
static inline bool zb_passinside(const zb_linepass& p, int32_t x, int32_t y) {
    return (uint32_t)x - (uint32_t)p.win.left < p.cols && (uint32_t)y - (uint32_t)p.win.top < p.rows;
}

// The ordered line (top first) that the quick test did not settle: the clip, then the
// composition's limit.
static __attribute__((noinline)) void zb_wulineclipped(int32_t xs, int32_t ys, int32_t xe, int32_t ye,
                                                       uint16_t color, int32_t alpha, bool inside) {
    if (!inside && !AjustLineLimits(&xs, &ys, &xe, &ye)) return;
    int meets = zb_linemeets(xs, ys, xe, ye);
    if (meets == 2) return zb_wulinetested(xs, ys, xe, ye, color, alpha);
    if (meets != 1) return;
    if (alpha == 32) return zb_wuline<false, true>(xs, ys, xe, ye, color, alpha);
    zb_wuline<false, false>(xs, ys, xe, ye, color, alpha);
}

// The anti-aliased line of a pass: ordered top first; with both ends inside the window
// and no limit, drawn straight away.
template <bool Full>
static inline void zb_passwu(const zb_linepass& pass, int32_t xs, int32_t ys, int32_t xe, int32_t ye,
                             uint16_t color, int32_t alpha) {
    if (ye < ys) {
        int32_t tx = xs, ty = ys;
        xs = xe, ys = ye;
        xe = tx, ye = ty;
    }
    bool inside = zb_passinside(pass, xs, ys) && zb_passinside(pass, xe, ye);
    if (__builtin_expect(inside && !pass.limited, 1)) return zb_wuline<false, Full>(xs, ys, xe, ye, color, alpha);
    zb_wulineclipped(xs, ys, xe, ye, color, alpha, inside);
}

void zb_passwuline(const zb_linepass& pass, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t color) {
    zb_passwu<true>(pass, x1, y1, x2, y2, color, 32);
}

const zb_vectObject* zb_passlines(const zb_linepass& given, const ZB_Bg& bg, const zb_vectObject* o) {
    const zb_linepass pass = given;  // a copy of its own stays in registers across the calls
    bool wu = zb_usewulines;
    for (; o && o->type == 0; o = o->next) {
        if (zb_vectalpha(bg, o) == 0) continue;
        if (__builtin_expect(wu, 1))  // lines are drawn at full colour whatever their opacity
            zb_passwu<true>(pass, o->x1, o->y1, o->x2, o->y2, o->color2, 32);
        else
            zb_vectline(o->x1, o->y1, o->x2, o->y2, o->color2);
    }
    return o;
}

void DrawWuLineAlpha(int32_t xs, int32_t ys, int32_t xe, int32_t ye, uint16_t color, int32_t alpha) {
    zb_linepass pass = zb_linepassbegin();
    if (alpha == 32) return zb_passwu<true>(pass, xs, ys, xe, ye, color, alpha);
    zb_passwu<false>(pass, xs, ys, xe, ye, color, alpha);
}

void DrawWuLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t color) {
    DrawWuLineAlpha(x1, y1, x2, y2, color, 32);
}
