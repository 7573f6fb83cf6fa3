// Text layers: 256 text slots per layer, each a list of laid-out letters that the
// composition copies from its font. Layout (wrapping, alignment, the letter limit)
// happens once, when a text is set; drawing is one letter blit per stored letter.
#include <cstdlib>
#include <cstring>

#include "ZBlib.h"
#include "assets.h"

ZB_Font* zb_fonts[ZB_NFONTS];
uint8_t zb_fontpng[ZB_NFONTS];
const ZB_FontDesc* zb_deffonts[ZB_NDEFFONTS] = {&zb_text0, &zb_text1, &zb_text2, &zb_text3, &zb_text4};
int32_t zb_deffontsize[ZB_NDEFFONTS] = {zb_text_packedsize[0], zb_text_packedsize[1], zb_text_packedsize[2],
                                        zb_text_packedsize[3], zb_text_packedsize[4]};
ZB_TextInfo zb_textinfo = {0, 1, 0, 32, 0, 0};
ZB_Text* ZB_TextSlot[ZB_NBG];
ZB_LetterList ZB_LetterPos;

// ---------------------------------------------------------------------------------
// Layers and slots
// ---------------------------------------------------------------------------------

static ZB_Text* zb_textslots(uint8_t layer) { return layer < ZB_NBG ? ZB_TextSlot[layer] : nullptr; }

void ZB_LoadTextBg(uint8_t layer) {
    if (layer >= ZB_NBG) return;
    if (!ZB_TextSlot[layer]) ZB_TextSlot[layer] = (ZB_Text*)calloc(ZB_NTEXTSLOTS, sizeof(ZB_Text));
    ZB_BgDelete(layer);  // a former text layer is reset through ZB_ResetTextBg

    ZB_Bg* bg = &zb_bg[layer];
    bg->active = 1;
    bg->type = 2;
    bg->alpha = 32;
    bg->opaque = 0;
    bg->prio = layer;
    bg->x = 0;
    bg->y = 0;

    zb_textinfo.window = 0;
    zb_textinfo.layer = layer;
    ZB_LetterPos.count = 0;
}

void ZB_ResetTextBg(uint8_t layer) {
    ZB_Text* slots = zb_textslots(layer);
    if (!slots) return;
    for (int i = 0; i < ZB_NTEXTSLOTS; i++) {
        slots[i].count = 0;
        free(slots[i].letters);
        slots[i].letters = nullptr;
        slots[i].capacity = 0;
    }
}

void ZB_ClearText(uint8_t slot) {
    ZB_Text* slots = zb_textslots(zb_textinfo.layer);
    if (slots) slots[slot].count = 0;  // the letter array stays for the next text
}

// ---------------------------------------------------------------------------------
// Fonts
// ---------------------------------------------------------------------------------

void zb_textdecompress(uint8_t font) {
    if (font >= ZB_NDEFFONTS || zb_fonts[font]) return;
    const ZB_FontDesc* desc = zb_deffonts[font];
    int32_t npixels = 8 * zb_deffontsize[font];

    ZB_Font* f = (ZB_Font*)malloc(sizeof(ZB_Font));
    f->pixels = (uint16_t*)malloc((size_t)npixels * sizeof(uint16_t));
    for (int32_t i = 0; i < npixels; i++) f->pixels[i] = (desc->packed[i >> 3] >> (i & 7)) & 1 ? 0xFFFF : 0x0000;
    // The tables stay in the program's constant data; the record only points at them.
    f->starts = (int32_t*)desc->starts;
    f->widths = (int8_t*)desc->widths;
    f->height = (uint8_t)desc->height;
    zb_fonts[font] = f;
}

void zb_cleanfonts() {
    for (int i = 0; i < ZB_NFONTS; i++) {
        ZB_Font* f = zb_fonts[i];
        if (!f) continue;
        free(f->pixels);
        if (i >= ZB_NDEFFONTS) {
            free(f->starts);
            free(f->widths);
        }
        free(f);
        zb_fonts[i] = nullptr;
    }
}

// ---------------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------------

static void zb_storeletter(uint8_t c, int32_t x, int32_t y) {
    ZB_Letter* l = &ZB_LetterPos.letter[ZB_LetterPos.count++];
    l->c = c;
    l->x = (int16_t)x;
    l->y = (int16_t)y;
}

// Spreads the free pixels of a finished line over its letters: one more pixel after
// every letter while there are pixels enough, the rest shared out at the spaces
// (rounded to nearest, the last counted space taking what is left).
static void zb_justify(int32_t s, int32_t e, int32_t free) {
    if (free < 0) return;  // an overfull line (runs of spaces past the edge) stays as laid out
    ZB_Letter* l = ZB_LetterPos.letter;
    int32_t gaps = (uint8_t)(e - s - 1);
    int32_t extra = 0;
    if (gaps < free) {
        free -= gaps;
        extra = 1;
    }
    int32_t spaces = 0;
    for (int32_t i = s; i < e - 1; i++) spaces += l[i].c == ' ';

    int32_t shift = 0;
    for (int32_t i = s; i < e; i++) {
        shift += extra;
        l[i].x = (int16_t)(l[i].x + shift);
        if (l[i].c == ' ' && free != 0 && spaces != 0) {
            int32_t k = (free + spaces / 2) / spaces;
            shift += k;
            free -= k;
            spaces--;
        }
    }
}

void ZB_DoAlign(uint16_t first, int16_t penx, int16_t x2, uint8_t breakchar, uint8_t align) {
    int32_t free = x2 - penx + 1;
    int32_t shift = 0;
    if (align == 1) shift = free + 1;
    if (align == 2) shift = (free + 1) >> 1;  // half, rounded up
    if (align == 3 && breakchar != 0) zb_justify(first, ZB_LetterPos.count, free);
    if (shift == 0) return;
    for (int32_t i = first; i < ZB_LetterPos.count; i++)
        ZB_LetterPos.letter[i].x = (int16_t)(ZB_LetterPos.letter[i].x + shift);
}

void ZB_DoLetterPos(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const char* text, uint8_t font,
                    uint8_t alpha, int8_t spacing, int8_t linegap, int8_t align, int32_t maxlen) {
    (void)alpha;
    ZB_LetterList* lp = &ZB_LetterPos;
    lp->count = 0;
    lp->letter[0] = {0, x1, y1};
    const ZB_Font* f = font < ZB_NFONTS ? zb_fonts[font] : nullptr;
    const uint8_t* t = (const uint8_t*)text;
    if (!f || !t) return;

    // Up to 200 letters past maxlen are laid out, so that the kept ones stand where
    // they stand in the longer text; never more than the letter list can hold.
    int64_t limit = (int64_t)maxlen + (align == 0 || align == 3 ? 200 : 100);
    if (limit > ZB_NLETTERPOS - 1) limit = ZB_NLETTERPOS - 1;
    if (limit <= 0 || t[0] == 0) return;

    const int8_t* widths = f->widths;
    auto adv = [&](uint8_t c) -> int32_t { return (uint8_t)(spacing + widths[c]); };
    const int32_t h = f->height;
    const int32_t wspace = widths[(uint8_t)' '];
    int32_t cx = x1, cy = y1;
    int32_t s = 0;  // first letter of the current line
    bool stopped = false;
    int32_t j = 0;
    int32_t lastbreak = -1;  // text position of the latest line break

    for (; j < limit && t[j] != 0; j++) {
        uint8_t c = t[j];
        uint8_t b;  // the break character
        if (c == 10) {
            zb_storeletter(c, cx, cy);  // width 0: draws nothing
            if (j > 0 && t[j - 1] == ' ') cx -= wspace;
            b = 10;
        } else if (c == ' ' || cx + adv(c) <= x2) {
            zb_storeletter(c, cx, cy);
            cx += adv(c);
            continue;
        } else if (j > 0 && t[j - 1] == ' ') {
            // The word starts with this letter: it opens the next line.
            cx -= 1 + wspace;  // takes the line's trailing space off the pen
            b = c;
        } else {
            int32_t w = j;  // first letter of the word
            while (w > 0 && t[w - 1] != ' ' && t[w - 1] != 10) w--;
            if (w > 0 && t[w - 1] == ' ') {
                // Take the word's letters back off this line and move the word down.
                while (j > w && lp->count > s) {
                    lp->count--;
                    cx -= adv(lp->letter[lp->count].c);
                    j--;
                }
                c = t[j];
                cx -= 1 + wspace;
                b = c;
            } else if (lp->count > s) {
                // A word with no space before it (it starts the text or a new line) is
                // wider than the box: it is broken at this letter instead.
                b = c;
            } else {
                // Not even one letter fits an empty line: place it anyway, so that the
                // text moves on.
                zb_storeletter(c, cx, cy);
                cx += adv(c);
                continue;
            }
        }

        // Break the line with b. A word too wide for the box breaks every line at the
        // same place; when lines do not move down (h + linegap <= 0) the box would
        // never fill, so that counts as full too.
        if (cy + 2 * h > y2 || (j == lastbreak && h + linegap <= 0)) {
            stopped = true;  // the next line would pass y2
            break;
        }
        lastbreak = j;
        ZB_DoAlign((uint16_t)s, (int16_t)cx, x2, b == 10 ? 0 : b, (uint8_t)align);
        cy += h + linegap;
        s = lp->count;
        if (b > 32) {
            zb_storeletter(b, x1, cy);
            cx = x1 + adv(b);
        } else {
            cx = x1;
        }
    }

    if (!stopped && j > 0 && t[j - 1] == ' ') cx -= wspace;
    // The last line is justified only when the box is full; otherwise it stays left.
    uint8_t full = cy + 2 * h > y2;
    ZB_DoAlign((uint16_t)s, (int16_t)cx, x2, full, (uint8_t)align);
    lp->letter[lp->count] = {0, (int16_t)cx, (int16_t)cy};
}

// ---------------------------------------------------------------------------------
// Setting and drawing texts
// ---------------------------------------------------------------------------------

int16_t ZB_CreateTextEx(uint8_t layer, uint8_t slot, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                        const char* text, uint16_t color, uint8_t font, uint8_t alpha, int8_t spacing,
                        int8_t linegap, int8_t align, uint8_t window, int32_t maxlen) {
    ZB_Text* slots = zb_textslots(layer);
    if (!slots || font >= ZB_NFONTS) return 0;
    if (!zb_fonts[font]) {
        if (font >= ZB_NDEFFONTS) return 0;
        zb_textdecompress(font);
    }

    ZB_Text* st = &slots[slot];
    st->font = font;
    st->spacing = spacing;
    st->linegap = linegap;
    st->align = align;
    st->alpha = alpha;
    st->window = window < ZB_NWINDOWS ? window : 0;  // it indexes the clip windows
    st->color = color;

    ZB_DoLetterPos(x1, y1, x2, y2, text ? text : "", font, alpha, spacing, linegap, align, maxlen);
    int32_t n = ZB_LetterPos.count;
    if (maxlen < n) n = maxlen < 0 ? 0 : maxlen;
    ZB_LetterPos.count = n;

    if (!st->letters || n > st->capacity) {
        free(st->letters);
        st->capacity = (uint16_t)(n + 16);
        st->letters = (ZB_Letter*)malloc((st->capacity + 1) * sizeof(ZB_Letter));
    }
    st->x1 = x1;
    st->y1 = y1;
    st->x2 = x2;
    st->y2 = y2;
    memcpy(st->letters, ZB_LetterPos.letter, (size_t)n * sizeof(ZB_Letter));
    st->count = n;
    return (int16_t)n;
}

int64_t zb_textbottom(uint8_t layer) {
    const ZB_Text* slots = zb_textslots(layer);
    int64_t bottom = INT32_MIN;
    for (int i = 0; slots && i < ZB_NTEXTSLOTS; i++) {
        const ZB_Text* st = &slots[i];
        if (st->count <= 0 || st->alpha == 0) continue;
        const ZB_Font* f = zb_fonts[st->font];
        if (!f) continue;
        for (int32_t k = 0; k < st->count; k++) {
            int64_t last = (int64_t)st->letters[k].y + f->height - 1;
            if (last > bottom) bottom = last;
        }
    }
    return bottom;
}

void zb_drawtextslot(const ZB_Text* st) {
    zb_curwindow = st->window;
    zb_cursprite = -1;
    if (st->count <= 0 || st->alpha == 0) return;
    const ZB_Font* f = zb_fonts[st->font];
    if (!f) return;  // fonts freed since the text was set

    for (int32_t k = 0; k < st->count; k++) {
        const ZB_Letter* l = &st->letters[k];
        int32_t w = f->widths[l->c];
        if (w <= 0) continue;
        if (st->font < ZB_NDEFFONTS) {
            const uint16_t* glyph = (const uint16_t*)((const uint8_t*)f->pixels + f->starts[l->c]);
            ZB_CopyPlainLetter(glyph, st->color, w, f->height, l->x, l->y, st->alpha);
        } else if (zb_fontpng[st->font]) {
            ZB_CopyLetter24bit(f->pixels + f->starts[l->c], 1, w, f->height, l->x, l->y, st->alpha);
        } else {
            ZB_CopyLetter(f->pixels + f->starts[l->c], 1, w, f->height, l->x, l->y, st->alpha);
        }
    }
}

void ZB_ShowTextBg(uint8_t layer) {
    ZB_Text* slots = zb_textslots(layer);
    if (!slots) return;
    for (int i = 0; i < ZB_NTEXTSLOTS; i++) zb_drawtextslot(&slots[i]);
}
