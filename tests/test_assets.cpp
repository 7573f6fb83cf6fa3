// The embedded pictures: each one a complete GIF of the size and frame count the menu
// bar and the save pages draw from, transparent exactly where it shows the key colour,
// and with pressed frames that are darker looks of their normal frames.
#include <cstring>
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <vector>

#include "ZBlib.h"
#include "assets.h"

namespace {

struct PictureCase {
    const char* name;
    const ZB_EmbeddedFile* file;
    int width, height, frames;
    // Cut out: every frame's bottom corners show what lies behind. The others cover
    // their whole rectangle (the bar's background, the readout digits, the save
    // page and the New File tile, which is copied into the page's pixels).
    bool cutout;
};

const PictureCase kPictures[] = {
    {"menu_bar", &asset_menu_bar, 240, 48, 1, false},
    {"menu_tabicons", &asset_menu_tabicons, 24, 144, 6, true},
    {"menu_move", &asset_menu_move, 24, 144, 6, true},
    {"menu_plot", &asset_menu_plot, 24, 192, 8, true},
    {"menu_polygon", &asset_menu_polygon, 24, 48, 2, true},
    {"menu_save", &asset_menu_save, 24, 144, 6, true},
    {"menu_play", &asset_menu_play, 24, 96, 4, true},
    {"menu_secondary", &asset_menu_secondary, 24, 96, 4, true},
    {"menu_scrollbar", &asset_menu_scrollbar, 8, 48, 1, true},
    {"menu_gravity", &asset_menu_gravity, 22, 44, 2, true},
    {"numbers", &asset_numbers, 7, 99, 11, false},
    {"quit", &asset_quit, 24, 24, 1, true},
    {"pin", &asset_pin, 8, 8, 1, true},
    {"save_back", &asset_save_back, 240, 320, 1, false},
    {"save_buttons", &asset_save_buttons, 24, 48, 2, true},
    {"newfile", &asset_newfile, 40, 45, 1, false},
};

// Reads from the embedded bytes and never past their end: a short read makes giflib fail.
struct MemoryReader {
    const ZB_EmbeddedFile* file;
    size_t position;
};

int ReadMemory(GifFileType* gif, GifByteType* buffer, int length)
{
    MemoryReader* reader = static_cast<MemoryReader*>(gif->UserData);
    size_t left = reader->file->size - reader->position;
    size_t n = std::min(left, size_t(length));
    std::memcpy(buffer, reader->file->data + reader->position, n);
    reader->position += n;
    return int(n);
}

class Pictures : public testing::TestWithParam<PictureCase> {};

TEST_P(Pictures, IsACompleteGifOfItsSizeAndFrames)
{
    const PictureCase& c = GetParam();
    ASSERT_NE(c.file->data, nullptr);
    MemoryReader reader = {c.file, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, ReadMemory, &error);
    ASSERT_NE(gif, nullptr) << GifErrorString(error);
    EXPECT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);

    EXPECT_EQ(gif->SWidth, c.width);
    EXPECT_EQ(gif->SHeight, c.height);
    // The frames are stacked in one image that covers the whole picture.
    ASSERT_EQ(gif->ImageCount, 1);
    const GifImageDesc& image = gif->SavedImages[0].ImageDesc;
    EXPECT_EQ(image.Left, 0);
    EXPECT_EQ(image.Top, 0);
    EXPECT_EQ(image.Width, c.width);
    EXPECT_EQ(image.Height, c.height);
    EXPECT_EQ(c.height % c.frames, 0);
    EXPECT_EQ(reader.position, c.file->size) << "bytes after the end of the GIF";
    DGifCloseFile(gif, &error);
}

// The framework makes a pixel transparent by its colour (the key colour 0xF81F), a
// GIF viewer by the file's transparent index: the two must mark the same pixels, and
// a picture meant to cover its rectangle must have none.
TEST_P(Pictures, KeyColourMarksExactlyTheTransparentPixels)
{
    const PictureCase& c = GetParam();
    std::vector<uint16_t> pixels((size_t)c.width * c.height);
    uint16_t palette[256];
    ASSERT_EQ(DecodeGif(c.file->data, c.file->size, pixels.data(), palette, 1, (int16_t)c.width), 0);

    MemoryReader reader = {c.file, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, ReadMemory, &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    GraphicsControlBlock control = {};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, 0, &control);
    const SavedImage& image = gif->SavedImages[0];
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    int transparent = control.TransparentColor;
    if (transparent != NO_TRANSPARENT_COLOR) {
        ASSERT_LT(transparent, map->ColorCount);
        const GifColorType& key = map->Colors[transparent];
        EXPECT_EQ((std::vector<int>{key.Red, key.Green, key.Blue}), (std::vector<int>{255, 0, 255}));
    }
    size_t keyed = 0;
    for (size_t i = 0; i < pixels.size(); i++) {
        bool key = pixels[i] == zb_transpcolor;
        keyed += key;
        ASSERT_EQ(key, image.RasterBits[i] == transparent) << "pixel " << i % c.width << "," << i / c.width;
    }
    DGifCloseFile(gif, &error);

    if (!c.cutout) {
        EXPECT_EQ(keyed, 0u);
        return;
    }
    int frame_height = c.height / c.frames;
    for (int f = 0; f < c.frames; f++) {
        size_t bottom = (size_t)((f + 1) * frame_height - 1) * c.width;
        EXPECT_EQ(pixels[bottom], zb_transpcolor) << "frame " << f;
        EXPECT_EQ(pixels[bottom + c.width - 1], zb_transpcolor) << "frame " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Embedded, Pictures, testing::ValuesIn(kPictures),
                         [](const testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

// Brightness of an RGB565 pixel, each channel taken to 8 bits.
int Brightness(uint16_t p)
{
    return 299 * ((p >> 11) << 3) + 587 * (((p >> 5) & 63) << 2) + 114 * ((p & 31) << 3);
}

// A strip of 24 x 24 frames in pairs: the even frame the normal look, the odd one
// darker (pressed, or a closed tab). A pressed button is drawn pushed in by `push`
// pixels to the bottom right, so its pixels are compared with the normal ones that
// far up and left.
struct StripCase {
    const char* name;
    const ZB_EmbeddedFile* file;
    int frames, push;
};

TEST(PressedFrames, AreDarkerLooksOfTheirNormalFrames)
{
    const StripCase strips[] = {
        {"menu_move", &asset_menu_move, 6, 1},
        {"menu_plot", &asset_menu_plot, 8, 1},
        {"menu_polygon", &asset_menu_polygon, 2, 1},
        {"menu_save", &asset_menu_save, 6, 1},
        {"menu_tabicons", &asset_menu_tabicons, 6, 0},
    };
    for (const StripCase& s : strips) {
        std::vector<uint16_t> pixels((size_t)24 * 24 * s.frames);
        uint16_t palette[256];
        ASSERT_EQ(DecodeGif(s.file->data, s.file->size, pixels.data(), palette, 1, 24), 0) << s.name;
        auto at = [&](int frame, int x, int y) { return pixels[(size_t)(24 * frame + y) * 24 + x]; };
        for (int f = 0; f < s.frames; f += 2) {
            SCOPED_TRACE(std::string(s.name) + " frames " + std::to_string(f) + "/" + std::to_string(f + 1));
            int brighter = 0, darker = 0, compared = 0;
            for (int y = 1; y + s.push < 23; y++) {
                for (int x = 1; x + s.push < 23; x++) {
                    uint16_t normal = at(f, x, y), pressed = at(f + 1, x + s.push, y + s.push);
                    if (normal == zb_transpcolor || pressed == zb_transpcolor) continue;
                    compared++;
                    brighter += Brightness(pressed) > Brightness(normal);
                    darker += Brightness(pressed) < Brightness(normal);
                }
            }
            // The face darkens; the icon stays as it is; only a thin rim may light up.
            EXPECT_GT(darker, 2 * brighter);
            EXPECT_GE(100 * (compared - brighter), 85 * compared);
        }
    }
}

}  // namespace
