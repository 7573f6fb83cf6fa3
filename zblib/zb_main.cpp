// The portable half of the platform shell: the screen mode, the window procedure
// that turns platform events into the raw stylus and key state, the presentation of
// the back buffer (plain, rotated or doubled) and the start-up sequence.
#include <cstdlib>
#include <cstring>

#include "ZBlib.h"
#include "platform.h"

int16_t HEIGHT = ZB_MAXHEIGHT;
uint8_t zb_softrotate = 0;
uint8_t zb_softzoom = 0;
uint16_t* zb_rotatebuffer = nullptr;
char* ZB_Path = nullptr;
char ZB_EXEName[260] = "Tumble";

// Window sizes of the two special modes.
static const int32_t kLandscapeW = 320, kLandscapeH = 240;
static const int32_t kDoubleW = 480, kDoubleH = 640;

void zb_choosescreenmode() {
    int32_t width = 0, height = 0;
    Platform_ScreenSize(&width, &height);
    zb_softrotate = 0;
    zb_softzoom = 0;
    free(zb_rotatebuffer);
    zb_rotatebuffer = nullptr;
    if (height == kLandscapeH && width == kLandscapeW) {
        HEIGHT = ZB_MAXHEIGHT;
        zb_softrotate = 1;
        zb_rotatebuffer = (uint16_t*)calloc((size_t)kLandscapeW * kLandscapeH, sizeof(uint16_t));
    } else if (height == kDoubleH) {
        HEIGHT = ZB_MAXHEIGHT;
        zb_softzoom = 1;
        zb_rotatebuffer = (uint16_t*)calloc((size_t)kDoubleW * kDoubleH, sizeof(uint16_t));
    } else {
        // The buffer has 320 rows: a taller screen shows the full picture above
        // an unused strip, a shorter one the top rows only.
        HEIGHT = (int16_t)(height < 1 ? 1 : height > ZB_MAXHEIGHT ? ZB_MAXHEIGHT : height);
    }
}

static void WindowSize(int32_t* width, int32_t* height) {
    if (zb_softrotate) {
        *width = kLandscapeW;
        *height = kLandscapeH;
    } else if (zb_softzoom) {
        *width = kDoubleW;
        *height = kDoubleH;
    } else {
        *width = ZB_WIDTH;
        *height = HEIGHT;
    }
}

static void StylusAt(const PlatformEvent* e) {
    stylusx = (int16_t)((int16_t)(e->x & 0xFFFF) >> zb_softzoom);
    stylusy = (int16_t)((int16_t)(e->y & 0xFFFF) >> zb_softzoom);
    stylusmove = 1;
}

static void KeyDown(int32_t key) {
    switch (key) {
    case VK_UP: PadInfo.up = 1; break;
    case VK_DOWN: PadInfo.down = 1; break;
    case VK_RIGHT: PadInfo.right = 1; break;
    case VK_LEFT: PadInfo.left = 1; break;
    case VK_RETURN: PadInfo.enter = 1; break;
    case VK_F8: PadInfo.f8 = 1; break;
    case VK_F9: PadInfo.f9 = 1; break;
    default:
        if (key >= VK_0 && key <= VK_9) PadInfo.digit = (uint8_t)(key - VK_0);
        break;
    }
}

static void KeyUp(int32_t key) {
    switch (key) {
    case VK_UP: PadInfo.up = 0; break;
    case VK_DOWN: PadInfo.down = 0; break;
    case VK_RIGHT: PadInfo.right = 0; break;
    case VK_LEFT: PadInfo.left = 0; break;
    case VK_ESCAPE: PadInfo.escape = 1; break;
    case VK_LWIN: PadInfo.windows = 1; break;
    case VK_F1: PadInfo.f1 = 1; break;
    case VK_F2: PadInfo.f2 = 1; break;
    default: break;
    }
}

void MainProc(const PlatformEvent* event) {
    switch (event->type) {
    case PLATFORM_STYLUS_DOWN:
        stylustoggle = 1;
        stylusheld = 1;
        StylusAt(event);
        break;
    case PLATFORM_STYLUS_MOVE: StylusAt(event); break;
    case PLATFORM_STYLUS_UP:
        // A release in the same pump as its press is deferred to the next frame.
        if (stylustoggle == 0)
            stylusheld = 0;
        else
            stylustoggle = 2;
        break;
    case PLATFORM_KEY_DOWN: KeyDown(event->key); break;
    case PLATFORM_KEY_UP: KeyUp(event->key); break;
    case PLATFORM_PAINT: drawBuffer(event->left, event->top, event->right, event->bottom); break;
    case PLATFORM_CLOSE: Platform_CloseWindow(); break;  // the refresh then takes off the quit
    case PLATFORM_QUIT: break;
    }
}

// Landscape: buffer pixel (x, y) is shown at window column y, row 239 - x.
static void RotateRegion(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    for (int32_t row = top; row < bottom; ++row) {
        uint16_t* out = zb_rotatebuffer + row * kLandscapeW;
        const uint16_t* column = zb_buffer + (ZB_WIDTH - 1 - row);
        for (int32_t col = left; col < right; ++col) out[col] = column[col * ZB_WIDTH];
    }
}

// Double resolution: buffer pixel (x, y) fills the 2 x 2 block at (2x, 2y).
static void DoubleRegion(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    for (int32_t row = top; row < bottom; ++row) {
        uint16_t* out = zb_rotatebuffer + row * kDoubleW;
        const uint16_t* in = zb_buffer + (row >> 1) * ZB_WIDTH;
        for (int32_t col = left; col < right; ++col) out[col] = in[col >> 1];
    }
}

void drawBuffer(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    int32_t width, height;
    WindowSize(&width, &height);
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    if (right > width) right = width;
    if (bottom > height) bottom = height;
    if (left >= right || top >= bottom) return;
    if ((zb_softrotate || zb_softzoom) && !zb_rotatebuffer) return;

    if (zb_softrotate) {
        RotateRegion(left, top, right, bottom);
        Platform_Present(zb_rotatebuffer, left, top, right, bottom);
    } else if (zb_softzoom) {
        DoubleRegion(left, top, right, bottom);
        Platform_Present(zb_rotatebuffer, left, top, right, bottom);
    } else {
        Platform_Present(zb_buffer, left, top, right, bottom);
    }
}

static void zb_getcurrentpath() {
    free(ZB_Path);
    ZB_Path = nullptr;
    const char* dir = Platform_DataDir();
    if (dir) ZB_Path = strdup(dir);
}

int ZB_ShellMain(int (*appmain)()) {
    zb_buffer = zb_truebuffer;
    zb_resetframeloop();
    zb_getcurrentpath();
    zb_choosescreenmode();

    int32_t width, height;
    WindowSize(&width, &height);
    if (!Platform_OpenWindow(width, height, ZB_EXEName, MainProc)) return 1;
    Pad.newpress.digit = 255;

    appmain();

    Platform_CloseWindow();
    return 0;
}
