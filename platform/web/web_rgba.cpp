// The canvas's copy of the picture: RGBA bytes (one little-endian word a pixel) in the
// program's memory, which the page's ImageData views, so that the page copies nothing
// itself. It is always the conversion of the core's picture: presenting compares the
// frame's area with the picture 32 pixels at a time, then eight, and only the groups of
// eight that differ are copied into the picture and converted into the copy, in that
// one pass (a frame's area is most often the whole screen, most of it unchanged).
//
// RGB565 goes to 8 bits a channel with the top bits repeated into the low ones, as
// tumble-replay's shots do. Each channel's 8 bits are an OR of parts that come from one
// byte of the pixel only, so two tables of 256 words (which stay in the cache) give a
// pixel as high[p >> 8] | low[p & 0xFF].
#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

#include "web_rgba.h"

namespace {

constexpr uint32_t Rgba(uint32_t p) {
    uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    return 0xFF000000u | (b << 3 | b >> 2) << 16 | (g << 2 | g >> 4) << 8 | (r << 3 | r >> 2);
}

constexpr std::array<uint32_t, 256> Table(int shift) {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; i++) table[i] = Rgba(i << shift);
    return table;
}

constexpr std::array<uint32_t, 256> high = Table(8), low = Table(0);

// The split holds for every one of the 65,536 pixels.
constexpr bool SplitHolds() {
    for (uint32_t p = 0; p < 65536; p++)
        if ((high[p >> 8] | low[p & 0xFF]) != Rgba(p)) return false;
    return true;
}
static_assert(SplitHolds());

// Always rgba[i] == Rgba(picture[i]), the core's picture.
std::vector<uint32_t> rgba;

uint32_t Convert(uint16_t p) { return high[p >> 8] | low[p & 0xFF]; }

// The first and one past the last column updated so far.
struct Columns {
    int32_t left, right;
};

// True when the `n` words at `a` and `b` are the same.
template <int n>
bool SameWords(const uint16_t* a, const uint16_t* b) {
    uint64_t u[n], v[n], differ = 0;
    memcpy(u, a, sizeof u);
    memcpy(v, b, sizeof v);
    for (int i = 0; i < n; i++) differ |= u[i] ^ v[i];
    return differ == 0;
}

// Copies and converts the `n` pixels at `x`, some of which differ, widening the
// columns to those that do; which ones is looked at only where that could widen them.
void UpdateGroup(uint16_t* was, const uint16_t* now, uint32_t* rgbarow, int32_t x, int32_t n, Columns* columns) {
    if (x < columns->left || x + n > columns->right) {
        for (int32_t i = x; i < x + n; i++) {
            if (now[i] == was[i]) continue;
            if (columns->left > i) columns->left = i;
            if (columns->right < i + 1) columns->right = i + 1;
        }
    }
    memcpy(was + x, now + x, (size_t)n * sizeof(uint16_t));
    for (int32_t i = x; i < x + n; i++) rgbarow[i] = Convert(now[i]);
}

// The same for [from, to) (at most 32 pixels), by groups of eight; true when any differed.
bool UpdateGroups(uint16_t* was, const uint16_t* now, uint32_t* rgbarow, int32_t from, int32_t to, Columns* columns) {
    bool changed = false;
    int32_t x = from;
    for (; x + 8 <= to; x += 8) {
        if (SameWords<2>(now + x, was + x)) continue;
        UpdateGroup(was, now, rgbarow, x, 8, columns);
        changed = true;
    }
    if (x < to && memcmp(now + x, was + x, (size_t)(to - x) * sizeof(uint16_t)) != 0) {
        UpdateGroup(was, now, rgbarow, x, to - x, columns);
        changed = true;
    }
    return changed;
}

// The same for a row's [from, to): most of a frame is unchanged, so equal runs of 32
// pixels are skipped with one test each.
bool UpdateRow(uint16_t* was, const uint16_t* now, uint32_t* rgbarow, int32_t from, int32_t to, Columns* columns) {
    bool changed = false;
    int32_t x = from;
    for (; x + 32 <= to; x += 32) {
        if (SameWords<8>(now + x, was + x)) continue;
        changed |= UpdateGroups(was, now, rgbarow, x, x + 32, columns);
    }
    return UpdateGroups(was, now, rgbarow, x, to, columns) || changed;
}

}  // namespace

uint32_t* Web_OpenRgba(int32_t width, int32_t height) {
    rgba.assign((size_t)width * (size_t)height, Rgba(0));
    return rgba.data();
}

bool Web_UpdateRgba(uint16_t* picture, const uint16_t* source, int32_t width, BackendRect* area) {
    Columns columns = {area->right, area->left};
    int32_t top = area->bottom, bottom = area->top;
    for (int32_t y = area->top; y < area->bottom; y++) {
        const size_t row = (size_t)y * (size_t)width;
        if (!UpdateRow(picture + row, source + row, rgba.data() + row, area->left, area->right, &columns)) continue;
        if (top > y) top = y;
        bottom = y + 1;
    }
    if (top >= bottom) return false;
    *area = {columns.left, top, columns.right, bottom};
    return true;
}
