// The headless platform: a virtual millisecond clock, a scripted event queue and
// an in-memory screen. Every run of the same events gives the same pixels.
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "headless.h"

namespace {

const uint32_t kStartTicks = 1000000;  // a machine that has been up a while
const size_t kMaxPendingRects = 8;     // beyond this, repaints merge into one box

struct Repaint {
    int32_t left, top, right, bottom;
};

uint32_t ticks = kStartTicks;
uint32_t sleeps = 0;
uint32_t idlepolls = 0;
std::deque<PlatformEvent> queue;
std::vector<Repaint> pending;
int32_t screenw = 240, screenh = 320;
std::string datadir;
bool hasdatadir = false;
void (*frameend)() = nullptr;

bool windowopen = false;
int32_t windoww = 0, windowh = 0;
std::vector<uint16_t> screen;
PlatformWindowProc windowproc = nullptr;

void MergeAllPending() {
    Repaint box = pending[0];
    for (const Repaint& r : pending) {
        if (r.left < box.left) box.left = r.left;
        if (r.top < box.top) box.top = r.top;
        if (r.right > box.right) box.right = r.right;
        if (r.bottom > box.bottom) box.bottom = r.bottom;
    }
    pending.assign(1, box);
}

PlatformEvent PaintEvent(const Repaint& r) {
    PlatformEvent e{};
    e.type = PLATFORM_PAINT;
    e.left = r.left;
    e.top = r.top;
    e.right = r.right;
    e.bottom = r.bottom;
    return e;
}

}  // namespace

uint32_t Platform_Ticks() { return ticks; }

void Platform_Sleep1() {
    ++ticks;
    ++sleeps;
}

int Platform_PollEvent(PlatformEvent* event) {
    if (!queue.empty()) {
        *event = queue.front();
        queue.pop_front();
        return 1;
    }
    if (!pending.empty()) {  // a repaint is due once the input has been handled
        *event = PaintEvent(pending.front());
        pending.erase(pending.begin());
        return 1;
    }
    ++ticks;
    ++idlepolls;
    return 0;
}

void Platform_ScreenSize(int32_t* width, int32_t* height) {
    *width = screenw;
    *height = screenh;
}

int Platform_OpenWindow(int32_t width, int32_t height, const char*, PlatformWindowProc proc) {
    if (windowopen || width <= 0 || height <= 0) return 0;
    windowopen = true;
    windoww = width;
    windowh = height;
    screen.assign((size_t)width * (size_t)height, 0);
    windowproc = proc;
    return 1;
}

void Platform_CloseWindow() {
    if (!windowopen) return;
    windowopen = false;
    windowproc = nullptr;
    pending.clear();
    PlatformEvent quit{};
    quit.type = PLATFORM_QUIT;
    queue.push_back(quit);
}

void Platform_RequestRepaint(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!windowopen || left >= right || top >= bottom) return;
    pending.push_back({left, top, right, bottom});
    if (pending.size() > kMaxPendingRects) MergeAllPending();
}

void Platform_Present(const uint16_t* picture, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!windowopen) return;
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    if (right > windoww) right = windoww;
    if (bottom > windowh) bottom = windowh;
    if (left >= right) return;
    for (int32_t y = top; y < bottom; ++y) {
        size_t row = (size_t)y * (size_t)windoww;
        memcpy(&screen[row + left], picture + row + left, (size_t)(right - left) * sizeof(uint16_t));
    }
}

void Platform_FrameEnd() {
    if (frameend) frameend();
}

const char* Platform_DataDir() { return hasdatadir ? datadir.c_str() : nullptr; }

void Headless_SetScreenSize(int32_t width, int32_t height) {
    screenw = width;
    screenh = height;
}

void Headless_SetDataDir(const char* dir) {
    hasdatadir = dir != nullptr;
    datadir = dir ? dir : "";
    if (hasdatadir && (datadir.empty() || datadir.back() != '/')) datadir += '/';
}

void Headless_PushEvent(const PlatformEvent& event) { queue.push_back(event); }

void Headless_SetFrameEndHook(void (*hook)()) { frameend = hook; }

const uint16_t* Headless_Screen(int32_t* width, int32_t* height) {
    // The last picture stays readable after the window has closed.
    *width = screen.empty() ? 0 : windoww;
    *height = screen.empty() ? 0 : windowh;
    return screen.empty() ? nullptr : screen.data();
}

void Headless_DeliverRepaint() {
    while (!pending.empty() && windowproc) {
        PlatformEvent e = PaintEvent(pending.front());
        pending.erase(pending.begin());
        windowproc(&e);
    }
}

int Headless_WindowOpen() { return windowopen ? 1 : 0; }

void Headless_Reset() {
    ticks = kStartTicks;
    sleeps = 0;
    idlepolls = 0;
    queue.clear();
    pending.clear();
    screenw = 240;
    screenh = 320;
    datadir.clear();
    hasdatadir = false;
    frameend = nullptr;
    windowopen = false;
    windoww = windowh = 0;
    screen.clear();
    windowproc = nullptr;
}

uint32_t Headless_SleepCount() { return sleeps; }
uint32_t Headless_PollCount() { return idlepolls; }
