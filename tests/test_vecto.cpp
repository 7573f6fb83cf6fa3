#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "ZBlib.h"

namespace {

using Pixel = std::pair<int, int>;  // (x, y)
using PixelSet = std::set<Pixel>;

const uint16_t kWhite = 0xFFFF, kRed = 0xF800, kBlue = 0x001F, kKey = 0xF81F;

uint16_t At(int x, int y) { return zb_truebuffer[y * ZB_WIDTH + x]; }
void Put(int x, int y, uint16_t c) { zb_truebuffer[y * ZB_WIDTH + x] = c; }

void Clear(uint16_t c = 0) { std::fill(zb_truebuffer, zb_truebuffer + ZB_WIDTH * ZB_MAXHEIGHT, c); }

void SetWindow(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    zb_truewindow[0] = {x1, y1, x2, y2};
    zb_curwindow = 0;
}

// Every pixel of the colour c, or every pixel that is not the background colour.
PixelSet PixelsOf(uint16_t c) {
    PixelSet s;
    for (int y = 0; y < ZB_MAXHEIGHT; y++)
        for (int x = 0; x < ZB_WIDTH; x++)
            if (At(x, y) == c) s.insert({x, y});
    return s;
}
PixelSet Changed(uint16_t background = 0) {
    PixelSet s;
    for (int y = 0; y < ZB_MAXHEIGHT; y++)
        for (int x = 0; x < ZB_WIDTH; x++)
            if (At(x, y) != background) s.insert({x, y});
    return s;
}

std::vector<uint16_t> Snapshot() { return std::vector<uint16_t>(zb_truebuffer, zb_truebuffer + ZB_WIDTH * ZB_MAXHEIGHT); }

class Vecto : public ::testing::Test {
protected:
    void SetUp() override {
        zb_buffer = zb_truebuffer;
        HEIGHT = 320;
        SetWindow(0, 0, 239, 319);
        zb_usewulines = 1;
        for (uint8_t l = 0; l < ZB_NBG; l++) ZB_ResetVecto(l);
        std::memset(zb_bg, 0, sizeof zb_bg);
        Clear();
    }
    void TearDown() override {
        for (uint8_t l = 0; l < ZB_NBG; l++) ZB_ResetVecto(l);
        std::memset(zb_bg, 0, sizeof zb_bg);
    }
};

// ---------------------------------------------------------------------------------
// The line clip
// ---------------------------------------------------------------------------------

struct ClipCase {
    const char* what;
    ZB_Rect window;
    int32_t x1, y1, x2, y2;  // top end first
    int visible;
    int32_t cx1, cy1, cx2, cy2;
};

TEST_F(Vecto, LineClipAtEveryEdge) {
    const ZB_Rect full = {0, 0, 239, 319};
    const ClipCase cases[] = {
        {"inside", full, 3, 4, 100, 200, 1, 3, 4, 100, 200},
        {"horizontal across", full, -10, 5, 250, 5, 1, 0, 5, 238, 5},
        {"vertical across", full, 5, -10, 5, 400, 1, 5, 0, 5, 318},
        {"left edge", full, -10, 0, 10, 20, 1, 0, 10, 10, 20},
        {"right edge", full, 230, 0, 250, 20, 1, 230, 0, 238, 8},
        {"top edge", full, 10, -10, 30, 10, 1, 20, 0, 30, 10},
        {"bottom edge of the world window", {0, 0, 239, 271}, 0, 260, 20, 280, 1, 0, 260, 10, 270},
        {"wholly left", full, -20, 5, -1, 50, 0, 0, 0, 0, 0},
        {"wholly right (the last column is out)", full, 239, 0, 300, 10, 0, 0, 0, 0, 0},
        {"wholly above", full, 0, -5, 100, -1, 0, 0, 0, 0, 0},
        {"wholly below (the last row is out)", full, 0, 319, 50, 400, 0, 0, 0, 0, 0},
        {"empty window", {10, 10, 10, 10}, 0, 0, 20, 20, 0, 0, 0, 0, 0},
        {"far off screen", full, -2000000000, 5, 2000000000, 5, 1, 0, 5, 238, 5},
        {"far off diagonal", full, -1000000000, -1000000000, 1000000000, 1000000000, 1, 0, 0, 238, 238},
        {"far off vertical", full, 7, -2000000000, 7, 2000000000, 1, 7, 0, 7, 318},
        // A slope that truncates to 0 on a line that still crosses the top edge.
        {"flat slope at the top edge", {0, 11, 239, 319}, -2000, 10, 100, 11, 1, 0, 11, 100, 11},
        // Rounded intersections outside the window's columns are pulled back in.
        {"top intersection left of the window", full, 224, -2, 9, 0, 1, 0, 0, 9, 0},
        {"bottom intersection right of the window", full, 253, 317, 22, 346, 1, 238, 318, 238, 318},
    };
    for (const ClipCase& c : cases) {
        zb_truewindow[0] = c.window;
        int32_t x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        int visible = AjustLineLimits(&x1, &y1, &x2, &y2);
        ASSERT_EQ(visible, c.visible) << c.what;
        if (visible) {
            EXPECT_EQ(x1, c.cx1) << c.what;
            EXPECT_EQ(y1, c.cy1) << c.what;
            EXPECT_EQ(x2, c.cx2) << c.what;
            EXPECT_EQ(y2, c.cy2) << c.what;
        }
    }
}

PixelSet Box(int x0, int y0, int x1, int y1);  // every pixel of the inclusive box

// Drawn, the lines across the whole screen stop one pixel short of the last column
// and row, with either drawer and given either way round.
TEST_F(Vecto, LinesAcrossTheScreenStopShortOfTheLastColumnAndRow) {
    struct Case {
        int32_t x1, y1, x2, y2;
        PixelSet pixels;
    } cases[] = {{-10, 5, 250, 5, Box(0, 5, 238, 5)}, {5, -10, 5, 400, Box(5, 0, 5, 318)}};
    for (const Case& c : cases) {
        for (int wu = 0; wu < 2; wu++) {
            for (int reversed = 0; reversed < 2; reversed++) {
                Clear();
                auto draw = wu ? DrawWuLine : zb_vectline;
                if (reversed)
                    draw(c.x2, c.y2, c.x1, c.y1, kWhite);
                else
                    draw(c.x1, c.y1, c.x2, c.y2, kWhite);
                EXPECT_EQ(Changed(), c.pixels) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2 << " wu " << wu;
                EXPECT_EQ(PixelsOf(kWhite), c.pixels);
            }
        }
    }
}

// Lines of every direction against windows of every size, both drawers: nothing is
// ever written outside the window's columns left .. right - 1 and rows top .. bottom - 1.
TEST_F(Vecto, LinesNeverLeaveTheirWindow) {
    uint32_t seed = 12345;
    auto next = [&](int lo, int hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + (int)((seed >> 8) % (uint32_t)(hi - lo + 1));
    };
    // The clipped end points first, over many lines: flat ones near the edges are
    // where the rounded intersections stray.
    for (int trial = 0; trial < 200000; trial++) {
        int16_t wx1 = (int16_t)next(0, 200), wy1 = (int16_t)next(0, 280);
        int16_t wx2 = (int16_t)next(wx1, 239), wy2 = (int16_t)next(wy1, 319);
        SetWindow(wx1, wy1, wx2, wy2);
        int32_t x1 = next(-40, 280), y1 = next(-40, 360), x2 = next(-40, 280), y2 = y1 + next(0, trial & 1 ? 3 : 400);
        if (!AjustLineLimits(&x1, &y1, &x2, &y2)) continue;
        ASSERT_TRUE(x1 >= wx1 && x1 < wx2 && x2 >= wx1 && x2 < wx2 && y1 >= wy1 && y1 <= y2 && y2 < wy2)
            << "clipped to (" << x1 << ", " << y1 << ")-(" << x2 << ", " << y2 << ") in window (" << wx1 << ", "
            << wy1 << ", " << wx2 << ", " << wy2 << ")";
    }
    for (int trial = 0; trial < 3000; trial++) {
        int16_t wx1 = (int16_t)next(0, 200), wy1 = (int16_t)next(0, 280);
        int16_t wx2 = (int16_t)next(wx1, 239), wy2 = (int16_t)next(wy1, 319);
        SetWindow(wx1, wy1, wx2, wy2);
        int32_t x1 = next(-400, 640), y1 = next(-400, 720), x2 = next(-400, 640), y2 = next(-400, 720);
        zb_usewulines = (uint8_t)(trial & 1);
        Clear();
        if (zb_usewulines)
            DrawWuLine(x1, y1, x2, y2, kWhite);
        else
            zb_vectline(x1, y1, x2, y2, kWhite);
        for (const Pixel& p : Changed())
            ASSERT_TRUE(p.first >= wx1 && p.first < wx2 && p.second >= wy1 && p.second < wy2)
                << "line (" << x1 << ", " << y1 << ")-(" << x2 << ", " << y2 << ") in window (" << wx1 << ", "
                << wy1 << ", " << wx2 << ", " << wy2 << ") wrote (" << p.first << ", " << p.second << ")";
    }
}

// ---------------------------------------------------------------------------------
// Plain and anti-aliased lines
// ---------------------------------------------------------------------------------

TEST_F(Vecto, PlainLineBresenhamSteps) {
    struct Case {
        int32_t x1, y1, x2, y2;
        PixelSet pixels;
    } cases[] = {
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
        {7, 7, 7, 7, {{7, 7}}},
        {5, 0, 0, 2, {{5, 0}, {4, 0}, {3, 1}, {2, 1}, {1, 2}, {0, 2}}},
    };
    for (const Case& c : cases) {
        Clear();
        zb_vectline(c.x1, c.y1, c.x2, c.y2, kWhite);
        EXPECT_EQ(PixelsOf(kWhite), c.pixels) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        EXPECT_EQ(Changed(), c.pixels);
        // Given bottom-up, the same pixels.
        Clear();
        zb_vectline(c.x2, c.y2, c.x1, c.y1, kWhite);
        EXPECT_EQ(Changed(), c.pixels);
    }
}

// Hand-computed weights: the accumulator steps a quarter each pixel, so the pairs
// are weighted (24, 9), (16, 17), (8, 25); the end points are exact.
TEST_F(Vecto, WuLineWeights) {
    const uint16_t w24 = 0xBDF7, w16 = 0x7BEF, w8 = 0x39E7, w9 = 0x4228, w17 = 0x8430, w25 = 0xC638;
    struct Case {
        int32_t x1, y1, x2, y2;
        std::vector<std::pair<Pixel, uint16_t>> pixels;
    } cases[] = {
        {0, 0, 4, 1, {{{0, 0}, kWhite}, {{1, 0}, w24}, {{2, 0}, w16}, {{3, 0}, w8},
                      {{1, 1}, w9}, {{2, 1}, w17}, {{3, 1}, w25}, {{4, 1}, kWhite}}},
        {4, 0, 0, 1, {{{4, 0}, kWhite}, {{3, 0}, w24}, {{2, 0}, w16}, {{1, 0}, w8},
                      {{3, 1}, w9}, {{2, 1}, w17}, {{1, 1}, w25}, {{0, 1}, kWhite}}},
        {0, 0, 1, 4, {{{0, 0}, kWhite}, {{0, 1}, w24}, {{0, 2}, w16}, {{0, 3}, w8},
                      {{1, 1}, w9}, {{1, 2}, w17}, {{1, 3}, w25}, {{1, 4}, kWhite}}},
    };
    for (const Case& c : cases) {
        for (int reversed = 0; reversed < 2; reversed++) {
            Clear();
            if (reversed)
                DrawWuLine(c.x2, c.y2, c.x1, c.y1, kWhite);
            else
                DrawWuLine(c.x1, c.y1, c.x2, c.y2, kWhite);
            PixelSet expected;
            for (const auto& [p, colour] : c.pixels) {
                EXPECT_EQ(At(p.first, p.second), colour) << "(" << p.first << ", " << p.second << ")";
                expected.insert(p);
            }
            EXPECT_EQ(Changed(), expected);
        }
    }
}

// Horizontal, vertical, diagonal and zero-length lines are not blended: the same
// pixels as the plain line, over a background that would show any blending.
TEST_F(Vecto, WuLineUnblendedCasesMatchPlainLine) {
    const int32_t lines[][4] = {{3, 9, 40, 9}, {40, 9, 3, 9}, {12, 2, 12, 60}, {5, 5, 25, 25},
                                {25, 5, 5, 25}, {9, 9, 9, 9}};
    for (const auto& l : lines) {
        Clear(kBlue);
        zb_vectline(l[0], l[1], l[2], l[3], kWhite);
        std::vector<uint16_t> plain = Snapshot();
        Clear(kBlue);
        DrawWuLine(l[0], l[1], l[2], l[3], kWhite);
        EXPECT_TRUE(Snapshot() == plain) << l[0] << "," << l[1] << " " << l[2] << "," << l[3];
    }
    Clear();
    DrawWuLine(9, 9, 9, 9, kWhite);
    EXPECT_EQ(Changed(), (PixelSet{{9, 9}}));
}

TEST_F(Vecto, WuLineAlphaScalesEveryPixel) {
    Clear();
    DrawWuLineAlpha(0, 0, 4, 1, kWhite, 16);
    // Single pixels at weight 16; the pair at W = 8 at (24 * 16) / 32 and (16 * 9) / 32.
    EXPECT_EQ(At(0, 0), ZB_Blend(0, kWhite, 16));
    EXPECT_EQ(At(4, 1), ZB_Blend(0, kWhite, 16));
    EXPECT_EQ(At(1, 0), ZB_Blend(0, kWhite, 12));
    EXPECT_EQ(At(1, 1), ZB_Blend(0, kWhite, 4));
    EXPECT_EQ(At(3, 0), ZB_Blend(0, kWhite, 4));
    EXPECT_EQ(At(3, 1), ZB_Blend(0, kWhite, 12));
    Clear();
    DrawWuLineAlpha(2, 3, 30, 3, kWhite, 8);
    EXPECT_EQ(PixelsOf(ZB_Blend(0, kWhite, 8)).size(), 29u);
    EXPECT_EQ(Changed().size(), 29u);
}

// The anti-aliased line drawn the plain way: every pixel placed by its coordinates,
// tested against the limit and the mask, and blended with ZB_Blend.
void ReferenceWuLine(int32_t xs, int32_t ys, int32_t xe, int32_t ye, uint16_t color, int32_t alpha) {
    if (ye < ys) std::swap(xs, xe), std::swap(ys, ye);
    if (!AjustLineLimits(&xs, &ys, &xe, &ye)) return;
    auto put = [&](int32_t x, int32_t y, int32_t w) {
        const ZB_Rect& l = zb_drawlimit;
        if (x < l.x1 || x > l.x2 || y < l.y1 || y > l.y2) return;
        if (zb_drawmask && !(zb_drawmask[y >> 3] >> (x >> 3) & 1u)) return;
        Put(x, y, ZB_Blend(At(x, y), color, (uint32_t)w));
    };
    int32_t dx = std::abs(xe - xs), xdir = xe >= xs ? 1 : -1, dy = ye - ys;
    put(xs, ys, alpha);
    if (dx == 0 || dy == 0 || dx == dy) {
        int32_t sx = dy == 0 || dx == dy ? xdir : 0, sy = dy != 0;
        for (int32_t k = 1; k <= std::max(dx, dy); k++) put(xs + k * sx, ys + k * sy, alpha);
        return;
    }
    uint32_t err = 0;  // 16 bits; the minor axis steps when it wraps
    int32_t major = std::max(dx, dy), adj = (int32_t)(((uint32_t)std::min(dx, dy) << 16) / (uint32_t)major);
    int32_t x = xs, y = ys;
    for (int32_t k = 1; k < major; k++) {
        bool wraps = err + adj > 0xFFFF;
        err = (err + adj) & 0xFFFF;
        int32_t W = (int32_t)(err >> 11);
        if (dy > dx) {
            y++, x += wraps ? xdir : 0;
            put(x, y, ((32 - W) * alpha) >> 5), put(x + xdir, y, (alpha * (W + 1)) >> 5);
        } else {
            x += xdir, y += wraps;
            put(x, y, ((32 - W) * alpha) >> 5), put(x, y + 1, (alpha * (W + 1)) >> 5);
        }
    }
    put(xe, ye, alpha);
}

// A background whose every pixel differs from its neighbours, so any wrong weight shows.
void Pattern() {
    for (int i = 0; i < ZB_WIDTH * ZB_MAXHEIGHT; i++) zb_truebuffer[i] = (uint16_t)(i * 40503u >> 3);
}

// Each line drawn on its own, in both directions, and through a layer's pass (at full
// opacity), against the reference: inside the window, across and along its edges,
// far outside it, under a limit that cuts it and under a mask.
TEST_F(Vecto, WuLinesMatchTheReferenceDrawer) {
    const int32_t lines[][4] = {
        {3, 4, 40, 17},   {10, 10, 17, 60},  {5, 5, 30, 30},     {30, 5, 5, 30},     {2, 7, 50, 7},
        {60, 3, 60, 90},  {9, 9, 9, 9},      {9, 9, 11, 10},     {9, 9, 10, 11},     {9, 9, 10, 10},
        {9, 9, 10, 9},    {9, 9, 9, 10},     {0, 0, 239, 319},   {-5, 100, 300, 120}, {100, -50, 120, 400},
        {238, 10, 239, 40}, {0, 319, 239, 318}, {-10, -10, -1, 50}, {20, 30, 100, 30},  {19, 29, 99, 199},
        {20, 200, 100, 30}, {100, 40, 101, 199}, {-3000000, 5, 3000000, 9}, {50, -70000, 52, 70000},
        // Slopes of a third: the error reaches 0xFFFF exactly, one step before it wraps.
        {50, 50, 80, 60},  {50, 50, 60, 80},
    };
    const ZB_Rect windows[] = {{0, 0, 239, 319}, {20, 30, 100, 200}, {-40, -40, 400, 400}};
    const ZB_Rect whole = {0, 0, ZB_WIDTH - 1, ZB_MAXHEIGHT - 1};
    const ZB_Rect limits[] = {whole, {8, 12, 70, 150}};
    uint32_t mask[ZB_MAXHEIGHT / 8];
    for (int r = 0; r < ZB_MAXHEIGHT / 8; r++) mask[r] = 0x5A5A5A5Au >> (r % 3);
    const int32_t alphas[] = {32, 31, 16, 5};
    ZB_LoadVectoBg(3);
    for (const ZB_Rect& w : windows)
        for (int limited = 0; limited < 3; limited++)
            for (const auto& l : lines)
                for (int32_t alpha : alphas)
                    for (int reversed = 0; reversed < 2; reversed++) {
                        SetWindow(w.x1, w.y1, w.x2, w.y2);
                        zb_drawlimit = limited == 1 ? limits[1] : whole;
                        zb_drawmask = limited == 2 ? mask : nullptr;
                        int32_t x1 = l[0], y1 = l[1], x2 = l[2], y2 = l[3];
                        if (reversed) std::swap(x1, x2), std::swap(y1, y2);
                        Pattern();
                        ReferenceWuLine(x1, y1, x2, y2, kRed | 0x07E0, alpha);
                        std::vector<uint16_t> expected = Snapshot();
                        Pattern();
                        DrawWuLineAlpha(x1, y1, x2, y2, kRed | 0x07E0, alpha);
                        EXPECT_TRUE(Snapshot() == expected) << "line " << x1 << "," << y1 << " " << x2 << ","
                                                            << y2 << " alpha " << alpha << " window " << w.x1
                                                            << "," << w.y1 << " limited " << limited;
                        if (alpha != 32) continue;
                        ZB_ResetVecto(3);
                        ZB_VectoAddLine(3, x1, y1, x2, y2, kRed | 0x07E0, 32);
                        Pattern();
                        zb_DoVect(3);
                        EXPECT_TRUE(Snapshot() == expected) << "layer line " << x1 << "," << y1 << " " << x2 << ","
                                                            << y2 << " window " << w.x1 << "," << w.y1
                                                            << " limited " << limited;
                    }
    zb_drawlimit = whole;
    zb_drawmask = nullptr;
}

// ---------------------------------------------------------------------------------
// Rectangles
// ---------------------------------------------------------------------------------

PixelSet Box(int x0, int y0, int x1, int y1) {
    PixelSet s;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) s.insert({x, y});
    return s;
}
PixelSet Minus(PixelSet a, const PixelSet& b) {
    for (const Pixel& p : b) a.erase(p);
    return a;
}

TEST_F(Vecto, RectangleBorderAndInsetFill) {
    // Border 1 around a solid interior: the description box's look.
    zb_vectrectangle(10, 20, 19, 29, 1, kWhite, 0x2104, 32);
    EXPECT_EQ(PixelsOf(kWhite), Minus(Box(10, 20, 19, 29), Box(11, 21, 18, 28)));
    EXPECT_EQ(PixelsOf(0x2104), Box(11, 21, 18, 28));

    // No border colour, width 2: the fill keeps its inset and the frame stays background.
    Clear(kBlue);
    zb_vectrectangle(10, 10, 19, 19, 2, kKey, kRed, 32);
    EXPECT_EQ(PixelsOf(kRed), Box(12, 12, 17, 17));
    EXPECT_EQ(Changed(kBlue), Box(12, 12, 17, 17));

    // No fill: only the border.
    Clear();
    zb_vectrectangle(10, 10, 19, 19, 3, kWhite, kKey, 32);
    EXPECT_EQ(Changed(), Minus(Box(10, 10, 19, 19), Box(13, 13, 16, 16)));

    // Width 0 and a fill: the whole rectangle is fill.
    Clear();
    zb_vectrectangle(3, 4, 5, 6, 0, kWhite, kRed, 32);
    EXPECT_EQ(Changed(), Box(3, 4, 5, 6));
    EXPECT_EQ(PixelsOf(kRed), Box(3, 4, 5, 6));
}

TEST_F(Vecto, RectangleCornersInAnyOrder) {
    zb_vectrectangle(30, 40, 50, 45, 2, kWhite, kRed, 32);
    std::vector<uint16_t> expected = Snapshot();
    const int32_t orders[][4] = {{50, 45, 30, 40}, {30, 45, 50, 40}, {50, 40, 30, 45}};
    for (const auto& o : orders) {
        Clear();
        zb_vectrectangle(o[0], o[1], o[2], o[3], 2, kWhite, kRed, 32);
        EXPECT_TRUE(Snapshot() == expected) << o[0] << "," << o[1] << " " << o[2] << "," << o[3];
    }
}

// Translucent bands are blended once per band: a one-pixel-wide rectangle's middle
// is covered by both side bands, the corners of a wide border by two bands.
TEST_F(Vecto, RectangleTranslucentBandsOverlap) {
    const uint16_t once = ZB_Blend(0, kWhite, 16), twice = ZB_Blend(once, kWhite, 16);
    zb_vectrectangle(5, 5, 5, 9, 1, kWhite, kRed, 16);
    EXPECT_EQ(At(5, 5), once);
    EXPECT_EQ(At(5, 9), once);
    for (int y = 6; y <= 8; y++) EXPECT_EQ(At(5, y), twice) << y;
    EXPECT_EQ(Changed(), Box(5, 5, 5, 9));

    Clear();
    zb_vectrectangle(5, 5, 5, 9, 1, kWhite, kRed, 32);
    EXPECT_EQ(PixelsOf(kWhite), Box(5, 5, 5, 9));

    Clear();
    zb_vectrectangle(0, 0, 9, 9, 2, kWhite, kKey, 16);
    EXPECT_EQ(At(0, 0), once);   // top band only: the side bands skip the first row
    EXPECT_EQ(At(0, 1), twice);  // top and left
    EXPECT_EQ(At(1, 1), twice);
    EXPECT_EQ(At(0, 5), once);   // left only
    EXPECT_EQ(At(8, 8), twice);  // bottom and right
    EXPECT_EQ(At(5, 5), 0);
}

TEST_F(Vecto, RectangleClippedByWindow) {
    // Crossing the top-left corner of the screen: the visible part is columns and rows
    // 0..5; the side bands leave out the first visible row, as at any clip.
    zb_vectrectangle(-5, -5, 5, 5, 1, kWhite, kRed, 32);
    PixelSet border = Box(0, 5, 5, 5);
    for (int y = 1; y <= 4; y++) border.insert({5, y});
    EXPECT_EQ(PixelsOf(kWhite), border);
    EXPECT_EQ(PixelsOf(kRed), Box(0, 0, 4, 4));

    // A narrow window: nothing outside it, and the window's edges are reached.
    Clear();
    SetWindow(20, 30, 40, 50);
    zb_vectrectangle(0, 0, 239, 319, 1, kWhite, kRed, 32);
    EXPECT_EQ(Changed(), Box(20, 30, 40, 50));

    // The menu's parked box, and one wholly outside the window, draw nothing.
    Clear();
    SetWindow(0, 0, 239, 319);
    zb_vectrectangle(-1, -1, -1, -1, 1, kWhite, 0x2104, 32);
    zb_vectrectangle(240, 10, 300, 20, 1, kWhite, kRed, 32);
    zb_vectrectangle(-2000000000, -2000000000, -1000000000, -1000000000, 1, kWhite, kRed, 32);
    EXPECT_TRUE(Changed().empty());

    // Huge corners spanning the screen fill it whole.
    zb_vectrectangle(-2000000000, -2000000000, 2000000000, 2000000000, 0, kWhite, kRed, 32);
    EXPECT_EQ(PixelsOf(kRed).size(), (size_t)ZB_WIDTH * ZB_MAXHEIGHT);
}

// ---------------------------------------------------------------------------------
// Gradients
// ---------------------------------------------------------------------------------

TEST_F(Vecto, GradientRowsFromTopColourDown) {
    const uint16_t rows4[] = {0xFFFF, 0xBDF7, 0x7BEF, 0x39E7};
    for (int swapped = 0; swapped < 2; swapped++) {
        Clear(kBlue);
        if (swapped)
            zb_vectgradient(9, 3, 0, 0, 0x0000, 0xFFFF, 32);
        else
            zb_vectgradient(0, 0, 9, 3, 0xFFFF, 0x0000, 32);
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 10; x++) EXPECT_EQ(At(x, y), rows4[y]) << x << "," << y;
        EXPECT_EQ(Changed(kBlue), Box(0, 0, 9, 3));
    }

    Clear();
    zb_vectgradient(0, 10, 0, 12, 0xFFFF, 0x0000, 32);  // three rows: k = 32, 22, 11
    EXPECT_EQ(At(0, 10), 0xFFFF);
    EXPECT_EQ(At(0, 11), ZB_Blend(0, 0xFFFF, 22));
    EXPECT_EQ(At(0, 12), ZB_Blend(0, 0xFFFF, 11));

    // Starting above the window, the visible rows keep their own offsets' colours.
    Clear(kBlue);
    zb_vectgradient(0, -2, 3, 1, 0xFFFF, 0x0000, 32);
    for (int x = 0; x < 4; x++) {
        EXPECT_EQ(At(x, 0), 0x7BEF);
        EXPECT_EQ(At(x, 1), 0x39E7);
    }
    EXPECT_EQ(Changed(kBlue), Box(0, 0, 3, 1));

    // Never translucent.
    Clear();
    zb_vectgradient(0, 0, 9, 3, 0xFFFF, 0x1234, 16);
    EXPECT_TRUE(Changed().empty());
}

// ---------------------------------------------------------------------------------
// Circles
// ---------------------------------------------------------------------------------

TEST_F(Vecto, CircleSmallRadii) {
    zb_vectcircle(10, 10, 0, kWhite, kKey, 32);
    EXPECT_EQ(Changed(), (PixelSet{{10, 10}}));
    Clear();
    zb_vectcircle(10, 10, 0, kWhite, kRed, 32);
    EXPECT_EQ(Changed(), (PixelSet{{10, 10}}));

    Clear();
    zb_vectcircle(10, 10, 1, kWhite, kRed, 32);
    EXPECT_EQ(PixelsOf(kWhite), (PixelSet{{10, 9}, {9, 10}, {11, 10}, {10, 11}}));
    EXPECT_EQ(PixelsOf(kRed), (PixelSet{{10, 10}}));

    Clear();
    zb_vectcircle(10, 10, 2, kWhite, kRed, 32);
    PixelSet outline = {{9, 8}, {10, 8}, {11, 8}, {8, 9}, {8, 10}, {8, 11}, {12, 9}, {12, 10}, {12, 11},
                        {9, 12}, {10, 12}, {11, 12}};
    EXPECT_EQ(PixelsOf(kWhite), outline);
    EXPECT_EQ(PixelsOf(kRed), Box(9, 9, 11, 11));
    Clear();
    zb_vectcircle(10, 10, 2, kWhite, kKey, 32);
    EXPECT_EQ(Changed(), outline);
}

// The fast path (no fill, inside the window) and the general path (with a fill) give
// the same outline, and the fill covers exactly the pixels between it on each row.
TEST_F(Vecto, CirclePathsAgree) {
    for (int16_t r = 0; r <= 60; r++) {
        Clear();
        zb_vectcircle(120, 160, r, kWhite, kKey, 32);
        PixelSet fast = Changed();
        Clear();
        zb_vectcircle(120, 160, r, kWhite, kRed, 32);
        ASSERT_EQ(PixelsOf(kWhite), fast) << "radius " << r;
        PixelSet between;
        for (int y = 0; y < ZB_MAXHEIGHT; y++) {
            int lo = 1000, hi = -1;
            for (const Pixel& p : fast)
                if (p.second == y) lo = std::min(lo, p.first), hi = std::max(hi, p.first);
            for (int x = lo + 1; x < hi; x++)
                if (!fast.count({x, y})) between.insert({x, y});
        }
        ASSERT_EQ(PixelsOf(kRed), between) << "radius " << r;
        // Symmetric in both axes.
        for (const Pixel& p : fast) ASSERT_TRUE(fast.count({240 - p.first, 320 - p.second}));
    }
}

TEST_F(Vecto, CircleAtWindowAndScreenEdges) {
    // Outline cut at the window's columns, fill only at the screen's.
    SetWindow(20, 0, 239, 319);
    zb_vectcircle(20, 50, 10, kWhite, kRed, 32);
    for (const Pixel& p : PixelsOf(kWhite)) EXPECT_GE(p.first, 20);
    EXPECT_TRUE(PixelsOf(kRed).count({11, 50}));
    EXPECT_FALSE(PixelsOf(kWhite).count({10, 50}));

    // The poles are tested against the screen: below the window's bottom row but drawn.
    Clear();
    SetWindow(0, 0, 239, 100);
    zb_vectcircle(50, 100, 10, kWhite, kKey, 32);
    EXPECT_EQ(At(50, 110), kWhite);
    for (const Pixel& p : Changed()) EXPECT_TRUE(p.second <= 100 || p == Pixel(50, 110));

    // Circles crossing every edge of the buffer, and huge ones, stay inside it.
    SetWindow(0, 0, 239, 319);
    const int16_t centres[][2] = {{0, 0}, {239, 0}, {0, 319}, {239, 319}, {-100, 160}, {120, 400}};
    for (const auto& c : centres) {
        Clear();
        zb_vectcircle(c[0], c[1], 120, kWhite, kRed, 32);
        zb_vectcircle(c[0], c[1], 255, kWhite, kKey, 32);
    }
    Clear();
    zb_vectcircle(0, 0, 30, kWhite, kRed, 32);
    EXPECT_EQ(At(30, 0), kWhite);
    EXPECT_EQ(At(0, 30), kWhite);
    EXPECT_EQ(At(5, 5), kRed);
    EXPECT_EQ(At(239, 319), 0);
}

// A window larger than the back buffer (the window tables are not checked against
// it): every shape is still cut at the buffer's edges.
TEST_F(Vecto, OversizedWindowIsCutAtTheBuffer) {
    SetWindow(-100, -100, 500, 500);
    zb_vectrectangle(-50, -50, 400, 400, 3, kWhite, kRed, 16);
    zb_vectrectangle(-50, -50, 400, 400, 3, kWhite, kRed, 32);
    zb_vectgradient(-50, -50, 400, 400, kWhite, kRed, 32);
    zb_vectcircle(120, 160, 250, kWhite, kRed, 32);
    zb_vectcircle(0, 319, 40, kWhite, kKey, 32);
    DrawWuLine(-300, -20, 600, 700, kWhite);
    zb_vectline(-300, 700, 600, -20, kWhite);
    DrawWuLineAlpha(-5, 400, 300, 400, kWhite, 16);
    // The big circle's fill, drawn last of the shapes, covers the buffer's corners.
    EXPECT_EQ(At(0, 0), kRed);
    EXPECT_EQ(At(239, 0), kRed);
}

// ---------------------------------------------------------------------------------
// Lists and the layer's drawing
// ---------------------------------------------------------------------------------

std::vector<zb_vectObject*> List(uint8_t layer) {
    std::vector<zb_vectObject*> v;
    zb_vectObject* prev = nullptr;
    for (zb_vectObject* o = zb_bg[layer].vecto; o; o = o->next) {
        EXPECT_EQ(o->prev, prev);
        v.push_back(o);
        prev = o;
    }
    return v;
}

TEST_F(Vecto, LoadVectoBg) {
    zb_bg[4].window = 1;
    ZB_LoadVectoBg(4);
    EXPECT_EQ(zb_dovecto, &zb_DoVect);
    EXPECT_EQ(zb_bg[4].active, 1);
    EXPECT_EQ(zb_bg[4].type, 255);
    EXPECT_EQ(zb_bg[4].prio, 4);
    EXPECT_EQ(zb_bg[4].alpha, 32);
    EXPECT_EQ(zb_bg[4].window, 1);
    EXPECT_EQ(zb_bg[4].vecto, nullptr);

    // An active layer of another type keeps everything but its objects.
    zb_bg[6] = {};
    zb_bg[6].active = 1;
    zb_bg[6].type = 3;
    zb_bg[6].prio = 700;
    zb_bg[6].alpha = 20;
    ZB_VectoAddLine(6, 0, 0, 5, 5, kWhite, 32);
    ZB_VectoAddLine(6, 0, 0, 5, 5, kWhite, 32);
    ZB_LoadVectoBg(6);
    EXPECT_EQ(zb_bg[6].vecto, nullptr);
    EXPECT_EQ(zb_bg[6].active, 1);
    EXPECT_EQ(zb_bg[6].type, 3);
    EXPECT_EQ(zb_bg[6].prio, 700);
    EXPECT_EQ(zb_bg[6].alpha, 20);
    // And takes new objects afterwards.
    zb_vectObject* o = ZB_VectoAddLine(6, 0, 0, 5, 5, kWhite, 32);
    EXPECT_EQ(List(6), std::vector<zb_vectObject*>{o});
}

TEST_F(Vecto, AddStoresFieldsAndChangeKeepsLinks) {
    ZB_LoadVectoBg(3);
    zb_vectObject* l = ZB_VectoAddLine(3, 1, 2, 3, 4, 0x1234, 7);
    EXPECT_EQ(l->type, 0);
    EXPECT_EQ(l->color2, 0x1234);
    EXPECT_EQ(l->alpha, 7);
    EXPECT_EQ(l->x1, 1);
    EXPECT_EQ(l->y2, 4);
    zb_vectObject* c = ZB_VectoAddCircle(3, 50, 60, 300, kWhite, kKey, -1);
    EXPECT_EQ(c->type, 3);
    EXPECT_EQ(c->size, 44);
    EXPECT_EQ(c->alpha, 255);
    EXPECT_EQ(c->color1, kWhite);
    EXPECT_EQ(c->color2, kKey);
    zb_vectObject* r = ZB_VectoAddRectangle(3, 5, 6, 7, 8, 2, kWhite, kRed, 32);
    EXPECT_EQ(r->type, 1);
    EXPECT_EQ(r->size, 2);
    zb_vectObject* g = ZB_VectoAddGradient(3, 5, 6, 7, 8, kWhite, kRed, 32);
    EXPECT_EQ(g->type, 2);

    EXPECT_EQ(ZB_VectoChgRectangle(l, 10, 11, 12, 13, 3, kRed, kBlue, 16), l);
    EXPECT_EQ(l->type, 1);
    EXPECT_EQ(l->size, 3);
    EXPECT_EQ(l->color1, kRed);
    EXPECT_EQ(l->color2, kBlue);
    EXPECT_EQ(List(3), (std::vector<zb_vectObject*>{l, c, r, g}));
}

// Objects at one pixel in different colours: the last of the list is on top.
TEST_F(Vecto, DrawOrderAndDeletion) {
    ZB_LoadVectoBg(3);
    const uint16_t colours[] = {0x0001, 0x0002, 0x0003, 0x0004};
    zb_vectObject* o[4];
    for (int i = 0; i < 4; i++) o[i] = ZB_VectoAddRectangle(3, 5, 5, 5 + i, 5, 0, kKey, colours[i], 32);
    zb_DoVect(3);
    EXPECT_EQ(At(5, 5), 0x0004);
    EXPECT_EQ(At(7, 5), 0x0004);
    EXPECT_EQ(At(8, 5), 0x0004);

    ZB_VectoDelete(o[3]);  // the last
    EXPECT_EQ(List(3), (std::vector<zb_vectObject*>{o[0], o[1], o[2]}));
    zb_vectObject* added = ZB_VectoAddRectangle(3, 5, 5, 5, 5, 0, kKey, 0x0005, 32);
    EXPECT_EQ(List(3), (std::vector<zb_vectObject*>{o[0], o[1], o[2], added}));
    ZB_VectoDelete(o[0]);  // the first
    EXPECT_EQ(List(3), (std::vector<zb_vectObject*>{o[1], o[2], added}));
    ZB_VectoDelete(o[2]);  // a middle one
    EXPECT_EQ(List(3), (std::vector<zb_vectObject*>{o[1], added}));
    Clear();
    zb_DoVect(3);
    EXPECT_EQ(At(5, 5), 0x0005);
    EXPECT_EQ(At(6, 5), 0x0002);
    EXPECT_EQ(At(7, 5), 0);

    ZB_VectoDelete(nullptr);
    ZB_VectoDelete(added);
    ZB_VectoDelete(o[1]);  // the only one
    EXPECT_EQ(zb_bg[3].vecto, nullptr);
    zb_vectObject* fresh = ZB_VectoAddLine(3, 0, 0, 1, 1, kWhite, 32);
    EXPECT_EQ(List(3), std::vector<zb_vectObject*>{fresh});

    // Another layer's list is untouched by all of this.
    ZB_LoadVectoBg(2);
    zb_vectObject* other = ZB_VectoAddLine(2, 0, 0, 1, 1, kWhite, 32);
    ZB_VectoDelete(fresh);
    EXPECT_EQ(List(2), std::vector<zb_vectObject*>{other});
    EXPECT_EQ(zb_bg[3].vecto, nullptr);
}

// Appending remembers the last object; a list emptied or replaced by writing the
// layer's head directly must still be appended to at its own end.
TEST_F(Vecto, AppendAfterHeadWrittenDirectly) {
    ZB_LoadVectoBg(3);
    zb_vectObject* a = ZB_VectoAddLine(3, 0, 0, 1, 1, kWhite, 32);
    zb_vectObject* b = ZB_VectoAddLine(3, 0, 0, 1, 1, kWhite, 32);
    zb_bg[3].vecto = nullptr;  // emptied from outside
    zb_vectObject* c = ZB_VectoAddLine(3, 0, 0, 1, 1, kWhite, 32);
    EXPECT_EQ(List(3), std::vector<zb_vectObject*>{c});
    EXPECT_EQ(b->next, nullptr);

    zb_bg[3].vecto = a;  // the old list put back
    zb_vectObject* d = ZB_VectoAddLine(3, 0, 0, 1, 1, kWhite, 32);
    EXPECT_EQ(List(3), (std::vector<zb_vectObject*>{a, b, d}));
    ZB_ResetVecto(3);
    zb_bg[3].vecto = c;
    ZB_ResetVecto(3);
}

TEST_F(Vecto, ResetEmptiesAndKeepsLayer) {
    ZB_LoadVectoBg(3);
    for (int i = 0; i < 100; i++) ZB_VectoAddLine(3, i, 0, i, 10, kWhite, 32);
    EXPECT_EQ(List(3).size(), 100u);
    ZB_ResetVecto(3);
    EXPECT_EQ(zb_bg[3].vecto, nullptr);
    EXPECT_EQ(zb_bg[3].active, 1);
    zb_DoVect(3);
    EXPECT_TRUE(Changed().empty());
    zb_vectObject* o = ZB_VectoAddLine(3, 0, 0, 1, 1, kWhite, 32);
    EXPECT_EQ(List(3), std::vector<zb_vectObject*>{o});
}

// A layer rebuilt every frame, as the world's outlines are, takes back the records the
// frame before gave up, deleted ones included, and asks the heap for nothing more.
TEST_F(Vecto, RebuiltLayerReusesItsRecords) {
    const int kLines = 1000, kFrames = 5;
    ZB_LoadVectoBg(3);
    // Room for every record's address, taken before the heap is watched.
    std::vector<std::vector<zb_vectObject*>> frames(kFrames + 1, std::vector<zb_vectObject*>(kLines));
    std::vector<zb_vectObject*> deleted(kFrames), added(kFrames);
    auto build = [&](std::vector<zb_vectObject*>& out) {
        for (int i = 0; i < kLines; i++) out[i] = ZB_VectoAddLine(3, i % 240, 0, i % 240, 10, kWhite, 32);
    };
    build(frames[0]);
    ZB_ResetVecto(3);
    size_t heap = mallinfo2().uordblks;
    for (int f = 1; f <= kFrames; f++) {
        build(frames[f]);
        deleted[f - 1] = frames[f][f * 7];
        ZB_VectoDelete(deleted[f - 1]);
        added[f - 1] = ZB_VectoAddLine(3, 0, 0, 1, 1, kWhite, 32);
        ZB_ResetVecto(3);
    }
#ifndef __SANITIZE_ADDRESS__
    EXPECT_EQ(mallinfo2().uordblks, heap);
#endif
    std::set<zb_vectObject*> first(frames[0].begin(), frames[0].end());
    ASSERT_EQ(first.size(), (size_t)kLines);
    ASSERT_EQ(first.count(nullptr), 0u);
    for (int f = 1; f <= kFrames; f++) {
        EXPECT_EQ(std::set<zb_vectObject*>(frames[f].begin(), frames[f].end()), first) << "frame " << f;
        EXPECT_EQ(added[f - 1], deleted[f - 1]) << "frame " << f;
    }
}

// The effective opacity is floor(layer alpha * object alpha / 32); 0 skips.
TEST_F(Vecto, EffectiveOpacity) {
    struct Case {
        int16_t layer;
        int8_t object;
        uint32_t effective;  // 0 = not drawn
    } cases[] = {{32, 32, 32}, {16, 32, 16}, {32, 16, 16}, {16, 16, 8}, {32, 1, 1}, {1, 31, 0}, {0, 32, 0}, {32, 0, 0}};
    ZB_LoadVectoBg(3);
    for (const Case& c : cases) {
        ZB_ResetVecto(3);
        zb_bg[3].alpha = c.layer;
        ZB_VectoAddRectangle(3, 0, 0, 0, 0, 0, kKey, kWhite, c.object);
        Clear(kBlue);
        zb_DoVect(3);
        uint16_t expected = c.effective ? ZB_Blend(kBlue, kWhite, c.effective) : kBlue;
        EXPECT_EQ(At(0, 0), expected) << c.layer << " x " << (int)c.object;
    }

    // Lines and circles are drawn at full colour whenever they are drawn at all.
    for (uint8_t wu = 0; wu < 2; wu++) {
        zb_usewulines = wu;
        ZB_ResetVecto(3);
        zb_bg[3].alpha = 32;
        ZB_VectoAddLine(3, 10, 10, 20, 10, kWhite, 1);
        ZB_VectoAddLine(3, 10, 12, 20, 12, kWhite, 0);
        ZB_VectoAddCircle(3, 50, 50, 5, kWhite, kKey, 1);
        Clear();
        zb_DoVect(3);
        EXPECT_EQ(At(10, 10), kWhite);
        EXPECT_EQ(At(20, 10), kWhite);
        EXPECT_EQ(At(10, 12), 0);
        EXPECT_EQ(At(55, 50), kWhite);
        zb_bg[3].alpha = 0;
        Clear();
        zb_DoVect(3);
        EXPECT_TRUE(Changed().empty());
    }
}

TEST_F(Vecto, DoVectDispatch) {
    ZB_LoadVectoBg(3);
    // A gradient on a half-transparent layer is not drawn (never translucent).
    zb_bg[3].alpha = 16;
    ZB_VectoAddGradient(3, 0, 0, 9, 9, kWhite, kRed, 32);
    zb_DoVect(3);
    EXPECT_TRUE(Changed().empty());

    ZB_ResetVecto(3);
    zb_bg[3].alpha = 32;
    ZB_VectoAddGradient(3, 0, 0, 9, 3, 0xFFFF, 0x0000, 32);
    // The radius keeps its low 8 bits: 260 draws a circle of radius 4.
    ZB_VectoAddCircle(3, 100, 100, 260, kWhite, kKey, 32);
    zb_vectObject* odd = ZB_VectoAddLine(3, 0, 200, 100, 200, kWhite, 32);
    odd->type = 9;  // unknown kinds are skipped
    zb_DoVect(3);
    EXPECT_EQ(At(0, 1), 0xBDF7);
    EXPECT_EQ(At(104, 100), kWhite);
    EXPECT_EQ(At(100, 96), kWhite);
    EXPECT_EQ(At(105, 100), 0);
    EXPECT_EQ(At(50, 200), 0);

    // The plain line when anti-aliasing is off.
    ZB_ResetVecto(3);
    ZB_VectoAddLine(3, 0, 0, 4, 1, kWhite, 32);
    zb_usewulines = 0;
    Clear();
    zb_DoVect(3);
    EXPECT_EQ(Changed(), (PixelSet{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}));
}

}  // namespace
