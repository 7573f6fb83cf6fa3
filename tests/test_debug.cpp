// Debug console: set-up as a tile layer, every format rule of ZB_DebugText, wrapping
// and clipping at the grid's edges, custom consoles, the built-in font, the frame-rate
// line of the refresh, and a frame composed with text in two colours (saved as PNG).
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ZBlib.h"
#include "assets.h"
#include "headless.h"
#include "support/support.h"

namespace {

const uint32_t kGlyphBits = 0x07FFFFFFu;  // a cell without its palette number

// The character a cell shows (' ' for an empty cell, '?' for a cell of no character).
char CharOf(uint32_t cell) {
    static std::map<uint32_t, char> reverse = [] {
        std::map<uint32_t, char> m;
        for (int c = 255; c >= 1; c--)
            if (zb_debug_Map[c]) m[zb_debug_Map[c]] = (char)c;
        return m;
    }();
    if (!(cell & 0x00FFFFFFu)) return ' ';
    auto it = reverse.find(cell & kGlyphBits);
    return it == reverse.end() ? '?' : it->second;
}

uint32_t Cell(int x, int y) { return zb_debugmap[y * debug_width + x]; }

// The characters of n cells from (x, y), running on across rows like the console.
std::string Text(int x, int y, int n) {
    std::string s;
    for (int i = 0; i < n; i++) s += CharOf(zb_debugmap[y * debug_width + x + i]);
    return s;
}

int ColorOf(uint32_t cell) { return (int)(cell >> 27) & 15; }

void ResetConsole() {
    ZB_ResetBg();
    memset(zb_bg, 0, sizeof zb_bg);
    memset(zb_debugmap, 0, sizeof zb_debugmap);
    zb_debug_bg = 0xFF;
    zb_debug_color = 0;
    debug_width = debug_height = 0;
    zb_debugtruemap = nullptr;
}

struct Debug : ::testing::Test {
    void SetUp() override {
        ResetConsole();
        ZB_InitDebug(5);
    }
    void TearDown() override { ResetConsole(); }
    // Fills row y with '#' so that every cell a write touches, or fails to touch, shows.
    void Prefill(int y) {
        for (int x = 0; x < debug_width; x++) zb_debugmap[y * debug_width + x] = zb_debug_Map['#'];
    }
};

TEST(DebugBefore, NothingHappensBeforeInitialisation) {
    ResetConsole();
    ZB_DebugText(0, 0, "%c3abc%d", 5);
    ZB_DebugText(39, 52, "x");
    EXPECT_EQ(zb_debug_color, 0);
    for (uint32_t cell : zb_debugmap) ASSERT_EQ(cell, 0u);
}

TEST_F(Debug, BecomesAScreenSizedTileLayerWithSixteenColours) {
    const ZB_Bg& bg = zb_bg[5];
    EXPECT_EQ(zb_debug_bg, 5);
    EXPECT_EQ(bg.active, 1);
    EXPECT_EQ(bg.type, 1);
    EXPECT_EQ(bg.map, zb_debugmap);
    EXPECT_EQ(zb_debugtruemap, zb_debug_Map);
    EXPECT_EQ(bg.data, (const void*)zb_debug_Tiles);
    // 240 / 6 columns and 320 / 6 rows: the bottom two pixel rows are not covered.
    EXPECT_EQ(debug_width, 40);
    EXPECT_EQ(debug_height, 53);
    EXPECT_EQ(bg.width, 240);
    EXPECT_EQ(bg.height, 320);
    EXPECT_EQ(bg.width / bg.tilew, 40);
    EXPECT_EQ(bg.height / bg.tileh, 53);
    const uint16_t colors[16] = {0xFFFF, 0xF800, 0x07E0, 0x001F, 0xF81F, 0x07FF, 0xFFE0, 0xCE79, 0xA534};
    for (int i = 0; i < 16; i++) {
        ASSERT_NE(bg.tilepal[i], nullptr);
        EXPECT_EQ(bg.tilepal[i][1], colors[i]) << "palette " << i;
        EXPECT_EQ(bg.tilepal[i][0], 0) << "palette " << i;
    }
}

TEST_F(Debug, InitialisingAgainEmptiesTheGrid) {
    ZB_DebugText(3, 3, "old");
    zb_debug_color = 4;
    ZB_InitDebug(7);
    EXPECT_EQ(zb_debug_bg, 7);
    EXPECT_EQ(zb_debug_color, 0);
    EXPECT_EQ(Text(3, 3, 3), "   ");
    ZB_DebugText(0, 0, "A");
    ZB_ResetDebugText();
    EXPECT_EQ(Cell(0, 0), 0u);
}

struct FormatCase {
    const char* name;
    std::function<void()> write;  // writes at column 2, row 1
    const char* shown;            // the cells from column 2 on
};

TEST_F(Debug, FormatsWriteExactlyTheirCells) {
    const FormatCase cases[] = {
        {"plain", [] { ZB_DebugText(2, 1, "Hi!"); }, "Hi!"},
        {"%d and two spaces", [] { ZB_DebugText(2, 1, "%d  ", 123); }, "123  "},
        {"%d negative", [] { ZB_DebugText(2, 1, "%d", -7); }, "-7"},
        {"%d zero", [] { ZB_DebugText(2, 1, "%d", 0); }, "0"},
        {"%d smallest", [] { ZB_DebugText(2, 1, "%d", INT32_MIN); }, "-2147483648"},
        {"%x", [] { ZB_DebugText(2, 1, "%x", 0x00A3u); }, "A3"},
        {"%x zero", [] { ZB_DebugText(2, 1, "%x", 0u); }, "0"},
        {"%x 0x1000", [] { ZB_DebugText(2, 1, "%x", 0x1000u); }, "1000"},
        {"%x largest", [] { ZB_DebugText(2, 1, "%x", 0xFFFFFFFFu); }, "FFFFFFFF"},
        {"%s", [] { ZB_DebugText(2, 1, "<%s>", "ab c"); }, "<ab c>"},
        {"%s null", [] { ZB_DebugText(2, 1, "<%s>", (const char*)nullptr); }, "<>"},
        {"%03d", [] { ZB_DebugText(2, 1, "%03d", 7); }, "007"},
        {"%05d negative: sign after the padding", [] { ZB_DebugText(2, 1, "%05d", -42); }, "000-42"},
        {"%*4d any pad", [] { ZB_DebugText(2, 1, "%*4d", 12); }, "**12"},
        {"%02d wider number", [] { ZB_DebugText(2, 1, "%02d", 12345); }, "12345"},
        {"%f2", [] { ZB_DebugText(2, 1, "%f2", 3.14159); }, "3.14"},
        {"%f1 negative", [] { ZB_DebugText(2, 1, "%f1", -2.75); }, "-2.7"},
        {"%f0", [] { ZB_DebugText(2, 1, "%f0", 9.99); }, "9."},
        {"%f3 small negative", [] { ZB_DebugText(2, 1, "%f3", -0.5); }, "-0.500"},
        {"%f1 beyond 32 bits", [] { ZB_DebugText(2, 1, "%f1", 1e12); }, "1000000000000.0"},
        {"%f2 infinity", [] { ZB_DebugText(2, 1, "%f2", -INFINITY); }, "-inf"},
        {"unknown sequence", [] { ZB_DebugText(2, 1, "%q%%"); }, "%q%%"},
        {"%5d is no padded form", [] { ZB_DebugText(2, 1, "%5d"); }, "%5d"},
        {"% 3d: a space is no pad", [] { ZB_DebugText(2, 1, "% 3d"); }, "% 3d"},
        {"Latin-1 letters", [] { ZB_DebugText(2, 1, "\xE0\xE7\xE9"); }, "\xE0\xE7\xE9"},
        {"codes without glyph", [] { ZB_DebugText(2, 1, "a_\x01\xFF" "b"); }, "a   b"},
    };
    for (const FormatCase& c : cases) {
        Prefill(1);
        c.write();
        std::string expect = "##" + std::string(c.shown);
        expect += std::string(40 - expect.size(), '#');
        EXPECT_EQ(Text(0, 1, 40), expect) << c.name;
    }
}

TEST_F(Debug, AFormatCutShortNeverReadsPastItsEnd) {
    // Each format is followed, after its terminator, by text that must not appear.
    struct Cut {
        const char* name;
        std::string format;
        const char* shown;
    } cases[] = {
        {"ends after %", std::string("ab%\0" "ZZ", 6), "ab%"},
        {"ends after %c", std::string("ab%c\0" "1ZZ", 8), "ab"},
        {"ends after %f", std::string("ab%f\0" "2ZZ", 8), "ab3."},
        {"ends inside a padded form", std::string("ab%0\0" "5dZZ", 9), "ab%0"},
        {"ends before the d of a padded form", std::string("ab%05\0" "dZZ", 9), "ab%05"},
        {"ends after /", std::string("ab/\0" "nZZ", 7), "ab/"},
    };
    for (const Cut& c : cases) {
        Prefill(1);
        ZB_DebugText(2, 1, c.format.data(), 3.5);
        std::string expect = "##" + std::string(c.shown);
        expect += std::string(40 - expect.size(), '#');
        EXPECT_EQ(Text(0, 1, 40), expect) << c.name;
        EXPECT_EQ(Text(0, 2, 40), std::string(40, ' ')) << c.name;
    }
}

TEST_F(Debug, ColourLastsForOneCall) {
    ZB_DebugText(2, 1, "ok%c1ERR");
    EXPECT_EQ(Text(2, 1, 5), "okERR");
    for (int x = 2; x < 4; x++) EXPECT_EQ(ColorOf(Cell(x, 1)), 0);
    for (int x = 4; x < 7; x++) EXPECT_EQ(ColorOf(Cell(x, 1)), 1);
    EXPECT_EQ(zb_debug_color, 0);
    ZB_DebugText(0, 2, "A");
    EXPECT_EQ(ColorOf(Cell(0, 2)), 0);

    // A colour set between calls is the starting colour, and comes back after the call.
    zb_debug_color = 6;
    ZB_DebugText(0, 3, "a%c2b%cFc%cfd%czeg");
    EXPECT_EQ(Text(0, 3, 5), "abcde");
    const int expect[] = {6, 2, 15, 15, 15};
    for (int x = 0; x < 5; x++) EXPECT_EQ(ColorOf(Cell(x, 3)), expect[x]) << "cell " << x;
    EXPECT_EQ(zb_debug_color, 6);
}

TEST_F(Debug, TheColourCharacterCountsFromTheDigitZero) {
    // The character minus '0': ':' to '?' reach 10 to 15; hex letters do the same, and
    // a character that would give a colour past 15 keeps the colour.
    const struct {
        char c;
        int color;
    } cases[] = {{'0', 0}, {'9', 9}, {':', 10}, {'?', 15}, {'A', 10}, {'f', 15}, {'@', 4}, {'z', 4}, {'/', 4}};
    for (const auto& c : cases) {
        zb_debug_color = 4;
        const char format[] = {'%', 'c', c.c, 'X', 0};
        ZB_DebugText(0, 1, format);
        EXPECT_EQ(Text(0, 1, 2), "X ") << c.c;
        EXPECT_EQ(ColorOf(Cell(0, 1)), c.color) << c.c;
        EXPECT_EQ(zb_debug_color, 4) << c.c;
    }
    zb_debug_color = 0;
}

TEST_F(Debug, LinesWrapAndNewLinesFollowTheLastRow) {
    const std::string x45(45, 'x'), x15(15, 'x');
    // From column 0: 45 cells fill row 5 and 5 cells of row 6; the next line is row 7.
    ZB_DebugText(0, 5, (x45 + "\nA").c_str());
    EXPECT_EQ(Text(0, 5, 40), std::string(40, 'x'));
    EXPECT_EQ(Text(0, 6, 6), "xxxxx ");
    EXPECT_EQ(Text(0, 7, 2), "A ");
    // From column 30: 15 cells also run onto row 11, but the next line is row 11 too
    // (the start column is not counted), at column 30 over the wrapped part.
    ZB_DebugText(30, 10, (x15 + "/nB").c_str());
    EXPECT_EQ(Text(30, 10, 10), std::string(10, 'x'));
    EXPECT_EQ(Text(0, 11, 5), "xxxxx");
    EXPECT_EQ(Cell(30, 11) & kGlyphBits, zb_debug_Map['B']);
    // Both new-line forms go back to the start column.
    ZB_DebugText(4, 20, "one\ntwo/nsix");
    EXPECT_EQ(Text(4, 20, 3) + Text(4, 21, 3) + Text(4, 22, 3), "onetwosix");
}

TEST_F(Debug, CellsOutsideTheGridAreSkipped) {
    ZB_DebugText(39, 52, "ABC");
    EXPECT_EQ(Cell(39, 52) & kGlyphBits, zb_debug_Map['A']);
    for (int i = 40 * 53; i < ZB_DEBUGCELLS; i++) ASSERT_EQ(zb_debugmap[i], 0u) << "cell " << i;
    // Rows far below, including new lines from the last row, never come back around.
    ZB_DebugText(0, 53, "below");
    ZB_DebugText(0, 65535, "\nwrap");
    ZB_DebugText(65535, 0, "far");
    for (int i = 0; i < ZB_DEBUGCELLS; i++)
        if (i != 40 * 53 - 1) ASSERT_EQ(zb_debugmap[i], 0u) << "cell " << i;
}

// A custom console of square tiles of the given size, all showing one blank glyph.
struct CustomFont {
    uint32_t info[6];
    std::vector<uint8_t> tiles;
    uint32_t sheet[256] = {};
    uint16_t palette[2] = {0, 0x1234};
    ZB_DebugDesc desc;
    explicit CustomFont(uint32_t size) : info{1, 1, 32 * size, 8 * size, size, size} {
        tiles.assign(2 * (size * size + 1), 0);
        sheet['A'] = 1;
        desc = {sheet, 256, tiles.data(), (uint32_t)tiles.size(), palette, info};
    }
};

TEST_F(Debug, CustomConsolesAreCutToTheCellStore) {
    struct {
        uint32_t tile;
        int cols, rows;
    } cases[] = {
        {8, 30, 40},   // fits: 1200 cells
        {4, 60, 68},   // 60 x 80 would be 4800 cells: cut to 68 full rows
        {3, 80, 51},   // 80 x 106 would be 8480
        {1, 240, 17},  // one-pixel tiles
    };
    for (const auto& c : cases) {
        ResetConsole();
        CustomFont font(c.tile);
        ZB_DebugText(0, 0, "before");  // ignored: no console yet
        ZB_InitCustomDebug(2, &font.desc);
        const ZB_Bg& bg = zb_bg[2];
        EXPECT_EQ(debug_width, c.cols) << c.tile;
        EXPECT_EQ(debug_height, c.rows) << c.tile;
        // The layer shows exactly the grid, so drawing never reads past the cell store.
        EXPECT_EQ(bg.width / bg.tilew * (bg.height / bg.tileh), c.cols * c.rows) << c.tile;
        EXPECT_EQ(bg.tilepal[0], font.palette) << c.tile;
        EXPECT_EQ(zb_debugtruemap, font.sheet) << c.tile;
        ZB_DebugText(0, 0, "%c3A");
        EXPECT_EQ(zb_debugmap[0], 1u | 3u << 27) << c.tile;
        ZB_DebugText((uint16_t)(c.cols - 1), (uint16_t)(c.rows - 1), "AAAA");
        EXPECT_EQ(zb_debugmap[c.cols * c.rows - 1], 1u) << c.tile;
        for (int i = c.cols * c.rows; i < ZB_DEBUGCELLS; i++) ASSERT_EQ(zb_debugmap[i], 0u) << c.tile;
    }
}

TEST_F(Debug, ACustomConsoleWithoutTileSizeIsRefused) {
    ZB_DebugText(1, 1, "kept");
    CustomFont font(0);
    ZB_InitCustomDebug(9, &font.desc);
    ZB_InitCustomDebug(9, nullptr);
    EXPECT_EQ(zb_debug_bg, 5);
    EXPECT_EQ(debug_width, 40);
    EXPECT_EQ(Text(1, 1, 4), "kept");
    EXPECT_EQ(zb_bg[9].active, 0);
}

TEST_F(Debug, InitDebugColorsGivesACustomConsoleTheColours) {
    CustomFont font(6);
    ZB_InitCustomDebug(2, &font.desc);
    zb_debug_colors[12] = 0x0841;
    ZB_InitDebugColors(2);
    EXPECT_EQ(zb_bg[2].tilepal[0][1], 0xFFFF);
    EXPECT_EQ(zb_bg[2].tilepal[12][1], 0x0841);
    zb_debug_colors[12] = 0;
}

// The 6 x 6 pixels a sheet cell shows, mirror bits applied.
std::string Glyph(uint32_t cell) {
    const uint8_t* tile = zb_debug_Tiles + (cell & 0xFFF) * 37 + 1;
    bool fx = cell & 1u << 25, fy = cell & 1u << 26;
    std::string s;
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 6; x++) s += tile[(fy ? 5 - y : y) * 6 + (fx ? 5 - x : x)] ? '#' : '.';
    return s;
}

TEST(DebugFont, EveryCharacterHasItsOwnGlyph) {
    std::set<int> drawn;
    for (int c = 33; c <= 126; c++)
        if (c != 95) drawn.insert(c);
    for (int c : {224, 231, 232, 233, 234}) drawn.insert(c);

    EXPECT_EQ(zb_debug.tilesize, 87u * 37u);
    std::map<std::string, int> seen;
    for (int c = 0; c < 288; c++) {
        uint32_t cell = zb_debug_Map[c];
        if (!drawn.count(c)) {
            EXPECT_EQ(cell, 0u) << "code " << c << " must be empty";
            continue;
        }
        ASSERT_NE(cell & 0x00FFFFFFu, 0u) << "code " << c << " has no glyph";
        ASSERT_LT(cell & 0xFFF, 87u) << "code " << c;
        EXPECT_EQ(cell & ~(0xFFFu | 3u << 25), 0u) << "code " << c << " sets more than tile and mirror";
        std::string g = Glyph(cell);
        EXPECT_NE(g.find('#'), std::string::npos) << "code " << c << " is blank";
        auto [it, fresh] = seen.emplace(g, c);
        EXPECT_TRUE(fresh) << "codes " << it->second << " and " << c << " look the same";
    }
    // Tiles: a flag byte that leaves index 0 transparent, then ink 1 or background 0.
    for (int t = 0; t < 87; t++) {
        EXPECT_NE(zb_debug_Tiles[t * 37], 1) << "tile " << t;
        for (int i = 1; i < 37; i++) ASSERT_LE(zb_debug_Tiles[t * 37 + i], 1) << "tile " << t;
    }
    // Shared tiles, as the font sheet's layout promises.
    EXPECT_EQ(zb_debug_Map[')'], zb_debug_Map['('] | 1u << 25);
    EXPECT_EQ(zb_debug_Map[','], zb_debug_Map['\''] | 1u << 26);
}

uint16_t Px(int x, int y) { return zb_buffer[y * ZB_WIDTH + x]; }

struct DebugFrame : Debug {
    void SetUp() override {
        HEIGHT = ZB_MAXHEIGHT;
        Headless_Reset();
        Debug::SetUp();
        ZB_Init();
        zb_bgcolor = 0x2104;
    }
    void TearDown() override {
        Debug::TearDown();
        zb_bgcolor = 0;
        zb_showfps = 1;
        Headless_Reset();
    }
};

// An 'o' drawn as an application would feed it: a circle from the top, the pen
// going round anticlockwise on the screen. Returns the points, for drawing.
std::vector<ZB_StylusPoint> FeedCircle(int cx, int cy, int r) {
    std::vector<ZB_StylusPoint> at;
    for (int i = 0; i <= 48; i++) {
        double t = 2 * M_PI * i / 48;
        at.push_back({(int16_t)lround(cx - r * sin(t)), (int16_t)lround(cy - r * cos(t))});
    }
    ZB_Reco.count = 0;
    ZB_RecoInfo.minx = ZB_RecoInfo.maxx = ZB_RecoInfo.startx = at[0].x;
    ZB_RecoInfo.miny = ZB_RecoInfo.maxy = ZB_RecoInfo.starty = at[0].y;
    for (size_t i = 1; i < at.size(); i++) ZB_StylusLine(at[i - 1].x, at[i - 1].y, at[i].x, at[i].y);
    return at;
}

// Composes a frame with the console over a backdrop and a recognised stroke: ink in
// the console colours, the glyph background left as it was. The frame is saved as
// console_frame.png (in the working directory) for a look.
TEST_F(DebugFrame, TextIsDrawnInItsColoursOverThePicture) {
    std::vector<ZB_StylusPoint> stroke = FeedCircle(120, 200, 40);
    int8_t letter = ZB_AnalyzeShape();
    EXPECT_EQ(letter, 'o');
    ZB_LoadVectoBg(3);
    for (size_t i = 1; i < stroke.size(); i++)
        ZB_VectoAddLine(3, stroke[i - 1].x, stroke[i - 1].y, stroke[i].x, stroke[i].y, 0x07E0, 32);

    ZB_DebugText(1, 1, "Tumble console");
    ZB_DebugText(1, 3, "%c1ERR%c0 x=%d y=%03d", -12, 7);
    ZB_DebugText(1, 4, "hex %x  f %f2  %s", 0xBEEFu, 3.14159, "abc");
    ZB_DebugText(1, 6, "!\"#$%&'()*+,-./0123456789:;<=>?@");
    ZB_DebugText(1, 7, "ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^`");
    ZB_DebugText(1, 8, "abcdefghijklmnopqrstuvwxyz{|}~");
    ZB_DebugText(1, 9, "%c2gr%c3bl%c5cy%c6ye%c7lg%c8gy \xE0\xE7\xE8\xE9\xEA");
    const char shown[2] = {(char)letter, 0};
    ZB_DebugText(1, 44, "stroke %c6%s%c0 distance %d", shown, ZB_RecoInfo.distance);
    ZB_DebugText(1, 45, "codes %c6%s", ZB_RecoShape);
    ZB_DebugText(0, 52, "%c1last row");
    zb_whenrefresh(0, ZB_NPRIO - 1);
    Test_WritePng("console_frame.png", zb_buffer, ZB_WIDTH, ZB_MAXHEIGHT, ZB_WIDTH);
    ZB_ResetVecto(3);

    // 'T' at cell (1, 1): its top bar is ink, the cell's right column stays backdrop.
    for (int x = 6; x < 11; x++) EXPECT_EQ(Px(x, 6), 0xFFFF) << x;
    for (int y = 6; y < 12; y++) EXPECT_EQ(Px(11, y), 0x2104) << y;
    // 'E' of ERR at cell (1, 3) in red; its column 0 is a full stem.
    for (int y = 18; y < 23; y++) EXPECT_EQ(Px(6, y), 0xF800) << y;
    EXPECT_EQ(Px(6, 23), 0x2104);
    // The bottom two pixel rows are not part of the grid.
    for (int x = 0; x < ZB_WIDTH; x++) ASSERT_EQ(Px(x, 318), 0x2104) << x;
    // The empty cells leave the backdrop alone.
    for (int y = 60; y < 66; y++)
        for (int x = 0; x < ZB_WIDTH; x++) ASSERT_EQ(Px(x, y), 0x2104) << x << "," << y;
}

TEST_F(DebugFrame, TheRefreshPrintsTheFrameRate) {
    zb_resetframeloop();
    zb_FPS = 57;
    ZB_DebugText(0, 0, "12345");
    ZB_Refresh();
    EXPECT_EQ(Text(0, 0, 6), "57  5 ");
    zb_showfps = 0;
    ZB_DebugText(0, 0, "xyz");
    ZB_Refresh();
    EXPECT_EQ(Text(0, 0, 3), "xyz");
}

}  // namespace
