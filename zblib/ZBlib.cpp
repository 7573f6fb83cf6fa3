// The frame loop: back buffer, clip windows, composition in priority order, the
// fade, the frame-rate governor and the framework timers.
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "ZBlib.h"
#include "platform.h"

// Four pixels at once, for the backdrop fill; may alias the 16-bit buffer.
typedef uint64_t __attribute__((may_alias, aligned(2))) zb_pixelquad;

alignas(8) uint16_t zb_truebuffer[ZB_WIDTH * ZB_MAXHEIGHT];
uint16_t* zb_buffer = zb_truebuffer;
ZB_Rect zb_refreshlimits = {0, 0, ZB_WIDTH - 1, ZB_MAXHEIGHT - 1};
ZB_Rect zb_drawlimit = {0, 0, ZB_WIDTH - 1, ZB_MAXHEIGHT - 1};
const uint32_t* zb_drawmask = nullptr;
ZB_Rect zb_window[ZB_NWINDOWS] = {{0, 0, ZB_WIDTH - 1, ZB_MAXHEIGHT - 1}};
ZB_Rect zb_truewindow[ZB_NWINDOWS];
uint8_t zb_curwindow = 0;
uint8_t zb_backdrop = 1;
uint16_t zb_bgcolor = 0x0000;
uint8_t zb_refresh = 1;
ZB_Fade zb_fade = {32, 0x0000, 0, 0, 0, ZB_WIDTH - 1, ZB_MAXHEIGHT - 1};

uint8_t prio_nbg[ZB_NPRIO];
uint8_t prio_nextbg[ZB_NBG];
int16_t prio_nsprite[ZB_NPRIO];
int16_t prio_nextsprite[ZB_NSPRITES];
int16_t prio_low, prio_high;

uint32_t zb_destFPS = 40;
uint32_t zb_FPSms = 25;
uint32_t zb_FPS = 40;
uint8_t zb_showfps = 1;
uint32_t zb_fpscnt[64];
uint8_t zb_nfps = 0;
uint8_t zb_fps_first = 0;
uint16_t zb_frametime = 0;
ZB_RedrawRect zb_redrawrect;

int32_t ZB_Timer[ZB_NTIMERS];
uint8_t zb_timeron[ZB_NTIMERS];

uint8_t zb_quit = 0;

// Kept by ZB_RefreshPrio from one frame to the next.
static int32_t next = 0;         // tick count at which the next frame slot begins
static int32_t fps_yet = 0;      // tick count at the end of the previous refresh
static uint8_t initialized = 0;  // set by the first refresh

static const uint8_t kNoLayer = 255;
static const int16_t kNoSprite = -1;
static const uint16_t kTimerStep = 25;  // timers of mode 2 advance this much per refresh

void ZB_Init() {
    ZB_InitStylus();
    ZB_InitSprites();
    srand((unsigned)time(nullptr));
    zb_refresh = 1;
    zb_backdrop = 1;
    zb_fade.level = 32;
    zb_fade.prio = 0;
    zb_fade.color = 0;
    ZB_SetFadeLimits(0, 0, ZB_WIDTH - 1, HEIGHT - 1);
    ZB_SetRefreshLimits(0, 0, ZB_WIDTH - 1, HEIGHT - 1);
    ZB_SetWindowLimits(0, 0, 0, ZB_WIDTH - 1, HEIGHT - 1);
    zb_damageforget();
}

void zb_resetframeloop() {
    next = 0;
    fps_yet = 0;
    initialized = 0;
    zb_destFPS = 40;
    zb_FPSms = 25;
    zb_FPS = 40;
    zb_fps_first = 0;
    zb_nfps = 0;
    zb_frametime = 0;
    for (uint32_t& sample : zb_fpscnt) sample = 0;
    for (int i = 0; i < ZB_NTIMERS; ++i) ZB_Timer[i] = 0, zb_timeron[i] = 0;
    zb_quit = 0;
    zb_damageforget();
}

void ZB_SetFrameRate(uint16_t rate) {
    if (rate == 0) rate = 1;  // a zero rate would divide by zero
    zb_destFPS = rate;
    zb_FPSms = 1000 / rate;
}

void ZB_SetRefreshLimits(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    zb_refreshlimits = {x1, y1, x2, y2};
}

void ZB_SetWindowLimits(uint8_t window, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    zb_window[window & (ZB_NWINDOWS - 1)] = {x1, y1, x2, y2};
}

void ZB_SetFadeLimits(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
    zb_fade.x1 = (int16_t)x1;
    zb_fade.y1 = (int16_t)y1;
    zb_fade.x2 = (int16_t)x2;
    zb_fade.y2 = (int16_t)y2;
}

// The part of an inclusive rectangle that lies inside the 240 x 320 buffer, so that
// no fill ever writes outside it. Returns 0 when nothing is left.
static int ClipToBuffer(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    if (*x1 < 0) *x1 = 0;
    if (*y1 < 0) *y1 = 0;
    if (*x2 > ZB_WIDTH - 1) *x2 = ZB_WIDTH - 1;
    if (*y2 > ZB_MAXHEIGHT - 1) *y2 = ZB_MAXHEIGHT - 1;
    return *x1 <= *x2 && *y1 <= *y2;
}

static void ClipWindows() {
    const ZB_Rect& r = zb_refreshlimits;
    for (int i = 0; i < ZB_NWINDOWS; ++i) {
        ZB_Rect w = zb_window[i];
        if (w.x1 < r.x1) w.x1 = r.x1;
        if (w.y1 < r.y1) w.y1 = r.y1;
        if (w.x2 > r.x2) w.x2 = r.x2;
        if (w.y2 > r.y2) w.y2 = r.y2;
        zb_truewindow[i] = w;
    }
}

// Fills the refresh rectangle down to row `bottom`.
static void FillBackdrop(int32_t bottom) {
    int32_t x1 = zb_refreshlimits.x1, y1 = zb_refreshlimits.y1;
    int32_t x2 = zb_refreshlimits.x2, y2 = zb_refreshlimits.y2;
    if (y2 > bottom) y2 = bottom;
    bool fullwidth = x1 == 0 && x2 == ZB_WIDTH - 1;
    if (!ClipToBuffer(&x1, &y1, &x2, &y2)) return;
    uint16_t color = zb_bgcolor;
    if (fullwidth) {
        // Whole rows are one run: four pixels per 64-bit store, eight stores a turn
        // (a row of 240 pixels is 60 stores, so a pair of rows is whole turns).
        uint64_t pair = (uint32_t)color | (uint32_t)color << 16;
        uint64_t quad = pair | pair << 32;
        zb_pixelquad* p = (zb_pixelquad*)(zb_buffer + y1 * ZB_WIDTH);
        int32_t n = (y2 - y1 + 1) * (ZB_WIDTH / 4);
        for (; n >= 8; n -= 8, p += 8) p[0] = p[1] = p[2] = p[3] = p[4] = p[5] = p[6] = p[7] = quad;
        for (; n > 0; --n) *p++ = quad;
        return;
    }
    for (int32_t y = y1; y <= y2; ++y) {
        uint16_t* row = zb_buffer + y * ZB_WIDTH;
        for (int32_t x = x1; x <= x2; ++x) row[x] = color;
    }
}

static int SpriteTakesPart(const ZB_SpriteObject* s) {
    return s && s->visible && s->alpha > 0 && s->zoom != 0;
}

static int LayerTakesPart(const ZB_Bg& b) { return b.active && b.alpha > 0; }

static void UsePrio(int32_t p) {
    if (p < prio_low) prio_low = (int16_t)p;
    if (p > prio_high) prio_high = (int16_t)p;
}

// Whether the eight slots from n on hold no record.
static bool NoSpriteInEight(int32_t n) {
    uintptr_t any = 0;
    for (int k = 0; k < 8; ++k) any |= (uintptr_t)zb_sprites[n + k];
    return any == 0;
}

// Each priority's lists start with the highest-numbered member, so at equal
// priority a higher-numbered layer or sprite is drawn first, that is, below.
static void LinkDrawLists() {
    for (int p = 0; p < ZB_NPRIO; ++p) prio_nbg[p] = kNoLayer, prio_nsprite[p] = kNoSprite;
    prio_low = ZB_NPRIO, prio_high = -1;
    int32_t last = zb_maxsprite < ZB_NSPRITES - 1 ? zb_maxsprite : ZB_NSPRITES - 1;
    for (int32_t n = zb_minsprite < 0 ? 0 : zb_minsprite; n <= last; ++n) {
        // Most of the range is empty slots between groups of numbers: eight at a time.
        if ((n & 7) == 0 && n + 7 <= last && NoSpriteInEight(n)) {
            n += 7;
            continue;
        }
        const ZB_SpriteObject* s = zb_sprites[n];
        if (!SpriteTakesPart(s)) continue;
        prio_nextsprite[n] = prio_nsprite[s->prio];
        prio_nsprite[s->prio] = (int16_t)n;
        UsePrio(s->prio);
    }
    for (int b = 0; b < ZB_NBG; ++b) {
        if (!LayerTakesPart(zb_bg[b])) continue;
        prio_nextbg[b] = prio_nbg[zb_bg[b].prio];
        prio_nbg[zb_bg[b].prio] = (uint8_t)b;
        UsePrio(zb_bg[b].prio);
    }
}

// Set by the frame's refresh for its own composition only: a miniature of the save
// page, composed by a direct call, never keeps the band nor composes by changes.
static uint8_t framecompose = 0;

// Composes priorities from..to whole. A kept band's backdrop and sprites are left as
// they are; animate 0 draws the sprites without moving their animations on.
static void ComposeWhole(uint16_t from, uint16_t to, int kept, int animate) {
    if (zb_backdrop) FillBackdrop(kept ? zb_bandtop() - 1 : ZB_MAXHEIGHT - 1);
    // Only priorities with members, or the fade's, draw anything.
    int32_t high = prio_high, low = prio_low;
    if (zb_fade.level != 32 && zb_fade.prio > high) high = zb_fade.prio;
    if (zb_fade.level != 32 && zb_fade.prio < low) low = zb_fade.prio;
    if (high > to) high = to;
    if (low < from) low = from;
    for (int32_t p = high; p >= low; --p) {
        for (uint8_t b = prio_nbg[p]; b != kNoLayer; b = prio_nextbg[b]) ZB_ShowBg((int8_t)b);
        for (int16_t n = prio_nsprite[p]; n != kNoSprite; n = prio_nextsprite[n]) {
            if (kept && zb_bandholds(zb_sprites[n])) continue;
            if (animate)
                ZB_ShowSprite(n);
            else
                zb_drawsprite(n);
        }
        if (p == zb_fade.prio && zb_fade.level != 32) zb_dotransp();
    }
}

static uint16_t lastfrom, lastto;  // the range of the last frame's composition

// Composes priorities from..to. A frame's refresh may keep the band of rows whose
// content did not change, and compose only the rectangles that changed.
void zb_whenrefresh(uint16_t from, uint16_t to) {
    int mayKeep = framecompose;
    framecompose = 0;
    ClipWindows();
    LinkDrawLists();
    if (to > ZB_NPRIO - 1) to = ZB_NPRIO - 1;
    int kept = 0;
    if (mayKeep) {
        kept = zb_bandcheck(from, to);
    } else {
        zb_bandforget();
        zb_damageforget();
    }
    int bydamage = mayKeep && zb_damagecompose(from, to, kept);
    if (!bydamage) ComposeWhole(from, to, kept, 1);
    lastfrom = from, lastto = to;
    if (mayKeep && zb_aftercompose) zb_aftercompose(bydamage);
}

void zb_composewhole(uint16_t* out) {
    static uint16_t saved[ZB_WIDTH * ZB_MAXHEIGHT];
    uint8_t window = zb_curwindow;
    int16_t sprite = zb_cursprite;
    ZB_Limits limits = zb_limits;
    memcpy(saved, zb_buffer, sizeof saved);
    ComposeWhole(lastfrom, lastto, 0, 0);
    memcpy(out, zb_buffer, sizeof saved);
    memcpy(zb_buffer, saved, sizeof saved);
    zb_curwindow = window, zb_cursprite = sprite, zb_limits = limits;
}

void zb_dotransp() {
    int32_t x1 = zb_fade.x1, y1 = zb_fade.y1, x2 = zb_fade.x2, y2 = zb_fade.y2;
    if (!ClipToBuffer(&x1, &y1, &x2, &y2)) return;
    uint32_t w = 32u - zb_fade.level;
    uint16_t color = zb_fade.color;
    for (int32_t y = y1; y <= y2; ++y) {
        uint16_t* row = zb_buffer + y * ZB_WIDTH;
        for (int32_t x = x1; x <= x2; ++x) row[x] = ZB_Blend(row[x], color, w);
    }
}

// The window region that shows the refresh rectangle, in the screen mode's mapping.
static void SetRedrawRect() {
    int32_t x1 = zb_refreshlimits.x1, y1 = zb_refreshlimits.y1;
    int32_t x2 = zb_refreshlimits.x2, y2 = zb_refreshlimits.y2;
    if (zb_softzoom)
        zb_redrawrect = {2 * x1, 2 * y1, 2 * x2 + 2, 2 * y2 + 2};
    else if (zb_softrotate)  // buffer (x, y) is shown at window column y, row 239 - x
        zb_redrawrect = {y1, ZB_WIDTH - 1 - x2, y2 + 1, ZB_WIDTH - x1};
    else
        zb_redrawrect = {x1, y1, x2 + 1, y2 + 1};
}

// Pumps the window's events into MainProc and waits for the frame slot: 1 ms sleeps
// while more than 2 ms remain, then polling. The platform learns the slot's start, so
// that a real window can block in its poll instead. Returns 0 when the quit event was
// taken off (the wait ends at once); *now is the tick count the wait ended at.
static int PumpAndWait(int32_t* now) {
    Platform_SetDeadline((uint32_t)next);
    *now = (int32_t)Platform_Ticks();
    for (;;) {
        PlatformEvent event;
        while (Platform_PollEvent(&event)) {
            if (event.type == PLATFORM_QUIT) return 0;
            MainProc(&event);
        }
        *now = (int32_t)Platform_Ticks();
        if (*now - next >= 0) return 1;
        if (next - *now > 2) Platform_Sleep1();
    }
}

static void MeasureFrame(int32_t now) {
    uint32_t delta = (uint32_t)now - (uint32_t)fps_yet;
    fps_yet = now;
    // A quit can end the wait in the same millisecond: count such a frame as 1 ms long.
    zb_fpscnt[zb_nfps] = 8000u / (delta ? delta : 1u) + 4u;
    zb_frametime = (uint16_t)delta;
    ++zb_nfps;

    for (int i = 0; i < ZB_NTIMERS; ++i) {
        if (!zb_timeron[i]) continue;
        ZB_Timer[i] += zb_timeron[i] == 2 ? kTimerStep : (int16_t)delta;
    }

    if (zb_nfps % 32 == 0) {
        uint32_t sum = 0;
        for (uint32_t sample : zb_fpscnt) sum += sample;
        zb_FPS = sum >> 9;
        if (zb_fps_first) {  // only 32 samples exist yet
            zb_FPS *= 2;
            zb_fps_first = 0;
        }
        zb_nfps %= 64;
    }
}

// Rotates the raw stylus position on a landscape screen and keeps it on the buffer.
static void PostProcessStylus() {
    if (zb_softrotate) {
        int16_t oldx = stylusx;
        stylusx = (int16_t)(ZB_WIDTH - 1 - stylusy);
        stylusy = oldx;
    }
    if (stylusx < 0) stylusx = 0;
    if (stylusx > ZB_WIDTH - 1) stylusx = ZB_WIDTH - 1;
    if (stylusy < 0) stylusy = 0;
    if (stylusy > HEIGHT - 1) stylusy = (int16_t)(HEIGHT - 1);
}

void ZB_RefreshPrio(uint16_t from, uint16_t to) {
    if (zb_quit) return;  // the window is gone: no loop may wait on it

    SetRedrawRect();
    stylusmove = 0;

    if (!initialized) {
        initialized = 1;
        next = (int32_t)Platform_Ticks() + 32;
        zb_fps_first = 1;
        zb_refresh = 1;
        zb_frametime = 25;
        framecompose = 1;
        zb_whenrefresh(from, to);
    } else if (zb_refresh == 1) {
        framecompose = 1;
        zb_whenrefresh(from, to);
    }

    // A press and release within one pump is held for one frame, released in the next.
    if (stylustoggle == 2) stylusheld = 0;
    stylustoggle = 0;

    int32_t now;
    if (PumpAndWait(&now)) {
        next = now + (int32_t)zb_FPSms;
        if (zb_showfps) ZB_DebugText(0, 0, "%d  ", (int32_t)zb_FPS);
        if (zb_refresh)
            Platform_RequestRepaint(zb_redrawrect.left, zb_redrawrect.top, zb_redrawrect.right,
                                    zb_redrawrect.bottom);
    } else {
        zb_quit = 1;
    }

    MeasureFrame(now);
    if (stylusmove) PostProcessStylus();
    ZB_UpdateInput();
    Platform_FrameEnd();
}

void ZB_Refresh() { ZB_RefreshPrio(0, 1023); }

void ZB_FadeOut(uint8_t step) {
    if (step == 0) step = 1;  // a zero step would never end
    for (int level = 32; level >= 0; level -= step) {
        zb_fade.level = (uint8_t)level;
        ZB_Refresh();
    }
    zb_fade.level = 0;
    ZB_Refresh();
}

void ZB_FadeIn(uint8_t step) {
    if (step == 0) step = 1;
    for (int level = 0; level <= 32; level += step) {
        zb_fade.level = (uint8_t)level;
        ZB_Refresh();
    }
    zb_fade.level = 32;
    ZB_Refresh();
}

void ZB_ForTime(int16_t duration, void (*callback)(uint8_t progress)) {
    zb_timeron[15] = 2;
    ZB_Timer[15] = 0;
    // The refresh advances timer 15; once the window is gone it no longer does.
    while (ZB_Timer[15] < duration && !zb_quit)
        callback((uint8_t)((uint32_t)(ZB_Timer[15] * 32) / (uint32_t)duration));
    callback(32);
}
