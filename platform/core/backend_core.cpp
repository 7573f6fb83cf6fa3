// platform.h, once for every port: the event queue, the repaints waiting for the
// input, the frame loop's deadline and the window's state and picture. What only a
// system can do (its clock, its window, its input) is the port's backend_driver.
#include <deque>
#include <vector>

#include "backend.h"

namespace {

const BackendDriver& port = backend_driver;

std::deque<PlatformEvent> queue;
std::vector<BackendRect> pending;

bool windowopen = false;
int32_t windoww = 0, windowh = 0;
std::vector<uint16_t> picture;  // what the window shows
PlatformWindowProc windowproc = nullptr;

bool waiting = false;   // the frame loop waits for `deadline`
uint32_t deadline = 0;  // tick count

}  // namespace

void Backend_Push(const PlatformEvent& event) { queue.push_back(event); }

bool Backend_QueueEmpty() { return queue.empty(); }

const uint16_t* Backend_Picture(int32_t* width, int32_t* height) {
    *width = picture.empty() ? 0 : windoww;
    *height = picture.empty() ? 0 : windowh;
    return picture.empty() ? nullptr : picture.data();
}

int Backend_WindowOpen() { return windowopen ? 1 : 0; }

void Backend_DeliverRepaints() { Backend_DeliverRepaints(pending, windowproc); }

void Backend_Reset() {
    queue.clear();
    pending.clear();
    windowopen = false;
    windoww = windowh = 0;
    picture.clear();
    windowproc = nullptr;
    waiting = false;
    deadline = 0;
}

uint32_t Platform_Ticks() { return port.ticks(); }

void Platform_Sleep1() { port.sleep1(); }

void Platform_SetDeadline(uint32_t ticks) {
    deadline = ticks;
    waiting = true;
}

int Platform_PollEvent(PlatformEvent* event) {
    if (queue.empty() && port.pump) port.pump();
    if (queue.empty() && pending.empty() && waiting) waiting = port.wait && port.wait(deadline) != 0;
    if (!queue.empty()) {
        *event = queue.front();
        queue.pop_front();
        if (port.delivered) port.delivered(*event);
        return 1;
    }
    if (!pending.empty() && windowopen) {  // a repaint is due once the input has been handled
        *event = Backend_NextPaint(pending);
        return 1;
    }
    if (port.idle) port.idle();
    return 0;
}

void Platform_ScreenSize(int32_t* width, int32_t* height) { port.screen_size(width, height); }

int Platform_OpenWindow(int32_t width, int32_t height, const char* title, PlatformWindowProc proc) {
    if (windowopen || width <= 0 || height <= 0) return 0;
    picture.assign((size_t)width * (size_t)height, 0);
    if (!port.open(width, height, title, picture.data())) return 0;
    windowopen = true;
    windoww = width;
    windowh = height;
    windowproc = proc;
    return 1;
}

void Platform_CloseWindow() {
    if (!windowopen) return;
    windowopen = false;
    windowproc = nullptr;
    Backend_WindowClosed(pending, queue);
    port.close();
}

void Platform_RequestRepaint(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (windowopen) Backend_QueueRepaint(pending, {left, top, right, bottom});
}

// Only what differs from what the window shows is shown again: an unchanged area
// costs a compare. A port that keeps a copy of its own beside the picture updates both
// in the one pass.
void Platform_Present(const uint16_t* source, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    BackendRect area = {left, top, right, bottom};
    if (!windowopen || !Backend_ClipArea(windoww, windowh, &area)) return;
    uint16_t* shown = picture.data();
    bool changed = port.update ? port.update(shown, source, windoww, &area)
                               : Backend_UpdateArea(shown, source, windoww, &area);
    if (!changed) return;
    if (port.show) port.show(area);
}

void Platform_FrameEnd() {
    if (port.frame_end) port.frame_end();
}

const char* Platform_DataDir() { return port.data_dir ? port.data_dir() : nullptr; }

int Platform_SyncFiles() { return port.sync_files ? port.sync_files() : 1; }
