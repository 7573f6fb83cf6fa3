// The backend core: what every port shares (the event queue, the repaints waiting for
// the input, the frame loop's deadline and the window's state and picture) and the
// small table of functions a port fills to put it on a system of its own.
//
// The core implements platform.h once (platform/core/backend_core.cpp); a port
// defines `backend_driver` and reaches the core through the Backend_* calls below.
// platform/core/backend_template.cpp is a port that does nothing, to start from.
#pragma once

#include <cstdint>

#include "backend_common.h"
#include "platform.h"

struct BackendDriver {
    const char* name;
    // The millisecond clock (monotonic, wrapping at 2^32) and a sleep of about 1 ms.
    uint32_t (*ticks)();
    void (*sleep1)();
    // The size of the screen the shell chooses its mode from.
    void (*screen_size)(int32_t* width, int32_t* height);
    // Makes the window of width x height device pixels showing `picture` (the core's,
    // kept while the window is open, width pixels a row); 0 when it cannot be made.
    int (*open)(int32_t width, int32_t height, const char* title, const uint16_t* picture);
    // Takes the window away, once the core has dropped the repaints and queued the quit.
    void (*close)();
    // Shows an area of the core's picture, which has just changed there.
    void (*show)(BackendRect area);
    // Optional: the core's Backend_UpdateArea for a port that keeps its own copy of the
    // picture (converted for its screen) and updates it in the same pass. It copies the
    // pixels of `area` in which `source` differs into `picture`, narrows `area` to
    // their bounding box and returns false, with nothing copied, when none differs,
    // exactly as Backend_UpdateArea does.
    bool (*update)(uint16_t* picture, const uint16_t* source, int32_t width, BackendRect* area);
    // Moves the system's waiting input into the queue (Backend_Push); null when the
    // input is pushed as it comes.
    void (*pump)();
    // Blocks until input is queued or the tick count reaches `deadline`, pumping what
    // arrives; returns 1 while the deadline is still ahead. Null: never blocks.
    int (*wait)(uint32_t deadline);
    // A poll found nothing to deliver (a virtual clock moves on); may be null.
    void (*idle)();
    // An input event is being delivered (a recording writes it down); may be null.
    void (*delivered)(const PlatformEvent& event);
    // The end of every refresh; the directory for the user's files ('/'-ended, or
    // null); making the changes to them last (1 when done).
    void (*frame_end)();
    const char* (*data_dir)();
    int (*sync_files)();
};

// The port's table, defined by the port.
extern const BackendDriver backend_driver;

// Queues an input or close event for the message pump, before any repaint.
void Backend_Push(const PlatformEvent& event);
// True when no input event waits.
bool Backend_QueueEmpty();
// The window's picture as last shown (width pixels a row), also after the window
// has closed; null, 0 x 0 before a window was opened.
const uint16_t* Backend_Picture(int32_t* width, int32_t* height);
// 1 while the window is open.
int Backend_WindowOpen();
// Hands every waiting repaint to the window procedure at once (a screenshot's).
void Backend_DeliverRepaints();
// Forgets the events, repaints, window and picture (for tests).
void Backend_Reset();
