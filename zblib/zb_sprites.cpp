// Sprites: a table of 4096 movable pictures, each referring to a shared sprite image.
//
// Records are created on first use and reused; images are shared by reference and
// must outlive the sprites that show them.
#include <cstdlib>

#include "ZBlib.h"

ZB_SpriteObject* zb_sprites[ZB_NSPRITES];
int32_t zb_minsprite = ZB_NSPRITES;
int32_t zb_maxsprite = -1;
int16_t zb_cursprite = -1;
ZB_Sprite* zb_sprite_alloc[2048];
uint16_t zb_nsprite_alloc;

static ZB_SpriteObject* zb_sprite(uint32_t n) {
    return n < ZB_NSPRITES ? zb_sprites[n] : nullptr;
}

void ZB_InitSprites() {
    for (int i = 0; i < ZB_NSPRITES; i++) {
        free(zb_sprites[i]);
        zb_sprites[i] = nullptr;
    }
}

// Takes the picture fields from an image; no image leaves the sprite with nothing to
// draw (kind 0), so a picture that failed to load cannot crash the drawing.
static void zb_takeimage(ZB_SpriteObject* s, const ZB_Sprite* image) {
    static const ZB_Sprite none = {};
    if (!image) image = &none;
    s->pixels = image->data;
    s->kind = (uint8_t)image->kind;
    s->opaque = (uint8_t)image->opaque;
    s->palette = image->palette;
    s->rowstart = image->rowstart;
    s->runs = image->runs;
    s->mask = image->mask;
    s->solid = image->solid;
    s->imagew = image->width;
    s->imageh = image->height;
}

void ZB_CreateSprite(uint32_t n, ZB_Sprite* image, int16_t w, int16_t h, int32_t x, int32_t y) {
    if (n >= ZB_NSPRITES) return;
    ZB_SpriteObject* s = zb_sprites[n];
    if (!s) {
        s = (ZB_SpriteObject*)calloc(1, sizeof(ZB_SpriteObject));
        zb_sprites[n] = s;
    }
    if ((int32_t)n < zb_minsprite) zb_minsprite = (int32_t)n;
    if ((int32_t)n > zb_maxsprite) zb_maxsprite = (int32_t)n;
    s->visible = 1;
    zb_takeimage(s, image);
    s->x = (int16_t)x;
    s->y = (int16_t)y;
    s->framew = s->w = w;
    s->frameh = s->h = h;
    s->prio = 0;
    s->frame = 0;
    s->animon = 0;
    s->alpha = 32;
    s->flipx = s->flipy = 0;
    s->zoom = 1024;
    s->angle = 0;
    s->window = 0;
    s->clipx1 = 0;
    s->clipy1 = 0;
    s->clipx2 = (int16_t)(w - 1);
    s->clipy2 = (int16_t)(h - 1);
}

void ZB_SetSpriteImage(uint32_t n, ZB_Sprite* image) {
    ZB_SpriteObject* s = zb_sprite(n);
    if (s) zb_takeimage(s, image);
}

void ZB_SetSpriteLimits(uint16_t n, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    ZB_SpriteObject* s = zb_sprite(n);
    if (!s) return;
    s->clipx1 = x1;
    s->clipy1 = y1;
    s->clipx2 = x2;
    s->clipy2 = y2;
}

void ZB_ShowSprite(int16_t n) {
    if (n < 0 || !zb_sprite((uint16_t)n)) return;
    zb_cursprite = n;
    ZB_UpdateSpriteAnim((uint16_t)n);
    zb_drawsprite(n);
}

// Whether the image's merged pixels show this sprite's frame as its runs would: the
// sprite must walk the image with the image's own row length and frame size.
static bool zb_merges(const ZB_SpriteObject* s) {
    return s->solid && s->w == s->imagew && s->framew == s->w && s->frameh == s->h && s->frame >= 0 &&
           ((int32_t)s->frame + 1) * s->h <= s->imageh;
}

void zb_drawsprite(int16_t n) {
    const ZB_SpriteObject* s = zb_sprite((uint16_t)n);
    if (n < 0 || !s) return;
    zb_cursprite = n;
    zb_curwindow = s->window;
    // The position is the centre; an odd width puts the extra column on the right.
    int32_t left = s->x - (s->w >> 1), top = s->y - (s->h >> 1);
    int drawable = s->zoom == 1024 && s->angle % 512 == 0 && (s->kind == 1 || s->kind == 2) && s->pixels;
    if (drawable) {
        ptrdiff_t first = (ptrdiff_t)s->frame * s->framew * s->frameh;
        const uint16_t* rows = s->rowstart ? s->rowstart + (ptrdiff_t)s->frame * s->h : nullptr;
        // A mirrored sprite, or one without runs, uses the key-colour transparency.
        int keyed = s->flipx || s->flipy || (!s->opaque && !(rows && s->runs));
        int8_t fx = s->flipx ? 1 : 0, fy = s->flipy ? 1 : 0;
        if (s->kind == 1) {
            const uint8_t* px = (const uint8_t*)s->pixels + first;
            if (keyed) {
                ZB_Copy8bitToScreen(px, s->palette, s->w, s->h, left, top, s->alpha, fx, fy);
            } else if (s->opaque) {
                ZB_Copy8bitFastCopy(px, s->palette, s->w, s->h, left, top, s->alpha);
            } else if (s->alpha == 32 && zb_merges(s)) {
                const uint16_t* colours = s->solid + first;
                ZB_Copy16bitMasked(colours, colours + (ptrdiff_t)s->imagew * s->imageh, s->w, s->h, left, top);
            } else {
                ZB_Copy8bitRLE(px, s->palette, s->runs, rows, s->w, s->h, left, top, s->alpha);
            }
        } else {
            const uint16_t* px = (const uint16_t*)s->pixels + first;
            if (keyed) {
                ZB_Copy16bitToScreen(px, s->w, s->h, left, top, s->alpha, fx, fy);
            } else if (s->opaque) {
                ZB_Copy16bitFastCopy(px, s->w, s->h, left, top, s->alpha);
            } else {
                ZB_Copy16bitRLE(px, s->runs, rows, s->w, s->h, left, top, s->alpha);
            }
        }
    }
    // The sprite's clip rectangle applies only to its own blits.
    zb_cursprite = -1;
}

uint16_t ZB_GetSpritePixel(uint16_t n, uint16_t px, uint16_t py) {
    const ZB_SpriteObject* s = zb_sprite(n);
    if (!s || !s->pixels || px >= s->w || py >= s->h) return zb_transpcolor;
    ptrdiff_t offset = (ptrdiff_t)s->w * s->frame * s->h + (ptrdiff_t)py * s->w + px;
    if (s->kind == 1) {
        return s->palette ? s->palette[((const uint8_t*)s->pixels)[offset]] : zb_transpcolor;
    }
    return ((const uint16_t*)s->pixels)[offset];
}

static void zb_freeimage(ZB_Sprite* image) {
    free(image->data);
    free(image->solid);
    free(image->palette);
    if (!image->opaque) {
        free(image->runs);
        free(image->rowstart);
    }
    free(image);
}

// Sprites still showing a released image are left with nothing to draw.
static void zb_forgetimage(const ZB_Sprite* image) {
    for (int i = 0; i < ZB_NSPRITES; i++) {
        ZB_SpriteObject* s = zb_sprites[i];
        if (s && image->data && s->pixels == image->data) zb_takeimage(s, nullptr);
    }
}

void ZB_DeleteSpriteImage(ZB_Sprite* image) {
    if (!image) return;
    // A registered image leaves the registry, so that zb_cleanspritealloc cannot
    // release it a second time.
    for (uint16_t i = 0; i < zb_nsprite_alloc; i++) {
        if (zb_sprite_alloc[i] != image) continue;
        for (uint16_t j = i + 1; j < zb_nsprite_alloc; j++) zb_sprite_alloc[j - 1] = zb_sprite_alloc[j];
        zb_nsprite_alloc--;
        zb_sprite_alloc[zb_nsprite_alloc] = nullptr;
        break;
    }
    zb_forgetimage(image);
    zb_freeimage(image);
}

void zb_cleanspritealloc() {
    for (uint16_t i = 0; i < zb_nsprite_alloc && i < 2048; i++) {
        if (!zb_sprite_alloc[i]) continue;
        zb_forgetimage(zb_sprite_alloc[i]);
        zb_freeimage(zb_sprite_alloc[i]);
        zb_sprite_alloc[i] = nullptr;
    }
    zb_nsprite_alloc = 0;
}
