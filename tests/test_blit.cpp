// Blitters: clipping, transparency, mirroring, runs, letters and weights.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "ZBlib.h"

namespace {

// Draws small images through the blitters into zb_buffer and checks which pixels changed, what
// colour they took and, in the clipping tests, what zb_limits was left holding. The fixture paints
// the whole buffer in one fill colour and opens the windows to the full 240 x 320 screen, so a
// pixel that differs from the fill is one a blitter wrote. Table-driven tests call SetUp again for
// each case, because the buffer, the window and the current sprite are globals that carry over
// from one draw to the next. The tests of runs and merged pixels draw the same image in two ways
// and compare the pictures.
const uint16_t kFill = 0x1111;

struct Blit : ::testing::Test {
    // Tests also call this between draws to wipe the picture and widen the windows again. It
    // leaves zb_drawlimit alone, so a test that narrows the limit has to restore it.
    void SetUp() override {
        for (int i = 0; i < ZB_WIDTH * ZB_MAXHEIGHT; i++) zb_buffer[i] = kFill;
        for (auto& w : zb_truewindow) w = {0, 0, 239, 319};
        zb_curwindow = 0;
        zb_cursprite = -1;
    }
    void TearDown() override { ZB_InitSprites(); }
};

// There is no bounds check: x must be within 0..239 and y within 0..319.
uint16_t At(int x, int y) { return zb_buffer[y * ZB_WIDTH + x]; }

// A w x h 16-bit image whose every pixel is distinct and never the key colour.
std::vector<uint16_t> Numbered(int w, int h) {
    std::vector<uint16_t> img(w * h);
    // The values start at 1 and follow the row order, so a wrong value tells which source pixel
    // was read. Up to 4368 pixels none equals the fill; the next would be 4369, which is 0x1111.
    // The 50 x 50 image ends at 2500.
    for (int i = 0; i < w * h; i++) img[i] = (uint16_t)(i + 1);
    return img;
}

// Compares the whole buffer with the image drawn at (x, y) where it meets the
// rectangle r (inclusive), the fill everywhere else. Returns the number of wrong pixels.
int Mismatches(const std::vector<uint16_t>& img, int w, int h, int x, int y, ZB_Rect r) {
    // The whole buffer is scanned, not just the image's area, so a pixel written outside the clip
    // counts as wrong too.
    int bad = 0;
    for (int by = 0; by < ZB_MAXHEIGHT; by++) {
        for (int bx = 0; bx < ZB_WIDTH; bx++) {
            int j = bx - x, i = by - y;
            // The tests on j and i come before img is indexed, so an empty image or one placed far
            // off the screen is never read.
            bool in = j >= 0 && j < w && i >= 0 && i < h && bx >= r.x1 && bx <= r.x2 && by >= r.y1 && by <= r.y2;
            uint16_t want = in ? img[i * w + j] : kFill;
            if (At(bx, by) != want) bad++;
        }
    }
    return bad;
}

struct ClipCase {
    const char* name;
    int x, y, w, h;
    // Expected zb_limits in image coordinates, with from inclusive and to exclusive. They depend
    // on the placement as well as the window: nothing is drawn when from reaches or passes to.
    ZB_Limits limits;
};

// Window (20, 30, 59, 69), 10 x 8 image.
TEST_F(Blit, ClipsToEveryEdgeOfTheWindow) {
    // Both corners belong to the window, so it is 40 x 40. For an image at x = 13, fromx is 20 -
    // 13 = 7; at x = 55, tox is 59 + 1 - 55 = 5. The two far placements give values beyond 16 bits
    // (20 + 100000 = 100020 on the left), and the limits must saturate at 32767 or -32768 instead
    // of wrapping round into a visible range.
    const ZB_Rect win = {20, 30, 59, 69};
    const ClipCase cases[] = {
        {"inside", 25, 35, 10, 8, {0, 0, 10, 8}},
        {"left edge overlapped by 3", 13, 35, 10, 8, {7, 0, 10, 8}},
        {"just left of the window", 10, 35, 10, 8, {10, 0, 10, 8}},
        {"right edge", 55, 35, 10, 8, {0, 0, 5, 8}},
        {"just right of the window", 60, 35, 10, 8, {0, 0, 0, 8}},
        {"top edge", 25, 25, 10, 8, {0, 5, 10, 8}},
        {"bottom edge", 25, 65, 10, 8, {0, 0, 10, 5}},
        {"all four edges", 15, 25, 50, 50, {5, 5, 45, 45}},
        {"far to the left", -100000, 35, 10, 8, {32767, 0, 10, 8}},
        {"far below", 25, 2000000000, 10, 8, {0, 0, 10, -32768}},
        {"zero width", 25, 35, 0, 8, {0, 0, 0, 8}},
    };
    auto img = Numbered(50, 50);
    for (const auto& c : cases) {
        SetUp();
        // Window 3 gets the rectangle while window 0 stays full screen, so a copy that ignored
        // zb_curwindow would draw too much.
        zb_truewindow[3] = win;
        zb_curwindow = 3;
        std::vector<uint16_t> sub(c.w * c.h);
        // The first w * h values are taken in sequence, which makes sub a packed image with rows
        // of c.w pixels, not a cut-out with rows of 50.
        for (int i = 0; i < c.w * c.h; i++) sub[i] = img[i];
        ZB_Copy16bitFastCopy(sub.data(), c.w, c.h, c.x, c.y, 32);
        EXPECT_EQ(zb_limits.fromx, c.limits.fromx) << c.name;
        EXPECT_EQ(zb_limits.fromy, c.limits.fromy) << c.name;
        EXPECT_EQ(zb_limits.tox, c.limits.tox) << c.name;
        EXPECT_EQ(zb_limits.toy, c.limits.toy) << c.name;
        EXPECT_EQ(Mismatches(sub, c.w, c.h, c.x, c.y, win), 0) << c.name;
    }
}

TEST_F(Blit, LeftOverlapOfThreeDrawsOnlyTheLastThreeColumns) {
    zb_truewindow[0] = {20, 0, 239, 319};
    auto img = Numbered(10, 1);
    // The image covers columns 13..22 and the window starts at 20, so source columns 7, 8 and 9
    // remain, holding the values 8, 9 and 10.
    ZB_Copy16bitFastCopy(img.data(), 10, 1, 13, 0, 32);
    EXPECT_EQ(At(19, 0), kFill);
    EXPECT_EQ(At(20, 0), 8);
    EXPECT_EQ(At(22, 0), 10);
    EXPECT_EQ(At(23, 0), kFill);
}

// A window reaching beyond the buffer (set by a caller, never clipped to the screen) still
// keeps every pixel inside the buffer.
TEST_F(Blit, WindowLargerThanTheBufferStaysInside) {
    zb_truewindow[0] = {-500, -500, 1000, 1000};
    auto img = Numbered(300, 400);
    // The buffer's edges take over from the window's: fromx is 0 + 30, tox is 240 + 30 = 270 and
    // toy is 320 + 40 = 360. Mirroring both ways does not change the limits, which describe the
    // placement on the screen.
    ZB_Copy16bitToScreen(img.data(), 300, 400, -30, -40, 32, 1, 1);
    EXPECT_EQ(zb_limits.fromx, 30);
    EXPECT_EQ(zb_limits.fromy, 40);
    EXPECT_EQ(zb_limits.tox, 270);
    EXPECT_EQ(zb_limits.toy, 360);
    // Computes the limits without drawing. An image of 100 x 100 at (200, 300) has 240 - 200 = 40
    // columns and 320 - 300 = 20 rows left before the buffer ends.
    ZB_AdjustCopyLimits(200, 300, 100, 100);
    EXPECT_EQ(zb_limits.tox, 40);
    EXPECT_EQ(zb_limits.toy, 20);
}

TEST_F(Blit, UnknownWindowDrawsNothing) {
    zb_curwindow = 200;
    auto img = Numbered(4, 4);
    ZB_Copy16bitFastCopy(img.data(), 4, 4, 0, 0, 32);
    EXPECT_EQ(At(0, 0), kFill);
}

// The full-width block copy must agree with the pixel path: same rows, nothing shifted.
TEST_F(Blit, FullWidthImageAtZeroAndAtOne) {
    auto img = Numbered(240, 6);
    ZB_Copy16bitFastCopy(img.data(), 240, 6, 0, 10, 32);
    EXPECT_EQ(Mismatches(img, 240, 6, 0, 10, zb_truewindow[0]), 0);
    SetUp();
    // One column to the right, the last image column falls off the screen, so tox is 239. Copying
    // whole 240-pixel rows here would spill the last pixel of a row into column 0 of the next.
    ZB_Copy16bitFastCopy(img.data(), 240, 6, 1, 10, 32);
    EXPECT_EQ(zb_limits.tox, 239);
    EXPECT_EQ(Mismatches(img, 240, 6, 1, 10, zb_truewindow[0]), 0);
    // Clipped at the top and bottom, the block copy starts at the first visible row.
    SetUp();
    // With the image's top at row 10, the first visible source row is 2, so the pixel at (0, 12)
    // must be 2 * 240 + 1 = 481.
    zb_truewindow[0] = {0, 12, 239, 13};
    ZB_Copy16bitFastCopy(img.data(), 240, 6, 0, 10, 32);
    EXPECT_EQ(Mismatches(img, 240, 6, 0, 10, zb_truewindow[0]), 0);
}

TEST_F(Blit, WeightsOfThePlainAndKeyedCopies) {
    const uint16_t white = 0xFFFF;
    // The first two entries are white and the rest zero. Index 1 and the colour white are both
    // solid to the keyed copies, so the four routines must agree at every weight tested.
    const uint16_t pal[256] = {white, white};
    const uint8_t idx[1] = {1};
    struct {
        int alpha;
        // A weight of zero or below must leave the screen as it was.
        uint16_t want;
    } cases[] = {{32, white}, {16, ZB_Blend(kFill, white, 16)}, {0, kFill}, {-5, kFill}};
    for (const auto& c : cases) {
        SetUp();
        ZB_Copy16bitFastCopy(&white, 1, 1, 0, 0, c.alpha);
        ZB_Copy16bitToScreen(&white, 1, 1, 1, 0, c.alpha, 0, 0);
        ZB_Copy8bitFastCopy(idx, pal, 1, 1, 2, 0, c.alpha);
        ZB_Copy8bitToScreen(idx, pal, 1, 1, 3, 0, c.alpha, 0, 0);
        // The column number is also the position of the routine in the four calls above.
        for (int x = 0; x < 4; x++) EXPECT_EQ(At(x, 0), c.want) << "alpha " << c.alpha << " routine " << x;
    }
}

TEST_F(Blit, KeyColourAndIndexZeroAreTransparentOnlyInKeyedCopies) {
    const uint16_t key16[2] = {0xF81F, 0x07E0};
    uint16_t pal[256] = {};
    // Index 0 has a visible colour of its own, so the plain 8-bit copy can be seen drawing it
    // while the keyed one leaves the fill.
    pal[0] = 0xF800;
    pal[1] = 0x001F;
    const uint8_t key8[2] = {0, 1};
    // Rows 0 and 2 come from the plain copies, rows 1 and 3 from the keyed ones. Column 0 holds
    // the key colour or index 0, and column 1 a solid pixel that all four must draw.
    ZB_Copy16bitFastCopy(key16, 2, 1, 0, 0, 32);
    ZB_Copy16bitToScreen(key16, 2, 1, 0, 1, 32, 0, 0);
    ZB_Copy8bitFastCopy(key8, pal, 2, 1, 0, 2, 32);
    ZB_Copy8bitToScreen(key8, pal, 2, 1, 0, 3, 32, 0, 0);
    EXPECT_EQ(At(0, 0), 0xF81F);
    EXPECT_EQ(At(0, 1), kFill);
    EXPECT_EQ(At(0, 2), 0xF800);
    EXPECT_EQ(At(0, 3), kFill);
    for (int y = 0; y < 4; y++) EXPECT_NE(At(1, y), kFill) << y;
}

// Rows 1 2 3 4 / 5 6 7 8, drawn at (10, 0) through both keyed copies.
TEST_F(Blit, MirroringCoversTheSameScreenPixels) {
    const uint16_t img16[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t img8[8];
    uint16_t pal[256];
    // The palette maps an index to the same number, so one table of expected values serves both
    // depths.
    for (int i = 0; i < 256; i++) pal[i] = (uint16_t)i;
    for (int i = 0; i < 8; i++) img8[i] = (uint8_t)img16[i];
    struct {
        const char* name;
        int8_t fx, fy;
        ZB_Rect win;
        // Clipping is done on screen columns and the source column is then counted from the far
        // end: mirrored, screen column 10 + j shows source column 3 - j. With the window ending at
        // 11, columns j = 0 and 1 therefore show 4 and 3, not 2 and 1.
        std::vector<uint16_t> row0, row1;  // screen columns 10..13, kFill where untouched
    } cases[] = {
        {"flip x", 1, 0, {0, 0, 239, 319}, {4, 3, 2, 1}, {8, 7, 6, 5}},
        {"flip y", 0, 1, {0, 0, 239, 319}, {5, 6, 7, 8}, {1, 2, 3, 4}},
        {"both", 1, 1, {0, 0, 239, 319}, {8, 7, 6, 5}, {4, 3, 2, 1}},
        {"flip x, window ends after two columns", 1, 0, {0, 0, 11, 319}, {4, 3, kFill, kFill}, {8, 7, kFill, kFill}},
        {"flip x, window starts at the third column", 1, 0, {12, 0, 239, 319}, {kFill, kFill, 2, 1}, {kFill, kFill, 6, 5}},
        {"flip y, window keeps the top row", 0, 1, {0, 0, 239, 0}, {5, 6, 7, 8}, {kFill, kFill, kFill, kFill}},
    };
    for (const auto& c : cases) {
        for (int bits : {8, 16}) {
            SetUp();
            zb_truewindow[0] = c.win;
            if (bits == 16) {
                ZB_Copy16bitToScreen(img16, 4, 2, 10, 0, 32, c.fx, c.fy);
            } else {
                ZB_Copy8bitToScreen(img8, pal, 4, 2, 10, 0, 32, c.fx, c.fy);
            }
            for (int j = 0; j < 4; j++) {
                EXPECT_EQ(At(10 + j, 0), c.row0[j]) << c.name << ", " << bits << "-bit, column " << j;
                EXPECT_EQ(At(10 + j, 1), c.row1[j]) << c.name << ", " << bits << "-bit, column " << j;
            }
            // The pixels just left, right and below the image catch a mirrored copy that is off by
            // one.
            EXPECT_EQ(At(9, 0), kFill);
            EXPECT_EQ(At(14, 0), kFill);
            EXPECT_EQ(At(10, 2), kFill);
        }
    }
}

TEST_F(Blit, SpriteClipRectangleLimitsWhateverTheWindow) {
    // Static so that it still exists when TearDown calls ZB_InitSprites, which happens after the
    // body's locals are gone.
    static ZB_Sprite image = {};
    ZB_CreateSprite(9, &image, 20, 20, 10, 10);
    // The rectangle is inclusive and counted from the top-left corner of the image being copied:
    // 0..9 with the copy at (5, 5) leaves screen pixels 5..14, whatever position the sprite itself
    // was given.
    ZB_SetSpriteLimits(9, 0, 0, 9, 9);
    auto img = Numbered(20, 20);
    zb_cursprite = 9;
    ZB_Copy16bitFastCopy(img.data(), 20, 20, 5, 5, 32);
    EXPECT_EQ(Mismatches(img, 20, 20, 5, 5, {5, 5, 14, 14}), 0);
    // Window and clip rectangle together: the window cuts the left, the rectangle the right.
    SetUp();
    zb_truewindow[0] = {8, 0, 239, 319};
    zb_cursprite = 9;
    ZB_Copy16bitFastCopy(img.data(), 20, 20, 5, 5, 32);
    // The window gives 8 - 5 = 3 on the left and the rectangle gives 9 + 1 = 10 on the right; the
    // tighter bound wins on each side.
    EXPECT_EQ(zb_limits.fromx, 3);
    EXPECT_EQ(zb_limits.tox, 10);
    EXPECT_EQ(Mismatches(img, 20, 20, 5, 5, {8, 5, 14, 14}), 0);
    // No sprite being drawn: no rectangle.
    SetUp();
    // Sprite 9 still has its rectangle, but SetUp has put zb_cursprite back to -1, so the
    // rectangle must not apply.
    ZB_Copy16bitFastCopy(img.data(), 20, 20, 5, 5, 32);
    EXPECT_EQ(Mismatches(img, 20, 20, 5, 5, zb_truewindow[0]), 0);
}

// The drawn columns of row 0 (image at x = 0), as a string of '#' and '.'.
std::string Row0(int w) {
    std::string s;
    for (int x = 0; x < w; x++) s += At(x, 0) == kFill ? '.' : '#';
    return s;
}

TEST_F(Blit, RunsDrawTheSolidSpansInsideTheClip) {
    struct {
        const char* name;
        // Lengths alternate between transparent and solid, starting with transparent. 0 5 3 2
        // means no gap, 5 solid, 3 transparent, 2 solid. A window starting at 4 cuts into the
        // first solid run and leaves one pixel of it; one starting at 6 begins inside the gap, so
        // drawing resumes at column 8. Zero-length runs must not upset the alternation.
        std::vector<uint8_t> runs;
        int fromx, tox;  // window columns
        const char* want;
    } cases[] = {
        {"0 5 3 2", {0, 5, 3, 2}, 0, 239, "#####...##"},
        {"0 5 3 2 from 2", {0, 5, 3, 2}, 2, 239, "..###...##"},
        {"0 5 3 2 from 6", {0, 5, 3, 2}, 6, 239, "........##"},
        {"0 5 3 2 from 5", {0, 5, 3, 2}, 5, 239, "........##"},
        {"0 5 3 2 from 4", {0, 5, 3, 2}, 4, 239, "....#...##"},
        {"0 5 3 2 up to 6", {0, 5, 3, 2}, 0, 6, "#####....."},
        {"0 5 3 2 from 1 up to 8", {0, 5, 3, 2}, 1, 8, ".####...#."},
        {"2 3 5 (ends transparent)", {2, 3, 5}, 0, 239, "..###....."},
        {"2 3 5 from 3", {2, 3, 5}, 3, 239, "...##....."},
        {"2 3 5 from 7", {2, 3, 5}, 7, 239, ".........."},
        {"one transparent run", {10}, 0, 239, ".........."},
        {"all solid", {0, 10}, 3, 239, "...#######"},
        {"zero-length runs", {0, 2, 0, 3, 5}, 1, 239, ".####....."},
    };
    uint16_t img16[10];
    uint8_t img8[10];
    uint16_t pal[256];
    for (int i = 0; i < 256; i++) pal[i] = (uint16_t)(0x100 + i);
    // Both images hold the same colours, 0x101 for column 0 up to 0x10A for column 9, so a colour
    // names its column and none matches the fill.
    for (int i = 0; i < 10; i++) img16[i] = pal[img8[i] = (uint8_t)(i + 1)];
    const uint16_t rowstart[1] = {0};
    for (const auto& c : cases) {
        std::vector<uint8_t> runs = c.runs;
        // The same four end bytes that ZB_BuildRuns writes after its last row.
        runs.insert(runs.end(), {0xFF, 0xFF, 0xFF, 0xFF});
        for (int bits : {8, 16}) {
            SetUp();
            zb_truewindow[0] = {(int16_t)c.fromx, 0, (int16_t)c.tox, 319};
            if (bits == 8) {
                ZB_Copy8bitRLE(img8, pal, runs.data(), rowstart, 10, 1, 0, 0, 32);
            } else {
                ZB_Copy16bitRLE(img16, runs.data(), rowstart, 10, 1, 0, 0, 32);
            }
            EXPECT_EQ(Row0(10), c.want) << c.name << ", " << bits << "-bit";
            for (int x = 0; x < 10; x++) {
                if (At(x, 0) != kFill) {
                    // The pattern of drawn columns could be right while the source is shifted, for
                    // instance when drawing starts in the middle of a run; the colour shows that.
                    EXPECT_EQ(At(x, 0), img16[x]) << c.name << " column " << x;
                }
            }
        }
    }
}

TEST_F(Blit, RunsBlendAtAnyWeightButThirtyTwo) {
    const uint16_t img[2] = {0xFFFF, 0xFFFF};
    const uint8_t runs[] = {1, 1, 0xFF, 0xFF, 0xFF, 0xFF};
    const uint16_t rowstart[1] = {0};
    ZB_Copy16bitRLE(img, runs, rowstart, 2, 1, 0, 0, 16);
    EXPECT_EQ(At(0, 0), kFill);
    EXPECT_EQ(At(1, 0), ZB_Blend(kFill, 0xFFFF, 16));
}

// Runs built from an image and drawn through the run copy must show exactly what the
// index-0-transparent copy shows, at every clip.
TEST_F(Blit, BuiltRunsAgreeWithIndexZeroTransparency) {
    const int w = 37, h = 23;
    std::vector<uint8_t> img(w * h);
    srand(7);
    // About a third of the pixels are transparent. The fixed seed repeats the same image from run
    // to run with a given C library.
    for (auto& p : img) p = rand() % 3 == 0 ? 0 : (uint8_t)(1 + rand() % 200);
    for (int i = 0; i < w; i++) img[5 * w + i] = 0;       // a fully transparent row
    for (int i = 0; i < w; i++) img[6 * w + i] = 9;       // a fully solid row
    uint16_t pal[256];
    // No entry equals the fill (4369 lies between entry 44, 4273, and entry 45, 4370), so a solid
    // pixel that one copy skipped cannot go unnoticed.
    for (int i = 0; i < 256; i++) pal[i] = (uint16_t)(i * 97 + 5);
    uint8_t* runs;
    uint16_t* rowstart;
    ASSERT_EQ(ZB_BuildRuns(img.data(), w, h, &runs, &rowstart), 0);
    // The image covers columns 100..136 and rows 50..72. The windows show all of it, cut it on all
    // four sides, keep its top-left 2 x 2 pixels, and keep a single pixel.
    const ZB_Rect windows[] = {{0, 0, 239, 319}, {103, 52, 120, 70}, {0, 0, 101, 51}, {110, 60, 110, 60}};
    for (const auto& win : windows) {
        SetUp();
        zb_truewindow[0] = win;
        ZB_Copy8bitToScreen(img.data(), pal, w, h, 100, 50, 32, 0, 0);
        // Copied out because the next SetUp wipes the buffer.
        std::vector<uint16_t> keyed(zb_buffer, zb_buffer + ZB_WIDTH * ZB_MAXHEIGHT);
        SetUp();
        zb_truewindow[0] = win;
        ZB_Copy8bitRLE(img.data(), pal, runs, rowstart, w, h, 100, 50, 32);
        std::vector<uint16_t> rle(zb_buffer, zb_buffer + ZB_WIDTH * ZB_MAXHEIGHT);
        EXPECT_TRUE(keyed == rle) << win.x1 << "," << win.y1;
    }
    // Both blocks belong to the caller and are released with free.
    free(runs);
    free(rowstart);
}

TEST(BuildRuns, KeyRowsAndSolidRows) {
    const uint8_t img[6] = {0, 4, 0, 2, 2, 2};
    uint8_t* runs;
    uint16_t* rowstart;
    ASSERT_EQ(ZB_BuildRuns(img, 3, 2, &runs, &rowstart), 0);
    // Row 0 is one transparent, one solid, one transparent. Row 1 is solid throughout, yet still
    // opens with a transparent run of length 0. rowstart counts bytes, so row 1 starts at 3. Four
    // 0xFF bytes close the data.
    const uint8_t want[] = {1, 1, 1, 0, 3, 0xFF, 0xFF, 0xFF, 0xFF};
    for (size_t i = 0; i < sizeof want; i++) EXPECT_EQ(runs[i], want[i]) << i;
    EXPECT_EQ(rowstart[0], 0);
    EXPECT_EQ(rowstart[1], 3);
    free(runs);
    free(rowstart);
}

TEST(BuildRuns, RefusesWhatTheFormatCannotHold) {
    std::vector<uint8_t> solid(40000, 1);
    // A solid row one pixel wide takes two bytes, 0 and 1. 32766 such rows take 65,532 bytes, and
    // the four end bytes bring that to 65,536, one more than is accepted.
    std::vector<uint8_t> tall(32766, 1);
    std::vector<uint8_t> tallfits = tall;
    tallfits[0] = 0;  // one row of one byte instead of two: 65,535 bytes in all
    struct {
        const char* name;
        const uint8_t* img;
        int w, h, result;
    } cases[] = {
        {"255 wide", solid.data(), 255, 2, 0},
        {"256 wide", solid.data(), 256, 2, -1},
        {"no width", solid.data(), 0, 2, -1},
        {"no height", solid.data(), 3, 0, -1},
        {"65,536 run bytes", tall.data(), 1, 32766, -1},
        {"65,535 run bytes", tallfits.data(), 1, 32766, 0},
        {"no pixels", nullptr, 3, 3, -1},
    };
    for (const auto& c : cases) {
        // The pointers start out non-null so that a refusal has to clear them itself.
        uint8_t* runs = (uint8_t*)1;
        uint16_t* rowstart = (uint16_t*)1;
        EXPECT_EQ(ZB_BuildRuns(c.img, c.w, c.h, &runs, &rowstart), c.result) << c.name;
        if (c.result) {
            EXPECT_EQ(runs, nullptr) << c.name;
            EXPECT_EQ(rowstart, nullptr) << c.name;
        } else {
            // The last row of each accepted case is one solid run, which takes two bytes, so the
            // first end byte follows at offset 2.
            EXPECT_EQ(runs[rowstart[c.h - 1] + 2], 0xFF) << c.name;
        }
        if (!c.result) {
            free(runs);
            free(rowstart);
        }
    }
}

TEST_F(Blit, MaskedAndPlainLetters) {
    // 2 x 1 letter: colours then masks.
    const uint16_t letter[4] = {0xF800, 0x07E0, 0xFFFF, 0x0000};
    // The colours come from the letter; the 0x1234 argument must not show. The second pixel has
    // mask 0 and leaves the screen alone.
    ZB_CopyLetter(letter, 0x1234, 2, 1, 0, 0, 32);
    EXPECT_EQ(At(0, 0), 0xF800);
    EXPECT_EQ(At(1, 0), kFill);
    ZB_CopyLetter(letter, 0x1234, 2, 1, 0, 1, 16);
    EXPECT_EQ(At(0, 1), ZB_Blend(kFill, 0xF800, 16));
    EXPECT_EQ(At(1, 1), kFill);
    const uint16_t mask[2] = {0x0000, 0xFFFF};
    // A plain letter is a mask alone, and its colour comes from the argument.
    ZB_CopyPlainLetter(mask, 0x001F, 2, 1, 0, 2, 32);
    EXPECT_EQ(At(0, 2), kFill);
    EXPECT_EQ(At(1, 2), 0x001F);
    ZB_CopyPlainLetter(mask, 0x001F, 2, 1, 0, 3, 8);
    EXPECT_EQ(At(0, 3), kFill);
    EXPECT_EQ(At(1, 3), ZB_Blend(kFill, 0x001F, 8));
    // Clipped: the mask of a visible pixel is found past the whole colour block.
    zb_truewindow[0] = {1, 0, 239, 319};
    // For column 2 the mask is at 3 + 2 = 5. Stepping by the two visible columns instead would
    // read index 4, which is 0, and drop the pixel.
    const uint16_t wide[6] = {0x0001, 0x0002, 0x0003, 0xFFFF, 0x0000, 0xFFFF};
    ZB_CopyLetter(wide, 0, 3, 1, 0, 4, 32);
    EXPECT_EQ(At(0, 4), kFill);
    EXPECT_EQ(At(1, 4), kFill);
    EXPECT_EQ(At(2, 4), 0x0003);
}

TEST_F(Blit, WeightedLetterCombinesBothWeights) {
    struct {
        uint8_t alpha;
        uint16_t weight;
        uint16_t want;
    } cases[] = {
        {32, 32, 0xFFFF},
        {32, 16, ZB_Blend(kFill, 0xFFFF, 16)},
        {16, 32, ZB_Blend(kFill, 0xFFFF, 16)},
        {16, 16, ZB_Blend(kFill, 0xFFFF, 8)},
        {32, 0, kFill},
        {1, 31, kFill},  // 31 / 32 truncates to 0
    };
    for (const auto& c : cases) {
        SetUp();
        // The second half holds a weight from 0 to 32 for each pixel instead of a mask. The weight
        // used is the product of both divided by 32: 16 * 16 / 32 = 8.
        const uint16_t letter[2] = {0xFFFF, c.weight};
        ZB_CopyLetter24bit(letter, 1, 1, 1, 0, 0, c.alpha);
        EXPECT_EQ(At(0, 0), c.want) << (int)c.alpha << " x " << c.weight;
    }
}

// A palettised sprite with runs is shown through its merged pixels when drawn at
// weight 32; every placement, clip and frame must show exactly what its runs show.
TEST_F(Blit, MergedSpritesShowWhatTheirRunsShow) {
    const int w = 11, h = 9, frames = 2;
    // The frames are stacked downwards, so frame 1 starts at row 9, and the runs and the merged
    // pixels are built over all 18 rows.
    std::vector<uint8_t> img(w * h * frames);
    uint16_t pal[256];
    srand(11);
    for (auto& p : img) p = rand() % 3 == 0 ? 0 : (uint8_t)(1 + rand() % 200);
    for (int i = 0; i < 256; i++) pal[i] = (uint16_t)(i * 131 + 7);
    ZB_Sprite image = {};
    image.data = img.data();
    image.palette = pal;
    image.kind = 1;
    image.width = w;
    image.height = h * frames;
    ASSERT_EQ(ZB_BuildRuns(img.data(), w, h * frames, &image.runs, &image.rowstart), 0);
    uint16_t* solid = ZB_BuildSolid(img.data(), pal, w, h * frames);
    ASSERT_NE(solid, nullptr);
    const ZB_Rect all = {0, 0, 239, 319}, whole = {0, 0, 10, 8};
    struct {
        const char* name;
        int x, y;  // centre
        int16_t frame;
        ZB_Rect window, limit, spriteclip;
        int16_t spritew;  // a sprite narrower than its image walks it with another row length
    } cases[] = {
        {"whole", 50, 50, 0, all, all, whole, w},
        {"second frame", 50, 50, 1, all, all, whole, w},
        {"off the left and top", 2, 1, 0, all, all, whole, w},
        {"off the right and bottom", 237, 318, 1, all, all, whole, w},
        {"window cuts it", 50, 50, 0, {48, 47, 52, 51}, all, whole, w},
        {"composition limit cuts it", 50, 50, 1, all, {46, 49, 51, 53}, whole, w},
        {"sprite clip cuts it", 50, 50, 0, all, all, {3, 2, 7, 5}, w},
        {"narrower sprite", 50, 50, 0, all, all, {0, 0, 7, 8}, 8},
    };
    for (const auto& c : cases) {
        std::vector<uint16_t> shown[2];
        for (int merged = 0; merged < 2; merged++) {
            SetUp();
            zb_truewindow[0] = c.window;
            zb_drawlimit = c.limit;
            // A null solid makes the first pass draw from the runs; the second pass gets the
            // merged pixels. Everything else is set up alike, so a difference between the pictures
            // comes from this field.
            image.solid = merged ? solid : nullptr;
            ZB_CreateSprite(7, &image, c.spritew, h, c.x, c.y);
            zb_sprites[7]->frame = c.frame;
            ZB_SetSpriteLimits(7, c.spriteclip.x1, c.spriteclip.y1, c.spriteclip.x2, c.spriteclip.y2);
            zb_drawsprite(7);
            // SetUp does not reset the limit, so without this a narrowed one would cut whatever is
            // drawn after this test.
            zb_drawlimit = all;
            shown[merged].assign(zb_buffer, zb_buffer + ZB_WIDTH * ZB_MAXHEIGHT);
        }
        EXPECT_TRUE(shown[0] == shown[1]) << c.name;
        int drawn = 0;
        for (uint16_t p : shown[1]) drawn += p != kFill;
        // Two empty pictures would also compare equal, so at least one pixel must have been drawn.
        EXPECT_GT(drawn, 0) << c.name;
    }
    image.solid = nullptr;
    // Sprite 7 was created from image, so the sprites are reset before the blocks that image
    // points to are freed.
    ZB_InitSprites();
    free(solid);
    free(image.runs);
    free(image.rowstart);
}

TEST(BuildSolid, PixelsThroughThePaletteThenMasks) {
    const uint8_t img[4] = {0, 3, 255, 0};
    uint16_t pal[256] = {};
    pal[0] = 0x1234, pal[3] = 0xABCD, pal[255] = 0x0F0F;
    uint16_t* solid = ZB_BuildSolid(img, pal, 2, 2);
    ASSERT_NE(solid, nullptr);
    // The block holds 2 * w * h values: four colours, then four masks. Index 0 still gets its
    // palette colour, 0x1234, and it is the mask of 0 that makes it transparent. Index 255 checks
    // the top end of the palette.
    const uint16_t want[8] = {0x1234, 0xABCD, 0x0F0F, 0x1234, 0, 0xFFFF, 0xFFFF, 0};
    for (int i = 0; i < 8; i++) EXPECT_EQ(solid[i], want[i]) << i;
    free(solid);
    // An empty size or absent pixels give null, so there is nothing to free.
    EXPECT_EQ(ZB_BuildSolid(img, pal, 0, 2), nullptr);
    EXPECT_EQ(ZB_BuildSolid(nullptr, pal, 2, 2), nullptr);
}

}  // namespace
