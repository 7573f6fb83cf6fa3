#include <gtest/gtest.h>

#include "ZBlib.h"

// The blend's end points and its half-way value on each channel.
TEST(Blend, WeightsZeroAndFullGiveTheEnds) {
    EXPECT_EQ(ZB_Blend(0x1234, 0xF81F, 0), 0x1234);
    EXPECT_EQ(ZB_Blend(0x1234, 0xF81F, 32), 0xF81F);
    EXPECT_EQ(ZB_Blend(0x0000, 0xFFFF, 16), 0x7BEF);
}
