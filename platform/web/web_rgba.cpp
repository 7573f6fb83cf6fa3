// The canvas's copy of the picture: RGBA bytes (one little-endian word a pixel) in the
// program's memory, which the page's ImageData views, so that the page copies nothing
// itself. Beside it, the RGB565 pixels it was converted from: presenting converts only
// the pixels of the area that differ from those, eight at a time (a frame's area is the
// bounding box of what moved, most of it unchanged).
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

// Always rgba[i] == Rgba(converted[i]).
std::vector<uint32_t> rgba;
std::vector<uint16_t> converted;

uint32_t Convert(uint16_t p) { return high[p >> 8] | low[p & 0xFF]; }

void ConvertRow(const uint16_t* from, uint16_t* was, uint32_t* to, int32_t left, int32_t right) {
    int32_t x = left;
    for (; x + 8 <= right; x += 8) {
        uint64_t now[2], before[2];
        memcpy(now, from + x, sizeof now);
        memcpy(before, was + x, sizeof before);
        if (((now[0] ^ before[0]) | (now[1] ^ before[1])) == 0) continue;
        memcpy(was + x, now, sizeof now);
        for (int32_t i = x; i < x + 8; i++) to[i] = Convert(from[i]);
    }
    for (; x < right; x++) {
        if (from[x] == was[x]) continue;
        was[x] = from[x];
        to[x] = Convert(from[x]);
    }
}

}  // namespace

uint32_t* Web_ToRgba(const uint16_t* picture, int32_t width, int32_t height, BackendRect area) {
    const size_t size = (size_t)width * (size_t)height;
    if (rgba.size() != size) {
        rgba.assign(size, Rgba(0));
        converted.assign(size, 0);
    }
    for (int32_t y = area.top; y < area.bottom; y++) {
        const size_t row = (size_t)y * (size_t)width;
        ConvertRow(picture + row, converted.data() + row, rgba.data() + row, area.left, area.right);
    }
    return rgba.data();
}
