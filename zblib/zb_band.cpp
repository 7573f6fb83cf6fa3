// The kept band: rows (such as a menu bar) that a refresh leaves as they are when
// nothing drawn in them changed since they were last composed.
//
// Composition is separable by rows when no sprite or layer straddles the band's top
// edge: the band's pixels are then the backdrop and the sprites lying wholly inside it.
// A copy of what decides them (those sprites' records in draw order, the windows, the
// colours, the range of priorities), compared with the last frame's, tells whether
// composing the band again would give the same pixels. Sprite images are taken as
// unchanged while their pointers are.
#include <cstdlib>
#include <cstring>

#include "ZBlib.h"

static ZB_Rect zb_band = {0, 1, 0, 0};  // y1 > y2: no band
static uint8_t zb_bandvalid = 0;        // the buffer's band holds what the last copy describes

// The bytes that decide the band's pixels: this frame's and the last one's.
struct zb_bandcopy {
    uint8_t* bytes;
    uint32_t used, room;
    uint8_t full;  // an allocation failed: the copy is incomplete
};
static zb_bandcopy zb_bandcopies[2];
static uint8_t zb_bandnow = 0;

void ZB_SetKeptBand(int16_t y1, int16_t y2) {
    zb_band = {0, y1, ZB_WIDTH - 1, y2};
    zb_bandvalid = 0;
}

void zb_bandforget() { zb_bandvalid = 0; }

static __attribute__((noinline)) int zb_bandgrow(zb_bandcopy& c, uint32_t n) {
    uint32_t room = c.room ? c.room : 4096;
    while (room < c.used + n) room *= 2;
    uint8_t* bytes = (uint8_t*)realloc(c.bytes, room);
    if (!bytes) {
        c.full = 1;
        return 0;
    }
    c.bytes = bytes, c.room = room;
    return 1;
}

// Appends n bytes to the copy.
static inline void zb_bandkeep(zb_bandcopy& c, const void* data, uint32_t n) {
    if (c.used + n > c.room && !zb_bandgrow(c, n)) return;
    memcpy(c.bytes + c.used, data, n);
    c.used += n;
}

int16_t zb_bandtop() { return zb_band.y1; }

int zb_bandset() { return zb_band.y1 <= zb_band.y2; }

int16_t zb_bandbottom() { return zb_band.y2; }

int zb_bandholds(const ZB_SpriteObject* s) { return s->y - (s->h >> 1) >= zb_band.y1; }

// Rows a sprite may write: top .. top + h - 1 (its clip rectangle only narrows them).
static int zb_bandsprite(const ZB_SpriteObject* s, zb_bandcopy& c, int16_t n) {
    int32_t top = s->y - (s->h >> 1);
    if (top + s->h - 1 < zb_band.y1) return 1;  // wholly above the band
    if (top < zb_band.y1 || s->animon) return 0;  // straddles it, or changes as it is drawn
    zb_bandkeep(c, &n, sizeof n);
    zb_bandkeep(c, s, sizeof *s);
    return 1;
}

// Whether a vector object may write a pixel of the band inside window w: its bounds,
// widened for the rounding of the line clip and the second pixel of an anti-aliased
// pair, or by a circle's radius.
static int zb_bandvect(const zb_vectObject* o, const ZB_Rect& w) {
    int64_t m, x1, y1, x2, y2;
    switch (o->type) {
        case 0: m = 3; break;
        case 1:
        case 2: m = 1; break;
        case 3: m = (int64_t)o->size + 2; break;
        default: return 0;
    }
    if (o->type == 3) {
        x1 = x2 = o->x1;
        y1 = y2 = o->y1;
    } else {
        x1 = o->x1 < o->x2 ? o->x1 : o->x2;
        x2 = o->x1 < o->x2 ? o->x2 : o->x1;
        y1 = o->y1 < o->y2 ? o->y1 : o->y2;
        y2 = o->y1 < o->y2 ? o->y2 : o->y1;
    }
    int64_t top = w.y1 > zb_band.y1 ? w.y1 : zb_band.y1;
    // The line clip drops a line with both ends left of the window or both at or right
    // of its last column before anything else.
    int64_t left = w.x1 > 0 ? w.x1 : 0, right = w.x2 < ZB_WIDTH - 1 ? w.x2 : ZB_WIDTH - 1;
    if (o->type == 0 && (x2 < left || x1 >= right)) return 0;
    return y2 + m >= top && y1 - m <= w.y2 && x2 + m >= w.x1 && x1 - m <= w.x2;
}

// A circle's two poles are held to the screen, not to its window: one may land in the
// band from a layer whose window ends above it.
static int zb_bandpole(const zb_vectObject* o) {
    if (o->type != 3) return 0;
    int64_t cx = (int16_t)o->x1, cy = (int16_t)o->y1, r = o->size;
    if (cx < 0 || cx >= ZB_WIDTH) return 0;
    auto inband = [](int64_t y) { return y >= zb_band.y1 && y <= zb_band.y2; };
    return inband(cy + r) || inband(cy - r);
}

static int zb_bandpoles(const ZB_Bg& bg) {
    if (!zb_dovecto) return 0;
    for (const zb_vectObject* o = bg.vecto; o; o = o->next)
        if (zb_bandpole(o)) return 1;
    return 0;
}

// A layer is harmless when nothing of it can reach the band's rows.
// A text layer's slots choose their own windows, and its objects are drawn in the last
// slot's: for such a layer only the whole buffer bounds them.
static int zb_bandlayer(uint8_t layer) {
    static const ZB_Rect whole = {0, 0, ZB_WIDTH - 1, ZB_MAXHEIGHT - 1};
    const ZB_Bg& bg = zb_bg[layer];
    const ZB_Rect& w = bg.type == 2 ? whole : zb_truewindow[bg.window];
    if (w.y2 < zb_band.y1) return !zb_bandpoles(bg);
    if (bg.type == 0 || bg.type == 3) {
        if ((int64_t)bg.y + bg.height - 1 >= zb_band.y1) return 0;
    } else if (bg.type == 2) {
        if (zb_textbottom(layer) >= zb_band.y1) return 0;
    } else if (bg.type != 255) {
        return 0;
    }
    if (!zb_dovecto) return 1;
    // Most objects end well above the band: a line's ends alone tell.
    int32_t clear = zb_band.y1 - 3;
    for (const zb_vectObject* o = bg.vecto; o; o = o->next) {
        if (o->type == 0 && o->y1 < clear && o->y2 < clear) continue;
        if (zb_bandvect(o, w) || zb_bandpole(o)) return 0;
    }
    return 1;
}

int zb_bandcheck(uint16_t from, uint16_t to) {
    const ZB_Rect& r = zb_refreshlimits;
    if (zb_band.y1 > zb_band.y2) return 0;
    // The fade blends its own rectangle whatever the refresh rectangle is.
    int faded = zb_fade.level != 32 && zb_fade.y2 >= zb_band.y1 && zb_fade.prio >= from && zb_fade.prio <= to;
    if (faded) zb_bandvalid = 0;
    if (r.y2 < zb_band.y1) {
        // The band is not composed and stays as it is, unless a circle's pole lands in it.
        for (int32_t p = to < prio_high ? to : prio_high; zb_bandvalid && p >= from && p >= prio_low; --p)
            for (uint8_t b = prio_nbg[p]; b != 255; b = prio_nextbg[b])
                if (zb_bandpoles(zb_bg[b])) zb_bandvalid = 0;
        return 0;
    }
    if (r.x1 != 0 || r.x2 != ZB_WIDTH - 1 || r.y1 >= zb_band.y1 || r.y2 != zb_band.y2 || !zb_backdrop) {
        zb_bandvalid = 0;
        return 0;
    }
    zb_bandcopy& c = zb_bandcopies[zb_bandnow];
    const zb_bandcopy& last = zb_bandcopies[zb_bandnow ^ 1];
    c.used = 0, c.full = 0;
    zb_bandkeep(c, &from, sizeof from);
    zb_bandkeep(c, &to, sizeof to);
    zb_bandkeep(c, &zb_bgcolor, sizeof zb_bgcolor);
    zb_bandkeep(c, &zb_transpcolor, sizeof zb_transpcolor);
    zb_bandkeep(c, zb_window, sizeof zb_window);
    int safe = !faded;
    // Only the priorities that have members draw anything (the fade is seen above).
    int32_t high = to < prio_high ? to : prio_high, low = from > prio_low ? from : prio_low;
    for (int32_t p = high; safe && p >= low; --p) {
        for (uint8_t b = prio_nbg[p]; safe && b != 255; b = prio_nextbg[b]) safe = zb_bandlayer(b);
        for (int16_t n = prio_nsprite[p]; safe && n != -1; n = prio_nextsprite[n])
            safe = zb_bandsprite(zb_sprites[n], c, n);
    }
    if (!safe || c.full) {
        zb_bandvalid = 0;
        return 0;
    }
    int kept = zb_bandvalid && c.used == last.used && memcmp(c.bytes, last.bytes, c.used) == 0;
    zb_bandnow ^= 1;
    zb_bandvalid = 1;
    return kept;
}
