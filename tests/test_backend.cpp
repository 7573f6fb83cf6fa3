// What the window backends share: the part of a repaint that differs from what the
// window shows, which is all a real window sends to the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend_common.h"
#include "web_rgba.h"

namespace {

const int32_t kW = 8, kH = 6;
// Wider than two runs of 32 pixels and not a whole number of words, so that the
// compares by words and by runs meet their ends inside a row.
const int32_t kRow = 75;

struct Changes {
    std::vector<uint16_t> shown = std::vector<uint16_t>(kRow * kH, 0x1234);
    std::vector<uint16_t> source = shown;
    void Change(int32_t x, int32_t y) { source[y * kRow + x] ^= 0x0001; }  // one bit is enough
};

// The core's compare and copy and the web port's (which also converts into the
// canvas's RGBA copy) must find the same box and leave the same picture.
using UpdateFunction = bool (*)(uint16_t*, const uint16_t*, int32_t, BackendRect*);

uint32_t Rgba(uint16_t p) {
    uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    return 0xFF000000u | (b << 3 | b >> 2) << 16 | (g << 2 | g >> 4) << 8 | (r << 3 | r >> 2);
}

TEST(BackendUpdateArea, CopiesTheDifferingPixelsAndGivesTheirBoundingBox) {
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> changed;
        BackendRect area;
        bool differs;
        BackendRect box;
    };
    const BackendRect all = {0, 0, kRow, kH};
    const Case cases[] = {
        {"nothing changed", {}, all, false, {}},
        {"top-left pixel", {{0, 0}}, all, true, {0, 0, 1, 1}},
        {"bottom-right pixel", {{kRow - 1, kH - 1}}, all, true, {kRow - 1, kH - 1, kRow, kH}},
        {"two far apart", {{6, 1}, {2, 4}}, all, true, {2, 1, 7, 5}},
        {"same row", {{1, 3}, {5, 3}}, all, true, {1, 3, 6, 4}},
        {"a later row widens both sides", {{10, 0}, {11, 2}, {1, 3}, {19, 4}}, all, true, {1, 0, 20, 5}},
        {"in the last, short word of a row", {{kRow - 2, 2}}, all, true, {kRow - 2, 2, kRow - 1, 3}},
        {"one row whole", {{0, 4}, {7, 4}, {kRow - 1, 4}}, all, true, {0, 4, kRow, 5}},
        {"only outside the area", {{0, 0}, {7, 5}}, {1, 1, 7, 5}, false, {}},
        {"inside and outside", {{0, 0}, {3, 2}}, {1, 1, 7, 5}, true, {3, 2, 4, 3}},
        {"on the area's edges", {{1, 1}, {6, 4}}, {1, 1, 7, 5}, true, {1, 1, 7, 5}},
        {"an area off the words' bounds", {{3, 1}, {18, 4}, {2, 2}, {19, 3}}, {3, 1, 19, 5}, true, {3, 1, 19, 5}},
        {"in a later run only", {{40, 2}}, all, true, {40, 2, 41, 3}},
        {"across runs, off their bounds", {{5, 0}, {69, 5}, {37, 3}, {4, 1}, {70, 2}}, {5, 0, 70, 6}, true,
         {5, 0, 70, 6}},
    };
    const struct {
        const char* port;
        UpdateFunction update;
    } ports[] = {{"core", Backend_UpdateArea}, {"web", Web_UpdateRgba}};
    for (const auto& port : ports) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(port.port) + ": " + c.what);
            Changes pictures;
            const uint32_t* rgba = Web_OpenRgba(kRow, kH);
            if (port.update == Web_UpdateRgba) {  // the copy follows what the window shows
                std::vector<uint16_t> black(kRow * kH, 0);
                BackendRect whole = all;
                Web_UpdateRgba(black.data(), pictures.shown.data(), kRow, &whole);
                pictures.shown = black;
            }
            for (auto [x, y] : c.changed) pictures.Change(x, y);
            const std::vector<uint16_t> before = pictures.shown;
            BackendRect area = c.area;
            ASSERT_EQ(port.update(pictures.shown.data(), pictures.source.data(), kRow, &area), c.differs);
            for (int32_t y = 0; y < kH; y++) {
                for (int32_t x = 0; x < kRow; x++) {
                    const size_t i = (size_t)(y * kRow + x);
                    const bool inside = x >= c.area.left && x < c.area.right && y >= c.area.top && y < c.area.bottom;
                    ASSERT_EQ(pictures.shown[i], inside ? pictures.source[i] : before[i]) << x << "," << y;
                    if (port.update == Web_UpdateRgba) ASSERT_EQ(rgba[i], Rgba(pictures.shown[i])) << x << "," << y;
                }
            }
            if (!c.differs) continue;
            EXPECT_EQ(area.left, c.box.left);
            EXPECT_EQ(area.top, c.box.top);
            EXPECT_EQ(area.right, c.box.right);
            EXPECT_EQ(area.bottom, c.box.bottom);
        }
    }
}

TEST(BackendClipArea, KeepsTheAreaOnTheWindow) {
    BackendRect outside = {-5, -5, 0, 3};
    EXPECT_FALSE(Backend_ClipArea(kW, kH, &outside));
    BackendRect over = {-2, 4, 20, 30};
    ASSERT_TRUE(Backend_ClipArea(kW, kH, &over));
    EXPECT_EQ(over.left, 0);
    EXPECT_EQ(over.top, 4);
    EXPECT_EQ(over.right, kW);
    EXPECT_EQ(over.bottom, kH);
}

}  // namespace
