// Vector layers: per-layer lists of lines, rectangles, gradients and circles, drawn
// afresh in list order every time their layer is composed.
#include <cstdlib>

#include "zb_vecto_internal.h"

uint8_t zb_usewulines = 1;

// The last object of each layer's list, so that appending costs the same however
// long the list is. The record names the head it was taken with and counts only
// while that is still the layer's head, so a list emptied or replaced from outside
// is walked from its head instead.
struct zb_vectoends {
    zb_vectObject* head;
    zb_vectObject* tail;
};
static zb_vectoends zb_vectoend[ZB_NBG];

// The records come from a pool: blocks taken from the heap as the lists grow and kept
// for good, their free records on one list. A layer rebuilt every frame thus takes
// back the records it gave up the frame before, and a steady frame calls no allocator.
// The table of blocks keeps every block reachable (and bounds the pool: 1,048,576
// records; past that a new record is refused as an empty heap would refuse it).
static const int32_t ZB_VECTOBLOCK = 256;
static const int32_t ZB_VECTOBLOCKS = 4096;
static zb_vectObject* zb_vectoblock[ZB_VECTOBLOCKS];
static int32_t zb_vectoblocks = 0;
static zb_vectObject* zb_vectospare = nullptr;

static __attribute__((noinline)) bool zb_vectogrow() {
    if (zb_vectoblocks >= ZB_VECTOBLOCKS) return false;
    zb_vectObject* block = (zb_vectObject*)std::malloc(sizeof(zb_vectObject) * ZB_VECTOBLOCK);
    if (!block) return false;
    zb_vectoblock[zb_vectoblocks++] = block;
    for (int32_t k = ZB_VECTOBLOCK - 1; k >= 0; k--) {
        block[k].next = zb_vectospare;
        zb_vectospare = &block[k];
    }
    return true;
}

static zb_vectObject* zb_vectotake() {
    if (!zb_vectospare && !zb_vectogrow()) return nullptr;
    zb_vectObject* o = zb_vectospare;
    zb_vectospare = o->next;
    return o;
}

static void zb_vectogive(zb_vectObject* o) {
    o->next = zb_vectospare;
    zb_vectospare = o;
}

static void zb_vectofree(zb_vectObject* o) {
    while (o) {
        zb_vectObject* next = o->next;
        zb_vectogive(o);
        o = next;
    }
}

// The tail of a list, if the tracked one is still that list's last record.
static zb_vectObject* zb_vectotail(uint8_t layer) {
    const zb_vectoends& end = zb_vectoend[layer];
    zb_vectObject* tail = end.head == zb_bg[layer].vecto ? end.tail : nullptr;
    return tail && !tail->next ? tail : nullptr;
}

void ZB_ResetVecto(uint8_t layer) {
    zb_vectObject* old = zb_bg[layer].vecto;
    zb_vectObject* tail = zb_vectotail(layer);
    zb_bg[layer].vecto = nullptr;
    zb_vectoend[layer] = {nullptr, nullptr};
    if (old && tail) {
        // A tracked list goes back whole, in its own order.
        tail->next = zb_vectospare;
        zb_vectospare = old;
    } else {
        zb_vectofree(old);
    }
}

void ZB_LoadVectoBg(uint8_t layer) {
    zb_dovecto = zb_DoVect;
    ZB_Bg& bg = zb_bg[layer];
    if (bg.active == 0) {
        // A fresh vector-only layer; its window is left as the application set it.
        bg.active = 1;
        bg.type = 255;
        bg.vecto = nullptr;
        zb_vectoend[layer] = {nullptr, nullptr};
        bg.prio = layer;
        bg.alpha = 32;
        return;
    }
    ZB_ResetVecto(layer);  // an active layer keeps its picture and loses its objects
}

// Null, with the list unchanged, if the record cannot be allocated. Inlined into the
// adders, which a frame calls for every outline it draws.
static inline __attribute__((always_inline)) zb_vectObject* zb_vectoappend(uint8_t layer) {
    zb_vectObject* o = zb_vectotake();
    if (!o) return nullptr;
    o->next = nullptr;
    zb_vectObject* head = zb_bg[layer].vecto;
    zb_vectoends& end = zb_vectoend[layer];
    if (!head) {
        o->prev = nullptr;
        head = zb_bg[layer].vecto = o;
    } else {
        zb_vectObject* last = end.head == head && end.tail ? end.tail : head;
        while (last->next) last = last->next;
        last->next = o;
        o->prev = last;
    }
    end = {head, o};
    return o;
}

zb_vectObject* ZB_VectoNew(uint8_t layer) { return zb_vectoappend(layer); }

zb_vectObject* ZB_VectoChgLine(zb_vectObject* o, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t color,
                               uint8_t alpha) {
    o->type = 0;
    o->x1 = x1, o->y1 = y1, o->x2 = x2, o->y2 = y2;
    o->color2 = color;
    o->alpha = alpha;
    return o;
}

zb_vectObject* ZB_VectoChgRectangle(zb_vectObject* o, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                    uint8_t width, uint16_t color1, uint16_t color2, int8_t alpha) {
    o->type = 1;
    o->x1 = x1, o->y1 = y1, o->x2 = x2, o->y2 = y2;
    o->size = width;
    o->color1 = color1;
    o->color2 = color2;
    o->alpha = (uint8_t)alpha;
    return o;
}

zb_vectObject* ZB_VectoChgGradient(zb_vectObject* o, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                   uint16_t color1, uint16_t color2, int8_t alpha) {
    o->type = 2;
    o->x1 = x1, o->y1 = y1, o->x2 = x2, o->y2 = y2;
    o->color1 = color1;
    o->color2 = color2;
    o->alpha = (uint8_t)alpha;
    return o;
}

// The radius keeps its low 8 bits: 300 is stored as 44.
zb_vectObject* ZB_VectoChgCircle(zb_vectObject* o, int32_t x, int32_t y, int16_t radius, uint16_t color1,
                                 uint16_t color2, int8_t alpha) {
    o->type = 3;
    o->x1 = x, o->y1 = y;
    o->size = (uint8_t)radius;
    o->color1 = color1;
    o->color2 = color2;
    o->alpha = (uint8_t)alpha;
    return o;
}

zb_vectObject* ZB_VectoAddLine(uint8_t layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t color,
                               uint8_t alpha) {
    zb_vectObject* o = zb_vectoappend(layer);
    return o ? ZB_VectoChgLine(o, x1, y1, x2, y2, color, alpha) : nullptr;
}

zb_vectObject* ZB_VectoAddRectangle(uint8_t layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                    uint8_t width, uint16_t color1, uint16_t color2, int8_t alpha) {
    zb_vectObject* o = zb_vectoappend(layer);
    return o ? ZB_VectoChgRectangle(o, x1, y1, x2, y2, width, color1, color2, alpha) : nullptr;
}

zb_vectObject* ZB_VectoAddGradient(uint8_t layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                   uint16_t color1, uint16_t color2, int8_t alpha) {
    zb_vectObject* o = zb_vectoappend(layer);
    return o ? ZB_VectoChgGradient(o, x1, y1, x2, y2, color1, color2, alpha) : nullptr;
}

zb_vectObject* ZB_VectoAddCircle(uint8_t layer, int32_t x, int32_t y, int16_t radius, uint16_t color1,
                                 uint16_t color2, int8_t alpha) {
    zb_vectObject* o = zb_vectoappend(layer);
    return o ? ZB_VectoChgCircle(o, x, y, radius, color1, color2, alpha) : nullptr;
}

// The object does not know its layer: the first of a list is found among the 16
// heads, the last among the 16 tails.
void ZB_VectoDelete(zb_vectObject* o) {
    if (!o) return;
    if (o->prev) o->prev->next = o->next;
    if (o->next) o->next->prev = o->prev;
    for (int l = 0; l < ZB_NBG; l++) {
        bool tracked = zb_vectoend[l].head == zb_bg[l].vecto;
        if (!o->prev && zb_bg[l].vecto == o) zb_bg[l].vecto = o->next;
        if (!tracked) continue;
        zb_vectoend[l].head = zb_bg[l].vecto;
        if (zb_vectoend[l].tail == o) zb_vectoend[l].tail = o->prev;
    }
    zb_vectogive(o);
}

static inline void zb_drawone(const ZB_Bg& bg, const zb_vectObject* o, const zb_linepass& pass) {
    uint32_t a = zb_vectalpha(bg, o);
    if (a == 0) return;
    switch (o->type) {
        case 0:  // lines are drawn at full colour whatever their opacity
            if (zb_usewulines)
                zb_passwuline(pass, o->x1, o->y1, o->x2, o->y2, o->color2);
            else
                zb_vectline(o->x1, o->y1, o->x2, o->y2, o->color2);
            break;
        case 1:
            zb_vectrectangle(o->x1, o->y1, o->x2, o->y2, o->size, o->color1, o->color2, (uint8_t)a);
            break;
        case 2:
            zb_vectgradient(o->x1, o->y1, o->x2, o->y2, o->color1, o->color2, (uint8_t)a);
            break;
        case 3:  // circles too
            zb_vectcircle((int16_t)o->x1, (int16_t)o->y1, o->size, o->color1, o->color2, (uint16_t)a);
            break;
        default:
            break;
    }
}

void zb_drawvect(const ZB_Bg& bg, const zb_vectObject* o) {
    zb_linepass pass = {};
    if (o->type == 0) pass = zb_linepassbegin();  // only a line reads it
    zb_drawone(bg, o, pass);
}

// The window and the limit stay as they are for the whole list: the lines take them once.
void zb_DoVect(uint8_t layer) {
    const ZB_Bg& bg = zb_bg[layer];
    zb_linepass pass = zb_linepassbegin();
    for (const zb_vectObject* o = bg.vecto; o;) {
        if (o->type == 0) {  // outlines come as runs of lines: a run at a time
            o = zb_passlines(pass, bg, o);
            continue;
        }
        zb_drawone(bg, o, pass);
        o = o->next;
    }
}
