// Image fonts: a picture holding a grid of 32 square cells per row, one cell per
// character code in reading order, becomes a font drawn in the picture's own colours.
// Pixels of the key colour zb_transpcolor are transparent.
#include <cstdlib>

#include "ZBlib.h"

static bool zb_inked(const uint16_t* pixels, int32_t width, int32_t x, int32_t y) {
    return pixels[(size_t)y * width + x] != zb_transpcolor;
}

// Lowest pixel row (1..n-1) of a cell that holds ink in any cell, plus one; 0 if none.
static int32_t zb_fontheight(const uint16_t* pixels, int32_t width, int32_t n, int32_t cellrows) {
    for (int32_t r = n - 1; r >= 1; r--)
        for (int32_t row = 0; row < cellrows; row++)
            for (int32_t x = 0; x < 32 * n; x++)
                if (zb_inked(pixels, width, x, row * n + r)) return r + 1;
    return 0;
}

// One more than the rightmost inked column of cell (cx, cy); 0 for an empty cell.
static int32_t zb_cellwidth(const uint16_t* pixels, int32_t width, int32_t n, int32_t cx, int32_t cy) {
    for (int32_t col = n - 1; col >= 0; col--)
        for (int32_t r = 0; r < n; r++)
            if (zb_inked(pixels, width, cx * n + col, cy * n + r)) return col + 1;
    return 0;
}

void ZB_TextFont16bit(uint8_t font, const uint16_t* pixels, int32_t width, int32_t height) {
    // Fonts 0..4 are the built-in ones; cells wider than a width entry can hold are refused.
    int32_t n = width / 32;
    if (font < ZB_NDEFFONTS || font >= ZB_NFONTS || !pixels || n < 1 || n > 127 || height < n) return;
    int32_t cellrows = height / n;
    if (cellrows > 8) cellrows = 8;  // 256 codes
    int32_t ncells = 32 * cellrows;

    int32_t* starts = (int32_t*)calloc(256, sizeof(int32_t));
    int8_t* widths = (int8_t*)calloc(256, sizeof(int8_t));
    int32_t h = n < 2 ? 0 : zb_fontheight(pixels, width, n, cellrows);
    for (int32_t c = 32; c < ncells; c++) widths[c] = (int8_t)zb_cellwidth(pixels, width, n, c % 32, c / 32);
    widths[32] = ncells > 33 ? widths[33] : 0;  // the space is as wide as '!'

    size_t total = 0;
    for (int32_t c = 0; c < 256; c++) total += 2 * (size_t)h * widths[c];
    uint16_t* glyphs = (uint16_t*)malloc((total ? total : 1) * sizeof(uint16_t));

    // Each glyph: its colour pixels, then a mask block of the same size.
    size_t at = 0;
    for (int32_t c = 32; c < ncells; c++) {
        starts[c] = (int32_t)at;
        int32_t w = widths[c];
        size_t size = (size_t)h * w;
        for (int32_t r = 0; r < h; r++) {
            for (int32_t x = 0; x < w; x++) {
                uint16_t p = pixels[(size_t)((c / 32) * n + r) * width + (c % 32) * n + x];
                glyphs[at + (size_t)r * w + x] = p;
                glyphs[at + size + (size_t)r * w + x] = p == zb_transpcolor ? 0x0000 : 0xFFFF;
            }
        }
        at += 2 * size;
    }

    ZB_Font* f = (ZB_Font*)malloc(sizeof(ZB_Font));
    f->pixels = glyphs;
    f->starts = starts;
    f->widths = widths;
    f->height = (uint8_t)h;
    if (zb_fonts[font]) {  // a font made again replaces the old one
        free(zb_fonts[font]->pixels);
        free(zb_fonts[font]->starts);
        free(zb_fonts[font]->widths);
        free(zb_fonts[font]);
    }
    zb_fonts[font] = f;
    zb_fontpng[font] = 0;
}

void ZB_SetTextFontGif(uint8_t font, const uint8_t* gif, size_t size) {
    if (!gif || size < 10) return;
    int32_t w = gif[6] | gif[7] << 8;
    int32_t h = gif[8] | gif[9] << 8;
    if (w < 32 || h < 1 || w > 32767) return;

    // Parts of the screen no frame covers stay transparent.
    size_t npixels = (size_t)w * h;
    uint16_t* pixels = (uint16_t*)malloc(npixels * sizeof(uint16_t));
    for (size_t i = 0; i < npixels; i++) pixels[i] = zb_transpcolor;
    if (DecodeGif(gif, size, pixels, nullptr, 1, (int16_t)w) == 0) ZB_TextFont16bit(font, pixels, w, h);
    free(pixels);
}
