// Background layers: 16 records, each a bitmap, a tile map, a text layer or a carrier of
// vector objects, drawn by the composition through ZB_ShowBg.
//
// A layer of type 3 owns its pixels (and, for 8-bit bitmaps, its palette) and releases
// them with free() on the next load or delete; types 0, 1 and 255 own nothing.
#include <cstdlib>
#include <cstring>

#include "ZBlib.h"

ZB_Bg zb_bg[ZB_NBG];
void (*zb_dovecto)(uint8_t layer) = nullptr;

// Releases what the layer owns. `keepdata` and `keeppal` are buffers the caller is
// about to hand back to the layer (a reload with its own pixels), which must survive.
static void zb_bgrelease(uint8_t layer, const void* keepdata, const void* keeppal) {
    ZB_Bg* bg = &zb_bg[layer];
    if (!bg->active) return;
    if (bg->type == 3) {
        if (bg->data != keepdata) free(bg->data);
        bg->data = nullptr;
        if (bg->format == 1) {
            if (bg->palette != keeppal) free(bg->palette);
            bg->palette = nullptr;
        }
    } else if (bg->type == 2) {
        ZB_ResetTextBg(layer);
    }
}

// The fields every bitmap load sets alike.
static void zb_bgbitmap(uint8_t layer, void* data, int16_t w, int16_t h, uint8_t opaque, uint8_t format) {
    ZB_Bg* bg = &zb_bg[layer];
    bg->active = 1;
    bg->type = 3;
    bg->format = format;
    bg->window = 0;
    bg->prio = layer;
    bg->width = w;
    bg->height = h;
    bg->data = data;
    bg->alpha = 32;
    bg->opaque = opaque;
    bg->map = nullptr;
    bg->x = bg->y = 0;
}

// Pixel count of a w x h bitmap; a size below 1 makes an empty bitmap (still given a
// one-pixel block, so that the layer's data is never null).
static size_t zb_area(int16_t w, int16_t h) {
    return w > 0 && h > 0 ? (size_t)w * (size_t)h : 0;
}

void ZB_BgLoadBitmap(uint8_t layer, int16_t w, int16_t h, uint8_t opaque) {
    size_t n = zb_area(w, h);
    uint16_t* pixels = (uint16_t*)malloc((n + 1) * 2);
    if (!opaque) {
        for (size_t i = 0; i < n; i++) pixels[i] = zb_bgcolor;
    }
    zb_bgrelease(layer, nullptr, nullptr);
    zb_bgbitmap(layer, pixels, w, h, opaque, 2);
    zb_bg[layer].palette = nullptr;
}

void ZB_BgLoad8bitBitmap(uint8_t layer, int16_t w, int16_t h, uint8_t opaque) {
    zb_bgrelease(layer, nullptr, nullptr);
    size_t n = zb_area(w, h);
    // The palette starts black: a decode that defines fewer colours, and any search
    // over all 256 entries, must not meet whatever the heap held.
    uint16_t* palette = (uint16_t*)calloc(256, 2);
    uint8_t* pixels = (uint8_t*)malloc(n + 1);
    if (!opaque) {
        // An 8-bit bitmap cannot hold a colour, only indices: it starts as index 0,
        // which is transparent while the layer is not opaque, and index 0 is given the
        // background colour so that it shows that colour once drawn opaque.
        memset(pixels, 0, n);
        palette[0] = zb_bgcolor;
    }
    zb_bgbitmap(layer, pixels, w, h, opaque, 1);
    zb_bg[layer].palette = palette;
}

void ZB_BgLoadBitmapEx(uint8_t layer, uint16_t* pixels, int16_t w, int16_t h, uint8_t opaque, uint8_t fmt) {
    zb_bgrelease(layer, pixels, nullptr);
    zb_bgbitmap(layer, pixels, w, h, opaque, (uint8_t)(fmt + 2));
    zb_bg[layer].palette = nullptr;
}

void ZB_BgLoadEx(uint8_t layer, const uint32_t info[6], void* data, uint32_t* map, uint16_t* palette) {
    zb_bgrelease(layer, data, palette);
    ZB_Bg* bg = &zb_bg[layer];
    bg->active = 1;
    bg->type = (uint8_t)info[0];
    bg->format = (uint8_t)info[1];
    bg->x = bg->y = 0;
    bg->width = (int32_t)info[2];
    bg->height = (int32_t)info[3];
    bg->map = map;
    bg->palette = palette;
    bg->data = data;
    bg->alpha = 32;
    bg->prio = layer;
    if (bg->type == 0) {
        bg->opaque = (uint8_t)info[4];
    } else if (bg->type == 1) {
        bg->tilew = (int32_t)info[4];
        bg->tileh = (int32_t)info[5];
        // A zero tile size gives an empty map instead of a division by zero.
        bg->mapw = bg->tilew ? bg->width / bg->tilew : 0;
        bg->maph = bg->tileh ? bg->height / bg->tileh : 0;
        bg->tilepal[0] = palette;
        bg->opaque = 0;
    }
    bg->window = 0;
}

void ZB_BgDelete(uint8_t layer) {
    zb_bgrelease(layer, nullptr, nullptr);
    zb_bg[layer].active = 0;
}

void ZB_ResetBg() {
    for (uint8_t i = 0; i < ZB_NBG; i++) ZB_BgDelete(i);
}

void ZB_BgCopyBitmap(uint8_t layer, const uint16_t* pixels) {
    // Only a 16-bit bitmap has room for width x height 16-bit values.
    ZB_Bg* bg = &zb_bg[layer];
    if (bg->format != 2 || !bg->data || bg->width <= 0 || bg->height <= 0) return;
    memcpy(bg->data, pixels, (size_t)bg->width * bg->height * 2);
}

void ZB_BgScrollXY(uint8_t layer, int32_t x, int32_t y) {
    zb_bg[layer].x = x;
    zb_bg[layer].y = y;
}

void ZB_BgSetPixelAlpha(uint8_t layer, int32_t px, int32_t py, uint16_t color, uint8_t alpha) {
    ZB_Bg* bg = &zb_bg[layer];
    if (bg->format != 2 || !bg->data || px < 0 || py < 0 || px >= bg->width || py >= bg->height) return;
    uint16_t* p = (uint16_t*)bg->data + (ptrdiff_t)py * bg->width + px;
    *p = ZB_Blend(*p, color, alpha);
}

static void zb_showbitmap(const ZB_Bg* bg) {
    if (bg->format == 1) {
        const uint8_t* src = (const uint8_t*)bg->data;
        if (bg->opaque) {
            ZB_Copy8bitFastCopy(src, bg->palette, bg->width, bg->height, bg->x, bg->y, bg->alpha);
        } else {
            ZB_Copy8bitToScreen(src, bg->palette, bg->width, bg->height, bg->x, bg->y, bg->alpha, 0, 0);
        }
    } else if (bg->format == 2) {
        const uint16_t* src = (const uint16_t*)bg->data;
        if (bg->opaque) {
            ZB_Copy16bitFastCopy(src, bg->width, bg->height, bg->x, bg->y, bg->alpha);
        } else {
            ZB_Copy16bitToScreen(src, bg->width, bg->height, bg->x, bg->y, bg->alpha, 0, 0);
        }
    }
}

void zb_showpicture(uint8_t layer) {
    const ZB_Bg* bg = &zb_bg[layer];
    zb_curwindow = bg->window;
    zb_cursprite = -1;
    if (bg->type == 0 || bg->type == 3) zb_showbitmap(bg);
    if (bg->type == 1) ZB_ShowTileBg((int8_t)layer);
}

void ZB_ShowBg(int8_t layer) {
    if (layer < 0 || layer >= ZB_NBG) return;
    ZB_Bg* bg = &zb_bg[layer];
    if (bg->active != 1 || bg->alpha <= 0) return;
    zb_showpicture((uint8_t)layer);  // a text layer's slots, or vector objects only: nothing
    if (bg->type == 2) ZB_ShowTextBg((uint8_t)layer);
    if (zb_dovecto) zb_dovecto((uint8_t)layer);
}

// Tile cell fields.
#define ZB_TILE_NUMBER 0x00000FFFu
#define ZB_TILE_USED 0x00FFFFFFu
#define ZB_TILE_FLIPX (1u << 25)
#define ZB_TILE_FLIPY (1u << 26)
#define ZB_TILE_PALSHIFT 27

void ZB_ShowTileBg(int8_t layer) {
    if (layer < 0 || layer >= ZB_NBG) return;
    const ZB_Bg* bg = &zb_bg[layer];
    int32_t W = bg->width, H = bg->height, tw = bg->tilew, th = bg->tileh;
    if (tw <= 0 || th <= 0 || !bg->map || !bg->data) return;
    int32_t cols = W / tw, rows = H / th;
    // A map row is visited while its top edge lies above row H; a column only while its
    // right edge is at most W. Rows are also held to the map, so a layer moved up never
    // reads past the map's last row.
    int64_t x = bg->x, y = bg->y;
    int32_t r0 = (int32_t)(-y / th > 0 ? -y / th : 0);
    int32_t r1 = (int32_t)((th + H - y - 1) / th < rows ? (th + H - y - 1) / th : rows);
    int32_t c0 = (int32_t)(-x / tw > 0 ? -x / tw : 0);
    int32_t c1 = (int32_t)((W - x) / tw < cols ? (W - x) / tw : cols);
    if (r1 <= r0) return;
    const uint8_t* tiles = (const uint8_t*)bg->data;
    size_t tilesize = (size_t)tw * th + 1;
    for (int32_t r = r0; r < r1; r++) {
        for (int32_t c = c0; c < c1; c++) {
            uint32_t cell = bg->map[(ptrdiff_t)r * cols + c];
            if (!(cell & ZB_TILE_USED)) continue;
            const uint8_t* tile = tiles + (cell & ZB_TILE_NUMBER) * tilesize;
            const uint16_t* pal = bg->tilepal[(cell >> ZB_TILE_PALSHIFT) & 15];
            int8_t fx = (cell & ZB_TILE_FLIPX) ? 1 : 0, fy = (cell & ZB_TILE_FLIPY) ? 1 : 0;
            int32_t sx = bg->x + c * tw, sy = bg->y + r * th;
            if (tile[0] == 1 && !fx && !fy) {
                ZB_Copy8bitFastCopy(tile + 1, pal, tw, th, sx, sy, bg->alpha);
            } else {
                ZB_Copy8bitToScreen(tile + 1, pal, tw, th, sx, sy, bg->alpha, fx, fy);
            }
        }
    }
}
