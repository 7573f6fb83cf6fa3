// Memory pool: bookkeeping of blocks, the full table, release by pointer with the last
// entry moved into the hole, double and foreign releases, and releasing everything.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "ZBlib.h"

namespace {

struct Alloc : ::testing::Test {
    void SetUp() override { ZB_TotalFree(); }
    void TearDown() override { ZB_TotalFree(); }
};

TEST_F(Alloc, BlocksAreRecordedWithTheirOrigin) {
    int line = __LINE__ + 1;
    char* p = (char*)ZB_Malloc(24);
    ASSERT_NE(p, nullptr);
    memset(p, 0x5A, 24);  // the whole block is usable
    ASSERT_EQ(zb_allocpos, 1u);
    EXPECT_EQ(zb_allocblock[0].mem, p);
    EXPECT_EQ(zb_allocblock[0].size, 24u);
    EXPECT_STREQ(zb_allocblock[0].file, __FILE__);
    EXPECT_EQ(zb_allocblock[0].line, (uint32_t)line);
}

TEST_F(Alloc, TheTableHolds4096Blocks) {
    for (int i = 0; i < ZB_NALLOC; i++) ASSERT_NE(ZB_MallocEx(8, "t", i), nullptr) << i;
    EXPECT_EQ(ZB_MallocEx(8, "t", 4096), nullptr);
    EXPECT_EQ(zb_allocpos, (uint32_t)ZB_NALLOC);
    // One release makes room for one more.
    void* last = zb_allocblock[100].mem;
    EXPECT_EQ(ZB_Free(last), 1);
    void* again = ZB_MallocEx(8, "t", 4097);
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(zb_allocblock[ZB_NALLOC - 1].mem, again);
    EXPECT_EQ(ZB_MallocEx(8, "t", 4098), nullptr);
}

TEST_F(Alloc, ReleaseMovesTheLastEntryIntoTheHole) {
    void* p = ZB_MallocEx(1, "p", 1);
    void* q = ZB_MallocEx(2, "q", 2);
    void* r = ZB_MallocEx(3, "r", 3);
    EXPECT_EQ(ZB_Free(p), 1);
    ASSERT_EQ(zb_allocpos, 2u);
    EXPECT_EQ(zb_allocblock[0].mem, r);
    EXPECT_EQ(zb_allocblock[0].size, 3u);
    EXPECT_STREQ(zb_allocblock[0].file, "r");
    EXPECT_EQ(zb_allocblock[1].mem, q);
    // Releasing the last entry needs no move.
    EXPECT_EQ(ZB_Free(q), 1);
    EXPECT_EQ(zb_allocpos, 1u);
    EXPECT_EQ(zb_allocblock[0].mem, r);
}

TEST_F(Alloc, UnknownPointersAreLeftAlone) {
    void* p = ZB_MallocEx(16, "p", 1);
    EXPECT_EQ(ZB_Free(p), 1);
    EXPECT_EQ(ZB_Free(p), 0);  // a second release does not reach the heap
    EXPECT_EQ(ZB_Free(nullptr), 0);
    // A block from elsewhere is not released: freeing it here afterwards must be safe.
    void* foreign = malloc(16);
    ZB_MallocEx(16, "other", 2);
    EXPECT_EQ(ZB_Free(foreign), 0);
    EXPECT_EQ(zb_allocpos, 1u);
    free(foreign);
}

TEST_F(Alloc, TotalFreeReleasesEveryBlock) {
    ZB_TotalFree();
    EXPECT_EQ(zb_allocpos, 0u);
    // Blocks too large for glibc's small-block caches, so that releasing shows at once
    // (the sanitizers' allocator keeps no such count).
    size_t before = mallinfo2().uordblks;
    std::vector<void*> blocks;
    for (int i = 0; i < 16; i++) blocks.push_back(ZB_MallocEx(64 * 1024, "big", i));
#ifndef __SANITIZE_ADDRESS__
    EXPECT_GE(mallinfo2().uordblks, before + 16 * 64 * 1024);
#endif
    ZB_TotalFree();
    EXPECT_EQ(zb_allocpos, 0u);
#ifndef __SANITIZE_ADDRESS__
    EXPECT_LT(mallinfo2().uordblks, before + 64 * 1024);
#endif
    for (void* b : blocks) EXPECT_EQ(ZB_Free(b), 0);
}

}  // namespace
