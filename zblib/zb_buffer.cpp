// Pixel formats and blitters: the only routines that put images into the back buffer.
//
// Every routine first clips the image against the current clip window and, while a
// sprite is drawn, against that sprite's own clip rectangle (zb_clip), then walks the
// visible rows with precomputed offsets. Weight 32 stores pixels as they are; any other
// weight blends them with ZB_Blend.
#include <cstdlib>
#include <cstring>

#include "ZBlib.h"

uint16_t zb_transpcolor = 0xF81F;
ZB_Limits zb_limits;

// The visible part of an image in image coordinates (to* exclusive), kept in 32 bits so
// that far-off positions and large images cannot wrap.
struct zb_Clip {
    int32_t fromx, fromy, tox, toy;
};

static int16_t zb_saturate16(int64_t v) {
    if (v < INT16_MIN) return INT16_MIN;
    if (v > INT16_MAX) return INT16_MAX;
    return (int16_t)v;
}

static int64_t zb_max64(int64_t a, int64_t b) { return a > b ? a : b; }
static int64_t zb_min64(int64_t a, int64_t b) { return a < b ? a : b; }

// Computes the visible part of a w x h image placed at (x, y) and stores it in
// zb_limits. Returns nonzero when something is visible. The window is also held to the
// buffer's own bounds, so no argument can make a routine write outside it.
static inline __attribute__((always_inline)) int zb_clip(int32_t x, int32_t y, int32_t w, int32_t h, zb_Clip* c) {
    int64_t fromx = 0, fromy = 0, tox = w, toy = h;
    if (zb_curwindow < ZB_NWINDOWS) {
        const ZB_Rect& W = zb_truewindow[zb_curwindow];
        int64_t wx1 = zb_max64(W.x1, 0), wy1 = zb_max64(W.y1, 0);
        int64_t wx2 = zb_min64(W.x2, ZB_WIDTH - 1), wy2 = zb_min64(W.y2, ZB_MAXHEIGHT - 1);
        if (x < wx1) fromx = wx1 - x;
        if ((int64_t)x + w > wx2) tox = wx2 - x + 1;
        if (y < wy1) fromy = wy1 - y;
        if ((int64_t)y + h > wy2) toy = wy2 - y + 1;
    } else {
        tox = toy = 0;  // no such window: nothing is visible
    }
    if (zb_cursprite >= 0 && zb_cursprite < ZB_NSPRITES && zb_sprites[zb_cursprite]) {
        const ZB_SpriteObject* s = zb_sprites[zb_cursprite];
        fromx = zb_max64(fromx, s->clipx1);
        fromy = zb_max64(fromy, s->clipy1);
        tox = zb_min64(tox, (int64_t)s->clipx2 + 1);
        toy = zb_min64(toy, (int64_t)s->clipy2 + 1);
    }
    zb_limits.fromx = zb_saturate16(fromx);
    zb_limits.fromy = zb_saturate16(fromy);
    zb_limits.tox = zb_saturate16(tox);
    zb_limits.toy = zb_saturate16(toy);
    if (fromx >= tox || fromy >= toy) return 0;
    // The composition's limit cuts the writes only: the visible part above stays the
    // image's own, so every pixel inside the limit is the one an unlimited blit writes.
    const ZB_Rect& L = zb_drawlimit;
    if (__builtin_expect(L.x1 > 0 || L.y1 > 0 || L.x2 < ZB_WIDTH - 1 || L.y2 < ZB_MAXHEIGHT - 1, 0)) {
        fromx = zb_max64(fromx, (int64_t)L.x1 - x);
        fromy = zb_max64(fromy, (int64_t)L.y1 - y);
        tox = zb_min64(tox, (int64_t)L.x2 - x + 1);
        toy = zb_min64(toy, (int64_t)L.y2 - y + 1);
        if (fromx >= tox || fromy >= toy) return 0;
    }
    c->fromx = (int32_t)fromx;
    c->fromy = (int32_t)fromy;
    c->tox = (int32_t)tox;
    c->toy = (int32_t)toy;
    return 1;
}

void ZB_AdjustCopyLimits(int32_t x, int32_t y, int32_t w, int32_t h) {
    zb_Clip c;
    zb_clip(x, y, w, h, &c);
}

// Buffer pixel of image pixel (row i, column j) of an image at (x, y); only called for
// visible pixels, which lie inside the buffer.
static uint16_t* zb_dest(int32_t x, int32_t y, int32_t i, int32_t j) {
    return zb_buffer + (ptrdiff_t)(y + i) * ZB_WIDTH + (x + j);
}

static void zb_put(uint16_t* d, uint16_t s, int32_t alpha) {
    *d = alpha == 32 ? s : ZB_Blend(*d, s, (uint32_t)alpha);
}

void ZB_Copy16bitFastCopy(const uint16_t* src, int32_t w, int32_t h, int32_t x, int32_t y, int32_t alpha) {
    zb_Clip c;
    if (!zb_clip(x, y, w, h, &c) || alpha <= 0 || !src) return;
    int32_t n = c.tox - c.fromx;
    if (alpha == 32 && w == ZB_WIDTH && n == ZB_WIDTH) {
        // Source and buffer rows have the same length: the visible rows are one block.
        memcpy(zb_dest(x, y, c.fromy, 0), src + (ptrdiff_t)c.fromy * w, (size_t)(c.toy - c.fromy) * w * 2);
        return;
    }
    for (int32_t i = c.fromy; i < c.toy; i++) {
        const uint16_t* s = src + (ptrdiff_t)i * w + c.fromx;
        uint16_t* d = zb_dest(x, y, i, c.fromx);
        if (alpha == 32) {
            memcpy(d, s, (size_t)n * 2);
        } else {
            for (int32_t j = 0; j < n; j++) d[j] = ZB_Blend(d[j], s[j], (uint32_t)alpha);
        }
    }
}

void ZB_Copy8bitFastCopy(const uint8_t* src, const uint16_t* palette, int32_t w, int32_t h, int32_t x,
                         int32_t y, int32_t alpha) {
    zb_Clip c;
    if (!zb_clip(x, y, w, h, &c) || alpha <= 0 || !src || !palette) return;
    int32_t n = c.tox - c.fromx;
    for (int32_t i = c.fromy; i < c.toy; i++) {
        const uint8_t* s = src + (ptrdiff_t)i * w + c.fromx;
        uint16_t* d = zb_dest(x, y, i, c.fromx);
        if (alpha == 32) {
            for (int32_t j = 0; j < n; j++) d[j] = palette[s[j]];
        } else {
            for (int32_t j = 0; j < n; j++) d[j] = ZB_Blend(d[j], palette[s[j]], (uint32_t)alpha);
        }
    }
}

// The image row and column shown at visible row i, column j: mirroring maps the
// clipped screen area onto the opposite side of the image.
static ptrdiff_t zb_mirrorrow(int32_t i, int32_t w, int32_t h, int8_t flipy) {
    return (ptrdiff_t)(flipy ? h - 1 - i : i) * w;
}

void ZB_Copy8bitToScreen(const uint8_t* src, const uint16_t* palette, int32_t w, int32_t h, int32_t x,
                         int32_t y, int32_t alpha, int8_t flipx, int8_t flipy) {
    zb_Clip c;
    if (!zb_clip(x, y, w, h, &c) || alpha <= 0 || !src || !palette) return;
    for (int32_t i = c.fromy; i < c.toy; i++) {
        const uint8_t* row = src + zb_mirrorrow(i, w, h, flipy);
        uint16_t* d = zb_dest(x, y, i, 0);
        for (int32_t j = c.fromx; j < c.tox; j++) {
            uint8_t v = row[flipx ? w - 1 - j : j];
            if (v) zb_put(d + j, palette[v], alpha);
        }
    }
}

void ZB_Copy16bitToScreen(const uint16_t* src, int32_t w, int32_t h, int32_t x, int32_t y, int32_t alpha,
                          int8_t flipx, int8_t flipy) {
    zb_Clip c;
    if (!zb_clip(x, y, w, h, &c) || alpha <= 0 || !src) return;
    for (int32_t i = c.fromy; i < c.toy; i++) {
        const uint16_t* row = src + zb_mirrorrow(i, w, h, flipy);
        uint16_t* d = zb_dest(x, y, i, 0);
        for (int32_t j = c.fromx; j < c.tox; j++) {
            uint16_t v = row[flipx ? w - 1 - j : j];
            if (v != zb_transpcolor) zb_put(d + j, v, alpha);
        }
    }
}

// Walks the runs of one visible row and calls draw(column, count) for every solid span
// inside fromx..tox - 1. The runs alternate transparent and solid, starting with a
// transparent one; the table's trailing 0xFF bytes keep the look-ahead inside it.
template <typename Draw>
static void zb_walkruns(const uint8_t* runs, uint16_t start, const zb_Clip& c, Draw draw) {
    uint32_t k = start;
    int32_t pos = runs[k++];  // end of the leading transparent run
    int32_t count;
    if (pos < c.fromx) {
        int solid = 1;
        for (;;) {
            pos += runs[k++];
            if (pos >= c.fromx) break;
            solid = !solid;
        }
        if (solid) {
            count = pos - c.fromx;
            pos = c.fromx;
        } else {
            count = runs[k++];
        }
    } else {
        count = runs[k++];
    }
    while (pos < c.tox) {
        int32_t n = count < c.tox - pos ? count : c.tox - pos;
        if (n > 0) draw(pos, n);
        pos += count + runs[k];
        count = runs[k + 1];
        k += 2;
    }
}

void ZB_Copy8bitRLE(const uint8_t* src, const uint16_t* palette, const uint8_t* runs,
                    const uint16_t* rowstart, int32_t w, int32_t h, int32_t x, int32_t y, int32_t alpha) {
    zb_Clip c;
    if (!zb_clip(x, y, w, h, &c) || !src || !palette || !runs || !rowstart) return;
    for (int32_t i = c.fromy; i < c.toy; i++) {
        const uint8_t* s = src + (ptrdiff_t)i * w;
        uint16_t* d = zb_dest(x, y, i, 0);
        zb_walkruns(runs, rowstart[i], c, [&](int32_t j, int32_t n) {
            if (alpha == 32) {
                for (int32_t e = j + n; j < e; j++) d[j] = palette[s[j]];
            } else {
                for (int32_t e = j + n; j < e; j++) d[j] = ZB_Blend(d[j], palette[s[j]], (uint32_t)alpha);
            }
        });
    }
}

void ZB_Copy16bitRLE(const uint16_t* src, const uint8_t* runs, const uint16_t* rowstart, int32_t w,
                     int32_t h, int32_t x, int32_t y, int32_t alpha) {
    zb_Clip c;
    if (!zb_clip(x, y, w, h, &c) || !src || !runs || !rowstart) return;
    for (int32_t i = c.fromy; i < c.toy; i++) {
        const uint16_t* s = src + (ptrdiff_t)i * w;
        uint16_t* d = zb_dest(x, y, i, 0);
        zb_walkruns(runs, rowstart[i], c, [&](int32_t j, int32_t n) {
            if (alpha == 32) {
                memcpy(d + j, s + j, (size_t)n * 2);
            } else {
                for (int32_t e = j + n; j < e; j++) d[j] = ZB_Blend(d[j], s[j], (uint32_t)alpha);
            }
        });
    }
}

// One row of merged pixels; the three arrays never overlap, so the loop is widened.
static void zb_mergerow(uint16_t* __restrict d, const uint16_t* __restrict s, const uint16_t* __restrict m,
                        int32_t n) {
    for (int32_t j = 0; j < n; j++) d[j] = (uint16_t)((d[j] & ~m[j]) | (s[j] & m[j]));
}

static void zb_mergecolour(uint16_t* __restrict d, uint16_t s, const uint16_t* __restrict m, int32_t n) {
    for (int32_t j = 0; j < n; j++) d[j] = (uint16_t)((d[j] & ~m[j]) | (s & m[j]));
}

void ZB_Copy16bitMasked(const uint16_t* src, const uint16_t* mask, int32_t w, int32_t h, int32_t x, int32_t y) {
    zb_Clip c;
    if (!zb_clip(x, y, w, h, &c) || !src || !mask) return;
    ptrdiff_t o = (ptrdiff_t)c.fromy * w + c.fromx;
    const uint16_t *s = src + o, *m = mask + o;
    uint16_t* d = zb_dest(x, y, c.fromy, c.fromx);
    for (int32_t i = c.fromy; i < c.toy; i++, s += w, m += w, d += ZB_WIDTH) zb_mergerow(d, s, m, c.tox - c.fromx);
}

// Masked letters: colour pixels (or one colour) with mask words 0x0000 / 0xFFFF.
// Opaque letters merge through the mask bit by bit; translucent ones blend where the
// mask is set.
static void zb_maskedletter(const uint16_t* colors, uint16_t color, const uint16_t* mask, int32_t w,
                            int32_t h, int32_t x, int32_t y, uint8_t alpha) {
    zb_Clip c;
    if (!zb_clip(x, y, w, h, &c) || !mask) return;
    if (alpha == 32) {
        for (int32_t i = c.fromy; i < c.toy; i++) {
            ptrdiff_t o = (ptrdiff_t)i * w + c.fromx;
            uint16_t* d = zb_dest(x, y, i, c.fromx);
            if (colors) {
                zb_mergerow(d, colors + o, mask + o, c.tox - c.fromx);
            } else {
                zb_mergecolour(d, color, mask + o, c.tox - c.fromx);
            }
        }
        return;
    }
    for (int32_t i = c.fromy; i < c.toy; i++) {
        uint16_t* d = zb_dest(x, y, i, 0);
        for (int32_t j = c.fromx; j < c.tox; j++) {
            ptrdiff_t o = (ptrdiff_t)i * w + j;
            if (mask[o]) d[j] = ZB_Blend(d[j], colors ? colors[o] : color, alpha);
        }
    }
}

void ZB_CopyLetter(const uint16_t* src, uint16_t, int32_t w, int32_t h, int32_t x, int32_t y, uint8_t alpha) {
    const uint16_t* mask = src ? src + (ptrdiff_t)w * h : nullptr;  // the masks follow the colours
    zb_maskedletter(src, 0, mask, w, h, x, y, alpha);
}

void ZB_CopyPlainLetter(const uint16_t* mask, uint16_t color, int32_t w, int32_t h, int32_t x, int32_t y,
                        uint8_t alpha) {
    zb_maskedletter(nullptr, color, mask, w, h, x, y, alpha);
}

void ZB_CopyLetter24bit(const uint16_t* src, uint16_t, int32_t w, int32_t h, int32_t x, int32_t y,
                        uint8_t alpha) {
    zb_Clip c;
    if (!zb_clip(x, y, w, h, &c) || !src) return;
    const uint16_t* weights = src + (ptrdiff_t)w * h;
    for (int32_t i = c.fromy; i < c.toy; i++) {
        uint16_t* d = zb_dest(x, y, i, 0);
        for (int32_t j = c.fromx; j < c.tox; j++) {
            ptrdiff_t o = (ptrdiff_t)i * w + j;
            // alpha x weight / 32, as a 16.16 product
            int64_t k = ((int64_t)alpha * weights[o] * 2048) >> 16;
            if (k == 32) {
                d[j] = src[o];
            } else if (k) {
                d[j] = ZB_Blend(d[j], src[o], (uint32_t)k);
            }
        }
    }
}

int ZB_BuildRuns(const uint8_t* pixels, int32_t w, int32_t h, uint8_t** runs, uint16_t** rowstart) {
    *runs = nullptr;
    *rowstart = nullptr;
    if (!pixels || w < 1 || w > 255 || h < 1) return -1;
    // A row has at most w + 1 runs; the table must stay addressable by 16-bit offsets.
    size_t cap = (size_t)h * (w + 1) + 4;
    uint8_t* table = (uint8_t*)malloc(cap);
    uint16_t* starts = (uint16_t*)malloc((size_t)h * sizeof(uint16_t));
    if (!table || !starts) {
        free(table);
        free(starts);
        return -1;
    }
    size_t len = 0;
    for (int32_t r = 0; r < h && len < 65536; r++) {
        const uint8_t* row = pixels + (size_t)r * w;
        starts[r] = (uint16_t)len;
        int32_t j = 0;
        while (j < w) {
            int32_t t = j;
            while (j < w && row[j] == 0) j++;
            table[len++] = (uint8_t)(j - t);
            if (j == w) break;
            int32_t s = j;
            while (j < w && row[j] != 0) j++;
            table[len++] = (uint8_t)(j - s);
        }
    }
    if (len + 4 > 65535) {
        free(table);
        free(starts);
        return -1;
    }
    memset(table + len, 0xFF, 4);
    len += 4;
    uint8_t* exact = (uint8_t*)realloc(table, len);
    *runs = exact ? exact : table;
    *rowstart = starts;
    return 0;
}

uint16_t* ZB_BuildSolid(const uint8_t* pixels, const uint16_t* palette, int32_t w, int32_t h) {
    if (!pixels || !palette || w < 1 || h < 1) return nullptr;
    size_t n = (size_t)w * h;
    uint16_t* solid = (uint16_t*)malloc(n * 2 * sizeof(uint16_t));
    if (!solid) return nullptr;
    for (size_t k = 0; k < n; k++) {
        solid[k] = palette[pixels[k]];
        solid[n + k] = pixels[k] ? 0xFFFF : 0;
    }
    return solid;
}
