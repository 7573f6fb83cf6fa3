// Debug console: a grid of character cells drawn as a tile-map layer. The layer is
// loaded with a font sheet (cell c shows character c); the console then swaps its own
// cell array in and copies sheet cells into it as text is written, with the colour as
// the cell's palette number. Nothing is drawn until the composition shows the layer.
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "ZBlib.h"
#include "assets.h"

uint8_t zb_debug_bg = 0xFF;
uint16_t zb_debug_colors[16] = {0xFFFF, 0xF800, 0x07E0, 0x001F, 0xF81F, 0x07FF, 0xFFE0, 0xCE79, 0xA534};
uint8_t zb_debug_color = 0;
uint32_t zb_debugmap[ZB_DEBUGCELLS];
const uint32_t* zb_debugtruemap = nullptr;
uint16_t debug_width = 0, debug_height = 0;

// The console palettes: entry 1 of palette i is colour i, index 0 is never drawn.
static uint16_t pal[16][16];
// Cells of the font sheet, so that a character past its end shows nothing.
static uint32_t zb_debugtruesize = 0;

#define ZB_DEBUG_PALSHIFT 27

// Common part of both initialisations: load the layer from the descriptor, take its
// sheet and install the console's cells, and size the grid to the screen. The grid is
// held to ZB_DEBUGCELLS by dropping the rows that do not fit.
static void zb_debugload(uint8_t layer, const ZB_DebugDesc* desc) {
    zb_debug_bg = layer;
    ZB_BgLoadEx(layer, desc->info, (void*)desc->tiles, (uint32_t*)desc->map, (uint16_t*)desc->palette);
    ZB_Bg* bg = &zb_bg[layer];
    zb_debugtruemap = desc->map;
    zb_debugtruesize = desc->mapsize;
    bg->map = zb_debugmap;

    // Cells written under the old size go; the new grid starts empty.
    ZB_ResetDebugText();

    int32_t cols = ZB_WIDTH / bg->tilew, rows = ZB_MAXHEIGHT / bg->tileh;
    if (cols > ZB_DEBUGCELLS) cols = ZB_DEBUGCELLS;
    bg->width = ZB_WIDTH;
    bg->height = ZB_MAXHEIGHT;
    if (cols * rows > ZB_DEBUGCELLS) {
        // Cut to the rows that fit; the layer then ends with them, so that drawing
        // never reads past the cell store.
        rows = ZB_DEBUGCELLS / cols;
        bg->height = rows * bg->tileh;
    }
    bg->mapw = cols;
    bg->maph = rows;
    debug_width = (uint16_t)cols;
    debug_height = (uint16_t)rows;
}

void ZB_InitDebug(uint8_t layer) {
    zb_debugload(layer, &zb_debug);
    ZB_InitDebugColors(layer);
}

void ZB_InitCustomDebug(uint8_t layer, const ZB_DebugDesc* desc) {
    // A tile size of zero has no grid at all: refused, the console stays as it was.
    if (!desc || !desc->info || desc->info[0] != 1 || desc->info[4] == 0 || desc->info[5] == 0) return;
    if (desc->info[4] > ZB_WIDTH || desc->info[5] > ZB_MAXHEIGHT) return;
    zb_debugload(layer, desc);
    zb_debug_color = 0;
}

void ZB_InitDebugColors(uint8_t layer) {
    ZB_Bg* bg = &zb_bg[layer];
    for (int i = 0; i < 16; i++) {
        bg->tilepal[i] = pal[i];
        pal[i][1] = zb_debug_colors[i];
    }
    zb_debug_color = 0;
}

void ZB_ResetDebugText() {
    for (uint32_t i = 0; i < (uint32_t)debug_width * debug_height; i++) zb_debugmap[i] = 0;
}

// One call's writing position: the start cell, the current row and the column offset,
// kept wide so that no row or offset wraps back into the grid.
struct zb_debugpen {
    uint32_t x;
    uint64_t y;
    uint64_t l;
};

// Puts one character at the pen and moves it on; a cell outside the grid is skipped.
static void zb_debugput(zb_debugpen* pen, uint8_t c) {
    uint64_t cell = (uint64_t)debug_width * pen->y + pen->x + pen->l;
    if (cell < (uint64_t)debug_width * debug_height) {
        uint32_t glyph = c < zb_debugtruesize ? zb_debugtruemap[c] : 0;
        zb_debugmap[cell] = glyph | ((uint32_t)zb_debug_color << ZB_DEBUG_PALSHIFT);
    }
    pen->l++;
}

static void zb_debugputs(zb_debugpen* pen, const char* s) {
    while (*s) zb_debugput(pen, (uint8_t)*s++);
}

// The decimal digits of v, most significant first; returns their count.
static int zb_debugdigits(char* out, uint32_t v) {
    char rev[10];
    int n = 0;
    do {
        rev[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v);
    for (int i = 0; i < n; i++) out[i] = rev[n - 1 - i];
    out[n] = 0;
    return n;
}

static uint32_t zb_magnitude(int32_t v) { return v < 0 ? 0u - (uint32_t)v : (uint32_t)v; }

// %d, and the padded form: `width` - digits copies of `pad`, the sign, the digits.
static void zb_debugint(zb_debugpen* pen, int32_t v, char pad, int width) {
    char digits[11];
    int n = zb_debugdigits(digits, zb_magnitude(v));
    for (int i = n; i < width; i++) zb_debugput(pen, (uint8_t)pad);
    if (v < 0) zb_debugput(pen, '-');
    zb_debugputs(pen, digits);
}

static void zb_debughex(zb_debugpen* pen, uint32_t v) {
    char rev[8];
    int n = 0;
    do {
        rev[n++] = "0123456789ABCDEF"[v & 15];
        v >>= 4;
    } while (v);
    while (n) zb_debugput(pen, (uint8_t)rev[--n]);
}

// %fN: sign, integer part truncated toward zero, '.', then N digits each taken by
// multiplying the remaining fraction by 10 and truncating. The integer part is printed
// exactly whatever its size; an infinity or NaN is shown as inf or nan.
static void zb_debugfloat(zb_debugpen* pen, double v, int decimals) {
    if (v < 0) zb_debugput(pen, '-');
    double m = std::fabs(v);
    double whole = std::trunc(m);
    char digits[320];
    std::snprintf(digits, sizeof digits, "%.0f", whole);
    zb_debugputs(pen, digits);
    if (!std::isfinite(m)) return;
    zb_debugput(pen, '.');
    double frac = m - whole;
    for (int i = 0; i < decimals; i++) {
        frac *= 10;
        int d = (int)frac;
        zb_debugput(pen, (uint8_t)('0' + d));
        frac -= d;
    }
}

// The colour a %c sequence selects: the character minus '0' for '0'..'?' (so ':'..'?'
// are 10..15), and the hex letters A..F for 10..15 too; any other character would give
// a colour outside 0..15 and leaves the colour as it is.
static void zb_debugsetcolor(char c) {
    if (c >= '0' && c <= '?') zb_debug_color = (uint8_t)(c - '0');
    else if (c >= 'A' && c <= 'F') zb_debug_color = (uint8_t)(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f') zb_debug_color = (uint8_t)(c - 'a' + 10);
}

static bool zb_isdigit(char c) { return c >= '0' && c <= '9'; }

void ZB_DebugText(uint16_t x, uint16_t y, const char* format, ...) {
    if (zb_debug_bg == 0xFF || !format) return;
    uint8_t color = zb_debug_color;
    zb_debugpen pen = {x, y, 0};
    va_list args;
    va_start(args, format);
    // Every look-ahead stops at the terminator: a sequence cut short by the end of the
    // format ends the text instead of reading past it.
    const char* p = format;
    while (*p) {
        char c = *p++;
        if (c == '\n' || (c == '/' && *p == 'n')) {
            if (c == '/') p++;
            pen.y += 1 + pen.l / (debug_width ? debug_width : 1);
            pen.l = 0;
            continue;
        }
        if (c != '%') {
            zb_debugput(&pen, (uint8_t)c);
            continue;
        }
        char k = *p;
        if (k == 'c') {
            if (!p[1]) break;
            zb_debugsetcolor(p[1]);
            p += 2;
        } else if (k == 's') {
            const char* s = va_arg(args, const char*);
            if (s) zb_debugputs(&pen, s);
            p++;
        } else if (k == 'x') {
            zb_debughex(&pen, va_arg(args, uint32_t));
            p++;
        } else if (k == 'd') {
            zb_debugint(&pen, va_arg(args, int32_t), 0, 0);
            p++;
        } else if (k == 'f') {
            // "%f" at the very end prints the value without decimals.
            double v = va_arg(args, double);
            zb_debugfloat(&pen, v, p[1] ? p[1] - '0' : 0);
            if (!p[1]) break;
            p += 2;
        } else if (k && k != ' ' && zb_isdigit(p[1]) && p[2] == 'd') {
            zb_debugint(&pen, va_arg(args, int32_t), k, p[1] - '0');
            p += 3;
        } else {
            zb_debugput(&pen, '%');  // shown literally; what follows is plain text
        }
    }
    va_end(args);
    zb_debug_color = color;
}
