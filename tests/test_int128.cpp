// The two-word 128-bit integer of the line clip against the compiler's own __int128
// (where the compiler has one), on operands that cross the word boundary and signs.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "zb_int128.h"

#ifdef __SIZEOF_INT128__
__extension__ typedef __int128 builtin128;

static builtin128 Builtin(zb_int128 v) { return (builtin128)(((unsigned __int128)v.hi << 64) | v.lo); }

// Values built from 64-bit seeds by products and shifts, so that both words are in use.
static std::vector<zb_int128> Operands() {
    const int64_t big = std::numeric_limits<int64_t>::max(), small = std::numeric_limits<int64_t>::min();
    std::vector<int64_t> seeds = {0, 1, -1, 7, -1024, 2000000000, -2000000000, (int64_t)1 << 42, -((int64_t)1 << 42) + 3,
                                  (int64_t)0xFFFFFFFF, big, small, big - 12345};
    std::vector<zb_int128> values;
    for (int64_t a : seeds) {
        values.push_back(zb_int128(a));
        values.push_back(zb_int128(a) * zb_int128(1000000007));
        values.push_back(zb_int128(a) * zb_int128(small + 1));
    }
    return values;
}

TEST(Int128, ArithmeticMatchesTheBuiltinType) {
    std::vector<zb_int128> values = Operands();
    for (zb_int128 a : values) {
        for (zb_int128 b : values) {
            builtin128 x = Builtin(a), y = Builtin(b);
            EXPECT_EQ(Builtin(a + b), (builtin128)((unsigned __int128)x + (unsigned __int128)y));
            EXPECT_EQ(Builtin(a - b), (builtin128)((unsigned __int128)x - (unsigned __int128)y));
            EXPECT_EQ(Builtin(a * b), (builtin128)((unsigned __int128)x * (unsigned __int128)y));
            EXPECT_EQ(a < b, x < y);
            EXPECT_EQ(a == b, x == y);
            // Division only where the clip divides: magnitudes below 2^126, divisor not 0.
            bool fits = x > -((builtin128)1 << 125) && x < ((builtin128)1 << 125);
            if (fits && y != 0) EXPECT_EQ(Builtin(a / b), x / y);
        }
        for (int shift : {0, 1, 10, 63, 64, 65, 100, 127}) EXPECT_EQ(Builtin(a >> shift), Builtin(a) >> shift) << shift;
    }
}
#endif

// Without a built-in type to compare with: the clip's own kind of sums, checked by hand.
TEST(Int128, ClipSizedValuesRoundTrip) {
    zb_int128 m = zb_int128((int64_t)1 << 42), x = zb_int128(-2000000000);
    zb_int128 b = m * x;  // -2^42 * 2e9, beyond 64 bits
    EXPECT_TRUE(b.negative());
    EXPECT_EQ((int32_t)(b / m), -2000000000);
    EXPECT_EQ((int32_t)((b / x) >> 32), 1024);
    EXPECT_EQ((int32_t)(zb_int128(-7) / zb_int128(2)), -3);  // toward zero
    EXPECT_EQ((int32_t)(zb_int128(-7) >> 1), -4);              // toward minus infinity
    EXPECT_EQ((int32_t)(zb_int128(5) / zb_int128(0)), 0);
}
