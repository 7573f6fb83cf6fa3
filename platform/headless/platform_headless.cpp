// The headless platform: a virtual millisecond clock, a scripted event queue and
// an in-memory screen. Every run of the same events gives the same pixels.
#include <deque>
#include <string>
#include <vector>

#include "backend_common.h"
#include "headless.h"

namespace {

const uint32_t kStartTicks = 1000000;  // a machine that has been up a while

uint32_t ticks = kStartTicks;
uint32_t sleeps = 0;
uint32_t idlepolls = 0;
std::deque<PlatformEvent> queue;
std::vector<BackendRect> pending;
int32_t screenw = 240, screenh = 320;
std::string datadir;
bool hasdatadir = false;
void (*frameend)() = nullptr;

bool windowopen = false;
int32_t windoww = 0, windowh = 0;
std::vector<uint16_t> screen;
PlatformWindowProc windowproc = nullptr;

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
        *event = Backend_NextPaint(pending);
        return 1;
    }
    ++ticks;
    ++idlepolls;
    return 0;
}

// The virtual clock moves only at sleeps and empty polls, so the frame loop's own
// waiting stays as it is: every run gives the same frames.
void Platform_SetDeadline(uint32_t) {}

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
    Backend_WindowClosed(pending, queue);
}

void Platform_RequestRepaint(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (windowopen) Backend_QueueRepaint(pending, {left, top, right, bottom});
}

void Platform_Present(const uint16_t* picture, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    BackendRect area = {left, top, right, bottom};
    if (windowopen) Backend_CopyArea(screen.data(), picture, windoww, windowh, &area);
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
    Backend_DeliverRepaints(pending, windowproc);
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

int Platform_SyncFiles() { return 1; }

// The files are the disk's, shared with no store of the platform's own.
int Platform_PlaceNewScene(const uint8_t*, size_t, char*, size_t) { return PLATFORM_PLACE_SELF; }
void Platform_RefreshFiles() {}
int Platform_FilesChanged() { return 0; }
