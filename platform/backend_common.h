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

// Clips `area` to a width x height window and copies it from `source` into `picture`
// (both `width` pixels a row). False, with nothing copied, when none of it is inside.
inline bool Backend_CopyArea(uint16_t* picture, const uint16_t* source, int32_t width, int32_t height,
                             BackendRect* area) {
    if (!Backend_ClipArea(width, height, area)) return false;
    for (int32_t y = area->top; y < area->bottom; ++y) {
        size_t row = (size_t)y * (size_t)width;
        memcpy(&picture[row + area->left], source + row + area->left,
               (size_t)(area->right - area->left) * sizeof(uint16_t));
    }
    return true;
}

// Narrows `area` (already clipped) to the bounding box of the pixels in which `source`
// differs from `shown` (both `width` pixels a row). False when none differs: the
// window shows that area already.
inline bool Backend_ChangedArea(const uint16_t* shown, const uint16_t* source, int32_t width, BackendRect* area) {
    const size_t span = (size_t)(area->right - area->left) * sizeof(uint16_t);
    auto row = [&](const uint16_t* picture, int32_t y) { return picture + (size_t)y * (size_t)width; };
    auto same = [&](int32_t y) { return memcmp(row(shown, y) + area->left, row(source, y) + area->left, span) == 0; };
    int32_t top = area->top, bottom = area->bottom;
    while (top < bottom && same(top)) ++top;
    if (top == bottom) return false;
    while (same(bottom - 1)) --bottom;
    int32_t left = area->right, right = area->left;
    for (int32_t y = top; y < bottom; ++y) {
        const uint16_t *a = row(shown, y), *b = row(source, y);
        int32_t x = area->left;
        while (x < left && a[x] == b[x]) ++x;
        if (x < left) left = x;
        x = area->right;
        while (x > right && a[x - 1] == b[x - 1]) --x;
        if (x > right) right = x;
    }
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
