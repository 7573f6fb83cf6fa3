// The web port: the window is a <canvas> in the page, the stylus and keys come
// from the page's event handlers (page.js), the frame loop's wait yields to the
// browser through Asyncify so that every frame loop of the program runs unchanged, and the
// user's files live in IndexedDB (read by store.js before start-up, web_files.cpp).
//
// A browser test may start the page scripted (page.js, only when the test asks for it
// before the page loads): then the clock is the headless platform's virtual one, the
// scene directory a fresh one, and the input only the test's, so that the page can be
// compared with tumble-replay frame for frame.
#include <emscripten.h>

#include "backend.h"
#include "web_platform.h"
#include "web_rgba.h"

// What library_web.js provides.
extern "C" {
void web_screen_size(int32_t* width, int32_t* height);
void web_open_canvas(int32_t width, int32_t height);
void web_present(const uint32_t* rgba, int32_t width, int32_t height, int32_t left, int32_t top, int32_t right,
                 int32_t bottom);
void web_sleep();
void web_wait(double milliseconds);
int web_sync_files();
int web_scripted();
void web_frame_end();
void web_ended();
}

namespace {

const char kDataDir[] = "/data/scenes/";
const char kScriptedDataDir[] = "/replay/";
const uint32_t kStartTicks = 1000000;  // the headless clock's start

int scripted = -1;  // -1 until asked
uint32_t virtualticks = kStartTicks;

// The canvas's RGBA copy of the window's picture.
const uint32_t* canvasrgba = nullptr;
int32_t canvaswidth = 0, canvasheight = 0;

bool Scripted() {
    if (scripted < 0) scripted = web_scripted();
    return scripted == 1;
}

uint32_t Ticks() {
    if (Scripted()) return virtualticks;
    return (uint32_t)(uint64_t)emscripten_get_now();
}

void Sleep1() {
    if (Scripted())
        ++virtualticks;
    else
        web_sleep();
}

void Idle() {
    if (Scripted()) ++virtualticks;  // as the headless clock does
}

// Sleeps until an input event is queued or the frame loop's deadline comes, in place
// of the loop's 1 ms sleeps and its polling in the last milliseconds: the page yields
// to the browser once for the whole wait, and an event wakes it at once (wait.js).
// The scripted page keeps the virtual clock's steps, so it never waits here.
int Wait(uint32_t deadline) {
    if (Scripted()) return 0;
    while (Backend_QueueEmpty()) {
        double now = emscripten_get_now();
        int32_t whole = (int32_t)(deadline - (uint32_t)(uint64_t)now);
        if (whole <= 0) return 0;
        web_wait((double)whole - (now - (double)(uint64_t)now));
    }
    return 1;
}

int Open(int32_t width, int32_t height, const char*, const uint16_t*) {
    canvasrgba = Web_OpenRgba(width, height);
    canvaswidth = width;
    canvasheight = height;
    web_open_canvas(width, height);
    return 1;
}

// Only the changed area is drawn (Web_UpdateRgba has converted it): the rest of the
// canvas keeps its pixels.
void Show(BackendRect area) {
    web_present(canvasrgba, canvaswidth, canvasheight, area.left, area.top, area.right, area.bottom);
}

const char* DataDir() { return Scripted() ? kScriptedDataDir : kDataDir; }

}  // namespace

// The page's events are pushed as the browser delivers them, during the waits: no pump.
const BackendDriver backend_driver = {
    .name = "web",
    .ticks = Ticks,
    .sleep1 = Sleep1,
    .screen_size = web_screen_size,
    .open = Open,
    .close = web_ended,
    .show = Show,
    .update = Web_UpdateRgba,
    .pump = nullptr,
    .wait = Wait,
    .idle = Idle,
    .delivered = nullptr,
    .frame_end = web_frame_end,
    .data_dir = DataDir,
    .sync_files = web_sync_files,
};

const uint16_t* Web_ShownPicture(int32_t* width, int32_t* height) {
    const uint16_t* picture = Backend_Picture(width, height);
    return Backend_WindowOpen() ? picture : nullptr;
}

extern "C" {

EMSCRIPTEN_KEEPALIVE void Web_PushEvent(int32_t type, int32_t x, int32_t y, int32_t key) {
    if (type < PLATFORM_STYLUS_DOWN || type > PLATFORM_CLOSE || type == PLATFORM_PAINT) return;
    PlatformEvent e{};
    e.type = (PlatformEventType)type;
    e.x = x;
    e.y = y;
    e.key = key;
    Backend_Push(e);
}

EMSCRIPTEN_KEEPALIVE void Web_DeliverRepaint() { Backend_DeliverRepaints(); }

}  // extern "C"
