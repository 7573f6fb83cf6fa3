#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ZBlib.h"
#include "assets.h"

namespace {

// ---------------------------------------------------------------------------------
// Fixtures: GIF streams made here with giflib's encoder.
// ---------------------------------------------------------------------------------

struct Frame {
    int left = 0, top = 0, w = 0, h = 0;
    std::vector<uint8_t> pixels;  // w x h indices, row by row
    bool interlace = false;
    std::vector<GifColorType> local;  // empty = use the global map
    int delay = -1;                   // -1 = no graphics control extension
};

struct Picture {
    int sw = 0, sh = 0;
    std::vector<GifColorType> global;
    std::vector<Frame> frames;
};

int Append(GifFileType* f, const GifByteType* data, int n) {
    auto* out = (std::vector<uint8_t>*)f->UserData;
    out->insert(out->end(), data, data + n);
    return n;
}

ColorMapObject* Map(const std::vector<GifColorType>& colours) {
    if (colours.empty()) return nullptr;
    int n = 2;
    while (n < (int)colours.size()) n *= 2;
    std::vector<GifColorType> padded(colours);
    padded.resize(n, GifColorType{0, 0, 0});
    return GifMakeMapObject(n, padded.data());
}

std::vector<uint8_t> Encode(const Picture& p) {
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* f = EGifOpen(&out, Append, &error);
    EXPECT_NE(f, nullptr);
    EGifSetGifVersion(f, true);
    ColorMapObject* global = Map(p.global);
    EXPECT_EQ(EGifPutScreenDesc(f, p.sw, p.sh, 8, 0, global), GIF_OK);
    GifFreeMapObject(global);
    for (const Frame& fr : p.frames) {
        if (fr.delay >= 0) {
            const GifByteType gce[4] = {0, (GifByteType)(fr.delay & 255), (GifByteType)(fr.delay >> 8), 0};
            EXPECT_EQ(EGifPutExtension(f, GRAPHICS_EXT_FUNC_CODE, 4, gce), GIF_OK);
        }
        ColorMapObject* local = Map(fr.local);
        EXPECT_EQ(EGifPutImageDesc(f, fr.left, fr.top, fr.w, fr.h, fr.interlace, local), GIF_OK);
        GifFreeMapObject(local);
        // An interlaced image is delivered in pass order: the encoder writes rows as given.
        std::vector<int> order;
        if (fr.interlace) {
            const int offset[4] = {0, 4, 2, 1}, jump[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; pass++)
                for (int r = offset[pass]; r < fr.h; r += jump[pass]) order.push_back(r);
        } else {
            for (int r = 0; r < fr.h; r++) order.push_back(r);
        }
        for (int r : order) {
            std::vector<GifPixelType> row(fr.pixels.begin() + r * fr.w, fr.pixels.begin() + (r + 1) * fr.w);
            EXPECT_EQ(EGifPutLine(f, row.data(), fr.w), GIF_OK);
        }
    }
    EXPECT_EQ(EGifCloseFile(f, &error), GIF_OK);
    return out;
}

// A 4 x 3 picture over four colours; (255, 128, 8) converts to 0xFC01.
const std::vector<GifColorType> kColours = {{0, 0, 0}, {255, 255, 255}, {255, 128, 8}, {255, 0, 255}};
const uint16_t kRgb565[] = {0x0000, 0xFFFF, 0xFC01, 0xF81F};
const std::vector<uint8_t> kIndices = {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 2, 2};

Picture Small() {
    Picture p;
    p.sw = 4, p.sh = 3;
    p.global = kColours;
    Frame f;
    f.w = 4, f.h = 3;
    f.pixels = kIndices;
    p.frames.push_back(f);
    return p;
}

// ---------------------------------------------------------------------------------
// DecodeGif
// ---------------------------------------------------------------------------------

TEST(DecodeGif, EightBitIndicesAndPalette) {
    std::vector<uint8_t> gif = Encode(Small());
    std::vector<uint8_t> dest(12, 0xEE);
    uint16_t palette[256];
    for (uint16_t& c : palette) c = 0x1234;
    ASSERT_EQ(DecodeGif(gif.data(), gif.size(), dest.data(), palette, 0, 4), 0);
    EXPECT_EQ(dest, kIndices);
    for (int i = 0; i < 4; i++) EXPECT_EQ(palette[i], kRgb565[i]) << i;
    EXPECT_EQ(palette[4], 0x1234);  // beyond the map's colours: untouched
    EXPECT_EQ(GifBits, 0);
}

TEST(DecodeGif, SixteenBitPixelsWithStride) {
    std::vector<uint8_t> gif = Encode(Small());
    const int stride = 6;
    std::vector<uint16_t> dest(stride * 3, 0xAAAA);
    ASSERT_EQ(DecodeGif(gif.data(), gif.size(), dest.data(), nullptr, 1, stride), 0);
    for (int y = 0; y < 3; y++) {
        for (int x = 0; x < 4; x++) EXPECT_EQ(dest[y * stride + x], kRgb565[kIndices[y * 4 + x]]) << x << "," << y;
        EXPECT_EQ(dest[y * stride + 4], 0xAAAA);
        EXPECT_EQ(dest[y * stride + 5], 0xAAAA);
    }
    for (int i = 0; i < 4; i++) EXPECT_EQ(zb_gif_pal[i], kRgb565[i]);
    EXPECT_EQ(GifBits, 1);
}

TEST(DecodeGif, InterlacedEqualsPlain) {
    Picture p;
    p.sw = 3, p.sh = 16;
    p.global = kColours;
    Frame f;
    f.w = 3, f.h = 16;
    for (int r = 0; r < 16; r++)
        for (int c = 0; c < 3; c++) f.pixels.push_back((uint8_t)((r * 3 + c + r / 4) % 4));
    p.frames.push_back(f);
    std::vector<uint8_t> plain = Encode(p);
    p.frames[0].interlace = true;
    std::vector<uint8_t> interlaced = Encode(p);
    ASSERT_NE(plain, interlaced);

    std::vector<uint8_t> a(48), b(48);
    uint16_t palette[256];
    ASSERT_EQ(DecodeGif(plain.data(), plain.size(), a.data(), palette, 0, 3), 0);
    ASSERT_EQ(DecodeGif(interlaced.data(), interlaced.size(), b.data(), palette, 0, 3), 0);
    EXPECT_EQ(a, f.pixels);
    EXPECT_EQ(b, f.pixels);
    std::vector<uint16_t> c(48);
    ASSERT_EQ(DecodeGif(interlaced.data(), interlaced.size(), c.data(), nullptr, 1, 3), 0);
    for (int i = 0; i < 48; i++) EXPECT_EQ(c[i], kRgb565[f.pixels[i]]);
}

// A frame smaller than the screen lands at its own place with its own colours;
// the rest of the destination is not touched.
TEST(DecodeGif, FramePlacementAndLocalColours) {
    Picture p;
    p.sw = 40, p.sh = 30;
    p.global = kColours;
    Frame f;
    f.left = 10, f.top = 20, f.w = 3, f.h = 2;
    f.pixels = {1, 2, 3, 0, 1, 2};
    f.local = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {8, 8, 8}};
    p.frames.push_back(f);
    std::vector<uint8_t> gif = Encode(p);
    std::vector<uint16_t> dest(40 * 30, 0x5555);
    ASSERT_EQ(DecodeGif(gif.data(), gif.size(), dest.data(), nullptr, 1, 40), 0);
    const uint16_t local[] = {0x001F, 0x07E0, 0xF800, 0x0841};
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 40; x++) {
            bool inside = x >= 10 && x < 13 && y >= 20 && y < 22;
            uint16_t expected = inside ? local[f.pixels[(y - 20) * 3 + x - 10]] : 0x5555;
            ASSERT_EQ(dest[y * 40 + x], expected) << x << "," << y;
        }
}

// The graphics control extension counts frames; with the default playback bounds
// the first one stops playback, and a delay of 0 lets the decode finish.
TEST(DecodeGif, ControlExtensionCountsFrames) {
    Picture p = Small();
    p.frames[0].delay = 0;
    std::vector<uint8_t> gif = Encode(p);
    std::vector<uint8_t> dest(12);
    uint16_t palette[256];
    ASSERT_EQ(DecodeGif(gif.data(), gif.size(), dest.data(), palette, 0, 4), 0);
    EXPECT_EQ(dest, kIndices);
    EXPECT_EQ(ZB_GifInfo.count, 1);
    EXPECT_EQ(ZB_GifInfo.state, 0);
    EXPECT_EQ(ZB_GifInfo.speed, 1.0f);

    ASSERT_EQ(DecodeGif(Encode(Small()).data(), Encode(Small()).size(), dest.data(), palette, 0, 4), 0);
    EXPECT_EQ(ZB_GifInfo.count, 0);
    EXPECT_EQ(ZB_GifInfo.state, 1);
}

// A delay on the first frame: playback is already stopped by then, so the decode ends
// after one refresh, before any image, and that is not a failure.
TEST(DecodeGif, DelayOnStoppedPlaybackEndsDecode) {
    Picture p = Small();
    p.frames[0].delay = 10;
    std::vector<uint8_t> gif = Encode(p);
    std::vector<uint8_t> dest(12, 0xEE);
    uint16_t palette[256];
    ASSERT_EQ(DecodeGif(gif.data(), gif.size(), dest.data(), palette, 0, 4), 0);
    EXPECT_EQ(dest, std::vector<uint8_t>(12, 0xEE));
    EXPECT_EQ(ZB_GifInfo.count, 1);
    EXPECT_EQ(ZB_GifInfo.state, 0);
}

// A destination with guard cells after it: a failed decode may have written part of
// the screen area, but never the guard.
struct Guarded {
    std::vector<uint16_t> cells;
    size_t area;
    explicit Guarded(size_t n) : cells(n + 64, 0xBEEF), area(n) {}
    bool GuardIntact() const {
        for (size_t i = area; i < cells.size(); i++)
            if (cells[i] != 0xBEEF) return false;
        return true;
    }
};

TEST(DecodeGif, RefusesBadStreamsAndArguments) {
    std::vector<uint8_t> good = Encode(Small());
    Picture outside = Small();
    outside.frames[0].left = 2;  // 4 wide at 2 in a 4-wide screen
    Picture below = Small();
    below.frames[0].top = 1;
    Picture wide;
    wide.sw = 2049, wide.sh = 1;
    wide.global = kColours;
    Frame row;
    row.w = 2049, row.h = 1;
    row.pixels.assign(2049, 1);
    wide.frames.push_back(row);
    std::vector<uint8_t> badsig = good;
    badsig[0] = 'X';

    struct Case {
        const char* what;
        std::vector<uint8_t> gif;
        uint8_t bits;
        int16_t stride;
    } cases[] = {
        {"frame right of the screen", Encode(outside), 0, 4},
        {"frame below the screen", Encode(below), 1, 4},
        {"16-bit row wider than the line buffer", Encode(wide), 1, 2049},
        {"stride narrower than the screen", good, 0, 3},
        {"not a GIF", badsig, 0, 4},
        {"no header", std::vector<uint8_t>(good.begin(), good.begin() + 12), 0, 4},
        {"unknown output mode", good, 2, 4},
    };
    for (const Case& c : cases) {
        Guarded dest(2049 * 3);
        uint16_t palette[256];
        EXPECT_NE(DecodeGif(c.gif.data(), c.gif.size(), dest.cells.data(), palette, c.bits, c.stride), 0) << c.what;
        EXPECT_TRUE(dest.GuardIntact()) << c.what;
    }
    uint16_t palette[256];
    EXPECT_NE(DecodeGif(good.data(), good.size(), nullptr, palette, 0, 4), 0);
    EXPECT_NE(DecodeGif(nullptr, 0, palette, palette, 0, 4), 0);
}

// Every truncation of a stream fails, without reading past the given size (the
// copy is exactly as long as the size) and without writing past the picture.
TEST(DecodeGif, EveryTruncationFails) {
    Picture p = Small();
    p.frames[0].delay = 0;
    std::vector<uint8_t> gif = Encode(p);
    for (size_t n = 0; n < gif.size(); n++) {
        std::vector<uint8_t> cut(gif.begin(), gif.begin() + n);
        for (uint8_t bits = 0; bits < 2; bits++) {
            Guarded dest(12);
            uint16_t palette[256];
            EXPECT_NE(DecodeGif(cut.data(), cut.size(), dest.cells.data(), palette, bits, 4), 0) << "length " << n;
            EXPECT_TRUE(dest.GuardIntact()) << "length " << n;
        }
    }
}

// The same for the program's own pictures, an 8 x 8 sprite and the full-width menu
// bar: every prefix, held in a block of exactly its length, fails in both modes
// without reading past the block or writing past the picture.
TEST(DecodeGif, EveryPrefixOfAnEmbeddedPictureFails) {
    for (const ZB_EmbeddedFile* file : {&asset_pin, &asset_menu_bar}) {
        const int16_t w = (int16_t)(file->data[6] | file->data[7] << 8);
        const size_t area = (size_t)w * (file->data[8] | file->data[9] << 8);
        uint16_t palette[256];
        Guarded whole(area);
        ASSERT_EQ(DecodeGif(file->data, file->size, whole.cells.data(), palette, 1, w), 0);
        for (size_t n = 0; n < file->size; n++) {
            std::vector<uint8_t> cut(file->data, file->data + n);
            for (uint8_t bits = 0; bits < 2; bits++) {
                Guarded dest(area);
                EXPECT_NE(DecodeGif(cut.data(), cut.size(), dest.cells.data(), palette, bits, w), 0) << "length " << n;
                EXPECT_TRUE(dest.GuardIntact()) << "length " << n;
            }
        }
    }
}

// Any single damaged byte either still decodes or fails; nothing lands outside the
// picture either way (header sizes are the screen the destination was made for).
TEST(DecodeGif, DamagedBytesStayInside) {
    std::vector<uint8_t> gif = Encode(Small());
    for (size_t i = 10; i < gif.size(); i++) {
        for (uint8_t flip : {0x01, 0x80, 0xFF}) {
            std::vector<uint8_t> bad = gif;
            bad[i] ^= flip;
            for (uint8_t bits = 0; bits < 2; bits++) {
                Guarded dest(12);
                uint16_t palette[256];
                DecodeGif(bad.data(), bad.size(), dest.cells.data(), palette, bits, 4);
                EXPECT_TRUE(dest.GuardIntact()) << "byte " << i << " ^ " << (int)flip;
            }
        }
    }
}

// ---------------------------------------------------------------------------------
// Layers
// ---------------------------------------------------------------------------------

class GifLayers : public ::testing::Test {
protected:
    void SetUp() override { ZB_ResetBg(); }
    void TearDown() override { ZB_ResetBg(); }
};

TEST_F(GifLayers, SixteenBitLayer) {
    Picture p = Small();
    p.global[3] = {0, 0, 255};  // no key colour in this palette
    for (uint16_t& c : zb_gif_pal) c = 0;
    std::vector<uint8_t> gif = Encode(p);
    ZB_BgLoadGif16bit(15, gif.data(), gif.size());
    const ZB_Bg& bg = zb_bg[15];
    ASSERT_EQ(bg.active, 1);
    EXPECT_EQ(bg.type, 3);
    EXPECT_EQ(bg.format, 2);
    EXPECT_EQ(bg.width, 4);
    EXPECT_EQ(bg.height, 3);
    EXPECT_EQ(bg.prio, 15);
    EXPECT_EQ(bg.alpha, 32);
    EXPECT_EQ(bg.opaque, 1);
    const uint16_t* px = (const uint16_t*)bg.data;
    EXPECT_EQ(px[2], 0xFC01);
    EXPECT_EQ(px[3], 0x001F);

    // With the key colour in the palette the layer is drawn with it transparent.
    gif = Encode(Small());
    ZB_BgLoadGif16bit(15, gif.data(), gif.size());
    EXPECT_EQ(zb_bg[15].opaque, 0);
    px = (const uint16_t*)zb_bg[15].data;
    for (int i = 0; i < 12; i++) EXPECT_EQ(px[i], kRgb565[kIndices[i]]);
}

TEST_F(GifLayers, EightBitLayer) {
    std::vector<uint8_t> gif = Encode(Small());
    ZB_BgLoadGif(4, gif.data(), gif.size());
    const ZB_Bg& bg = zb_bg[4];
    ASSERT_EQ(bg.active, 1);
    EXPECT_EQ(bg.type, 3);
    EXPECT_EQ(bg.format, 1);
    EXPECT_EQ(bg.width, 4);
    EXPECT_EQ(bg.height, 3);
    EXPECT_EQ(bg.opaque, 0);  // index 3 is the key colour
    EXPECT_EQ(std::vector<uint8_t>((const uint8_t*)bg.data, (const uint8_t*)bg.data + 12), kIndices);
    for (int i = 0; i < 4; i++) EXPECT_EQ(bg.palette[i], kRgb565[i]);
    EXPECT_EQ(bg.palette[200], 0);  // colours the GIF does not define are black

    Picture p = Small();
    p.global[3] = {0, 0, 255};
    gif = Encode(p);
    ZB_BgLoadGif(4, gif.data(), gif.size());
    EXPECT_EQ(zb_bg[4].opaque, 1);
}

// A stream that fails leaves the layer exactly as it was.
TEST_F(GifLayers, FailedLoadKeepsLayer) {
    std::vector<uint8_t> gif = Encode(Small());
    ZB_BgLoadGif16bit(15, gif.data(), gif.size());
    ZB_BgLoadGif(4, gif.data(), gif.size());
    void* data15 = zb_bg[15].data;
    void* data4 = zb_bg[4].data;
    std::vector<uint8_t> cut(gif.begin(), gif.end() - 3);
    ZB_BgLoadGif16bit(15, cut.data(), cut.size());
    ZB_BgLoadGif(4, cut.data(), cut.size());
    EXPECT_EQ(zb_bg[15].data, data15);
    EXPECT_EQ(zb_bg[4].data, data4);
    EXPECT_EQ(((const uint16_t*)zb_bg[15].data)[2], 0xFC01);

    ZB_BgLoadGif16bit(7, cut.data(), cut.size());
    EXPECT_EQ(zb_bg[7].active, 0);
}

// ---------------------------------------------------------------------------------
// Sprite images
// ---------------------------------------------------------------------------------

class GifSprites : public ::testing::Test {
protected:
    void SetUp() override { zb_cleanspritealloc(); }
    void TearDown() override { zb_cleanspritealloc(); }
};

Picture Sprite(int w, int h, std::vector<uint8_t> pixels, std::vector<GifColorType> colours) {
    Picture p;
    p.sw = w, p.sh = h;
    p.global = colours;
    Frame f;
    f.w = w, f.h = h;
    f.pixels = pixels;
    p.frames.push_back(f);
    return p;
}

TEST_F(GifSprites, TransparencyRuns) {
    // Rows (key, solid, key) and (solid, solid, solid), the key at index 0.
    std::vector<uint8_t> gif = Encode(Sprite(3, 2, {0, 1, 0, 1, 2, 1}, {{255, 0, 255}, {255, 255, 255}, {0, 0, 0}}));
    ZB_Sprite* s = ZB_GifToSprite(gif.data(), gif.size());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind, 1);
    EXPECT_EQ(s->width, 3);
    EXPECT_EQ(s->height, 2);
    EXPECT_EQ(s->opaque, 0);
    EXPECT_EQ(s->mask, nullptr);
    const uint8_t runs[] = {1, 1, 1, 0, 3, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(s->runs, runs, sizeof runs), 0);
    EXPECT_EQ(s->rowstart[0], 0);
    EXPECT_EQ(s->rowstart[1], 3);
    EXPECT_EQ(zb_nsprite_alloc, 1);
    EXPECT_EQ(zb_sprite_alloc[0], s);
}

// The key colour moves to index 0; the pixels follow their colours.
TEST_F(GifSprites, KeyColourMovesToIndexZero) {
    std::vector<GifColorType> colours = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 0},
                                         {0, 255, 255}, {255, 0, 255}, {8, 8, 8}, {255, 255, 255}};
    std::vector<uint8_t> pixels = {0, 5, 1, 5, 0, 7};
    std::vector<uint8_t> gif = Encode(Sprite(3, 2, pixels, colours));
    ZB_Sprite* s = ZB_GifToSprite(gif.data(), gif.size());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->palette[0], 0xF81F);
    EXPECT_EQ(s->palette[5], 0x001F);  // the colour that was at index 0
    EXPECT_EQ(s->palette[1], 0x07E0);
    const uint8_t* data = (const uint8_t*)s->data;
    const uint8_t expected[] = {5, 0, 1, 0, 5, 7};
    EXPECT_EQ(std::memcmp(data, expected, 6), 0);
    // The same colour at every pixel as before.
    for (int i = 0; i < 6; i++) {
        const GifColorType& c = colours[pixels[i]];
        EXPECT_EQ(s->palette[data[i]], ((c.Red >> 3) << 11) | ((c.Green >> 2) << 5) | (c.Blue >> 3));
    }
    const uint8_t runs[] = {0, 1, 1, 1, 1, 2, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(s->runs, runs, sizeof runs), 0);
    EXPECT_EQ(s->rowstart[1], 4);
}

TEST_F(GifSprites, OpaqueAndTooWide) {
    // No key colour: opaque, no runs; width is then no limit.
    std::vector<uint8_t> wide(300 * 2, 1);
    std::vector<uint8_t> gif = Encode(Sprite(300, 2, wide, {{0, 0, 0}, {255, 255, 255}}));
    ZB_Sprite* s = ZB_GifToSprite(gif.data(), gif.size());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->opaque, 1);
    EXPECT_EQ(s->runs, nullptr);
    EXPECT_EQ(s->rowstart, nullptr);

    // With the key colour, runs cannot describe rows of more than 255 pixels: refused.
    gif = Encode(Sprite(256, 2, std::vector<uint8_t>(512, 1), {{255, 0, 255}, {255, 255, 255}}));
    EXPECT_EQ(ZB_GifToSprite(gif.data(), gif.size()), nullptr);
    gif = Encode(Sprite(255, 2, std::vector<uint8_t>(510, 1), {{255, 0, 255}, {255, 255, 255}}));
    EXPECT_NE(ZB_GifToSprite(gif.data(), gif.size()), nullptr);
    EXPECT_EQ(zb_nsprite_alloc, 2);

    // Nor more than 65,535 run bytes: 255 wide, alternating pixels, 600 rows.
    std::vector<uint8_t> stripes(255 * 600);
    for (size_t i = 0; i < stripes.size(); i++) stripes[i] = (uint8_t)(i & 1);
    gif = Encode(Sprite(255, 600, stripes, {{255, 0, 255}, {255, 255, 255}}));
    EXPECT_EQ(ZB_GifToSprite(gif.data(), gif.size()), nullptr);
    EXPECT_EQ(zb_nsprite_alloc, 2);
}

TEST_F(GifSprites, DamagedStreamsAndFullRegistry) {
    std::vector<uint8_t> gif = Encode(Sprite(3, 2, {0, 1, 0, 1, 1, 1}, {{255, 0, 255}, {255, 255, 255}}));
    for (size_t n = 0; n < gif.size(); n++) EXPECT_EQ(ZB_GifToSprite(gif.data(), n), nullptr) << "length " << n;
    EXPECT_EQ(zb_nsprite_alloc, 0);

    uint16_t saved = zb_nsprite_alloc;
    zb_nsprite_alloc = 2048;  // pretend the registry is full
    EXPECT_EQ(ZB_GifToSprite(gif.data(), gif.size()), nullptr);
    EXPECT_EQ(zb_nsprite_alloc, 2048);
    zb_nsprite_alloc = saved;
}

}  // namespace
