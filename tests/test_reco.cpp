// Stroke recognizer: the stroke's points and pixel lines, the two-frame lag at the
// release, sampling, codes and the bounding box, matching over built-in and application
// templates, and the limits of the point list and the template store.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ZBlib.h"

namespace {

using Points = std::vector<std::pair<int, int>>;

Points Stored() {
    Points p;
    for (int i = 0; i < ZB_Reco.count; i++) p.push_back({ZB_StylusPos[i].x, ZB_StylusPos[i].y});
    return p;
}

struct Reco : ::testing::Test {
    void SetUp() override {
        ZB_ResetRecoSys();
        ZB_Reco = {};
        ZB_RecoInfo = {};
        Stylus = {};
    }
    void TearDown() override {
        ZB_ResetRecoSys();
        Stylus = {};
    }
    // One frame of the per-frame stylus state, then the recognizer's call.
    int8_t Frame(bool press, bool held, bool release, int x, int y) {
        Stylus.newpress = press;
        Stylus.held = held;
        Stylus.released = release;
        Stylus.x = (int16_t)x;
        Stylus.y = (int16_t)y;
        return ZB_CheckLetter();
    }
    // Press at the first position, held over the others, released at the last one.
    // Returns the letter of the release frame; every other frame must return 0.
    int8_t Stroke(const Points& at) {
        EXPECT_EQ(Frame(true, true, false, at[0].first, at[0].second), 0);
        for (size_t i = 1; i < at.size(); i++) EXPECT_EQ(Frame(false, true, false, at[i].first, at[i].second), 0);
        return Frame(false, false, true, at.back().first, at.back().second);
    }
};

TEST_F(Reco, PixelLinesTouchEveryPixelAndEndOnTheEndPoint) {
    struct {
        int x1, y1, x2, y2;
        Points expect;
    } cases[] = {
        {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {3, 1, 0, 0, {{3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        {5, 5, 2, 8, {{5, 5}, {4, 6}, {3, 7}, {2, 8}}},
        {-2, 4, -2, 2, {{-2, 4}, {-2, 3}, {-2, 2}}},
        {7, 7, 7, 7, {{7, 7}}},
    };
    for (const auto& c : cases) {
        ZB_Reco.count = 0;
        ZB_StylusLine((int16_t)c.x1, (int16_t)c.y1, (int16_t)c.x2, (int16_t)c.y2);
        EXPECT_EQ(Stored(), c.expect) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
    }
}

TEST_F(Reco, PointsAreNeverRepeatedAndStopAt2240) {
    ZB_AddStylusPos(4, 4);
    ZB_AddStylusPos(4, 4);
    ZB_StylusLine(4, 4, 6, 4);
    EXPECT_EQ(Stored(), (Points{{4, 4}, {5, 4}, {6, 4}}));

    ZB_Reco.count = 0;
    ZB_StylusLine(0, 0, 3000, 0);
    ASSERT_EQ(ZB_Reco.count, ZB_RECOMAXPOS);
    EXPECT_EQ(ZB_StylusPos[ZB_RECOMAXPOS - 1].x, 2239);
    ZB_AddStylusPos(-1, -1);
    EXPECT_EQ(ZB_Reco.count, ZB_RECOMAXPOS);

    // A stroke drawn with the stylus keeps its first 2240 points as well.
    Points at;
    for (int f = 0; f < 20; f++) at.push_back({0, f % 2 ? 300 : 0});
    at.push_back({0, 0});
    at.push_back({0, 0});
    Stroke(at);
    EXPECT_EQ(ZB_Reco.count, ZB_RECOMAXPOS);
    for (int i = 0; i <= 300; i++) ASSERT_EQ(ZB_StylusPos[i].y, i);
}

TEST_F(Reco, ATapHeldForTwoFramesIsAPeriod) {
    EXPECT_EQ(Stroke({{50, 60}, {50, 60}}), '.');
    EXPECT_STREQ(ZB_RecoShape, "LLLLLLLLLLLLLLL");
    EXPECT_EQ(ZB_RecoInfo.distance, 0);
    EXPECT_EQ(ZB_RecoInfo.letter, '.');
    EXPECT_EQ(ZB_RecoInfo.npoints, 1);
}

TEST_F(Reco, ATapOfOneFrameLeavesNothing) {
    EXPECT_EQ(Stroke({{50, 60}}), 0);
    EXPECT_EQ(ZB_Reco.count, 0);
}

TEST_F(Reco, StraightStrokesReadTheirDirection) {
    struct {
        const char* name;
        int x1, y1, dx, dy;
        char letter;
        const char* codes;
    } cases[] = {
        {"left to right", 20, 100, 10, 0, ' ', "AAAAAAAAAAAAAAA"},
        {"top to bottom", 100, 20, 0, 10, 'i', "999999999999999"},
        {"bottom to top", 100, 200, 0, -10, 0, "IIIIIIIIIIIIIII"},
        {"right to left", 200, 100, -10, 0, 0, "111111111111111"},
    };
    for (const auto& c : cases) {
        SetUp();
        Points at;
        for (int f = 0; f < 12; f++) at.push_back({c.x1 + f * c.dx, c.y1 + f * c.dy});
        int8_t letter = Stroke(at);
        EXPECT_STREQ(ZB_RecoShape, c.codes) << c.name;
        if (c.letter) {
            EXPECT_EQ(letter, c.letter) << c.name;
            EXPECT_EQ(ZB_RecoInfo.distance, 0) << c.name;
        }
    }
}

TEST_F(Reco, TheLastFrameDownIsDropped) {
    // Right for two frames, then down in the last frame before the lift: the down part
    // is not analysed, so the stroke is a plain horizontal line.
    EXPECT_EQ(Stroke({{20, 50}, {60, 50}, {100, 50}, {100, 150}}), ' ');
    EXPECT_EQ(ZB_RecoInfo.npoints, 81);
    EXPECT_EQ(ZB_RecoInfo.endx, 100);
    EXPECT_EQ(ZB_RecoInfo.endy, 50);
}

TEST_F(Reco, TheBoxIsWidenedWithinItsBounds) {
    struct {
        Points at;
        int16_t minx, miny, maxx, maxy;
    } cases[] = {
        {{{100, 100}, {130, 120}, {150, 120}, {150, 120}}, 98, 98, 152, 122},
        {{{1, 0}, {1, 40}, {1, 40}}, 1, 0, 3, 42},
        {{{254, 190}, {220, 150}, {220, 150}}, 218, 148, 254, 190},
    };
    for (const auto& c : cases) {
        SetUp();
        Stroke(c.at);
        EXPECT_EQ(ZB_RecoInfo.startx, c.at[0].first);
        EXPECT_EQ(ZB_RecoInfo.starty, c.at[0].second);
        EXPECT_EQ(ZB_RecoInfo.minx, c.minx);
        EXPECT_EQ(ZB_RecoInfo.miny, c.miny);
        EXPECT_EQ(ZB_RecoInfo.maxx, c.maxx);
        EXPECT_EQ(ZB_RecoInfo.maxy, c.maxy);
    }
    EXPECT_EQ(ZB_RecoInfo.angle, ZB_GetAngle(254, 190, 220, 150));
}

TEST_F(Reco, WithoutTemplatesNothingMatches) {
    ZB_UseZBGraffiti(0);
    EXPECT_EQ(Stroke({{50, 60}, {50, 60}}), 0);
    EXPECT_EQ(ZB_RecoInfo.distance, 65000);
    EXPECT_EQ(ZB_RecoInfo.letter, 0);
}

TEST_F(Reco, ApplicationTemplatesComeAfterTheBuiltInOnes) {
    // Equal to the period, written in lower case: the built-in period still wins.
    ASSERT_EQ(ZB_RecoAddShape('#', "lllllllllllllll"), 1);
    EXPECT_STREQ(ZB_CustomShape[0].codes, "LLLLLLLLLLLLLLL");
    EXPECT_EQ(Stroke({{50, 60}, {50, 60}}), '.');
    // With the built-in ones off it is the nearest.
    ZB_UseZBGraffiti(0);
    EXPECT_EQ(Stroke({{50, 60}, {50, 60}}), '#');
    EXPECT_EQ(ZB_RecoInfo.distance, 0);
    // Of two equal application templates the first added wins; a nearer one beats both.
    ASSERT_EQ(ZB_RecoAddShape('$', "LLLLLLLLLLLLLLL"), 1);
    EXPECT_EQ(Stroke({{50, 60}, {50, 60}}), '#');
    ZB_ResetRecoSys();
    EXPECT_EQ(ZB_UseGraffiti, 1);
    EXPECT_EQ(ZB_CustomReco, 0);
    ZB_UseZBGraffiti(0);
    ZB_RecoAddShape('1', "KKKKKKKKKKKKKKK");  // one code off
    ZB_RecoAddShape('2', "LLLLLLLLLLLLLLK");
    EXPECT_EQ(Stroke({{50, 60}, {50, 60}}), '2');
    EXPECT_EQ(ZB_RecoInfo.distance, 1);
}

TEST_F(Reco, CodeDistancesWrapAroundTheCircle) {
    // 'L' (28) and '0' (0) are 4 codes apart across the wrap, not 28.
    ZB_UseZBGraffiti(0);
    ZB_RecoAddShape('w', "000000000000000");
    EXPECT_EQ(Stroke({{50, 60}, {50, 60}}), 'w');
    EXPECT_EQ(ZB_RecoInfo.distance, 15 * 4);
}

TEST_F(Reco, TheEmptyTemplatesTakeStrokesNearCode16) {
    // Rightwards and slightly down: every code is '@' (16), which a zero byte matches
    // exactly, so the empty built-in templates win over the space one code away.
    Points at;
    for (int f = 0; f < 12; f++) at.push_back({20 + 10 * f, 100 + f});
    EXPECT_EQ(Stroke(at), 0);
    EXPECT_STREQ(ZB_RecoShape, "@@@@@@@@@@@@@@@");
    EXPECT_EQ(ZB_RecoInfo.distance, 0);
}

TEST_F(Reco, TheStoreRefusesWhatItCannotHold) {
    // A 256th template would wrap the 8-bit count: it is refused and the others stay.
    for (int i = 0; i < 255; i++) ASSERT_EQ(ZB_RecoAddShape((char)('A' + i % 26), "LLLLLLLLLLLLLLL"), 1) << i;
    EXPECT_EQ(ZB_RecoAddShape('!', "LLLLLLLLLLLLLLL"), 0);
    EXPECT_EQ(ZB_CustomReco, 255);
    ZB_UseZBGraffiti(0);
    EXPECT_EQ(Stroke({{50, 60}, {50, 60}}), 'A');
    // Fewer than 15 codes is no template.
    ZB_ResetRecoSys();
    EXPECT_EQ(ZB_RecoAddShape('s', "LLLL"), 0);
    EXPECT_EQ(ZB_RecoAddShape('s', nullptr), 0);
    EXPECT_EQ(ZB_CustomReco, 0);
}

TEST_F(Reco, AnalysingNoPointsFindsNothing) {
    ZB_Reco.count = 0;
    EXPECT_EQ(ZB_AnalyzeShape(), 0);
    EXPECT_EQ(ZB_RecoInfo.distance, 65000);
    // A held stylus without a press starts no stroke.
    EXPECT_EQ(Frame(false, true, false, 10, 10), 0);
    EXPECT_EQ(ZB_Reco.count, 0);
}

}  // namespace
