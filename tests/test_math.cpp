#include <gtest/gtest.h>

#include <cmath>

#include "ZBlib.h"

// The table is 256 * sin rounded to the nearest integer, with its landmarks.
TEST(AngleTable, MatchesRoundedSine) {
    for (int i = 0; i < 512; i++) {
        double exact = 256.0 * std::sin(2.0 * M_PI * i / 512.0);
        EXPECT_EQ(ZB_SIN[i], (int16_t)std::lround(exact)) << "entry " << i;
    }
    EXPECT_EQ(ZB_SIN[64], 181);
    EXPECT_EQ(ZB_SIN[127], 256);
    EXPECT_EQ(ZB_SIN[128], 256);
    EXPECT_EQ(ZB_SIN[129], 256);
    EXPECT_EQ(ZB_SIN[384], -256);
}

struct AngleCase {
    int32_t x1, y1, x2, y2;
    int expected;
};

// The search's results, including those where the table's rounding makes it stop
// short of the exact direction, and the value it settles on for equal points.
TEST(GetAngle, KnownDirections) {
    const AngleCase cases[] = {
        {0, 0, 10, 0, 0},     {0, 0, 0, -10, 128},  {0, 0, -10, 0, 256},  {0, 0, 0, 10, 384},
        {0, 0, 10, -10, 64},  {0, 0, -10, -10, 192}, {0, 0, 3, 1, 486},   {0, 0, 1, 3, 410},
        {0, 0, 100, 37, 480}, {0, 0, 0, 0, 434},    {57, -3, 57, -3, 434}, {-1000, 7, -1000, 7, 434},
        // Only the difference counts: the same direction far from the origin.
        {5000, 5000, 5010, 4990, 64},
    };
    for (const AngleCase& c : cases)
        EXPECT_EQ(ZB_GetAngle(c.x1, c.y1, c.x2, c.y2), c.expected)
            << "(" << c.x1 << ", " << c.y1 << ") to (" << c.x2 << ", " << c.y2 << ")";
}

// Every result is a valid angle within a few units of the exact direction (the
// rounded table leaves the cost flat near its minimum, so it is not exact): this
// catches a mirrored axis or a wrong quadrant anywhere around the circle.
TEST(GetAngle, CloseToExactDirectionAtDistance) {
    for (int a = 0; a < 512; a += 7) {
        double r = 2.0 * M_PI * a / 512.0;
        int32_t x2 = (int32_t)std::lround(1000.0 * std::cos(r));
        int32_t y2 = (int32_t)std::lround(-1000.0 * std::sin(r));
        int got = ZB_GetAngle(0, 0, x2, y2);
        ASSERT_GE(got, 0);
        ASSERT_LE(got, 511);
        int diff = std::abs(got - a);
        if (diff > 256) diff = 512 - diff;
        EXPECT_LE(diff, 8) << "angle " << a;
    }
}

struct AdjustCase {
    uint16_t angle;
    int16_t step;
    int32_t x1, y1, x2, y2;
    int expected;
};

// One step toward the target, wrapping modulo 512; ties never move the angle.
TEST(AdjustAngle, StepsTowardTarget) {
    const AdjustCase cases[] = {
        {0, 4, 0, 0, 0, -10, 4},   {128, 4, 0, 0, 0, -10, 128}, {508, 4, 0, 0, 10, 0, 0},
        {510, 4, 0, 0, 100, -7, 2}, {510, 4, 0, 0, 10, 0, 510},  {4, 4, 0, 0, 10, 0, 0},
        // The step below is tried first: when both sides improve, it wins.
        {128, 200, 0, 0, 10, 0, 440},
    };
    for (const AdjustCase& c : cases)
        EXPECT_EQ(ZB_AdjustAngle(c.angle, c.step, c.x1, c.y1, c.x2, c.y2), c.expected)
            << "angle " << c.angle << " step " << c.step;
}
