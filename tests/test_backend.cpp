// What the window backends share: the part of a repaint that differs from what the
// window shows, which is all a real window sends to the screen.
#include <gtest/gtest.h>

#include <vector>

#include "backend_common.h"

namespace {

const int32_t kW = 8, kH = 6;

struct Changes {
    std::vector<uint16_t> shown = std::vector<uint16_t>(kW * kH, 0x1234);
    std::vector<uint16_t> source = shown;
    void Change(int32_t x, int32_t y) { source[y * kW + x] ^= 0x0001; }  // one bit is enough
};

TEST(BackendChangedArea, BoundingBoxOfTheDifferingPixelsInsideTheArea) {
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> changed;
        BackendRect area;
        bool differs;
        BackendRect box;
    };
    const BackendRect all = {0, 0, kW, kH};
    const Case cases[] = {
        {"nothing changed", {}, all, false, {}},
        {"top-left pixel", {{0, 0}}, all, true, {0, 0, 1, 1}},
        {"bottom-right pixel", {{kW - 1, kH - 1}}, all, true, {kW - 1, kH - 1, kW, kH}},
        {"two far apart", {{6, 1}, {2, 4}}, all, true, {2, 1, 7, 5}},
        {"same row", {{1, 3}, {5, 3}}, all, true, {1, 3, 6, 4}},
        {"only outside the area", {{0, 0}, {7, 5}}, {1, 1, 7, 5}, false, {}},
        {"inside and outside", {{0, 0}, {3, 2}}, {1, 1, 7, 5}, true, {3, 2, 4, 3}},
        {"on the area's edges", {{1, 1}, {6, 4}}, {1, 1, 7, 5}, true, {1, 1, 7, 5}},
    };
    for (const Case& c : cases) {
        Changes pictures;
        for (auto [x, y] : c.changed) pictures.Change(x, y);
        BackendRect area = c.area;
        ASSERT_EQ(Backend_ChangedArea(pictures.shown.data(), pictures.source.data(), kW, &area), c.differs) << c.what;
        if (!c.differs) continue;
        EXPECT_EQ(area.left, c.box.left) << c.what;
        EXPECT_EQ(area.top, c.box.top) << c.what;
        EXPECT_EQ(area.right, c.box.right) << c.what;
        EXPECT_EQ(area.bottom, c.box.bottom) << c.what;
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
