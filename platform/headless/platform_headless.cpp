// The headless port: a virtual millisecond clock, a scripted event queue and an
// in-memory screen (the core's picture). Every run of the same events gives the same
// pixels.
#include <string>

#include "backend.h"
#include "headless.h"

namespace {

const uint32_t kStartTicks = 1000000;  // a machine that has been up a while

uint32_t ticks = kStartTicks;
uint32_t sleeps = 0;
uint32_t idlepolls = 0;
int32_t screenw = 240, screenh = 320;
std::string datadir;
bool hasdatadir = false;
void (*frameend)() = nullptr;

uint32_t Ticks() { return ticks; }

void Sleep1() {
    ++ticks;
    ++sleeps;
}

void ScreenSize(int32_t* width, int32_t* height) {
    *width = screenw;
    *height = screenh;
}

int Open(int32_t, int32_t, const char*, const uint16_t*) { return 1; }

void Close() {}

// The virtual clock moves only at sleeps and empty polls (no waiting for the frame
// loop's deadline), so the frame loop's own waiting stays as it is: every run gives
// the same frames.
void Idle() {
    ++ticks;
    ++idlepolls;
}

void FrameEnd() {
    if (frameend) frameend();
}

const char* DataDir() { return hasdatadir ? datadir.c_str() : nullptr; }

}  // namespace

const BackendDriver backend_driver = {
    .name = "headless",
    .ticks = Ticks,
    .sleep1 = Sleep1,
    .screen_size = ScreenSize,
    .open = Open,
    .close = Close,
    .show = nullptr,  // the core's picture is the screen
    .update = nullptr,  // the core's compare and copy
    .pump = nullptr,  // events are pushed by the runner
    .wait = nullptr,
    .idle = Idle,
    .delivered = nullptr,
    .frame_end = FrameEnd,
    .data_dir = DataDir,
    .sync_files = nullptr,  // a disk's writes last once synced
};

void Headless_SetScreenSize(int32_t width, int32_t height) {
    screenw = width;
    screenh = height;
}

void Headless_SetDataDir(const char* dir) {
    hasdatadir = dir != nullptr;
    datadir = dir ? dir : "";
    if (hasdatadir && (datadir.empty() || datadir.back() != '/')) datadir += '/';
}

void Headless_PushEvent(const PlatformEvent& event) { Backend_Push(event); }

void Headless_SetFrameEndHook(void (*hook)()) { frameend = hook; }

const uint16_t* Headless_Screen(int32_t* width, int32_t* height) { return Backend_Picture(width, height); }

void Headless_DeliverRepaint() { Backend_DeliverRepaints(); }

int Headless_WindowOpen() { return Backend_WindowOpen(); }

void Headless_Reset() {
    ticks = kStartTicks;
    sleeps = 0;
    idlepolls = 0;
    screenw = 240;
    screenh = 320;
    datadir.clear();
    hasdatadir = false;
    frameend = nullptr;
    Backend_Reset();
}

uint32_t Headless_SleepCount() { return sleeps; }
uint32_t Headless_PollCount() { return idlepolls; }
