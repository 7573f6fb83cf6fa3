// Background layers: loaders, ownership, drawing of bitmaps and tile maps, the vector hook.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "ZBlib.h"

namespace {

const uint16_t kFill = 0x1111;

std::vector<int> hooked;  // layers the vector hook was called for
void Hook(uint8_t layer) { hooked.push_back(layer); }

struct Bg : ::testing::Test {
    void SetUp() override {
        for (int i = 0; i < ZB_WIDTH * ZB_MAXHEIGHT; i++) zb_buffer[i] = kFill;
        for (auto& w : zb_truewindow) w = {0, 0, 239, 319};
        zb_curwindow = 0;
        zb_cursprite = -1;
        hooked.clear();
        zb_dovecto = Hook;
    }
    void TearDown() override {
        ZB_ResetBg();
        memset(zb_bg, 0, sizeof zb_bg);
        zb_dovecto = nullptr;
    }
};

uint16_t At(int x, int y) { return zb_buffer[y * ZB_WIDTH + x]; }

// Bytes of heap in use, as glibc's allocator counts them.
size_t HeapInUse() { return mallinfo2().uordblks; }

// Small blocks released to glibc's per-thread cache still count as in use; filling the
// cache for palette-sized blocks first makes a released palette show in HeapInUse.
void FillSmallBlockCache() {
    void* blocks[16];
    for (auto& b : blocks) b = malloc(512);
    for (auto& b : blocks) free(b);
}

TEST_F(Bg, LoadersSetTheirFields) {
    // Fields a load must reset, set to something else first.
    auto dirty = [](uint8_t l) {
        zb_bg[l].window = 7;
        zb_bg[l].prio = 900;
        zb_bg[l].alpha = 3;
        zb_bg[l].x = 50;
        zb_bg[l].y = -9;
        zb_bg[l].map = (uint32_t*)&hooked;
    };
    dirty(4);
    zb_bgcolor = 0x0842;
    ZB_BgLoadBitmap(4, 10, 5, 0);
    const ZB_Bg& b = zb_bg[4];
    EXPECT_EQ(b.active, 1);
    EXPECT_EQ(b.type, 3);
    EXPECT_EQ(b.format, 2);
    EXPECT_EQ(b.window, 0);
    EXPECT_EQ(b.prio, 4);
    EXPECT_EQ(b.width, 10);
    EXPECT_EQ(b.height, 5);
    EXPECT_EQ(b.alpha, 32);
    EXPECT_EQ(b.opaque, 0);
    EXPECT_EQ(b.map, nullptr);
    EXPECT_EQ(b.palette, nullptr);
    EXPECT_EQ(b.x, 0);
    EXPECT_EQ(b.y, 0);
    for (int i = 0; i < 50; i++) ASSERT_EQ(((uint16_t*)b.data)[i], 0x0842) << i;
    zb_bgcolor = 0;

    dirty(5);
    ZB_BgLoad8bitBitmap(5, 7, 3, 1);
    const ZB_Bg& e = zb_bg[5];
    EXPECT_EQ(e.active, 1);
    EXPECT_EQ(e.type, 3);
    EXPECT_EQ(e.format, 1);
    EXPECT_EQ(e.window, 0);
    EXPECT_EQ(e.prio, 5);
    EXPECT_EQ(e.width, 7);
    EXPECT_EQ(e.height, 3);
    EXPECT_EQ(e.alpha, 32);
    EXPECT_EQ(e.opaque, 1);
    EXPECT_EQ(e.map, nullptr);
    EXPECT_NE(e.palette, nullptr);
    EXPECT_NE(e.data, nullptr);
    EXPECT_EQ(e.x, 0);
    EXPECT_EQ(e.y, 0);

    for (uint8_t fmt : {0, 1}) {
        dirty(6);
        uint16_t* px = (uint16_t*)malloc(8);
        ZB_BgLoadBitmapEx(6, px, 2, 2, 1, fmt);
        EXPECT_EQ(zb_bg[6].type, 3);
        EXPECT_EQ(zb_bg[6].format, fmt + 2);
        EXPECT_EQ(zb_bg[6].data, px);
        EXPECT_EQ(zb_bg[6].window, 0);
        EXPECT_EQ(zb_bg[6].prio, 6);
        EXPECT_EQ(zb_bg[6].alpha, 32);
        EXPECT_EQ(zb_bg[6].x, 0);
        EXPECT_EQ(zb_bg[6].map, nullptr);
    }
}

TEST_F(Bg, GeneralLoaderForBitmapsAndTileMaps) {
    static uint8_t tiles[37];
    static uint32_t map[6];
    static uint16_t pal[256];
    const uint32_t tileinfo[6] = {1, 1, 18, 12, 6, 6};
    zb_bg[9].window = 4;
    zb_bg[9].opaque = 1;
    ZB_BgLoadEx(9, tileinfo, tiles, map, pal);
    const ZB_Bg& t = zb_bg[9];
    EXPECT_EQ(t.active, 1);
    EXPECT_EQ(t.type, 1);
    EXPECT_EQ(t.format, 1);
    EXPECT_EQ(t.width, 18);
    EXPECT_EQ(t.height, 12);
    EXPECT_EQ(t.tilew, 6);
    EXPECT_EQ(t.tileh, 6);
    EXPECT_EQ(t.mapw, 3);
    EXPECT_EQ(t.maph, 2);
    EXPECT_EQ(t.tilepal[0], pal);
    EXPECT_EQ(t.palette, pal);
    EXPECT_EQ(t.map, map);
    EXPECT_EQ(t.data, tiles);
    EXPECT_EQ(t.opaque, 0);
    EXPECT_EQ(t.window, 0);
    EXPECT_EQ(t.prio, 9);
    EXPECT_EQ(t.alpha, 32);

    static uint16_t px[4];
    const uint32_t bmpinfo[6] = {0x100, 0x202, 2, 2, 0x301, 0};  // low bytes: type 0, format 2, opaque 1
    ZB_BgLoadEx(9, bmpinfo, px, nullptr, nullptr);
    EXPECT_EQ(t.type, 0);
    EXPECT_EQ(t.format, 2);
    EXPECT_EQ(t.opaque, 1);
    EXPECT_EQ(t.data, px);

    // A zero tile size makes an empty map rather than a division by zero.
    const uint32_t zero[6] = {1, 1, 18, 12, 0, 0};
    ZB_BgLoadEx(9, zero, tiles, map, pal);
    EXPECT_EQ(t.mapw, 0);
    EXPECT_EQ(t.maph, 0);
    ZB_ShowBg(9);
    EXPECT_EQ(At(0, 0), kFill);
}

TEST_F(Bg, ReloadReleasesOnlyWhatTheLayerOwns) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer's allocator keeps no such count; it reports leaks and double releases itself";
#endif
    const int big = 200 * 200;
    // An owned 8-bit bitmap: pixels and palette go back to the heap.
    ZB_BgLoad8bitBitmap(2, 200, 200, 1);
    static uint16_t callerpx[4];
    const uint32_t info[6] = {0, 2, 2, 2, 1, 0};
    FillSmallBlockCache();
    size_t before = HeapInUse();
    ZB_BgLoadEx(2, info, callerpx, nullptr, nullptr);
    EXPECT_GE(before - HeapInUse(), (size_t)big + 512);
    // A caller's bitmap (type 0) and a tile map own nothing.
    before = HeapInUse();
    ZB_BgLoadEx(2, info, callerpx, nullptr, nullptr);
    const uint32_t tileinfo[6] = {1, 1, 6, 6, 6, 6};
    ZB_BgLoadEx(2, tileinfo, callerpx, nullptr, nullptr);
    ZB_BgLoadEx(2, info, callerpx, nullptr, nullptr);
    EXPECT_EQ(HeapInUse(), before);
    // An adopted buffer is released with the layer.
    uint16_t* adopted = (uint16_t*)malloc(big * 2);
    ZB_BgLoadBitmapEx(2, adopted, 200, 200, 1, 0);
    before = HeapInUse();
    ZB_BgDelete(2);
    EXPECT_GE(before - HeapInUse(), (size_t)big * 2);
    EXPECT_EQ(zb_bg[2].active, 0);
    // Deleting again, or resetting, releases nothing twice.
    before = HeapInUse();
    ZB_BgDelete(2);
    ZB_ResetBg();
    EXPECT_EQ(HeapInUse(), before);
}

TEST_F(Bg, ReloadWithTheLayersOwnBufferKeepsIt) {
    ZB_BgLoadBitmap(3, 4, 1, 1);
    uint16_t* own = (uint16_t*)zb_bg[3].data;
    for (int i = 0; i < 4; i++) own[i] = (uint16_t)(0x100 + i);
    size_t before = HeapInUse();
    ZB_BgLoadBitmapEx(3, own, 4, 1, 1, 0);
    EXPECT_EQ(HeapInUse(), before);
    ZB_ShowBg(3);
    for (int i = 0; i < 4; i++) EXPECT_EQ(At(i, 0), 0x100 + i);
}

TEST_F(Bg, BitmapLayersDrawByFormatAndOpacity) {
    // 16-bit, opaque 0: filled with the background colour, key colour transparent.
    ZB_BgLoadBitmap(0, 3, 1, 0);
    ((uint16_t*)zb_bg[0].data)[1] = 0xF81F;
    ZB_BgScrollXY(0, 10, 20);
    ZB_ShowBg(0);
    EXPECT_EQ(At(10, 20), 0x0000);
    EXPECT_EQ(At(11, 20), kFill);
    EXPECT_EQ(At(12, 20), 0x0000);
    // Opaque: the key colour is drawn.
    zb_bg[0].opaque = 1;
    ZB_ShowBg(0);
    EXPECT_EQ(At(11, 20), 0xF81F);

    // 8-bit: index 0 transparent unless opaque.
    ZB_BgLoad8bitBitmap(1, 2, 1, 1);
    uint8_t* px = (uint8_t*)zb_bg[1].data;
    px[0] = 0;
    px[1] = 1;
    zb_bg[1].palette[0] = 0x07E0;
    zb_bg[1].palette[1] = 0x001F;
    ZB_BgScrollXY(1, 0, 30);
    ZB_ShowBg(1);
    EXPECT_EQ(At(0, 30), 0x07E0);
    EXPECT_EQ(At(1, 30), 0x001F);
    SetUp();
    zb_bg[1].opaque = 0;
    ZB_ShowBg(1);
    EXPECT_EQ(At(0, 30), kFill);
    EXPECT_EQ(At(1, 30), 0x001F);

    // A format that is not drawn, and a layer whose active field is not exactly 1.
    SetUp();
    zb_bg[1].format = 3;
    ZB_ShowBg(1);
    EXPECT_EQ(At(1, 30), kFill);
    EXPECT_EQ(hooked, std::vector<int>{1});
    zb_bg[1].format = 1;
    zb_bg[1].active = 2;
    ZB_ShowBg(1);
    EXPECT_EQ(At(1, 30), kFill);
    EXPECT_EQ(hooked, std::vector<int>{1});
}

// An 8-bit bitmap cannot start in a colour: it starts as index 0, transparent while the
// layer is not opaque, with index 0 set to the background colour for when it is.
TEST_F(Bg, EightBitBitmapWithOpaqueZeroStartsEmpty) {
    zb_bgcolor = 0x0841;
    ZB_BgLoad8bitBitmap(7, 5, 4, 0);
    zb_bgcolor = 0;
    for (int i = 0; i < 20; i++) ASSERT_EQ(((uint8_t*)zb_bg[7].data)[i], 0) << i;
    EXPECT_EQ(zb_bg[7].palette[0], 0x0841);
    ZB_ShowBg(7);
    EXPECT_EQ(At(0, 0), kFill);
    zb_bg[7].opaque = 1;
    ZB_ShowBg(7);
    EXPECT_EQ(At(4, 3), 0x0841);
}

// A new palette is cleared, also when it reuses the block of the one just released.
TEST_F(Bg, EightBitBitmapPaletteStartsBlack) {
    for (uint8_t opaque = 0; opaque < 2; opaque++) {
        ZB_BgLoad8bitBitmap(7, 5, 4, 1);
        for (int i = 0; i < 256; i++) zb_bg[7].palette[i] = zb_transpcolor;
        zb_bgcolor = 0x0841;
        ZB_BgLoad8bitBitmap(7, 5, 4, opaque);
        zb_bgcolor = 0;
        EXPECT_EQ(zb_bg[7].palette[0], opaque ? 0 : 0x0841);
        for (int i = 1; i < 256; i++) ASSERT_EQ(zb_bg[7].palette[i], 0) << "opaque " << (int)opaque << ", entry " << i;
    }
}

TEST_F(Bg, LayerWeightWindowAndVectorHook) {
    ZB_BgLoadBitmap(2, 4, 4, 1);
    for (int i = 0; i < 16; i++) ((uint16_t*)zb_bg[2].data)[i] = 0xFFFF;
    zb_bg[2].alpha = 16;
    ZB_ShowBg(2);
    EXPECT_EQ(At(0, 0), ZB_Blend(kFill, 0xFFFF, 16));
    EXPECT_EQ(hooked, std::vector<int>{2});

    SetUp();
    zb_bg[2].alpha = 0;
    ZB_ShowBg(2);
    EXPECT_EQ(At(0, 0), kFill);
    EXPECT_TRUE(hooked.empty());

    SetUp();
    zb_bg[2].alpha = 32;
    zb_truewindow[5] = {2, 0, 239, 319};
    zb_bg[2].window = 5;
    zb_cursprite = 77;  // left over from a sprite: a layer never uses a sprite's clip
    ZB_ShowBg(2);
    EXPECT_EQ(At(1, 0), kFill);
    EXPECT_EQ(At(2, 0), 0xFFFF);
    EXPECT_EQ(zb_curwindow, 5);
    EXPECT_EQ(zb_cursprite, -1);

    // A vector-only layer draws nothing itself but still calls the hook.
    SetUp();
    zb_bg[12].active = 1;
    zb_bg[12].type = 255;
    zb_bg[12].alpha = 32;
    ZB_ShowBg(12);
    EXPECT_EQ(hooked, std::vector<int>{12});
    for (int i = 0; i < ZB_WIDTH * ZB_MAXHEIGHT; i++) ASSERT_EQ(zb_buffer[i], kFill);
    zb_bg[12].active = 0;
}

TEST_F(Bg, PixelBlendAndCopy) {
    ZB_BgLoadBitmap(3, 4, 2, 1);
    const uint16_t src[8] = {1, 2, 3, 4, 5, 6, 7, 0};
    ZB_BgCopyBitmap(3, src);
    uint16_t* px = (uint16_t*)zb_bg[3].data;
    EXPECT_EQ(px[6], 7);
    ZB_BgSetPixelAlpha(3, 3, 1, 0xFFFF, 16);
    EXPECT_EQ(px[7], ZB_Blend(0, 0xFFFF, 16));
    // Outside the bitmap nothing is touched.
    ZB_BgSetPixelAlpha(3, 4, 0, 0xFFFF, 32);
    ZB_BgSetPixelAlpha(3, -1, 0, 0xFFFF, 32);
    ZB_BgSetPixelAlpha(3, 0, 2, 0xFFFF, 32);
    for (int i = 0; i < 7; i++) EXPECT_EQ(px[i], src[i]) << i;
    // An 8-bit bitmap has room for only one byte per pixel: the 16-bit copy is refused.
    ZB_BgLoad8bitBitmap(4, 4, 2, 0);
    ZB_BgCopyBitmap(4, src);
    for (int i = 0; i < 8; i++) EXPECT_EQ(((uint8_t*)zb_bg[4].data)[i], 0) << i;
}

// Tile graphics: tiles of 6 x 6, each a flag byte and 36 indices.
struct Tiles {
    static const int kTile = 37;
    std::vector<uint8_t> data;
    explicit Tiles(int n) : data(n * kTile, 0) {}
    uint8_t* tile(int t) { return &data[t * kTile]; }
};

struct TileMap : Bg {
    Tiles tiles{4};
    std::vector<uint32_t> map;
    uint16_t pal[16][256];
    void Load(int cols, int rows, int extra_rows = 0) {
        map.assign(cols * (rows + extra_rows), 0);
        for (int p = 0; p < 16; p++)
            for (int i = 0; i < 256; i++) pal[p][i] = (uint16_t)(p << 8 | i);
        const uint32_t info[6] = {1, 1, (uint32_t)cols * 6, (uint32_t)rows * 6, 6, 6};
        ZB_BgLoadEx(8, info, tiles.data.data(), map.data(), pal[0]);
        for (int p = 1; p < 16; p++) zb_bg[8].tilepal[p] = pal[p];
        // Tile 1: opaque, index = column within the tile; tile 2: keyed, index 0 but
        // for its top-left pixel (index 9); tile 3: opaque, all index 7.
        tiles.tile(1)[0] = 1;
        for (int i = 0; i < 36; i++) tiles.tile(1)[1 + i] = (uint8_t)(i % 6);
        tiles.tile(2)[0] = 0;
        tiles.tile(2)[1] = 9;
        tiles.tile(3)[0] = 1;
        for (int i = 0; i < 36; i++) tiles.tile(3)[1 + i] = 7;
    }
    uint32_t& cell(int c, int r) { return map[r * zb_bg[8].mapw + c]; }
};

TEST_F(TileMap, CellsChooseTilePaletteAndMirroring) {
    Load(40, 53);
    cell(0, 0) = 1;                      // opaque tile, palette 0
    cell(1, 0) = 1 | 3u << 27;           // palette 3
    cell(2, 0) = 2;                      // keyed tile: only its top-left pixel
    cell(3, 0) = 2 | 1u << 25;           // mirrored horizontally: top-right pixel
    cell(4, 0) = 2 | 1u << 26;           // mirrored vertically: bottom-left pixel
    cell(5, 0) = 1 | 1u << 25;           // opaque tile mirrored: index 0 is transparent
    tiles.tile(0)[0] = 1;                // tile 0: opaque, all index 0
    cell(6, 0) = 1u << 12;               // tile 0, but not an empty cell (bits 12..23)
    cell(7, 0) = 3 | 1u << 24 | 1u << 31;  // unused bits change nothing
    cell(8, 0) = 0xFF000000u;            // low 24 bits zero: empty
    ZB_ShowBg(8);
    EXPECT_EQ(At(0, 0), 0x0000);  // index 0 drawn by the plain copy
    EXPECT_EQ(At(5, 5), 0x0005);
    EXPECT_EQ(At(7, 0), 0x0301);
    EXPECT_EQ(At(12, 0), 0x0009);
    EXPECT_EQ(At(13, 0), kFill);
    EXPECT_EQ(At(23, 0), 0x0009);
    EXPECT_EQ(At(18, 0), kFill);
    EXPECT_EQ(At(24, 5), 0x0009);
    EXPECT_EQ(At(24, 0), kFill);
    EXPECT_EQ(At(30, 0), 0x0005);  // mirrored: column 0 shows index 5
    EXPECT_EQ(At(35, 0), kFill);   // column 5 shows index 0: transparent
    EXPECT_EQ(At(36, 0), 0x0000);  // tile 0 drawn
    EXPECT_EQ(At(42, 3), 0x0007);
    for (int x = 48; x < 240; x++) ASSERT_EQ(At(x, 0), kFill) << x;
    for (int y = 6; y < 320; y++) ASSERT_EQ(At(0, y), kFill) << y;
}

TEST_F(TileMap, VisitsOnlyColumnsThatFitAndRowsThatStartAbove) {
    struct {
        const char* name;
        int cols, rows, x, y;
        int lastcol, lastrow;  // last map column and row drawn
    } cases[] = {
        {"at the origin", 40, 53, 0, 0, 39, 52},
        {"moved right by 3", 40, 53, 3, 0, 38, 52},
        {"moved down by 3, 318 high", 40, 53, 0, 3, 39, 52},
        {"moved left by 7", 40, 53, -7, 0, 39, 52},
    };
    for (const auto& c : cases) {
        SetUp();
        Load(c.cols, c.rows);
        for (auto& m : map) m = 3;
        ZB_BgScrollXY(8, c.x, c.y);
        ZB_ShowBg(8);
        int right = c.x + (c.lastcol + 1) * 6 - 1, bottom = c.y + (c.lastrow + 1) * 6 - 1;
        if (right > 239) right = 239;
        if (bottom > 319) bottom = 319;
        EXPECT_EQ(At(right, 10), 0x0007) << c.name;
        if (right < 239) {
            EXPECT_EQ(At(right + 1, 10), kFill) << c.name;
        }
        EXPECT_EQ(At(10, bottom), 0x0007) << c.name;
        if (bottom < 319) {
            EXPECT_EQ(At(10, bottom + 1), kFill) << c.name;
        }
    }
}

// Moved up, the row end passes the map's last row; the rows past it are not read.
TEST_F(TileMap, MovedUpNeverReadsPastTheMap) {
    Load(4, 9, 6);
    for (int r = 0; r < 9; r++)
        for (int c = 0; c < 4; c++) cell(c, r) = 1;
    for (size_t i = 4 * 9; i < map.size(); i++) map[i] = 3;  // past the map: must not show
    ZB_BgScrollXY(8, 0, -20);
    ZB_ShowBg(8);
    for (int y = 0; y < 320; y++)
        for (int x = 0; x < 24; x++) ASSERT_NE(At(x, y), 0x0007) << x << "," << y;
    EXPECT_EQ(At(0, 33), 0x0000);
    EXPECT_EQ(At(0, 34), kFill);
}

}  // namespace
