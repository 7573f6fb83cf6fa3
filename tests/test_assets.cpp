// The embedded pictures: each one a complete GIF of the size and frame count the menu
// bar and the save pages draw from.
#include <cstring>
#include <gif_lib.h>
#include <gtest/gtest.h>

#include "assets.h"

namespace {

struct PictureCase {
    const char* name;
    const ZB_EmbeddedFile* file;
    int width, height, frames;
};

const PictureCase kPictures[] = {
    {"menu_bar", &asset_menu_bar, 240, 48, 1},
    {"menu_tabicons", &asset_menu_tabicons, 24, 144, 6},
    {"menu_move", &asset_menu_move, 24, 144, 6},
    {"menu_plot", &asset_menu_plot, 24, 192, 8},
    {"menu_save", &asset_menu_save, 24, 144, 6},
    {"menu_play", &asset_menu_play, 24, 96, 4},
    {"menu_secondary", &asset_menu_secondary, 24, 96, 4},
    {"menu_scrollbar", &asset_menu_scrollbar, 8, 48, 1},
    {"menu_gravity", &asset_menu_gravity, 22, 44, 2},
    {"numbers", &asset_numbers, 7, 99, 11},
    {"quit", &asset_quit, 24, 24, 1},
    {"pin", &asset_pin, 8, 8, 1},
    {"save_back", &asset_save_back, 240, 320, 1},
    {"save_buttons", &asset_save_buttons, 24, 48, 2},
    {"newfile", &asset_newfile, 40, 45, 1},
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

INSTANTIATE_TEST_SUITE_P(Embedded, Pictures, testing::ValuesIn(kPictures),
                         [](const testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

}  // namespace
