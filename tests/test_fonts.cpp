// The five built-in fonts: their widths and code sets, the packed tables the generator
// makes from the text art, and their expansion into 16-bit masks.
//
// TUMBLE_FONT_SHEET=FILE.png writes every font's character set, drawn through a text
// layer, as a picture to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ZBlib.h"
#include "assets.h"
#include "support/support.h"

namespace {

// Accepts 121 codes for fonts 0 to 3: 95 from 32 to 126, 16 from 224 to 239, and 5 each from 241
// to 245 and 249 to 253. Gaps such as 240, 247 and 248 are refused.
bool Defined(int font, int c) {
    if ((c >= 32 && c <= 126) || (c >= 224 && c <= 239) || (c >= 241 && c <= 245) || (c >= 249 && c <= 253))
        return true;
    // Font 4 alone adds two codes, so its set has 123.
    return font == 4 && (c == 199 || c == 246);
}

class Fonts : public ::testing::Test {
protected:
    // Each test starts with every built-in font expanded, so the bodies may follow zb_fonts[f]
    // without a null check.
    void SetUp() override {
        for (uint8_t f = 0; f < ZB_NDEFFONTS; f++) zb_textdecompress(f);
    }
    void TearDown() override { zb_cleanfonts(); }
};

TEST_F(Fonts, WidthsOfTheTable) {
    // Expected widths in pixels, one row per font in index order. The loop runs to ZB_NDEFFONTS,
    // so another built-in font needs another row here.
    struct Row {
        int height, space, A, a, i, W, zero, widest;
    } table[] = {
        {6, 1, 4, 4, 1, 5, 4, 5},      {8, 1, 5, 4, 1, 7, 5, 8},       {9, 1, 8, 6, 3, 11, 6, 11},
        {12, 2, 10, 7, 4, 13, 8, 14}, {14, 3, 14, 9, 5, 15, 11, 15},
    };
    for (int f = 0; f < ZB_NDEFFONTS; f++) {
        SCOPED_TRACE(testing::Message() << "font " << f);
        const ZB_Font* font = zb_fonts[f];
        const Row& r = table[f];
        EXPECT_EQ(font->height, r.height);
        EXPECT_EQ(zb_deffonts[f]->height, r.height);
        EXPECT_EQ(font->widths[' '], r.space);
        EXPECT_EQ(font->widths['A'], r.A);
        EXPECT_EQ(font->widths['a'], r.a);
        EXPECT_EQ(font->widths['i'], r.i);
        EXPECT_EQ(font->widths['W'], r.W);
        EXPECT_EQ(font->widths['0'], r.zero);
        // The maximum runs over all 256 codes, which catches a glyph that is too wide even when
        // none of the sampled letters changed.
        int widest = 0;
        for (int c = 0; c < 256; c++) widest = std::max(widest, (int)font->widths[c]);
        EXPECT_EQ(widest, r.widest);
    }
}

TEST_F(Fonts, Font1HasTheWidthsOfDrawABox) {
    const int8_t* w = zb_fonts[1]->widths;
    for (char c : std::string("Drabo")) EXPECT_EQ(w[(uint8_t)c], 4) << c;
    EXPECT_EQ(w['w'], 5);
    EXPECT_EQ(w['x'], 5);
    EXPECT_EQ(w[' '], 1);
}

TEST_F(Fonts, ExactlyTheListedCodesAreDefined) {
    for (int f = 0; f < ZB_NDEFFONTS; f++) {
        for (int c = 0; c < 256; c++) {
            SCOPED_TRACE(testing::Message() << "font " << f << " code " << c);
            if (Defined(f, c)) {
                EXPECT_GT(zb_fonts[f]->widths[c], 0);
            } else {
                // Width 0 is the mark of an undefined code; the tests below rely on it to skip
                // codes without a glyph.
                EXPECT_EQ(zb_fonts[f]->widths[c], 0);
                EXPECT_EQ(zb_fonts[f]->starts[c], 0);
            }
        }
    }
}

// Glyphs lie one after another in code order, inside the packed bitmap.
TEST_F(Fonts, StartsFollowTheGlyphsAndFitTheBitmap) {
    for (int f = 0; f < ZB_NDEFFONTS; f++) {
        SCOPED_TRACE(testing::Message() << "font " << f);
        const ZB_Font* font = zb_fonts[f];
        int32_t pixel = 0;
        for (int c = 0; c < 256; c++) {
            if (font->widths[c] == 0) continue;
            // Starts are byte offsets into the expanded masks, at two bytes a pixel. In font 1, 8
            // pixels high, the space is 1 wide and takes 8 pixels, so code 33 starts at byte 16.
            ASSERT_EQ(font->starts[c], 2 * pixel) << "code " << c;
            pixel += font->widths[c] * font->height;
        }
        // The packed form spends one bit a pixel and rounds up once for the whole font, not per
        // glyph: 9 pixels in all would need 2 bytes.
        EXPECT_EQ(zb_deffontsize[f], (pixel + 7) / 8);
        EXPECT_EQ(zb_deffontsize[f], zb_text_packedsize[f]);
    }
    int32_t total = 0;
    for (int f = 0; f < ZB_NDEFFONTS; f++) total += zb_deffontsize[f];
    EXPECT_LT(total, 5 * 1024);
}

// Reads the text art of a font: code -> rows.
std::vector<std::vector<std::string>> ReadArt(int f) {
    std::vector<std::vector<std::string>> art(256);
    std::ifstream in(std::string(TUMBLE_SOURCE_DIR) + "/assets/fonts/font" + std::to_string(f) + ".txt");
    std::string line;
    int height = 0;
    // The height line has to come before the first char line, because it sets how many rows each
    // glyph reads. Those rows are consumed by the inner loop, so art is never taken for a keyword.
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "height") words >> height;
        if (word != "char") continue;
        int code = 0;
        words >> code;
        for (int r = 0; r < height && std::getline(in, line); r++) art[code].push_back(line);
    }
    return art;
}

// Every pixel of every expanded glyph is the ink or background of its text art.
TEST_F(Fonts, ExpandedGlyphsAreTheTextArt) {
    for (int f = 0; f < ZB_NDEFFONTS; f++) {
        SCOPED_TRACE(testing::Message() << "font " << f);
        auto art = ReadArt(f);
        const ZB_Font* font = zb_fonts[f];
        for (int c = 0; c < 256; c++) {
            int w = font->widths[c];
            if (w == 0) continue;
            // A missing file or one that ends early gives too few rows, and this stops the test
            // before they are indexed.
            ASSERT_EQ((int)art[c].size(), font->height) << "code " << c;
            // The offset is added to a byte pointer before the cast; added to a 16-bit pointer it
            // would count double.
            const uint16_t* g = (const uint16_t*)((const uint8_t*)font->pixels + font->starts[c]);
            // Rows are packed without padding, so the stride is the glyph's own width: in a glyph
            // 5 wide, row 2 column 3 is g[13].
            for (int r = 0; r < font->height; r++)
                for (int x = 0; x < w; x++)
                    ASSERT_EQ(g[r * w + x], art[c][r][x] == '#' ? 0xFFFF : 0x0000)
                        << "code " << c << " row " << r << " col " << x;
        }
    }
}

TEST_F(Fonts, EveryGlyphButTheSpaceHasInk) {
    for (int f = 0; f < ZB_NDEFFONTS; f++) {
        const ZB_Font* font = zb_fonts[f];
        for (int c = 33; c < 256; c++) {
            int n = font->widths[c] * font->height;
            const uint16_t* g = (const uint16_t*)((const uint8_t*)font->pixels + font->starts[c]);
            bool ink = false;
            for (int i = 0; i < n; i++) ink |= g[i] != 0;
            // Undefined codes have n = 0 and no ink, so both sides are false and they pass too.
            EXPECT_EQ(ink, n > 0) << "font " << f << " code " << c;
        }
    }
}

TEST_F(Fonts, CleanFontsFreesThemAndTheyComeBackOnUse) {
    zb_cleanfonts();
    for (int f = 0; f < ZB_NFONTS; f++) EXPECT_EQ(zb_fonts[f], nullptr);
    ZB_LoadTextBg(1);
    EXPECT_EQ(ZB_CreateTextEx(1, 0, 0, 0, 200, 100, "abc", 0xFFFF, 2, 32, 1, 0, 0, 0, 100), 3);
    ASSERT_NE(zb_fonts[2], nullptr);
    // Only the font the text asked for is expanded again; the others stay null.
    EXPECT_EQ(zb_fonts[1], nullptr);
    ZB_ResetTextBg(1);
}

// Draws each font's character set and a sample line into the 240 x 320 buffer.
TEST_F(Fonts, Sheet) {
    const char* path = getenv("TUMBLE_FONT_SHEET");
    if (!path) GTEST_SKIP() << "set TUMBLE_FONT_SHEET=FILE.png to draw the fonts";
    for (uint16_t& p : zb_truebuffer) p = 0x2104;
    zb_truewindow[0] = {0, 0, ZB_WIDTH - 1, ZB_MAXHEIGHT - 1};
    ZB_LoadTextBg(1);
    int y = 2, slot = 0;
    for (int f = 0; f < ZB_NDEFFONTS; f++) {
        std::string set;
        // Starts after the space, which would be invisible here; the sample line brings its own.
        for (int c = 33; c < 256; c++)
            if (zb_fonts[f]->widths[c]) set += (char)c;
        set += " Draw a box. The quick brown fox jumps over the lazy dog.";
        int16_t n = ZB_CreateTextEx(1, (uint8_t)slot++, 2, (int16_t)y, 237, 318, set.c_str(), 0xFFFF, (uint8_t)f,
                                    32, 1, 0, 0, 0, 1000);
        ASSERT_GT(n, 0);
        // The entry after the last letter holds the end position, so the next font starts 4 pixels
        // below the last line even when the text wrapped.
        y = ZB_LetterPos.letter[n].y + zb_fonts[f]->height + 4;
    }
    ZB_ShowTextBg(1);
    Test_WritePng(path, zb_truebuffer, ZB_WIDTH, ZB_MAXHEIGHT, ZB_WIDTH);
    ZB_ResetTextBg(1);
}

}  // namespace
