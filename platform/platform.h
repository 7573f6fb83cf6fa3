// The few services the framework needs from the system it runs on.
//
// Implemented once by the backend core (platform/core/backend_core.cpp) on the table
// of functions each port fills (backend.h): platform/sdl (a real window through SDL2),
// platform/headless (a virtual clock, scripted events, an in-memory screen) and
// platform/web (a canvas in a web page, through Emscripten). Nothing above this layer
// includes an SDL or Emscripten header.
#pragma once

#include <cstddef>
#include <cstdint>

enum PlatformEventType {
    PLATFORM_STYLUS_DOWN,  // x, y in window pixels
    PLATFORM_STYLUS_MOVE,
    PLATFORM_STYLUS_UP,
    PLATFORM_KEY_DOWN,     // key: a Windows virtual-key code
    PLATFORM_KEY_UP,
    PLATFORM_PAINT,        // a requested repaint is due: present left, top, right, bottom
    PLATFORM_CLOSE,        // the user closed the window
    PLATFORM_QUIT,         // the window is gone: leave the message pump
};

// The Windows virtual-key codes of the keys the framework knows.
enum {
    VK_RETURN = 0x0D, VK_ESCAPE = 0x1B, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
    VK_0 = 0x30, VK_9 = 0x39, VK_LWIN = 0x5B, VK_F1 = 0x70, VK_F2 = 0x71, VK_F8 = 0x77, VK_F9 = 0x78,
};

struct PlatformEvent {
    PlatformEventType type;
    int32_t x, y;
    int32_t key;
    int32_t left, top, right, bottom;  // paint region, right and bottom exclusive
};

// The window procedure: the platform hands it the paint events it delivers
// outside the message pump (the headless runner's screenshots).
typedef void (*PlatformWindowProc)(const PlatformEvent* event);

// Millisecond tick count, monotonic, wrapping at 2^32.
uint32_t Platform_Ticks();

// Gives up the processor for about one millisecond.
void Platform_Sleep1();

// Takes the next pending event off the queue; returns 0 when it is empty.
// Paint events are delivered only once no input event is pending.
int Platform_PollEvent(PlatformEvent* event);

// The tick count at which the frame loop's current wait ends. A backend may block in
// an empty poll until then, waking for any event, instead of being polled in a loop.
void Platform_SetDeadline(uint32_t ticks);

// The size of the screen the shell chooses its mode from.
void Platform_ScreenSize(int32_t* width, int32_t* height);

// Opens the one window with a client area of width x height device pixels.
// Returns 0 when no window could be made.
int Platform_OpenWindow(int32_t width, int32_t height, const char* title, PlatformWindowProc proc);

// Destroys the window; a PLATFORM_QUIT event follows. Does nothing without a window.
void Platform_CloseWindow();

// Asks for the region (right and bottom exclusive) to be repainted later.
void Platform_RequestRepaint(int32_t left, int32_t top, int32_t right, int32_t bottom);

// Shows the region of a window-sized RGB565 picture (row length = window width).
void Platform_Present(const uint16_t* picture, int32_t left, int32_t top, int32_t right, int32_t bottom);

// Called at the end of every frame refresh. The headless runner executes its script here.
void Platform_FrameEnd();

// The directory for the user's files, ending in '/', created when needed; null if none.
const char* Platform_DataDir();

// Makes the changes to the user's files so far last: a no-op where the file system
// is the disk, the write-back to the browser's storage in a web page. 0 when that
// failed (the files are then lost when the page goes away).
int Platform_SyncFiles();

// Where the user's files live in a store that other running copies of the program
// write to as well (a browser's tabs of one profile), a new scene is placed by the
// platform: under the store's lock it takes the first of Scene000.scn .. Scene998.scn
// that is free in the store and in the directory, and keeps the bytes there and in
// the directory under that name (written into `name`). Elsewhere the program places
// the file itself.
enum {
    PLATFORM_PLACE_SELF = -1,  // no shared store: the program writes the file itself
    PLATFORM_PLACE_FAILED,     // nothing was written
    PLATFORM_PLACE_DONE,       // kept under `name`
    PLATFORM_PLACE_TAKEN,      // every name is taken: nothing was written
};
int Platform_PlaceNewScene(const uint8_t* data, size_t size, char* name, size_t room);

// Brings the directory up to date with the shared store (the files other copies
// added, replaced or removed); a no-op without one.
void Platform_RefreshFiles();

// 1 once after the directory has changed from outside the program (another copy's
// save, a file imported into the page) since the last refresh or the last call; 0
// without a shared store.
int Platform_FilesChanged();
