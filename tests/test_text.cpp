// Text layers: layout (wrapping, take-back, alignments, line breaks, the stop rule,
// the letter limit), slots, drawing, and image fonts.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gif_lib.h>

#include "ZBlib.h"

namespace {

constexpr uint8_t kLayer = 1;
constexpr uint8_t kGrid = 9;  // a test font with simple widths, installed as font 9

struct Pos {
    uint8_t c;
    int x, y;
    bool operator==(const Pos&) const = default;
};

std::vector<Pos> Letters() {
    std::vector<Pos> v;
    for (int i = 0; i < ZB_LetterPos.count; i++) {
        const ZB_Letter& l = ZB_LetterPos.letter[i];
        v.push_back({l.c, l.x, l.y});
    }
    return v;
}

std::vector<int> Xs() {
    std::vector<int> v;
    for (const Pos& p : Letters()) v.push_back(p.x);
    return v;
}

Pos End() {
    const ZB_Letter& l = ZB_LetterPos.letter[ZB_LetterPos.count];
    return {0, l.x, l.y};
}

void PrintTo(const Pos& p, std::ostream* os) { *os << "{'" << (char)p.c << "' " << p.x << "," << p.y << "}"; }

// Font 9: every letter 3 wide, the space 1 wide, 5 high, all ink.
void InstallGridFont() {
    ZB_Font* f = (ZB_Font*)malloc(sizeof(ZB_Font));
    f->starts = (int32_t*)calloc(256, sizeof(int32_t));
    f->widths = (int8_t*)calloc(256, sizeof(int8_t));
    for (int c = 33; c < 127; c++) f->widths[c] = 3;
    f->widths[' '] = 1;
    f->height = 5;
    f->pixels = (uint16_t*)malloc(2 * 3 * 5 * sizeof(uint16_t));
    for (int i = 0; i < 30; i++) f->pixels[i] = 0xFFFF;
    zb_fonts[kGrid] = f;
}

class Text : public ::testing::Test {
protected:
    void SetUp() override {
        zb_truewindow[0] = {0, 0, ZB_WIDTH - 1, ZB_MAXHEIGHT - 1};
        ZB_LoadTextBg(kLayer);
        InstallGridFont();
        zb_textdecompress(1);
    }
    void TearDown() override {
        ZB_ResetTextBg(kLayer);
        zb_cleanfonts();
    }
    // Font 9, spacing 1, linegap 0, box from (0, 0).
    void Grid(const char* text, int x2, int y2, int align = 0, int maxlen = 1000) {
        ZB_DoLetterPos(0, 0, (int16_t)x2, (int16_t)y2, text, kGrid, 32, 1, 0, (int8_t)align, maxlen);
    }
    ZB_Text& Slot(uint8_t n) { return ZB_TextSlot[kLayer][n]; }
};

// ---------------------------------------------------------------------------------
// "Draw a box" in font 1 (D r a b o 4, w x 5, space 1), spacing 1, box (0,0)-(36,40)
// ---------------------------------------------------------------------------------

struct BoxCase {
    int align;
    std::vector<int> line1;  // D r a w ' ' a ' ' at y 0
    std::vector<int> line2;  // b o x at y 8
};

class DrawABox : public Text, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(DrawABox, LinesStandWhereTheAlignmentPutsThem) {
    const BoxCase& k = GetParam();
    ZB_DoLetterPos(0, 0, 36, 40, "Draw a box", 1, 32, 1, 0, (int8_t)k.align, 1000);
    std::vector<Pos> want;
    const char* l1 = "Draw a ";
    const char* l2 = "box";
    for (int i = 0; i < 7; i++) want.push_back({(uint8_t)l1[i], k.line1[i], 0});
    for (int i = 0; i < 3; i++) want.push_back({(uint8_t)l2[i], k.line2[i], 8});
    EXPECT_EQ(Letters(), want);
}

INSTANTIATE_TEST_SUITE_P(
    Alignments, DrawABox,
    ::testing::Values(BoxCase{0, {0, 5, 10, 15, 21, 23, 28}, {0, 5, 10}},
                      // right: 9 and 21 pixels to spare, moved by one more; a and x end at 36
                      BoxCase{1, {10, 15, 20, 25, 31, 33, 38}, {22, 27, 32}},
                      BoxCase{2, {5, 10, 15, 20, 26, 28, 33}, {11, 16, 21}},
                      // justified; the last line stays left while the box is not full
                      BoxCase{3, {1, 7, 13, 19, 26, 32, 38}, {0, 5, 10}}));

TEST_F(Text, DrawABoxEndsAfterTheXAndTakesTheBBack) {
    ZB_DoLetterPos(0, 0, 36, 40, "Draw a box", 1, 32, 1, 0, 0, 1000);
    EXPECT_EQ(End(), (Pos{0, 16, 8}));
}

TEST_F(Text, MaxlenKeepsTheFirstLettersWhereTheyStand) {
    ASSERT_EQ(ZB_CreateTextEx(kLayer, 0, 0, 0, 36, 40, "Draw a box", 0xFFFF, 1, 32, 1, 0, 0, 0, 5), 5);
    const ZB_Text& s = Slot(0);
    std::vector<Pos> got;
    for (int i = 0; i < s.count; i++) got.push_back({s.letters[i].c, s.letters[i].x, s.letters[i].y});
    EXPECT_EQ(got, (std::vector<Pos>{{'D', 0, 0}, {'r', 5, 0}, {'a', 10, 0}, {'w', 15, 0}, {' ', 21, 0}}));
    EXPECT_EQ(ZB_LetterPos.count, 5);
}

// ---------------------------------------------------------------------------------
// The stop rule: no line is started whose bottom would pass y2
// ---------------------------------------------------------------------------------

struct StopCase {
    int y2, align;
    int count;         // letters laid out
    int firstx;        // x of the D
    int endx, endy;    // pen at the end
};

class StopRule : public Text, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopRule, SecondLineOnlyWhenItFits) {
    const StopCase& k = GetParam();
    ZB_DoLetterPos(0, 0, 36, (int16_t)k.y2, "Draw a box", 1, 32, 1, 0, (int8_t)k.align, 1000);
    ASSERT_EQ(ZB_LetterPos.count, k.count);
    EXPECT_EQ(ZB_LetterPos.letter[0].x, k.firstx);
    EXPECT_EQ(End(), (Pos{0, k.endx, k.endy}));
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, StopRule,
    ::testing::Values(StopCase{16, 0, 10, 0, 16, 8},   // 0 + 2 x 8 = 16 is not below y2
                      StopCase{15, 0, 7, 0, 28, 0},    // one line; the b was taken back
                      StopCase{15, 3, 7, 1, 28, 0},    // the cut line is justified (box full)
                      StopCase{0, 0, 7, 0, 28, 0},     // the first line always comes
                      StopCase{-5, 2, 7, 5, 28, 0}));

// ---------------------------------------------------------------------------------
// Wrapping, take-back and the shares of each alignment, in font 9 (letters 3, space 1)
// ---------------------------------------------------------------------------------

TEST_F(Text, JustifiedSharesRoundToNearestAndTheLastSpaceTakesTheRest) {
    struct Case {
        const char* text;
        int x2;
        std::vector<int> line1;
    } cases[] = {
        // 8 to spare over 7 gaps: one pixel after each letter, the last one shared by
        // three spaces as 0, 1, 0; the last letter moves by 8 + 1
        {"a a a a bbbbb", 29, {1, 6, 9, 14, 18, 23, 26, 31}},
        // 9 to spare, fewer than the 11 gaps: nothing per letter; two spaces take 5 and 4
        {"aaa aaa aaa aaa", 48, {0, 4, 8, 12, 19, 23, 27, 31, 37, 41, 45, 49}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        Grid(k.text, k.x2, 100, 3);
        std::vector<int> xs = Xs();
        xs.resize(k.line1.size());
        EXPECT_EQ(xs, k.line1);
        EXPECT_EQ(ZB_LetterPos.letter[k.line1.size()].x, 0);  // the next line starts at x1
    }
}

TEST_F(Text, RightAndCentreShiftTheLastLine) {
    struct Case {
        int x2, align, firstx;
    } cases[] = {
        {15, 1, 9},  // "aa" ends at 8: 8 to spare, moved by 9, last pixel at 15
        {15, 2, 4},  // half of 8, rounded up
        {16, 2, 5},  // half of 9, rounded up
        {8, 1, 2},   // 1 to spare, the least a last letter that fits leaves
        {8, 2, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "x2 " << k.x2 << " align " << k.align);
        Grid("aa", k.x2, 100, k.align);
        EXPECT_EQ(Xs(), (std::vector<int>{k.firstx, k.firstx + 4}));
    }
}

TEST_F(Text, SpacesAreAlwaysPlacedEvenPastTheRightLimit) {
    Grid("ab   cd", 9, 100);
    EXPECT_EQ(Letters(), (std::vector<Pos>{{'a', 0, 0}, {'b', 4, 0}, {' ', 8, 0}, {' ', 10, 0}, {' ', 12, 0},
                                           {'c', 0, 5}, {'d', 4, 5}}));
}

TEST_F(Text, AWordThatDoesNotFitMovesDownWhole) {
    Grid("ab cde", 13, 100);
    EXPECT_EQ(Letters(),
              (std::vector<Pos>{{'a', 0, 0}, {'b', 4, 0}, {' ', 8, 0}, {'c', 0, 5}, {'d', 4, 5}, {'e', 8, 5}}));
    EXPECT_EQ(End(), (Pos{0, 12, 5}));
}

TEST_F(Text, ANewlineBreaksWithoutJustifyingAndDrawsNothing) {
    Grid("ab \ncd", 20, 100, 3);
    EXPECT_EQ(Letters(), (std::vector<Pos>{{'a', 0, 0}, {'b', 4, 0}, {' ', 8, 0}, {10, 10, 0}, {'c', 0, 5},
                                           {'d', 4, 5}}));
    // Right-aligned, the trailing space before the newline is taken off the pen
    // (10 - 1 = 9): 12 to spare, moved by 13.
    Grid("ab \ncd", 20, 100, 1);
    EXPECT_EQ(ZB_LetterPos.letter[0].x, 13);
    Grid("ab\ncd", 20, 100, 1);
    EXPECT_EQ(ZB_LetterPos.letter[0].x, 21 - 8 + 1);
}

TEST_F(Text, AnOverlongWordAfterASpaceIsNeverShown) {
    // Every new line takes the word back again, until the box is full.
    Grid("a bbbb", 9, 19);
    EXPECT_EQ(Letters(), (std::vector<Pos>{{'a', 0, 0}, {' ', 4, 0}}));
    EXPECT_EQ(End().y, 10);
}

TEST_F(Text, AnOverlongWordWithNoSpaceBeforeItIsBrokenNotLost) {
    struct Case {
        const char* text;
        int x2;
        std::vector<Pos> want;
    } cases[] = {
        {"bbbbb", 9, {{'b', 0, 0}, {'b', 4, 0}, {'b', 0, 5}, {'b', 4, 5}, {'b', 0, 10}}},
        // after a newline: the earlier line keeps its letters
        {"a\nbbbbb", 9, {{'a', 0, 0}, {10, 4, 0}, {'b', 0, 5}, {'b', 4, 5}, {'b', 0, 10}, {'b', 4, 10}, {'b', 0, 15}}},
        // a box narrower than one letter still shows every letter, one per line
        {"aa", 1, {{'a', 0, 0}, {'a', 0, 5}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        Grid(k.text, k.x2, 100);
        EXPECT_EQ(Letters(), k.want);
    }
}

// ---------------------------------------------------------------------------------
// Bad arguments and the letter limit
// ---------------------------------------------------------------------------------

TEST_F(Text, EmptyNullAndNoLimitStoreNothing) {
    struct Case {
        const char* text;
        int32_t maxlen;
    } cases[] = {{"", 100}, {nullptr, 100}, {"Draw a box", -200}, {"Draw a box", INT32_MIN}, {"Draw", 0},
                 {"Draw", -50}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << (k.text ? k.text : "null") << " maxlen " << k.maxlen);
        EXPECT_EQ(ZB_CreateTextEx(kLayer, 2, 7, 9, 100, 100, k.text, 0xFFFF, 1, 32, 1, 0, 0, 0, k.maxlen), 0);
        EXPECT_EQ(Slot(2).count, 0);
    }
    ZB_DoLetterPos(7, 9, 100, 100, "", 1, 32, 1, 0, 0, 100);
    EXPECT_EQ(End(), (Pos{0, 7, 9}));
}

TEST_F(Text, AHugeLimitStaysInsideTheLetterList) {
    std::string text;
    for (int i = 0; i < 5000; i++) text += (i % 6 == 5) ? ' ' : 'a';
    int16_t n = ZB_CreateTextEx(kLayer, 3, 0, 0, 239, 32000, text.c_str(), 0xFFFF, 0, 32, 1, 0, 3, 0, INT32_MAX);
    EXPECT_GT(n, 0);
    EXPECT_LT(n, ZB_NLETTERPOS);
    EXPECT_EQ(Slot(3).count, n);
    EXPECT_EQ(ZB_LetterPos.count, n);
}

TEST_F(Text, UnavailableFontsAndLayersChangeNothing) {
    ASSERT_EQ(ZB_CreateTextEx(kLayer, 4, 0, 0, 100, 100, "abc", 0xF800, 1, 32, 1, 0, 0, 0, 100), 3);
    const ZB_Letter* letters = Slot(4).letters;
    for (uint8_t font : {7, 15, 16, 200}) {
        SCOPED_TRACE(int(font));
        EXPECT_EQ(ZB_CreateTextEx(kLayer, 4, 5, 5, 100, 100, "xyzw", 0x001F, font, 16, 1, 0, 0, 0, 100), 0);
        EXPECT_EQ(Slot(4).count, 3);
        EXPECT_EQ(Slot(4).font, 1);
        EXPECT_EQ(Slot(4).color, 0xF800);
        EXPECT_EQ(Slot(4).letters, letters);
    }
    // A layer that never was a text layer, and one out of range.
    EXPECT_EQ(ZB_CreateTextEx(12, 0, 0, 0, 100, 100, "abc", 0xFFFF, 1, 32, 1, 0, 0, 0, 100), 0);
    EXPECT_EQ(ZB_CreateTextEx(99, 0, 0, 0, 100, 100, "abc", 0xFFFF, 1, 32, 1, 0, 0, 0, 100), 0);
    ZB_ShowTextBg(12);
    ZB_ResetTextBg(99);
}

// ---------------------------------------------------------------------------------
// Layers and slots
// ---------------------------------------------------------------------------------

TEST_F(Text, LoadTextBgMakesATextLayer) {
    zb_bg[kLayer].window = 3;
    zb_bg[kLayer].x = 50;
    zb_textinfo.window = 7;
    ZB_LoadTextBg(kLayer);
    const ZB_Bg& bg = zb_bg[kLayer];
    EXPECT_EQ(bg.active, 1);
    EXPECT_EQ(bg.type, 2);
    EXPECT_EQ(bg.alpha, 32);
    EXPECT_EQ(bg.opaque, 0);
    EXPECT_EQ(bg.prio, kLayer);
    EXPECT_EQ(bg.x, 0);
    EXPECT_EQ(bg.window, 3);  // kept
    EXPECT_EQ(zb_textinfo.window, 0);
    EXPECT_EQ(zb_textinfo.layer, kLayer);
}

TEST_F(Text, SlotsAreReusedClearedAndReset) {
    ASSERT_EQ(ZB_CreateTextEx(kLayer, 1, 0, 0, 200, 100, "Hello", 0xFFFF, 1, 32, 1, 0, 0, 0, 100), 5);
    EXPECT_EQ(Slot(1).capacity, 21);
    ZB_Letter* first = Slot(1).letters;

    ZB_ClearText(1);
    EXPECT_EQ(Slot(1).count, 0);
    EXPECT_EQ(Slot(1).letters, first);  // kept for reuse

    // 21 letters fit the array; 22 need a new one of 22 + 16.
    ASSERT_EQ(ZB_CreateTextEx(kLayer, 1, 0, 0, 239, 100, "abcdefghijklmnopqrstu", 0xFFFF, 1, 32, 1, 0, 0, 0, 100), 21);
    EXPECT_EQ(Slot(1).letters, first);
    EXPECT_EQ(Slot(1).capacity, 21);
    ASSERT_EQ(ZB_CreateTextEx(kLayer, 1, 0, 0, 239, 100, "abcdefghijklmnopqrstuv", 0xFFFF, 1, 32, 1, 0, 0, 0, 100),
              22);
    EXPECT_EQ(Slot(1).capacity, 38);
    EXPECT_EQ(Slot(1).letters[21].c, 'v');

    // An empty text empties the slot too.
    EXPECT_EQ(ZB_CreateTextEx(kLayer, 1, 0, 0, 239, 100, "", 0xFFFF, 1, 32, 1, 0, 0, 0, 100), 0);
    EXPECT_EQ(Slot(1).count, 0);

    ZB_CreateTextEx(kLayer, 2, 0, 0, 239, 100, "xy", 0xFFFF, 1, 32, 1, 0, 0, 0, 100);
    ZB_ResetTextBg(kLayer);
    for (int i = 0; i < ZB_NTEXTSLOTS; i++) {
        ASSERT_EQ(Slot(i).count, 0);
        ASSERT_EQ(Slot(i).letters, nullptr);
        ASSERT_EQ(Slot(i).capacity, 0);
    }
}

TEST_F(Text, ClearTextActsOnTheCurrentTextLayer) {
    ZB_LoadTextBg(4);
    ZB_CreateTextEx(kLayer, 1, 0, 0, 200, 100, "one", 0xFFFF, 1, 32, 1, 0, 0, 0, 100);
    ZB_CreateTextEx(4, 1, 0, 0, 200, 100, "four", 0xFFFF, 1, 32, 1, 0, 0, 0, 100);
    ZB_ClearText(1);
    EXPECT_EQ(ZB_TextSlot[4][1].count, 0);
    EXPECT_EQ(Slot(1).count, 3);
    ZB_BgDelete(4);  // a text layer's content goes with its record
    EXPECT_EQ(ZB_TextSlot[4][1].letters, nullptr);
    zb_textinfo.layer = kLayer;
}

// ---------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------

class Drawing : public Text {
protected:
    static constexpr uint16_t kBack = 0x2104;
    void SetUp() override {
        Text::SetUp();
        for (uint16_t& p : zb_truebuffer) p = kBack;
    }
    // Ink of glyph c of built-in font 1 at (col, row).
    bool Ink(uint8_t c, int col, int row) {
        const ZB_Font* f = zb_fonts[1];
        const uint16_t* g = (const uint16_t*)((const uint8_t*)f->pixels + f->starts[c]);
        return g[row * f->widths[c] + col] != 0;
    }
    void ExpectGlyph(uint8_t c, int x, int y, uint16_t ink) {
        const ZB_Font* f = zb_fonts[1];
        for (int row = 0; row < f->height; row++)
            for (int col = 0; col < f->widths[c]; col++)
                ASSERT_EQ(zb_truebuffer[(y + row) * ZB_WIDTH + x + col], Ink(c, col, row) ? ink : kBack)
                    << "col " << col << " row " << row;
    }
    int Changed() {
        int n = 0;
        for (uint16_t p : zb_truebuffer) n += p != kBack;
        return n;
    }
};

TEST_F(Drawing, LettersLandAtTheirPlaceInTheSlotColour) {
    ZB_CreateTextEx(kLayer, 0, 10, 20, 200, 100, "Da", 0xF800, 1, 32, 1, 0, 0, 0, 100);
    ZB_ShowTextBg(kLayer);
    ExpectGlyph('D', 10, 20, 0xF800);
    ExpectGlyph('a', 15, 20, 0xF800);
}

TEST_F(Drawing, AlphaBlendsAndZeroHides) {
    ZB_CreateTextEx(kLayer, 0, 10, 20, 200, 100, "D", 0xFFFF, 1, 16, 1, 0, 0, 0, 100);
    ZB_ShowTextBg(kLayer);
    ExpectGlyph('D', 10, 20, ZB_Blend(kBack, 0xFFFF, 16));

    for (uint16_t& p : zb_truebuffer) p = kBack;
    ZB_CreateTextEx(kLayer, 0, 10, 20, 200, 100, "D", 0xFFFF, 1, 0, 1, 0, 0, 0, 100);
    ZB_ShowTextBg(kLayer);
    EXPECT_EQ(Changed(), 0);
}

TEST_F(Drawing, TheSlotWindowClipsAndStaysCurrent) {
    zb_truewindow[2] = {0, 0, 12, 319};  // cuts the D after its third column
    ZB_CreateTextEx(kLayer, 0, 10, 20, 200, 100, "D", 0xFFFF, 1, 32, 1, 0, 0, 2, 100);
    ZB_CreateTextEx(kLayer, 255, 0, 0, 0, 0, "", 0xFFFF, 1, 32, 1, 0, 0, 5, 100);
    ZB_ShowTextBg(kLayer);
    for (int row = 0; row < 8; row++)
        for (int col = 0; col < 4; col++) {
            uint16_t want = col < 3 && Ink('D', col, row) ? 0xFFFF : kBack;
            ASSERT_EQ(zb_truebuffer[(20 + row) * ZB_WIDTH + 10 + col], want);
        }
    EXPECT_EQ(zb_curwindow, 5);  // the last slot's window, though it is empty
    EXPECT_EQ(zb_cursprite, -1);
}

TEST_F(Drawing, TextsWhoseFontWasFreedAreSkipped) {
    ZB_CreateTextEx(kLayer, 0, 10, 20, 200, 100, "Da", 0xFFFF, 1, 32, 1, 0, 0, 0, 100);
    zb_cleanfonts();
    ZB_ShowTextBg(kLayer);
    EXPECT_EQ(Changed(), 0);
}

// ---------------------------------------------------------------------------------
// Image fonts
// ---------------------------------------------------------------------------------

// A picture of 32 x 2 cells of n x n pixels (codes 0..63), all transparent.
struct Cells {
    int n;
    std::vector<uint16_t> px;
    explicit Cells(int cell) : n(cell), px((size_t)32 * cell * 2 * cell, 0xF81F) {}
    void Set(int code, int col, int row, uint16_t v) {
        px[(size_t)((code / 32) * n + row) * 32 * n + (code % 32) * n + col] = v;
    }
};

TEST_F(Drawing, ImageFontCellsGiveHeightsWidthsColoursAndMasks) {
    Cells g(4);
    g.Set('!', 0, 0, 0x1111);
    g.Set('!', 1, 2, 0x2222);  // '!' is 2 wide
    g.Set('0', 2, 1, 0x3333);  // '0' is 3 wide
    g.Set('0', 0, 3, 0x0000);  // black is ink, not transparency; row 3 is the lowest
    g.Set(5, 3, 3, 0x5555);    // codes below 32 have no glyph
    ZB_TextFont16bit(6, g.px.data(), 128, 8);
    const ZB_Font* f = zb_fonts[6];
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->height, 4);
    EXPECT_EQ(f->widths['!'], 2);
    EXPECT_EQ(f->widths[' '], 2);  // as wide as '!'
    EXPECT_EQ(f->widths['0'], 3);
    EXPECT_EQ(f->widths['"'], 0);
    EXPECT_EQ(f->widths[5], 0);
    EXPECT_EQ(f->starts[5], 0);
    EXPECT_EQ(f->widths['A'], 0);  // beyond the picture
    // Glyphs follow each other in code order, each colours then mask.
    EXPECT_EQ(f->starts[' '], 0);
    EXPECT_EQ(f->starts['!'], 2 * 4 * 2);
    EXPECT_EQ(f->starts['0'], 2 * (2 * 4 * 2));

    const uint16_t* bang = f->pixels + f->starts['!'];
    EXPECT_EQ(bang[0], 0x1111);
    EXPECT_EQ(bang[1], 0xF81F);  // transparent pixels keep the key colour
    EXPECT_EQ(bang[2 * 2 + 1], 0x2222);
    EXPECT_EQ(bang[8 + 0], 0xFFFF);
    EXPECT_EQ(bang[8 + 1], 0x0000);
    EXPECT_EQ(bang[8 + 5], 0xFFFF);

    // Drawn in its own colours; the slot colour is not used.
    ASSERT_EQ(ZB_CreateTextEx(kLayer, 0, 30, 40, 200, 100, "0", 0xF800, 6, 32, 1, 0, 0, 0, 100), 1);
    ZB_ShowTextBg(kLayer);
    EXPECT_EQ(zb_truebuffer[41 * ZB_WIDTH + 32], 0x3333);
    EXPECT_EQ(zb_truebuffer[43 * ZB_WIDTH + 30], 0x0000);
    EXPECT_EQ(Changed(), 2);
}

TEST_F(Drawing, ImageFontsWithInkOnlyInTheTopRowDrawNothing) {
    Cells g(4);
    g.Set('A' - 32, 0, 0, 0x1234);
    g.Set('!', 0, 0, 0x1111);
    ZB_TextFont16bit(6, g.px.data(), 128, 8);
    ASSERT_NE(zb_fonts[6], nullptr);
    EXPECT_EQ(zb_fonts[6]->height, 0);
    ZB_CreateTextEx(kLayer, 0, 30, 40, 200, 100, "!!", 0xF800, 6, 32, 1, 0, 0, 0, 100);
    ZB_ShowTextBg(kLayer);
    EXPECT_EQ(Changed(), 0);
}

// Encodes 8-bit indices as a GIF whose colour 0 is the key colour magenta and 1 green.
std::vector<uint8_t> EncodeGif(const std::vector<uint8_t>& indices, int w, int h) {
    std::vector<uint8_t> out;
    auto put = [](GifFileType* g, const GifByteType* data, int n) {
        auto* v = (std::vector<uint8_t>*)g->UserData;
        v->insert(v->end(), data, data + n);
        return n;
    };
    int err = 0;
    GifFileType* g = EGifOpen(&out, put, &err);
    GifColorType colours[256] = {};
    colours[0] = {255, 0, 255};
    colours[1] = {0, 255, 0};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    EGifPutScreenDesc(g, w, h, 8, 0, map);
    EGifPutImageDesc(g, 0, 0, w, h, false, nullptr);
    for (int y = 0; y < h; y++) EGifPutLine(g, (GifPixelType*)&indices[(size_t)y * w], w);
    EGifCloseFile(g, &err);
    GifFreeMapObject(map);
    return out;
}

TEST_F(Drawing, ImageFontsComeFromGifPictures) {
    std::vector<uint8_t> px(128 * 8, 0);
    px[4 * 128 + 4] = 1;      // '!' (row 1, cell 1): top-left pixel
    px[6 * 128 + 4 + 2] = 1;  // and one two rows down, two across
    std::vector<uint8_t> gif = EncodeGif(px, 128, 8);
    ZB_SetTextFontGif(7, gif.data(), gif.size());
    const ZB_Font* f = zb_fonts[7];
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->height, 3);
    EXPECT_EQ(f->widths['!'], 3);
    EXPECT_EQ(f->widths[' '], 3);
    ZB_CreateTextEx(kLayer, 0, 50, 60, 200, 100, "!", 0xFFFF, 7, 32, 1, 0, 0, 0, 100);
    ZB_ShowTextBg(kLayer);
    EXPECT_EQ(zb_truebuffer[60 * ZB_WIDTH + 50], 0x07E0);
    EXPECT_EQ(zb_truebuffer[62 * ZB_WIDTH + 52], 0x07E0);
    EXPECT_EQ(Changed(), 2);

    // A truncated copy fails to decode and leaves the font as it was.
    ZB_SetTextFontGif(7, gif.data(), gif.size() / 2);
    EXPECT_EQ(zb_fonts[7], f);
}

TEST_F(Text, ImageFontsRefuseBuiltInNumbersAndUnusablePictures) {
    Cells g(4);
    g.Set('!', 0, 1, 0x1111);
    ZB_TextFont16bit(3, g.px.data(), 128, 8);  // 0..4 are the built-in fonts
    EXPECT_EQ(zb_fonts[3], nullptr);
    ZB_TextFont16bit(16, g.px.data(), 128, 8);
    ZB_TextFont16bit(7, nullptr, 128, 8);
    ZB_TextFont16bit(7, g.px.data(), 31, 8);  // no cell
    ZB_TextFont16bit(7, g.px.data(), 128, 3);  // not one row of cells
    EXPECT_EQ(zb_fonts[7], nullptr);
    const uint8_t junk[] = {'G', 'I', 'F', '8', '9', 'a', 0, 1, 8, 0, 0, 0};
    ZB_SetTextFontGif(7, junk, sizeof junk);
    ZB_SetTextFontGif(7, junk, 5);
    ZB_SetTextFontGif(7, nullptr, 100);
    EXPECT_EQ(zb_fonts[7], nullptr);
}

}  // namespace
