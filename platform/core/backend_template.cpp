// A port to start from: copy this file to platform/NAME/platform_NAME.cpp, fill in
// each function for the new system and build it into a library of its own with
// platform/core/backend_core.cpp (see platform/CMakeLists.txt). The core does the
// rest of platform.h: the event queue, the repaints, the deadline, the window's state
// and its picture. This template builds (to keep it right) but is linked into nothing.
#include "backend.h"

namespace {

// The system's monotonic millisecond clock, wrapping at 2^32.
uint32_t Ticks() { return 0; }

// Give up the processor for about one millisecond (or yield to the system's loop).
void Sleep1() {}

// The screen the shell picks its mode from: 240 x 320, 320 x 240 or 480 x 640.
void ScreenSize(int32_t* width, int32_t* height) {
    *width = 240;
    *height = 320;
}

// Make the window; `picture` (width x height RGB565) is what it shows from now on.
int Open(int32_t, int32_t, const char*, const uint16_t*) { return 0; }

// Take the window away.
void Close() {}

// Put an area of the picture on the screen.
void Show(BackendRect) {}

// Turn the system's pending input into Backend_Push calls: PLATFORM_STYLUS_DOWN,
// _MOVE, _UP in device pixels, PLATFORM_KEY_DOWN, _UP as VK_ codes, PLATFORM_CLOSE
// once when the user closes the window.
void Pump() {}

}  // namespace

const BackendDriver backend_driver = {
    .name = "template",
    .ticks = Ticks,
    .sleep1 = Sleep1,
    .screen_size = ScreenSize,
    .open = Open,
    .close = Close,
    .show = Show,
    .update = nullptr,     // optional: the core's compare and copy, with a copy of its own
    .pump = Pump,
    .wait = nullptr,       // optional: block until input or the deadline (see the SDL port)
    .idle = nullptr,       // optional: a poll found nothing
    .delivered = nullptr,  // optional: an event is being delivered
    .frame_end = nullptr,  // optional: the end of every refresh
    .data_dir = nullptr,   // optional: the user's files ('/'-ended); null: none
    .sync_files = nullptr, // optional: make file changes last; null: always done
};
