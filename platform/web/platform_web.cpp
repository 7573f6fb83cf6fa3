// The web platform: the window is a <canvas> in the page, the stylus and keys come
// from the page's event handlers (page.js), the frame loop's wait yields to the
// browser through Asyncify so that every frame loop of the program runs unchanged, and
// the user's files live in IndexedDB (mounted and loaded by page.js before start-up).
//
// A browser test may start the page scripted (page.js, only when the test asks for it
// before the page loads): then the clock is the headless platform's virtual one, the
// scene directory a fresh one, and the input only the test's, so that the page can be
// compared with tumble-replay frame for frame.
#include <emscripten.h>

#include <cstring>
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

std::deque<PlatformEvent> queue;
std::vector<BackendRect> pending;
bool windowopen = false;
int32_t windoww = 0, windowh = 0;
PlatformWindowProc windowproc = nullptr;
std::vector<uint16_t> shown;  // the picture as the canvas shows it, for clips

bool waiting = false;   // the frame loop is waiting for `deadline`
uint32_t deadline = 0;  // tick count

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

void Platform_SetDeadline(uint32_t ticks) {
    deadline = ticks;
    waiting = true;
}

namespace {

// Sleeps until an input event is queued or the frame loop's deadline comes, in place
// of the loop's 1 ms sleeps and its polling in the last milliseconds: the page yields
// to the browser once for the whole wait, and an event wakes it at once (wait.js).
// The scripted page keeps the virtual clock's steps, so it never waits here.
void WaitForInput() {
    while (waiting && queue.empty()) {
        double now = emscripten_get_now();
        int32_t whole = (int32_t)(deadline - (uint32_t)(uint64_t)now);
        if (whole <= 0)
            waiting = false;
        else
            web_wait((double)whole - (now - (double)(uint64_t)now));
    }
}

// Whether `area` (clipped) of `picture` is what the canvas shows already. A still
// picture is the common case, so it is checked eight bytes at a time: the C library's
// memcmp in WebAssembly goes byte by byte.
bool ShownAlready(const uint16_t* picture, const BackendRect& area) {
    const size_t span = (size_t)(area.right - area.left) * sizeof(uint16_t);
    for (int32_t y = area.top; y < area.bottom; ++y) {
        const size_t at = (size_t)y * (size_t)windoww + (size_t)area.left;
        const unsigned char *a = (const unsigned char*)(shown.data() + at), *b = (const unsigned char*)(picture + at);
        size_t i = 0;
        for (; i + 8 <= span; i += 8) {
            uint64_t x, z;
            memcpy(&x, a + i, 8);
            memcpy(&z, b + i, 8);
            if (x != z) return false;
        }
        if (memcmp(a + i, b + i, span - i) != 0) return false;
    }
    return true;
}

}  // namespace

int Platform_PollEvent(PlatformEvent* event) {
    if (queue.empty() && pending.empty() && !Scripted()) WaitForInput();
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

// Only the part of the area that differs from what the canvas shows is converted and
// drawn: an unchanged picture costs a compare, and the browser has nothing to redraw.
void Platform_Present(const uint16_t* picture, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    BackendRect area = {left, top, right, bottom};
    if (!windowopen || !Backend_ClipArea(windoww, windowh, &area) || ShownAlready(picture, area)) return;
    if (!Backend_ChangedArea(shown.data(), picture, windoww, &area)) return;
    Backend_CopyArea(shown.data(), picture, windoww, windowh, &area);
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
