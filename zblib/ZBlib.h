// ZBlib: a small software-rendering game framework.
//
// Everything is drawn into one 240 x 320 RGB565 back buffer: background layers,
// vector drawings, sprites and text, composed in priority order (1023 at the back,
// 0 in front) once per frame by ZB_Refresh, which also pumps the platform's events,
// holds the program to its frame rate and rebuilds the per-frame stylus and key state.
//
// Plain records in fixed global tables, reached by index; free functions grouped by
// service. One thread. Nothing throws; failures return 0 or null.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------
// Basics: pixels, rectangles, the blend (ZBlib.cpp)
// ---------------------------------------------------------------------------------

#define ZB_WIDTH 240          // back buffer row length, fixed
#define ZB_MAXHEIGHT 320      // back buffer rows
#define ZB_NBG 16             // layers
#define ZB_NSPRITES 4096      // sprite slots
#define ZB_NWINDOWS 16        // clip windows
#define ZB_NPRIO 1024         // drawing priorities
#define ZB_NTIMERS 16

struct ZB_Rect {
    int16_t x1, y1, x2, y2;  // inclusive
};

// The 32-level blend of destination d toward source s with weight w (0..32).
static inline uint16_t ZB_Blend(uint16_t d, uint16_t s, uint32_t w) {
    uint32_t D = (d | (uint32_t)d << 16) & 0x07E0F81Fu;
    uint32_t S = (s | (uint32_t)s << 16) & 0x07E0F81Fu;
    uint32_t R = (D + ((w * (S - D)) >> 5)) & 0x07E0F81Fu;
    return (uint16_t)((R | R >> 16) & 0xFFFFu);
}

// ---------------------------------------------------------------------------------
// Frame loop, timing and refresh (ZBlib.cpp)
// ---------------------------------------------------------------------------------

struct ZB_Fade {
    uint8_t level;    // 32 = no fade, 0 = all fade colour
    uint16_t color;
    uint16_t prio;    // applied after the layers and sprites of this priority
    int16_t x1, y1, x2, y2;
};

struct ZB_RedrawRect {
    int32_t left, top, right, bottom;  // right and bottom exclusive
};

extern uint16_t zb_truebuffer[ZB_WIDTH * ZB_MAXHEIGHT];
extern uint16_t* zb_buffer;
extern ZB_Rect zb_refreshlimits;
extern ZB_Rect zb_window[ZB_NWINDOWS];
extern ZB_Rect zb_truewindow[ZB_NWINDOWS];
extern uint8_t zb_curwindow;
extern uint8_t zb_backdrop;
extern uint16_t zb_bgcolor;
extern uint8_t zb_refresh;
extern ZB_Fade zb_fade;

extern uint8_t prio_nbg[ZB_NPRIO];
extern uint8_t prio_nextbg[ZB_NBG];
extern int16_t prio_nsprite[ZB_NPRIO];
extern int16_t prio_nextsprite[ZB_NSPRITES];

extern uint32_t zb_destFPS;
extern uint32_t zb_FPSms;
extern uint32_t zb_FPS;
extern uint8_t zb_showfps;
extern uint32_t zb_fpscnt[64];
extern uint8_t zb_nfps;
extern uint8_t zb_fps_first;
extern uint16_t zb_frametime;
extern ZB_RedrawRect zb_redrawrect;

extern int32_t ZB_Timer[ZB_NTIMERS];
extern uint8_t zb_timeron[ZB_NTIMERS];

// Set when the window has been closed: the application's loops end at once.
extern uint8_t zb_quit;

void ZB_Init();
void ZB_SetFrameRate(uint16_t rate);
void ZB_SetRefreshLimits(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void ZB_SetWindowLimits(uint8_t window, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void ZB_SetFadeLimits(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2);
void ZB_Refresh();
void ZB_RefreshPrio(uint16_t from, uint16_t to);
void zb_whenrefresh(uint16_t from, uint16_t to);
void zb_dotransp();
void ZB_FadeOut(uint8_t step);
void ZB_FadeIn(uint8_t step);
void ZB_ForTime(int16_t duration, void (*callback)(uint8_t progress));

// ---------------------------------------------------------------------------------
// Platform shell, portable half (zb_main.cpp)
// ---------------------------------------------------------------------------------

extern int16_t HEIGHT;
extern uint8_t zb_softrotate;
extern uint8_t zb_softzoom;
extern uint16_t* zb_rotatebuffer;
extern char* ZB_Path;  // scene and settings directory, always ending in '/'

// ---------------------------------------------------------------------------------
// Memory pool (zb_alloc.cpp)
// ---------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------
// Pixel formats and blitters (zb_buffer.cpp)
// ---------------------------------------------------------------------------------

struct ZB_Limits {
    int16_t fromx, fromy, tox, toy;  // image coordinates; tox, toy exclusive
};

extern uint16_t zb_transpcolor;
extern ZB_Limits zb_limits;

void ZB_AdjustCopyLimits(int32_t x, int32_t y, int32_t w, int32_t h);
void ZB_Copy16bitFastCopy(const uint16_t* src, int32_t w, int32_t h, int32_t x, int32_t y, int32_t alpha);
void ZB_Copy8bitFastCopy(const uint8_t* src, const uint16_t* palette, int32_t w, int32_t h, int32_t x,
                         int32_t y, int32_t alpha);
void ZB_Copy8bitToScreen(const uint8_t* src, const uint16_t* palette, int32_t w, int32_t h, int32_t x,
                         int32_t y, int32_t alpha, int8_t flipx, int8_t flipy);
void ZB_Copy16bitToScreen(const uint16_t* src, int32_t w, int32_t h, int32_t x, int32_t y, int32_t alpha,
                          int8_t flipx, int8_t flipy);
void ZB_Copy8bitRLE(const uint8_t* src, const uint16_t* palette, const uint8_t* runs,
                    const uint16_t* rowstart, int32_t w, int32_t h, int32_t x, int32_t y, int32_t alpha);
void ZB_Copy16bitRLE(const uint16_t* src, const uint8_t* runs, const uint16_t* rowstart, int32_t w,
                     int32_t h, int32_t x, int32_t y, int32_t alpha);
void ZB_CopyLetter(const uint16_t* src, uint16_t color, int32_t w, int32_t h, int32_t x, int32_t y,
                   uint8_t alpha);
void ZB_CopyPlainLetter(const uint16_t* mask, uint16_t color, int32_t w, int32_t h, int32_t x, int32_t y,
                        uint8_t alpha);
void ZB_CopyLetter24bit(const uint16_t* src, uint16_t color, int32_t w, int32_t h, int32_t x, int32_t y,
                        uint8_t alpha);

// ---------------------------------------------------------------------------------
// Background layers (zb_bg.cpp)
// ---------------------------------------------------------------------------------

struct zb_vectObject;

struct ZB_Bg {
    uint8_t active;       // drawn only when exactly 1
    uint8_t type;         // 0 caller's bitmap, 1 tile map, 2 text, 3 owned bitmap, 255 vector only
    uint8_t format;       // bitmaps: 1 = 8-bit palettised, 2 = 16-bit
    void* data;
    uint32_t* map;
    uint16_t* palette;
    uint16_t* tilepal[16];
    int32_t width, height;
    int32_t mapw, maph;
    int32_t tilew, tileh;
    uint16_t prio;
    int32_t x, y;
    int16_t alpha;        // 0..32
    uint8_t opaque;
    uint8_t window;
    zb_vectObject* vecto;
};

extern ZB_Bg zb_bg[ZB_NBG];
extern void (*zb_dovecto)(uint8_t layer);

void ZB_ShowBg(int8_t layer);
void ZB_ShowTileBg(int8_t layer);
void ZB_BgLoadBitmap(uint8_t layer, int16_t w, int16_t h, uint8_t opaque);
void ZB_BgLoad8bitBitmap(uint8_t layer, int16_t w, int16_t h, uint8_t opaque);
void ZB_BgLoadBitmapEx(uint8_t layer, uint16_t* pixels, int16_t w, int16_t h, uint8_t opaque, uint8_t fmt);
void ZB_BgLoadEx(uint8_t layer, const uint32_t info[6], void* data, uint32_t* map, uint16_t* palette);
void ZB_BgDelete(uint8_t layer);
void ZB_ResetBg();
void ZB_BgCopyBitmap(uint8_t layer, const uint16_t* pixels);
void ZB_BgScrollXY(uint8_t layer, int32_t x, int32_t y);
void ZB_BgSetPixelAlpha(uint8_t layer, int32_t px, int32_t py, uint16_t color, uint8_t alpha);

// ---------------------------------------------------------------------------------
// Sprites and sprite animation (zb_sprites.cpp, zb_spriteanim.cpp)
// ---------------------------------------------------------------------------------

struct ZB_Sprite {
    void* data;          // 8-bit indices (kind 1) or RGB565 (kind 2), all frames stacked
    uint8_t* mask;       // kind 3: one byte per pixel, nonzero = solid
    uint16_t* rowstart;  // null when opaque
    uint8_t* runs;       // null when opaque
    uint16_t* palette;
    int32_t kind;        // 1 palettised, 2 RGB565, 3 mask-tested only
    int32_t opaque;
    int32_t width;
    int32_t height;      // all frames
};

struct ZB_SpriteObject {
    uint8_t visible;
    void* pixels;
    int16_t x, y;             // centre
    int16_t framew, frameh;
    int16_t w, h;
    uint8_t kind;
    uint8_t opaque;
    uint16_t* palette;
    int16_t prio;
    int16_t frame;
    int16_t animstep;
    int16_t animfirst;
    int16_t animlast;
    int16_t animrepeat;
    int16_t animspeed;
    uint8_t animon;
    uint8_t animacc;
    uint8_t animpingpong;
    int16_t alpha;
    uint8_t flipx, flipy;
    int32_t zoom;             // 1024ths
    int32_t angle;            // 512ths of a turn
    uint16_t* rowstart;
    uint8_t* runs;
    uint8_t* mask;
    uint8_t window;
    int16_t clipx1, clipy1, clipx2, clipy2;  // sprite-local, inclusive
};

extern ZB_SpriteObject* zb_sprites[ZB_NSPRITES];
extern int32_t zb_minsprite;
extern int32_t zb_maxsprite;
extern int16_t zb_cursprite;
extern ZB_Sprite* zb_sprite_alloc[2048];
extern uint16_t zb_nsprite_alloc;

void ZB_InitSprites();
void ZB_CreateSprite(uint32_t n, ZB_Sprite* image, int16_t w, int16_t h, int32_t x, int32_t y);
void ZB_SetSpriteImage(uint32_t n, ZB_Sprite* image);
void ZB_SetSpriteLimits(uint16_t n, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void ZB_ShowSprite(int16_t n);
uint16_t ZB_GetSpritePixel(uint16_t n, uint16_t px, uint16_t py);
void ZB_DeleteSpriteImage(ZB_Sprite* image);
void zb_cleanspritealloc();
void ZB_StartSpriteAnimEx(int16_t n, int16_t first, int16_t last, int16_t speed, uint8_t pingpong,
                          int16_t repeat);
void ZB_UpdateSpriteAnim(uint16_t n);

// ---------------------------------------------------------------------------------
// GIF image loading (zb_gif.cpp)
// ---------------------------------------------------------------------------------

// Every decoder takes the stream's size and never reads past it; a damaged or
// truncated stream fails cleanly (DecodeGif returns nonzero, ZB_GifToSprite null).
int DecodeGif(const uint8_t* gif, size_t size, void* dest, uint16_t* palette, uint8_t bits, int16_t stride);
void ZB_BgLoadGif(uint8_t layer, const uint8_t* gif, size_t size);
void ZB_BgLoadGif16bit(uint8_t layer, const uint8_t* gif, size_t size);
ZB_Sprite* ZB_GifToSprite(const uint8_t* gif, size_t size);

// ---------------------------------------------------------------------------------
// Vector layers (zb_vecto.cpp)
// ---------------------------------------------------------------------------------

struct zb_vectObject {
    uint8_t type;          // 0 line, 1 rectangle, 2 gradient, 3 circle
    zb_vectObject* next;
    zb_vectObject* prev;
    uint16_t color2;
    uint8_t alpha;
    uint16_t color1;
    uint8_t size;
    int32_t x1, y1;
    int32_t x2, y2;
};

extern uint8_t zb_usewulines;

void ZB_LoadVectoBg(uint8_t layer);
void ZB_ResetVecto(uint8_t layer);
zb_vectObject* ZB_VectoAddLine(uint8_t layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t color,
                               uint8_t alpha);
zb_vectObject* ZB_VectoAddRectangle(uint8_t layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                    uint8_t width, uint16_t color1, uint16_t color2, int8_t alpha);
zb_vectObject* ZB_VectoAddGradient(uint8_t layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                   uint16_t color1, uint16_t color2, int8_t alpha);
zb_vectObject* ZB_VectoAddCircle(uint8_t layer, int32_t x, int32_t y, int16_t radius, uint16_t color1,
                                 uint16_t color2, int8_t alpha);
zb_vectObject* ZB_VectoChgLine(zb_vectObject* object, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               uint16_t color, uint8_t alpha);
zb_vectObject* ZB_VectoChgRectangle(zb_vectObject* object, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                    uint8_t width, uint16_t color1, uint16_t color2, int8_t alpha);
zb_vectObject* ZB_VectoChgGradient(zb_vectObject* object, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                   uint16_t color1, uint16_t color2, int8_t alpha);
zb_vectObject* ZB_VectoChgCircle(zb_vectObject* object, int32_t x, int32_t y, int16_t radius,
                                 uint16_t color1, uint16_t color2, int8_t alpha);
void ZB_VectoDelete(zb_vectObject* object);
zb_vectObject* ZB_VectoNew(uint8_t layer);
void zb_DoVect(uint8_t layer);

// ---------------------------------------------------------------------------------
// Text layers and fonts (zb_text.cpp)
// ---------------------------------------------------------------------------------

void ZB_LoadTextBg(uint8_t layer);
void ZB_ResetTextBg(uint8_t layer);
void ZB_ClearText(uint8_t slot);
int16_t ZB_CreateTextEx(uint8_t layer, uint8_t slot, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                        const char* text, uint16_t color, uint8_t font, uint8_t alpha, int8_t spacing,
                        int8_t linegap, int8_t align, uint8_t window, int32_t maxlen);
void ZB_ShowTextBg(uint8_t layer);

// ---------------------------------------------------------------------------------
// Debug console (zb_debug.cpp)
// ---------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------
// Stylus and pad input (zb_input.cpp)
// ---------------------------------------------------------------------------------

struct ZB_StylusState {
    uint8_t held;
    uint8_t released;
    uint8_t newpress;
    uint8_t doubletap;
    int16_t x, y;
    int16_t heldframes;
    int16_t releasedframes;
    int16_t dx, dy;
};

struct ZB_PadKeys {
    uint8_t up, down, right, left;
    uint8_t enter, escape, windows, f1, f2;
    uint8_t any;
    uint8_t f8, f9;
    uint8_t digit;  // 0..9, 255 = none
};

struct ZB_PadState {
    ZB_PadKeys held;
    ZB_PadKeys released;
    ZB_PadKeys newpress;
};

struct ZB_MovedSpriteState {
    uint8_t active;
    uint16_t sprite;
    int16_t x, y;
    int16_t dx, dy;
    uint16_t idleframes;
};

// Raw state, written by the window procedure while the refresh pumps events.
extern uint8_t stylusheld;
extern int16_t stylusx, stylusy;
extern int16_t stylusmove;
extern uint8_t stylustoggle;
extern ZB_PadKeys PadInfo;

// Per-frame state, rebuilt once per refresh by ZB_UpdateInput.
extern ZB_StylusState Stylus;
extern ZB_PadState Pad;
extern ZB_MovedSpriteState ZB_MovedSprite;

ZB_StylusState* ZB_InitStylus();
void ZB_UpdateInput();
int ZB_SpriteTouched(uint16_t sprite);
int ZB_SpriteTouchedPix(uint16_t sprite);
int ZB_MoveSpriteEx(uint16_t sprite, uint8_t follow, uint8_t pixelexact);

// ---------------------------------------------------------------------------------
// Angle math (zb_math.cpp)
// ---------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------
// Stroke recognizer (zb_reco.cpp)
// ---------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------
// Settings file (zb_saves.cpp)
// ---------------------------------------------------------------------------------
