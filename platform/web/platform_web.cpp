// The web platform: the window is a <canvas> in the page, the stylus and keys come
// from the page's event handlers (page.js), the 1 ms sleep yields to the browser
// through Asyncify so that every frame loop of the program runs unchanged, and the
// user's files live in IndexedDB (read by store.js before start-up, web_files.cpp).
//
// A browser test may start the page scripted (page.js, only when the test asks for it
// before the page loads): then the clock is the headless platform's virtual one, the
// scene directory a fresh one, and the input only the test's, so that the page can be
// compared with tumble-replay frame for frame.
#include <emscripten.h>

#include <deque>
#include <vector>

#include "backend_common.h"
#include "platform.h"
#include "web_platform.h"

// What library_web.js provides.
extern "C" {
void web_screen_size(int32_t* width, int32_t* height);
void web_open_canvas(int32_t width, int32_t height);
void web_present(const uint16_t* picture, int32_t width, int32_t left, int32_t top, int32_t right, int32_t bottom);
void web_sleep();
int web_sync_files();
int web_scripted();
void web_frame_end();
void web_ended();
}

namespace {

const char kDataDir[] = "/data/scenes/";
const char kScriptedDataDir[] = "/replay/";
const uint32_t kStartTicks = 1000000;  // the headless clock's start

std::deque<PlatformEvent> queue;
std::vector<BackendRect> pending;
bool windowopen = false;
int32_t windoww = 0, windowh = 0;
PlatformWindowProc windowproc = nullptr;
std::vector<uint16_t> shown;  // the picture as the canvas shows it, for clips

int scripted = -1;  // -1 until asked
uint32_t virtualticks = kStartTicks;

bool Scripted() {
    if (scripted < 0) scripted = web_scripted();
    return scripted == 1;
}

}  // namespace

uint32_t Platform_Ticks() {
    if (Scripted()) return virtualticks;
    return (uint32_t)(uint64_t)emscripten_get_now();
}

void Platform_Sleep1() {
    if (Scripted())
        ++virtualticks;
    else
        web_sleep();
}

// The page's waits are 1 ms sleeps that yield to the browser, which delivers events
// in them: no deadline is needed.
void Platform_SetDeadline(uint32_t) {}

int Platform_PollEvent(PlatformEvent* event) {
    if (!queue.empty()) {
        *event = queue.front();
        queue.pop_front();
        return 1;
    }
    if (!pending.empty() && windowopen) {  // repaints come once the input has been handled
        *event = Backend_NextPaint(pending);
        return 1;
    }
    if (Scripted()) ++virtualticks;  // as the headless clock does
    return 0;
}

void Platform_ScreenSize(int32_t* width, int32_t* height) { web_screen_size(width, height); }

int Platform_OpenWindow(int32_t width, int32_t height, const char*, PlatformWindowProc proc) {
    if (windowopen || width <= 0 || height <= 0) return 0;
    web_open_canvas(width, height);
    windowopen = true;
    windoww = width;
    windowh = height;
    windowproc = proc;
    shown.assign((size_t)width * (size_t)height, 0);
    return 1;
}

void Platform_CloseWindow() {
    if (!windowopen) return;
    windowopen = false;
    windowproc = nullptr;
    Backend_WindowClosed(pending, queue);
    web_ended();
}

void Platform_RequestRepaint(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (windowopen) Backend_QueueRepaint(pending, {left, top, right, bottom});
}

// Only the area is converted and drawn: the rest of the canvas keeps its pixels.
void Platform_Present(const uint16_t* picture, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!windowopen) return;
    BackendRect area = {left, top, right, bottom};
    if (Backend_CopyArea(shown.data(), picture, windoww, windowh, &area))
        web_present(picture, windoww, area.left, area.top, area.right, area.bottom);
}

const uint16_t* Web_ShownPicture(int32_t* width, int32_t* height) {
    *width = windoww;
    *height = windowh;
    return windowopen ? shown.data() : nullptr;
}

void Platform_FrameEnd() { web_frame_end(); }

const char* Platform_DataDir() { return Scripted() ? kScriptedDataDir : kDataDir; }

int Platform_SyncFiles() { return web_sync_files(); }

extern "C" {

EMSCRIPTEN_KEEPALIVE void Web_PushEvent(int32_t type, int32_t x, int32_t y, int32_t key) {
    if (type < PLATFORM_STYLUS_DOWN || type > PLATFORM_CLOSE || type == PLATFORM_PAINT) return;
    PlatformEvent e{};
    e.type = (PlatformEventType)type;
    e.x = x;
    e.y = y;
    e.key = key;
    queue.push_back(e);
}

EMSCRIPTEN_KEEPALIVE void Web_DeliverRepaint() {
    Backend_DeliverRepaints(pending, windowproc);
}

}  // extern "C"
