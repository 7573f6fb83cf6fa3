// Composing only what changed. Each frame lists what it draws, in drawing order: every
// vector object, text slot, sprite and layer picture, with the rectangle of pixels it
// may write and the record it is drawn from. Against the list of the frame before, the
// rectangles of whatever appeared, went or changed are the damage. Outside them both
// frames draw the same things in the same order onto the same backdrop, so the back
// buffer, which still holds the frame before, is already right there; inside them the
// frame is composed as a whole composition would, each drawer held to the damage by
// zb_drawlimit (and lines and circles by zb_drawmask), which cut writes only.
//
// Whatever cannot be bounded this way (a fade, no backdrop, a circle reaching outside
// the refresh rectangle, an unknown vector drawer, a change of the refresh rectangle,
// the windows or the colours) makes the frame composed whole, as are the first frame
// and the one after a direct composition.
#include <cstdlib>
#include <cstring>

#include "ZBlib.h"
#include "zb_vecto_internal.h"

enum { ZB_DMG_VECT, ZB_DMG_TEXT, ZB_DMG_SPRITE, ZB_DMG_PICTURE, ZB_DMG_FADE };

struct zb_dmgitem {
    ZB_Rect r;          // the pixels it may write, inclusive; empty when x1 > x2 or y1 > y2
    uint8_t kind;
    uint8_t changing;   // drawn differently every frame (an animation, a layer's picture)
    uint8_t window;     // the clip window it is drawn in
    uint8_t layer;
    uint8_t inband;     // a sprite left to the kept band
    uint8_t still;      // as the last frame's item at its place: the same, or both left to the band
    int16_t sprite;
    uint32_t off, len;  // the bytes of its record in the list's store (sprites, texts)
    uint64_t key[3];    // a vector object's record, packed
    const void* what;   // the vector object or text slot, for drawing it this frame
};

struct zb_dmglist {
    zb_dmgitem* items;
    uint32_t n, cap;
    uint8_t* bytes;
    uint32_t used, room;
    uint32_t animated;  // sprites whose animations move on as they are drawn
    uint32_t still;     // items still as the last frame's at their place
    uint8_t full;       // an allocation failed: the list is incomplete
};

// Everything besides the items that shapes the picture.
struct zb_dmgcontext {
    uint16_t from, to;
    ZB_Rect area;  // the refresh rectangle inside the buffer
    ZB_Rect windows[ZB_NWINDOWS];
    uint16_t bgcolor, transpcolor;
    uint8_t backdrop, wulines;
    int16_t height;
    void (*dovecto)(uint8_t);
};

// The damage is kept as tiles of 8 x 8 pixels: one word for each 8 rows, bit c for
// columns 8c .. 8c + 7. Lines and circles are drawn once, held to the tiles; the other
// drawers and the backdrop are drawn into the runs of damaged tiles of each tile row.
static const int ZB_DMGROWS = ZB_MAXHEIGHT / 8;
static const int ZB_DMGRUNS = ZB_DMGROWS * (ZB_WIDTH / 16);  // at most 15 runs a row
static const ZB_Rect zb_dmgwhole = {0, 0, ZB_WIDTH - 1, ZB_MAXHEIGHT - 1};

static zb_dmglist zb_dmglists[2];
static uint8_t zb_dmgon = 0;         // set by the program: see ZB_SetComposeChanges
static uint8_t zb_dmgnow = 0;        // the list being built; the other is the last frame's
static uint8_t zb_dmgvalid = 0;      // the buffer holds the last frame's list, composed
static zb_dmgcontext zb_dmglast;     // and its context
static uint32_t zb_dmgtiles[ZB_DMGROWS];
static ZB_Rect zb_dmgruns[ZB_DMGRUNS];
static uint16_t zb_dmgrow[ZB_DMGROWS + 1];  // tile row t's runs: zb_dmgrow[t] .. zb_dmgrow[t + 1] - 1
static int zb_dmglastwindow = -1;    // the window the last drawer shown set, -1 none
static uint8_t zb_dmgunbounded = 0;  // something in this frame cannot be bounded
// After a frame with much damage the next ones are composed whole without their lists
// (zb_dmgrest of them), longer each time it happens again (zb_dmgpause, up to 64), so
// that a scene where most things move pays little for looking.
static uint8_t zb_dmgrest = 0, zb_dmgpause = 1;

void (*zb_aftercompose)(int bydamage) = nullptr;

void zb_damageforget() { zb_dmgvalid = 0; }

void ZB_SetComposeChanges(uint8_t on) {
    zb_dmgon = on;
    zb_dmgvalid = 0;
    zb_dmgrest = 0, zb_dmgpause = 1;
}

// ---------------------------------------------------------------------------------
// Rectangles and tiles
// ---------------------------------------------------------------------------------

static int zb_dmgempty(const ZB_Rect& r) { return r.x1 > r.x2 || r.y1 > r.y2; }

static int64_t zb_dmgmax(int64_t a, int64_t b) { return a > b ? a : b; }
static int64_t zb_dmgmin(int64_t a, int64_t b) { return a < b ? a : b; }

// The part of x1..x2, y1..y2 inside `within` (an empty rectangle when none).
static ZB_Rect zb_dmgcut(int64_t x1, int64_t y1, int64_t x2, int64_t y2, const ZB_Rect& within) {
    ZB_Rect r = {(int16_t)zb_dmgmax(x1, within.x1), (int16_t)zb_dmgmax(y1, within.y1),
                 (int16_t)zb_dmgmin(x2, within.x2), (int16_t)zb_dmgmin(y2, within.y2)};
    if (zb_dmgempty(r)) r = {1, 1, 0, 0};
    return r;
}

static int zb_dmgmeet(const ZB_Rect& a, const ZB_Rect& b) {
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

static int64_t zb_dmgarea(const ZB_Rect& r) { return (int64_t)(r.x2 - r.x1 + 1) * (r.y2 - r.y1 + 1); }

// Bits of tile columns c1..c2.
static uint32_t zb_dmgbits(int32_t c1, int32_t c2) { return (uint32_t)((2ull << c2) - (1ull << c1)); }

// Adds the tiles of r (inside the buffer) to the damage.
static void zb_dmgmark(const ZB_Rect& r) {
    if (zb_dmgempty(r)) return;
    uint32_t bits = zb_dmgbits(r.x1 >> 3, r.x2 >> 3);
    for (int32_t t = r.y1 >> 3; t <= r.y2 >> 3; t++) zb_dmgtiles[t] |= bits;
}

// Whether any tile of r is damaged.
static int zb_dmgdamaged(const ZB_Rect& r) {
    if (zb_dmgempty(r)) return 0;
    uint32_t bits = zb_dmgbits(r.x1 >> 3, r.x2 >> 3), any = 0;
    for (int32_t t = r.y1 >> 3; t <= r.y2 >> 3; t++) any |= zb_dmgtiles[t] & bits;
    return any != 0;
}

// Keeps the damaged tiles that meet `within`, and lists the runs of them along each
// tile row, cut to it. Returns the pixels the runs cover.
static int64_t zb_dmgrunsin(const ZB_Rect& within) {
    uint32_t cols = zb_dmgbits(within.x1 >> 3, within.x2 >> 3);
    int n = 0;
    int64_t area = 0;
    for (int t = 0; t < ZB_DMGROWS; t++) {
        zb_dmgrow[t] = (uint16_t)n;
        if (t < within.y1 >> 3 || t > within.y2 >> 3) zb_dmgtiles[t] = 0;
        uint32_t m = zb_dmgtiles[t] &= cols;
        while (m) {  // each run: its first tile, then the first clear one after it
            int c = __builtin_ctz(m);
            int e = c + __builtin_ctzll(~((uint64_t)m >> c)) - 1;
            m &= ~zb_dmgbits(c, e);
            ZB_Rect r = zb_dmgcut(8 * c, 8 * t, 8 * e + 7, 8 * t + 7, within);
            zb_dmgruns[n++] = r;
            area += zb_dmgarea(r);
        }
    }
    zb_dmgrow[ZB_DMGROWS] = (uint16_t)n;
    return area;
}

// ---------------------------------------------------------------------------------
// The list of a frame
// ---------------------------------------------------------------------------------

// Room for more items; 0 when an allocation failed (the list is then incomplete).
static __attribute__((noinline)) int zb_dmggrow(zb_dmglist& l) {
    uint32_t cap = l.cap ? 2 * l.cap : 1024;
    zb_dmgitem* items = (zb_dmgitem*)realloc(l.items, cap * sizeof *items);
    if (!items) {
        l.full = 1;
        return 0;
    }
    l.items = items, l.cap = cap;
    return 1;
}

static inline zb_dmgitem* zb_dmgnew(zb_dmglist& l, uint8_t kind, const ZB_Rect& r) {
    if (l.n == l.cap && !zb_dmggrow(l)) return nullptr;
    zb_dmgitem* it = &l.items[l.n++];
    *it = {r, kind, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0}, nullptr};
    return it;
}

// Appends n bytes to the item's record.
static void zb_dmgkeep(zb_dmglist& l, zb_dmgitem* it, const void* data, uint32_t n) {
    if (l.used + n > l.room) {
        uint32_t room = l.room ? l.room : 16384;
        while (room < l.used + n) room *= 2;
        uint8_t* bytes = (uint8_t*)realloc(l.bytes, room);
        if (!bytes) {
            l.full = 1;
            return;
        }
        l.bytes = bytes, l.room = room;
    }
    if (it->len == 0) it->off = l.used;
    memcpy(l.bytes + l.used, data, n);
    l.used += n;
    it->len += n;
}

// The windows' rectangles inside the buffer (they already lie inside the refresh
// rectangle), worked out once a frame.
static ZB_Rect zb_dmgwindows[ZB_NWINDOWS];

static const ZB_Rect& zb_dmgwindow(uint8_t w) { return zb_dmgwindows[w & (ZB_NWINDOWS - 1)]; }

// The last frame's list when it was built in the same context (refresh rectangle,
// windows, colours, drawer): equal records then give equal rectangles. Null otherwise.
static const zb_dmglist* zb_dmgprev = nullptr;

// The last frame's item at the place the next item of l takes, if of the same kind.
// Most frames list the same things in the same order, so looking there alone finds
// nearly every item that stayed, and it lends its rectangle.
static const zb_dmgitem* zb_dmgpeer(const zb_dmglist& l, uint8_t kind) {
    if (!zb_dmgprev || l.n >= zb_dmgprev->n) return nullptr;
    const zb_dmgitem* p = &zb_dmgprev->items[l.n];
    return p->kind == kind && !p->changing ? p : nullptr;
}

// A vector object's record, packed: what decides its pixels besides its layer's.
static void zb_dmgvectkey(const zb_vectObject* o, uint32_t a, uint8_t w, uint64_t key[3]) {
    key[0] = (uint32_t)o->x1 | (uint64_t)(uint32_t)o->y1 << 32;
    key[1] = (uint32_t)o->x2 | (uint64_t)(uint32_t)o->y2 << 32;
    // A line is drawn at full colour in color2 alone; its other fields are not set
    // when it is made and keep what the record's last use left.
    if (o->type == 0)
        key[2] = (uint64_t)o->color2 << 40 | (uint64_t)w << 56;
    else
        key[2] = o->type | (uint64_t)a << 8 | (uint64_t)o->size << 16 | (uint64_t)o->color1 << 24 |
                 (uint64_t)o->color2 << 40 | (uint64_t)w << 56;
}

static void zb_dmgvect(zb_dmglist& l, const ZB_Bg& bg, uint8_t layer, const zb_vectObject* o, uint8_t w,
                       const ZB_Rect& area) {
    uint32_t a = zb_vectalpha(bg, o);  // as zb_drawvect draws it
    if (a == 0) return;
    if (o->type == 2 && a != 32) return;  // a gradient is never translucent
    uint64_t key[3];
    zb_dmgvectkey(o, a, w, key);
    // A line, rectangle or gradient packed as the one at its place last frame keeps its
    // rectangle, whichever record it is drawn from (lists are made again every frame).
    // A circle's rectangle is cheap, and also tells whether it can be bounded.
    const zb_dmgitem* peer = zb_dmgpeer(l, ZB_DMG_VECT);
    int packed = peer && !memcmp(peer->key, key, sizeof key);
    if (packed && o->type <= 2) {
        zb_dmgitem* it = zb_dmgnew(l, ZB_DMG_VECT, peer->r);
        if (!it) return;
        it->layer = layer, it->window = w, it->what = o, it->still = 1;
        l.still++;
        memcpy(it->key, key, sizeof key);
        return;
    }
    const ZB_Rect& win = zb_dmgwindow(w);
    ZB_Rect r;
    int64_t L = zb_dmgmin(o->x1, o->x2), R = zb_dmgmax(o->x1, o->x2);
    int64_t T = zb_dmgmin(o->y1, o->y2), B = zb_dmgmax(o->y1, o->y2);
    switch (o->type) {
        case 0: {
            // Ends inside the window (short of its right and bottom edges) are not
            // moved by the clip; others are clipped as the line will be.
            auto inside = [&](int32_t x, int32_t y) { return x >= win.x1 && x < win.x2 && y >= win.y1 && y < win.y2; };
            if (inside(o->x1, o->y1) && inside(o->x2, o->y2)) {
                r = zb_dmgcut(L, T, R, B, win);
                break;
            }
            zb_curwindow = w;
            ZB_Rect line;
            if (!zb_linebounds(o->x1, o->y1, o->x2, o->y2, &line)) return;
            r = zb_dmgcut(line.x1, line.y1, line.x2, line.y2, win);
            break;
        }
        case 1:
        case 2: r = zb_dmgcut(L, T, R, B, win); break;
        case 3: {
            // The poles and the fill's columns are held to the buffer, not the window:
            // a circle is bounded only while the whole of it lies in the refresh area.
            int64_t cx = (int16_t)o->x1, cy = (int16_t)o->y1, s = o->size;
            r = zb_dmgcut(cx - s, cy - s, cx + s, cy + s, zb_dmgwhole);
            ZB_Rect inside = zb_dmgcut(r.x1, r.y1, r.x2, r.y2, area);
            if (!zb_dmgempty(r) && (zb_dmgempty(inside) || memcmp(&inside, &r, sizeof r))) zb_dmgunbounded = 1;
            break;
        }
        default: return;  // draws nothing
    }
    zb_dmgitem* it = zb_dmgnew(l, ZB_DMG_VECT, r);
    if (!it) return;
    it->layer = layer;
    it->window = w;
    it->what = o;
    memcpy(it->key, key, sizeof key);
    it->still = packed && !memcmp(&peer->r, &r, sizeof r);
    l.still += it->still;
}

static void zb_dmgtext(zb_dmglist& l, const ZB_Text* st, uint8_t layer) {
    if (st->count <= 0 || st->alpha == 0) return;
    const ZB_Font* f = zb_fonts[st->font];
    if (!f) return;
    int64_t x1 = INT64_MAX, y1 = INT64_MAX, x2 = INT64_MIN, y2 = INT64_MIN;
    for (int32_t k = 0; k < st->count; k++) {
        const ZB_Letter& c = st->letters[k];
        int32_t w = f->widths[c.c];
        if (w <= 0) continue;
        x1 = zb_dmgmin(x1, c.x), x2 = zb_dmgmax(x2, (int64_t)c.x + w - 1);
        y1 = zb_dmgmin(y1, c.y), y2 = zb_dmgmax(y2, (int64_t)c.y + f->height - 1);
    }
    if (x1 > x2) return;  // no letter has a glyph
    zb_dmgitem* it = zb_dmgnew(l, ZB_DMG_TEXT, zb_dmgcut(x1, y1, x2, y2, zb_dmgwindow(st->window)));
    if (!it) return;
    it->layer = layer;
    it->window = st->window;
    it->what = st;
    struct {
        const ZB_Font* font;
        const uint16_t* pixels;
        int32_t count;
        uint16_t color;
        uint8_t id, alpha, window, png, height;
    } head;
    memset(&head, 0, sizeof head);
    head = {f, f->pixels, st->count, st->color, st->font, st->alpha, st->window, zb_fontpng[st->font], f->height};
    zb_dmgkeep(l, it, &head, sizeof head);
    zb_dmgkeep(l, it, st->letters, (uint32_t)(st->count * sizeof(ZB_Letter)));
}

// A layer's picture: a bitmap or a tile map, whose pixels may change in place, so it
// is composed again every frame over the whole of it.
static void zb_dmgpicture(zb_dmglist& l, const ZB_Bg& bg, uint8_t layer) {
    int64_t w = bg.width, h = bg.height;
    if (bg.type != 1 && (bg.format < 1 || bg.format > 2 || !bg.data)) return;
    zb_dmgitem* it = zb_dmgnew(l, ZB_DMG_PICTURE, zb_dmgcut(bg.x, bg.y, bg.x + w - 1, bg.y + h - 1,
                                                               zb_dmgwindow(bg.window)));
    if (!it) return;
    it->layer = layer;
    it->changing = 1;
}

static void zb_dmglayer(zb_dmglist& l, uint8_t b, const ZB_Rect& area) {
    const ZB_Bg& bg = zb_bg[b];
    if (bg.active != 1) return;  // linked, but ZB_ShowBg draws nothing
    uint8_t w = bg.window;
    if (bg.type == 0 || bg.type == 1 || bg.type == 3) zb_dmgpicture(l, bg, b);
    if (bg.type == 2 && ZB_TextSlot[b]) {
        const ZB_Text* slots = ZB_TextSlot[b];
        for (int i = 0; i < ZB_NTEXTSLOTS; i++)
            if (slots[i].count > 0) zb_dmgtext(l, &slots[i], b);  // most slots are empty
        w = ZB_TextSlot[b][ZB_NTEXTSLOTS - 1].window;  // the objects are drawn in the last slot's
    }
    zb_dmglastwindow = w;
    if (!zb_dovecto) return;
    if (zb_dovecto != zb_DoVect) {
        zb_dmgunbounded = 1;
        return;
    }
    for (const zb_vectObject* o = bg.vecto; o; o = o->next) zb_dmgvect(l, bg, b, o, w, area);
}

static void zb_dmgsprite(zb_dmglist& l, int16_t n, const ZB_Rect& band) {
    const ZB_SpriteObject* s = zb_sprites[n];
    int32_t left = s->x - (s->w >> 1), top = s->y - (s->h >> 1);
    ZB_Rect r = zb_dmgcut(left, top, (int64_t)left + s->w - 1, (int64_t)top + s->h - 1, zb_dmgwindow(s->window));
    const zb_dmgitem* peer = zb_dmgpeer(l, ZB_DMG_SPRITE);
    zb_dmgitem* it = zb_dmgnew(l, ZB_DMG_SPRITE, r);
    zb_dmglastwindow = s->window;
    if (!it) return;
    it->sprite = n;
    it->changing = s->animon;
    l.animated += s->animon != 0;
    // One that draws in the band's rows only is left to the band, which is kept or
    // composed whole: it is drawn, never compared.
    if (!zb_dmgempty(r) && r.y1 >= band.y1 && r.y2 <= band.y2 && !s->animon) {
        it->inband = 1;
        it->still = peer && peer->inband;
        l.still += it->still;
        return;
    }
    zb_dmgkeep(l, it, s, sizeof *s);  // its image is taken as unchanged while its pointer is
    it->still = peer && !s->animon && !peer->inband && peer->sprite == n && peer->len == it->len &&
                !memcmp(&peer->r, &r, sizeof r) && !memcmp(zb_dmgprev->bytes + peer->off, s, sizeof *s);
    l.still += it->still;
}

// The frame's list, in the composition's order.
static void zb_dmgbuild(zb_dmglist& l, uint16_t from, uint16_t to, const ZB_Rect& area) {
    l.n = 0, l.used = 0, l.animated = 0, l.still = 0, l.full = 0;
    for (int w = 0; w < ZB_NWINDOWS; w++) {
        const ZB_Rect& t = zb_truewindow[w];
        zb_dmgwindows[w] = zb_dmgcut(t.x1, t.y1, t.x2, t.y2, zb_dmgwhole);
    }
    zb_dmglastwindow = -1;
    uint8_t window = zb_curwindow;  // the line bounds look through it
    ZB_Rect band = zb_bandset() ? zb_dmgcut(0, zb_bandtop(), ZB_WIDTH - 1, zb_bandbottom(), zb_dmgwhole)
                                : ZB_Rect{1, 1, 0, 0};
    int32_t high = to < prio_high ? to : prio_high, low = from > prio_low ? from : prio_low;
    for (int32_t p = high; p >= low; --p) {
        for (uint8_t b = prio_nbg[p]; b != 255; b = prio_nextbg[b]) zb_dmglayer(l, b, area);
        for (int16_t n = prio_nsprite[p]; n != -1; n = prio_nextsprite[n]) zb_dmgsprite(l, n, band);
    }
    if (zb_fade.level != 32 && zb_fade.prio >= from && zb_fade.prio <= to) {
        // It blends its own rectangle, in the refresh area or not; once gone, the
        // pixels it blended are composed again.
        const ZB_Fade& f = zb_fade;
        zb_dmgitem* it = zb_dmgnew(l, ZB_DMG_FADE, zb_dmgcut(f.x1, f.y1, f.x2, f.y2, zb_dmgwhole));
        if (it) it->changing = 1;
        zb_dmgunbounded = 1;
    }
    zb_curwindow = window;
}

// ---------------------------------------------------------------------------------
// Damage and composition
// ---------------------------------------------------------------------------------

static int zb_dmgsame(const zb_dmglist& la, const zb_dmgitem& a, const zb_dmglist& lb, const zb_dmgitem& b) {
    if (a.changing || b.changing || a.inband || b.inband || a.kind != b.kind || a.len != b.len) return 0;
    if (memcmp(&a.r, &b.r, sizeof a.r) || memcmp(a.key, b.key, sizeof a.key)) return 0;
    return a.len == 0 || memcmp(la.bytes + a.off, lb.bytes + b.off, a.len) == 0;
}

// Walks the two lists side by side. Items found in both, in the same order, draw the
// same pixels; every other item's rectangle, old or new, is damage. When the lists'
// lengths differ, a look-ahead as far as the difference (at most 8) finds the items
// that stayed when others were added or removed before them.
static void zb_dmgdiff(const zb_dmglist& old, const zb_dmglist& now) {
    if (now.still == now.n && old.n == now.n) return;  // every item as it was, at its place
    uint32_t ahead = old.n > now.n ? old.n - now.n : now.n - old.n;
    if (ahead > 8) ahead = 8;
    uint32_t i = 0, j = 0;
    while (j < now.n) {
        if (i == j && now.items[j].still) {  // found at their place as the list was built
            while (j < now.n && now.items[j].still) j++;
            i = j;
            continue;
        }
        if (now.items[j].inband) {
            j++;
            continue;
        }
        if (i < old.n && old.items[i].inband) {
            i++;
            continue;
        }
        if (i < old.n && zb_dmgsame(old, old.items[i], now, now.items[j])) {
            i++, j++;
            continue;
        }
        uint32_t k = i + 1;
        while (k < old.n && k <= i + ahead && !zb_dmgsame(old, old.items[k], now, now.items[j])) k++;
        if (k < old.n && k <= i + ahead) {  // old items i .. k - 1 went
            for (; i < k; i++) zb_dmgmark(old.items[i].r);
            continue;
        }
        uint32_t m = j + 1;
        while (i < old.n && m < now.n && m <= j + ahead && !zb_dmgsame(old, old.items[i], now, now.items[m])) m++;
        if (i < old.n && m < now.n && m <= j + ahead) {  // new items j .. m - 1 came
            for (; j < m; j++) zb_dmgmark(now.items[j].r);
            continue;
        }
        if (i < old.n) zb_dmgmark(old.items[i++].r);  // one changed into the other
        zb_dmgmark(now.items[j++].r);
    }
    for (; i < old.n; i++)
        if (!old.items[i].inband) zb_dmgmark(old.items[i].r);
}

// Lines and circles: once, held to the damaged tiles inside `within`.
static int zb_dmgmasked(const zb_dmgitem& it) {
    if (it.kind != ZB_DMG_VECT) return 0;
    uint8_t type = ((const zb_vectObject*)it.what)->type;
    return type == 0 || type == 3;
}

static void zb_dmgdraw(const zb_dmgitem& it) {
    switch (it.kind) {
        case ZB_DMG_VECT:
            zb_curwindow = it.window;
            zb_cursprite = -1;
            zb_drawvect(zb_bg[it.layer], (const zb_vectObject*)it.what);
            break;
        case ZB_DMG_TEXT: zb_drawtextslot((const ZB_Text*)it.what); break;
        case ZB_DMG_SPRITE: zb_drawsprite(it.sprite); break;
        case ZB_DMG_PICTURE: zb_showpicture(it.layer); break;
        default: break;  // a fade composes its frame whole
    }
}

// The backdrop of r: odd first pixels alone, then sixteen pixels (two tiles' rows) at a
// time, then four, then single ones.
static void zb_dmgfill(const ZB_Rect& r) {
    uint16_t color = zb_bgcolor;
    uint32_t pair = color | (uint32_t)color << 16;
    uint64_t quad[4];
    quad[0] = quad[1] = quad[2] = quad[3] = pair | (uint64_t)pair << 32;
    for (int32_t y = r.y1; y <= r.y2; y++) {
        uint16_t* row = zb_buffer + y * ZB_WIDTH;
        int32_t x = r.x1, e = r.x2 + 1;
        for (; x < e && (x & 3); x++) row[x] = color;
        for (; x + 16 <= e; x += 16) memcpy(row + x, quad, sizeof quad);
        for (; x + 4 <= e; x += 4) memcpy(row + x, quad, sizeof quad[0]);
        for (; x < e; x++) row[x] = color;
    }
}

static void zb_dmgcompose(const zb_dmglist& l, const ZB_Rect& within) {
    for (uint32_t k = 0; l.animated && k < l.n; k++)
        if (l.items[k].kind == ZB_DMG_SPRITE && l.items[k].changing) ZB_UpdateSpriteAnim((uint16_t)l.items[k].sprite);
    for (int k = 0; k < zb_dmgrow[ZB_DMGROWS]; k++) zb_dmgfill(zb_dmgruns[k]);
    // A still frame has no damage: nothing to draw, nothing to look through.
    for (uint32_t i = 0; zb_dmgrow[ZB_DMGROWS] > 0 && i < l.n; i++) {
        const zb_dmgitem& it = l.items[i];
        if (!zb_dmgdamaged(it.r)) continue;
        if (zb_dmgmasked(it)) {
            zb_drawlimit = within;
            zb_drawmask = zb_dmgtiles;
            zb_dmgdraw(it);
            zb_drawmask = nullptr;
            continue;
        }
        for (int t = it.r.y1 >> 3; t <= it.r.y2 >> 3; t++) {
            for (int k = zb_dmgrow[t]; k < zb_dmgrow[t + 1]; k++) {
                if (!zb_dmgmeet(it.r, zb_dmgruns[k])) continue;
                zb_drawlimit = zb_dmgruns[k];
                zb_dmgdraw(it);
            }
        }
    }
    zb_drawlimit = zb_dmgwhole;
    // What a whole composition leaves: the last drawer's window, no current sprite.
    if (zb_dmglastwindow >= 0) {
        zb_curwindow = (uint8_t)zb_dmglastwindow;
        zb_cursprite = -1;
    }
}

int zb_damagecompose(uint16_t from, uint16_t to, int kept) {
    if (!zb_dmgon) return 0;
    if (zb_dmgrest) {
        zb_dmgrest--;
        zb_dmgvalid = 0;
        return 0;
    }
    zb_dmgcontext c;
    memset(&c, 0, sizeof c);
    c.from = from, c.to = to;
    const ZB_Rect& f = zb_refreshlimits;
    c.area = zb_dmgcut(f.x1, f.y1, f.x2, f.y2, zb_dmgwhole);
    memcpy(c.windows, zb_truewindow, sizeof c.windows);
    c.bgcolor = zb_bgcolor, c.transpcolor = zb_transpcolor;
    c.backdrop = zb_backdrop;  // a frame without one leaves what it drew over the last
    c.wulines = zb_usewulines;
    c.height = HEIGHT;
    c.dovecto = zb_dovecto;

    zb_dmglist& now = zb_dmglists[zb_dmgnow];
    const zb_dmglist& old = zb_dmglists[zb_dmgnow ^ 1];
    int samecontext = zb_dmgvalid && memcmp(&c, &zb_dmglast, sizeof c) == 0;
    zb_dmgunbounded = !zb_backdrop;  // without a backdrop every frame draws over the last
    zb_dmgprev = samecontext ? &old : nullptr;
    zb_dmgbuild(now, from, to, c.area);
    zb_dmgprev = nullptr;
    int usable = samecontext && !zb_dmgunbounded && !now.full && !zb_dmgempty(c.area);
    ZB_Rect within = c.area;
    if (usable) {
        memset(zb_dmgtiles, 0, sizeof zb_dmgtiles);
        zb_dmgdiff(old, now);
        // A kept band stays as it is; a band composed again is composed whole.
        int16_t band = zb_bandtop();
        if (kept)
            within.y2 = (int16_t)(band - 1);
        else if (zb_bandset() && c.area.y2 >= band)
            zb_dmgmark(zb_dmgcut(c.area.x1, band, c.area.x2, c.area.y2, c.area));
        // Past a third of the area, composing it whole costs less: most of what is drawn
        // there meets the damage, and a drawer held to it tests its pixels.
        usable = zb_dmgrunsin(within) * 6 <= zb_dmgarea(c.area);
        if (!usable) {
            zb_dmgrest = zb_dmgpause;
            if (zb_dmgpause < 64) zb_dmgpause *= 2;
        } else {
            zb_dmgpause = 1;
        }
    }
    zb_dmglast = c;
    zb_dmgvalid = !now.full;
    zb_dmgnow ^= 1;
    if (!usable) return 0;
    zb_dmgcompose(now, within);
    return 1;
}
