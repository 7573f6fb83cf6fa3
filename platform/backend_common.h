// What the backends share: the repaints they hold until the input has been handled,
// their delivery and what closing the window leaves, the copy of a frame's area into
// the window's picture (and which part of it changed), and the names of replay
// scripts (screen profiles, keys), which the SDL recording writes and tumble-replay
// reads.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <string_view>
#include <vector>

#include "platform.h"

struct BackendRect {
    int32_t left, top, right, bottom;
};

// Queues a repaint of a non-empty area. Past eight waiting, they merge into their
// bounding box rather than grow.
inline void Backend_QueueRepaint(std::vector<BackendRect>& pending, const BackendRect& area) {
    if (area.left >= area.right || area.top >= area.bottom) return;
    pending.push_back(area);
    if (pending.size() <= 8) return;
    BackendRect box = pending[0];
    for (const BackendRect& r : pending) {
        if (r.left < box.left) box.left = r.left;
        if (r.top < box.top) box.top = r.top;
        if (r.right > box.right) box.right = r.right;
        if (r.bottom > box.bottom) box.bottom = r.bottom;
    }
    pending.assign(1, box);
}

// Takes the oldest waiting repaint (there must be one) as a paint event.
inline PlatformEvent Backend_NextPaint(std::vector<BackendRect>& pending) {
    const BackendRect r = pending.front();
    pending.erase(pending.begin());
    PlatformEvent e{};
    e.type = PLATFORM_PAINT;
    e.left = r.left;
    e.top = r.top;
    e.right = r.right;
    e.bottom = r.bottom;
    return e;
}

// Hands every waiting repaint to the window procedure at once (a screenshot's).
inline void Backend_DeliverRepaints(std::vector<BackendRect>& pending, PlatformWindowProc proc) {
    while (!pending.empty() && proc) {
        PlatformEvent e = Backend_NextPaint(pending);
        proc(&e);
    }
}

// What closing the window leaves: no repaint waiting, and the quit event queued.
inline void Backend_WindowClosed(std::vector<BackendRect>& pending, std::deque<PlatformEvent>& queue) {
    pending.clear();
    PlatformEvent quit{};
    quit.type = PLATFORM_QUIT;
    queue.push_back(quit);
}

// Clips `area` to a width x height window. False when none of it is inside.
inline bool Backend_ClipArea(int32_t width, int32_t height, BackendRect* area) {
    if (area->left < 0) area->left = 0;
    if (area->top < 0) area->top = 0;
    if (area->right > width) area->right = width;
    if (area->bottom > height) area->bottom = height;
    return area->left < area->right && area->top < area->bottom;
}

// The first pixel in [from, to) at which rows `a` and `b` differ, `to` when none;
// four pixels a word.
inline int32_t Backend_FirstDiffering(const uint16_t* a, const uint16_t* b, int32_t from, int32_t to) {
    int32_t x = from;
    for (uint64_t u, v; x + 4 <= to; x += 4) {
        memcpy(&u, a + x, sizeof u);
        memcpy(&v, b + x, sizeof v);
        if (u != v) break;
    }
    while (x < to && a[x] == b[x]) ++x;
    return x;
}

// One past the last pixel in [from, to) at which rows `a` and `b` differ, `from` when none.
inline int32_t Backend_LastDiffering(const uint16_t* a, const uint16_t* b, int32_t from, int32_t to) {
    int32_t x = to;
    for (uint64_t u, v; x - 4 >= from; x -= 4) {
        memcpy(&u, a + x - 4, sizeof u);
        memcpy(&v, b + x - 4, sizeof v);
        if (u != v) break;
    }
    while (x > from && a[x - 1] == b[x - 1]) --x;
    return x;
}

// Copies what differs in `area` (already clipped) from `source` into `shown` (both
// `width` pixels a row) and narrows `area` to the bounding box of those pixels. False,
// with nothing copied, when none differs: the window shows that area already.
// A row is compared whole (the C library's memcmp, the fastest compare there is); only
// a row that differs is searched for the pixels that widen the box, and only beyond the
// box found so far, and only such a row is copied.
inline bool Backend_UpdateArea(uint16_t* shown, const uint16_t* source, int32_t width, BackendRect* area) {
    const size_t span = (size_t)(area->right - area->left) * sizeof(uint16_t);
    int32_t left = area->right, right = area->left, top = area->bottom, bottom = area->top;
    for (int32_t y = area->top; y < area->bottom; ++y) {
        uint16_t* a = shown + (size_t)y * (size_t)width;
        const uint16_t* b = source + (size_t)y * (size_t)width;
        if (memcmp(a + area->left, b + area->left, span) == 0) continue;
        left = Backend_FirstDiffering(a, b, area->left, left);
        right = Backend_LastDiffering(a, b, right, area->right);
        if (top > y) top = y;
        bottom = y + 1;
        memcpy(a + left, b + left, (size_t)(right - left) * sizeof(uint16_t));
    }
    if (top >= bottom) return false;
    *area = {left, top, right, bottom};
    return true;
}

// The screen profiles a window can have, named "WxH".
inline bool Backend_ParseScreen(std::string_view text, int32_t* width, int32_t* height) {
    static const struct {
        const char* name;
        int32_t width, height;
    } profiles[] = {{"240x320", 240, 320}, {"320x240", 320, 240}, {"480x640", 480, 640}};
    for (const auto& p : profiles) {
        if (text == p.name) {
            *width = p.width;
            *height = p.height;
            return true;
        }
    }
    return false;
}

// Where the menu bar (the picture's rows 272..319) is shown in a window of a screen
// profile: at the bottom, at the right when turned, twice as big when doubled.
inline BackendRect Backend_MenuBarArea(int32_t width, int32_t height) {
    if (width == 320 && height == 240) return BackendRect{272, 0, 320, 240};
    if (width == 480 && height == 640) return BackendRect{0, 544, 480, 640};
    return BackendRect{0, 272, width, height};
}

struct BackendKeyName {
    const char* name;
    int32_t code;  // Windows virtual-key code
};

// The named keys of a script; the digit keys are named by their digit.
inline constexpr BackendKeyName kBackendKeyNames[] = {
    {"enter", VK_RETURN}, {"escape", VK_ESCAPE}, {"left", VK_LEFT}, {"up", VK_UP},
    {"right", VK_RIGHT},  {"down", VK_DOWN},     {"lwin", VK_LWIN}, {"f1", VK_F1},
    {"f2", VK_F2},        {"f8", VK_F8},         {"f9", VK_F9},
};
