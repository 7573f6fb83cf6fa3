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
// The rectangle the drawers may write in: the whole buffer, except while a frame
// composes only its changed rectangles. It cuts writes, never shapes: clip windows
// still decide what is drawn, so a pixel inside it is the one an unlimited draw gives.
extern ZB_Rect zb_drawlimit;
// Lines and circles are further held, when it is set, to the tiles of a mask: one word
// for each 8 rows, its bit c for columns 8c .. 8c + 7. Null: no mask.
extern const uint32_t* zb_drawmask;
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
extern int16_t prio_low, prio_high;  // the priorities that have members (low > high: none)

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

// Set when the window has been closed: the application's loops end at once. It
// belongs to the window, not to the framework's state: only a fresh start of the
// shell (zb_resetframeloop) clears it. ZB_Init leaves it set, since re-initialising
// cannot bring the window back and a cleared flag would let the loops wait on a
// window that is gone.
extern uint8_t zb_quit;

// Stylus, sprites, refresh, fade and clip limits back to their start (zb_quit stays).
void ZB_Init();
void ZB_SetFrameRate(uint16_t rate);
void ZB_SetRefreshLimits(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void ZB_SetWindowLimits(uint8_t window, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void ZB_SetFadeLimits(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2);
// One frame: compose priorities from..to, pump events, wait for the frame slot, ask
// for the repaint, measure, update input, then Platform_FrameEnd(). Once zb_quit is
// set it returns at once and does nothing (no frame, no Platform_FrameEnd).
void ZB_Refresh();
void ZB_RefreshPrio(uint16_t from, uint16_t to);
// Composes priorities from..to into the back buffer without presenting.
void zb_whenrefresh(uint16_t from, uint16_t to);
// The kept band (zb_band.cpp): rows, such as a menu bar, that a refresh does not compose
// again while nothing drawn in them changed. No band is set at start.
void ZB_SetKeptBand(int16_t y1, int16_t y2);
int zb_bandcheck(uint16_t from, uint16_t to);  // after the windows and draw lists are set
int zb_bandholds(const struct ZB_SpriteObject* s);
int16_t zb_bandtop();
int zb_bandset();
int16_t zb_bandbottom();
void zb_bandforget();
// Composition of what changed (zb_damage.cpp). Off at start: a program turns it on
// when it leaves the back buffer to the framework between frames (nothing else writes
// it, so what a frame composed is still there the next).
void ZB_SetComposeChanges(uint8_t on);
// A frame's refresh composes only the rectangles of what appeared, went or changed since
// the frame before, when it can bound them: 1 when it did, 0 when the frame must be
// composed whole (it is then the frame before for the next). kept: the band is kept.
int zb_damagecompose(uint16_t from, uint16_t to, int kept);
void zb_damageforget();  // the buffer no longer holds the last frame's composition
// Called, when set, after each frame's composition with 1 if it was composed by its
// changes, 0 if whole; and the whole composition of that frame, drawn into out (240 x 320
// pixels), leaving the buffer, the animations and everything kept as they are. For checking.
extern void (*zb_aftercompose)(int bydamage);
void zb_composewhole(uint16_t* out);
void zb_dotransp();
void ZB_FadeOut(uint8_t step);
void ZB_FadeIn(uint8_t step);
void ZB_ForTime(int16_t duration, void (*callback)(uint8_t progress));
// Puts the frame clock back to its state before the first refresh of the process
// (done by the shell at start-up, so every start begins afresh).
void zb_resetframeloop();

// ---------------------------------------------------------------------------------
// Platform shell, portable half (zb_main.cpp)
// ---------------------------------------------------------------------------------

extern int16_t HEIGHT;
extern uint8_t zb_softrotate;
extern uint8_t zb_softzoom;
extern uint16_t* zb_rotatebuffer;
extern char* ZB_Path;  // scene and settings directory, always ending in '/'
extern char ZB_EXEName[260];  // window title

struct PlatformEvent;

// The process's start-up after the platform's entry: screen mode, window, appmain(),
// then the window is closed. Returns 0, or 1 when no window could be opened.
int ZB_ShellMain(int (*appmain)());
// Chooses HEIGHT, zb_softrotate and zb_softzoom from the platform's screen size.
void zb_choosescreenmode();
// The window procedure: records raw stylus and key input, paints, closes.
void MainProc(const PlatformEvent* event);
// Presents the back buffer's picture inside the window region (right, bottom exclusive).
void drawBuffer(int32_t left, int32_t top, int32_t right, int32_t bottom);

// ---------------------------------------------------------------------------------
// Memory pool (zb_alloc.cpp)
// ---------------------------------------------------------------------------------

// Heap blocks recorded with their size and the source location that asked for them,
// so that one block can be released by pointer and all of them at once.
#define ZB_NALLOC 4096

struct ZB_AllocEntry {
    void* mem;          // as the heap returned it (null if the heap failed)
    uint32_t size;      // requested bytes
    const char* file;   // requesting source file
    uint32_t line;      // requesting source line
};

extern ZB_AllocEntry zb_allocblock[ZB_NALLOC];
extern uint32_t zb_allocpos;  // entries 0 .. zb_allocpos - 1 are live, in no order

// Returns the new block, or null without allocating once 4096 blocks are live.
void* ZB_MallocEx(uint32_t size, const char* file, uint32_t line);
#define ZB_Malloc(size) ZB_MallocEx((size), __FILE__, __LINE__)
// 1 when the block was recorded here and is now released; 0 (heap untouched) if not.
int ZB_Free(void* mem);
// Releases every recorded block.
void ZB_TotalFree();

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

// Builds the transparency runs of an 8-bit image of w x h pixels in which index 0 is
// transparent. On success returns 0 and hands over two malloc'd arrays: *runs (exactly
// as long as needed, ending in four 0xFF bytes) and *rowstart (h offsets). Returns -1
// and allocates nothing (both set to null) when the format cannot express the image:
// w outside 1..255, h < 1, or a run table of 65,536 bytes or more.
int ZB_BuildRuns(const uint8_t* pixels, int32_t w, int32_t h, uint8_t** runs, uint16_t** rowstart);

// Builds the merged form of an 8-bit image of w x h pixels in which index 0 is
// transparent: w x h pixels through the palette, then w x h masks (0xFFFF where the
// index is nonzero). Returns a malloc'd array, or null when it cannot be made.
uint16_t* ZB_BuildSolid(const uint8_t* pixels, const uint16_t* palette, int32_t w, int32_t h);

// Opaque blit of merged pixels: src holds w x h pixels, mask w x h words; each pixel
// of the buffer becomes (buffer & ~mask) | (src & mask).
void ZB_Copy16bitMasked(const uint16_t* src, const uint16_t* mask, int32_t w, int32_t h, int32_t x, int32_t y);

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

// A layer of type 3 owns its pixels (and an 8-bit layer its palette): they come from
// malloc and are freed on the next load or delete, so ZB_BgLoadBitmapEx and a type 3
// ZB_BgLoadEx must be given malloc'd buffers. Reloading with the layer's own buffer
// keeps it. An 8-bit bitmap loaded with opaque 0 starts as index 0 (transparent), and
// its palette entry 0 is zb_bgcolor. Tile rows past the map's last row are not drawn.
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
// The layer's own picture (a bitmap or a tile map; nothing for other types), in its window.
void zb_showpicture(uint8_t layer);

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
    // Kind 1 with runs: the pixels through the palette (width x height words), then a
    // word per pixel, 0xFFFF solid and 0 transparent, made once at load so that an
    // opaque blit merges whole rows; null if it could not be made.
    uint16_t* solid;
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
    const uint16_t* solid;    // the image's merged pixels and masks, if any
    int32_t imagew, imageh;   // the image's own size, which the merged pixels follow
};

extern ZB_SpriteObject* zb_sprites[ZB_NSPRITES];
extern int32_t zb_minsprite;
extern int32_t zb_maxsprite;
extern int16_t zb_cursprite;
extern ZB_Sprite* zb_sprite_alloc[2048];
extern uint16_t zb_nsprite_alloc;

// Records and images come from the heap (calloc/malloc) and go back with free. A null
// image makes a sprite with nothing to draw. ZB_DeleteSpriteImage also takes the image
// out of zb_sprite_alloc, and sprites still showing a released image draw nothing.
// An animation given first > last plays backwards, from first down to last.
void ZB_InitSprites();
void ZB_CreateSprite(uint32_t n, ZB_Sprite* image, int16_t w, int16_t h, int32_t x, int32_t y);
void ZB_SetSpriteImage(uint32_t n, ZB_Sprite* image);
void ZB_SetSpriteLimits(uint16_t n, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Advances the sprite's animation, then draws it (zb_drawsprite: the drawing alone).
void ZB_ShowSprite(int16_t n);
void zb_drawsprite(int16_t n);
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
// DecodeGif writes into a destination of the logical screen's height in rows of
// `stride` pixels (bits 0: bytes, bits 1: RGB565), stride at least the screen's
// width; a frame reaching outside the screen is refused before it is written.
// The loaders take screens up to 2048 wide, 32767 high and 4 M pixels, and leave
// the layer as it was when the decode fails. ZB_GifToSprite also refuses a
// transparent picture that transparency runs cannot hold, and a full registry.
int DecodeGif(const uint8_t* gif, size_t size, void* dest, uint16_t* palette, uint8_t bits, int16_t stride);
void ZB_BgLoadGif(uint8_t layer, const uint8_t* gif, size_t size);
void ZB_BgLoadGif16bit(uint8_t layer, const uint8_t* gif, size_t size);
ZB_Sprite* ZB_GifToSprite(const uint8_t* gif, size_t size);

// Playback control of animated GIFs; every decode resets count, speed and state.
struct ZB_GifPlayback {
    int32_t first;  // frames below this get no colours and no delays
    int32_t last;   // passing this frame stops playback
    int32_t count;  // graphics control extensions seen
    float speed;    // delay divisor
    uint8_t state;  // 1 playing, 0 stopped, 2 paused
};

extern ZB_GifPlayback ZB_GifInfo;
extern uint16_t zb_gif_pal[256];  // the 16-bit decode's colours, kept between decodes
extern uint8_t GifBits;           // 0 = 8-bit indices, 1 = 16-bit pixels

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
// One object of the layer, as zb_DoVect draws it.
void zb_drawvect(const ZB_Bg& bg, const zb_vectObject* o);

// The drawers behind zb_DoVect, clipped to zb_truewindow[zb_curwindow]. Lines stop one
// pixel short of the window's right and bottom edges; the other shapes reach them.
int AjustLineLimits(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
// The pixels a line drawn now in the current window may write: 0 when none, else 1 and
// their bounds (the clipped ends') in r.
int zb_linebounds(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ZB_Rect* r);
void zb_vectline(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t color);
void DrawWuLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t color);
void DrawWuLineAlpha(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t color, int32_t alpha);
void zb_vectrectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t width, uint16_t color1,
                      uint16_t color2, uint8_t alpha);
void zb_vectgradient(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t color1, uint16_t color2,
                     uint8_t alpha);
void zb_vectcircle(int16_t x, int16_t y, int16_t radius, uint16_t color1, uint16_t color2, uint16_t alpha);

// ---------------------------------------------------------------------------------
// Text layers and fonts (zb_text.cpp)
// ---------------------------------------------------------------------------------

#define ZB_NFONTS 16        // 0..4 built in, 5..15 made from images
#define ZB_NDEFFONTS 5
#define ZB_NTEXTSLOTS 256    // per text layer
#define ZB_NLETTERPOS 2048   // letters one layout can hold

// A loaded font. The glyph of character c is `height` rows of widths[c] pixels from
// starts[c]: a byte offset of ink masks (0xFFFF ink, 0 background) in a built-in font,
// a pixel offset of colour pixels followed by a mask block of the same size in an
// image font.
struct ZB_Font {
    uint16_t* pixels;
    int32_t* starts;  // 256 entries
    int8_t* widths;   // 256 entries, 0 = nothing drawn
    uint8_t height;
};

struct ZB_Letter {
    uint8_t c;
    int16_t x, y;  // top-left pixel of the glyph on the screen
};

struct ZB_Text {
    int32_t count;  // letters to draw, 0 = empty
    uint8_t font;
    uint16_t color;  // built-in fonts only
    uint8_t window;
    uint8_t alpha;  // 0..32, 0 = not drawn
    int16_t x1, y1, x2, y2;
    uint16_t capacity;  // letters has room for capacity + 1 entries
    int8_t spacing, linegap, align;
    ZB_Letter* letters;
};

// The latest layout: letter[count] holds the pen position where the text ended.
struct ZB_LetterList {
    int32_t count;
    ZB_Letter letter[ZB_NLETTERPOS];
};

// Defaults the application passes to ZB_CreateTextEx, and the current text layer.
struct ZB_TextInfo {
    int8_t linegap;
    int8_t spacing;
    int8_t align;
    uint8_t alpha;
    uint8_t layer;
    uint8_t window;
};

struct ZB_FontDesc;  // packed built-in font, assets.h

extern ZB_Font* zb_fonts[ZB_NFONTS];
extern uint8_t zb_fontpng[ZB_NFONTS];
extern const ZB_FontDesc* zb_deffonts[ZB_NDEFFONTS];
extern int32_t zb_deffontsize[ZB_NDEFFONTS];
extern ZB_TextInfo zb_textinfo;
extern ZB_Text* ZB_TextSlot[ZB_NBG];
extern ZB_LetterList ZB_LetterPos;

void ZB_LoadTextBg(uint8_t layer);
void ZB_ResetTextBg(uint8_t layer);
void ZB_ClearText(uint8_t slot);
// Lays text out in the box (x1, y1)-(x2, y2) and keeps up to maxlen letters in the
// slot. align: 0 left, 1 right, 2 centred, 3 justified. Returns the letters kept;
// 0 for an unavailable font or a layer that is not a text layer.
int16_t ZB_CreateTextEx(uint8_t layer, uint8_t slot, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                        const char* text, uint16_t color, uint8_t font, uint8_t alpha, int8_t spacing,
                        int8_t linegap, int8_t align, uint8_t window, int32_t maxlen);
void ZB_DoLetterPos(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const char* text, uint8_t font,
                    uint8_t alpha, int8_t spacing, int8_t linegap, int8_t align, int32_t maxlen);
void ZB_DoAlign(uint16_t first, int16_t penx, int16_t x2, uint8_t breakchar, uint8_t align);
void ZB_ShowTextBg(uint8_t layer);
void zb_drawtextslot(const ZB_Text* slot);  // one slot, in its window
int64_t zb_textbottom(uint8_t layer);  // the last row a letter of the layer may reach
void zb_textdecompress(uint8_t font);
void zb_cleanfonts();

// Image fonts (zb_giftotex.cpp): a grid of 32 square cells per row, one per code.
void ZB_SetTextFontGif(uint8_t font, const uint8_t* gif, size_t size);
void ZB_TextFont16bit(uint8_t font, const uint16_t* pixels, int32_t width, int32_t height);

// ---------------------------------------------------------------------------------
// Debug console (zb_debug.cpp)
// ---------------------------------------------------------------------------------

// A grid of character cells over the screen, kept as a tile-map layer: each cell holds
// the font sheet's cell for its character with the colour as the palette number.
#define ZB_DEBUGCELLS 4096

struct ZB_DebugDesc;  // console tiles and font sheet, assets.h

extern uint8_t zb_debug_bg;              // the console layer, 0xFF = none
extern uint16_t zb_debug_colors[16];     // RGB565 of the colours 0..15
extern uint8_t zb_debug_color;           // colour of the next characters
extern uint32_t zb_debugmap[ZB_DEBUGCELLS];  // the console's cells, row by row
extern const uint32_t* zb_debugtruemap;  // font sheet: cell c shows character c
extern uint16_t debug_width, debug_height;  // console size in cells

// Makes the layer the console, with the built-in 6 x 6 font and the 16 colours.
void ZB_InitDebug(uint8_t layer);
// The same with other tiles and sheet, keeping the descriptor's palette. Cells follow
// the tile size; a grid of more than 4096 cells is cut to its first full rows that fit.
// A descriptor that is no tile map, or whose tiles are empty or larger than the screen,
// is refused and the console stays as it was.
void ZB_InitCustomDebug(uint8_t layer, const ZB_DebugDesc* desc);
// Gives the layer the 16 console palettes (entry 1 of palette i = colour i).
void ZB_InitDebugColors(uint8_t layer);
void ZB_ResetDebugText();
// Writes formatted text from cell (x, y); ignored while there is no console.
// %s string, %d int32, %x uint32 (upper case), %fN double with N decimals, %PWd int32
// padded with P to W digits, %cN colour N - '0' for the rest of this call (0..9, then
// ':'..'?', A..F or a..f for 10..15), "/n" or '\n' a new line back at column x. Text
// past the right edge runs on to the next row; cells outside the grid are skipped.
void ZB_DebugText(uint16_t x, uint16_t y, const char* format, ...);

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
// 1 when the stylus position lies in the shown sprite's rectangle (zoom applied).
int ZB_SpriteTouched(uint16_t sprite);
// Nonzero when the stylus position lies on a solid pixel of the sprite's frame.
int ZB_SpriteTouchedPix(uint16_t sprite);
// Called each frame by a draggable sprite's owner: grabs it under the held stylus and
// carries it (follow = 1: centred on the stylus). 1 while this sprite is dragged.
int ZB_MoveSpriteEx(uint16_t sprite, uint8_t follow, uint8_t pixelexact);

// ---------------------------------------------------------------------------------
// Angle math (zb_math.cpp)
// ---------------------------------------------------------------------------------

// Angles are 512ths of a turn: 0 right, 128 up the screen, 256 left, 384 down.
// ZB_SIN[i] = 256 * sin(2 pi i / 512), rounded; the cosine of i is ZB_SIN[(i + 128) & 511].
extern const int16_t ZB_SIN[512];

// Direction from (x1, y1) to (x2, y2), found by a fixed coarse-to-fine search (0..511).
int ZB_GetAngle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// angle - step, angle + step or angle, whichever points most nearly toward (x2, y2).
int ZB_AdjustAngle(uint16_t angle, int16_t step, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// ---------------------------------------------------------------------------------
// Stroke recognizer (zb_reco.cpp)
// ---------------------------------------------------------------------------------

// Single-stroke letters and gestures: the stroke is kept as a chain of touching pixels,
// reduced to 17 samples and 15 direction codes ('0' + 0..31, a code c covering the
// angles 16c - 16 .. 16c - 1) and matched against templates.
#define ZB_RECOMAXPOS 2240
#define ZB_RECOMAXSHAPES 1000
#define ZB_RECONGRAFFITI 30

struct ZB_StylusPoint {
    int16_t x, y;
};

struct ZB_RecoCounts {
    int32_t count;  // points in ZB_StylusPos
    int32_t prev;   // count at the end of the previous frame
    int32_t prev2;  // count at the end of the frame before that
};

struct ZB_RecoStroke {
    int32_t npoints;
    int16_t minx, miny, maxx, maxy;  // press point and samples, widened by 2
    int16_t startx, starty;          // the press point
    int16_t endx, endy;              // the last analysed point
    int16_t angle;                   // first to last analysed point
    int32_t distance;                // of the best template, 65000 for none
    char letter;                     // of the best template, 0 for none
};

struct ZB_RecoTemplate {
    char letter;
    char codes[16];  // 15 direction codes and a zero byte
};

extern ZB_StylusPoint ZB_StylusPos[ZB_RECOMAXPOS];
extern ZB_RecoCounts ZB_Reco;
extern char ZB_RecoShape[16];
extern ZB_RecoStroke ZB_RecoInfo;
extern const ZB_RecoTemplate ZB_Graffiti[ZB_RECONGRAFFITI];
extern uint8_t ZB_UseGraffiti;   // 1 = the built-in templates take part
extern uint8_t ZB_CustomReco;    // application templates in ZB_CustomShape
extern ZB_RecoTemplate ZB_CustomShape[ZB_RECOMAXSHAPES];

// Call once per frame after the input update: the letter in the frame a stroke ends,
// else 0.
int8_t ZB_CheckLetter();
// The letter for the stored points; fills ZB_RecoShape and ZB_RecoInfo.
int8_t ZB_AnalyzeShape();
// Adds an application template of 15 codes (either case). Returns 1, or 0 and adds
// nothing when the codes are fewer than 15 or 255 templates are already held (the
// count is 8-bit, so a 256th would wrap it and silently drop them all).
int ZB_RecoAddShape(char letter, const char* codes);
// Forgets the application templates and switches the built-in ones on.
void ZB_ResetRecoSys();
void ZB_UseZBGraffiti(uint8_t flag);
// For strokes fed by the application: a point, or a point and the pixel line to another.
void ZB_AddStylusPos(int16_t x, int16_t y);
void ZB_StylusLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// ---------------------------------------------------------------------------------
// Writing a user's files safely (zb_files.cpp)
// ---------------------------------------------------------------------------------
//
// A file is written under a temporary name of its own beside its target, locked while
// it is in flight, synced, then renamed into place; the folder is synced after. Several
// processes may write into one folder at once: no two share a temporary name, and the
// leftovers of a killed writer are removed only once no process holds them.

// dir + "." + name + "." + a token no other writer uses + ".tmp" into out (of a long
// name only its last 237 characters, so the file's name stays within 255); 0 when it
// does not fit.
int ZB_TempName(char* out, size_t room, const char* dir, const char* name);
// Locks a temporary file just created at fd against the clearing of leftovers. Returns
// the lock's own descriptor (keep it open until the file is renamed or removed, then
// ZB_ReleaseTemp), ZB_TEMP_GONE when the file was cleared before the lock was had (make
// another), or ZB_TEMP_UNLOCKED when this system cannot lock (go on without).
#define ZB_TEMP_GONE (-1)
#define ZB_TEMP_UNLOCKED (-2)
int ZB_HoldTemp(int fd);
void ZB_ReleaseTemp(int hold);
// Removes the leftovers in dir whose names are ".*" + mark + "*.tmp" that no process
// holds (regular files, and links without following them); ZB_RemoveLeftover the
// same for one path.
void ZB_ClearLeftovers(const char* dir, const char* mark);
void ZB_RemoveLeftover(const char* path);
// Syncs the folder so that a rename in it outlasts a power cut: 1 when synced or when
// the file system cannot sync folders, 0 on an I/O error.
int ZB_SyncFolder(const char* dir);
// Whether any entry (a file, a folder, a fifo, a link, even a broken one) has this path.
int ZB_NameTaken(const char* path);
// Opens a file for reading without ever blocking on it: a regular file only (a fifo,
// a device or a folder gives -1 with errno set, untouched). The descriptor reads as
// usual.
int ZB_OpenRegular(const char* path);

// ---------------------------------------------------------------------------------
// Settings file (zb_saves.cpp)
// ---------------------------------------------------------------------------------

// One application record kept as the raw bytes of ZB_Path + name + ".sav".
#define ZB_SAVEPATH 263

struct ZB_SaveFile {
    uint8_t ready;             // 1 once a record is registered
    char path[ZB_SAVEPATH];    // full path, zero-terminated
    void* buffer;              // the application's record
    uint32_t size;             // its size in bytes
};

extern ZB_SaveFile zb_save;

// Registers the record and reads the file into it if there is one: 1 when read, 0
// when there is no file yet. A path longer than 262 characters, or no data directory,
// registers nothing (ready 0) and returns 0.
int ZB_InitSave(const char* name, void* buffer, uint32_t size);
// Reads the file into the record again (a short file fills only the start): 1, or 0
// with the record untouched when nothing is registered or the file cannot be read.
int ZB_LoadData();
// Writes the record to a new file that replaces the old one only once it is complete:
// 1 on success, 0 (old file untouched) when nothing is registered or writing failed.
int ZB_SaveData();
