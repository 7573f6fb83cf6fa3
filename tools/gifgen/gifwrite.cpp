// GIF output through giflib's encoder.
#include "picture.h"

#include <filesystem>
#include <gif_lib.h>

bool GG_WriteGif(const GG_Picture& picture, const std::string& path)
{
    // A full table: the decoder converts all of it, so no stale entry of an earlier
    // decode can survive and pose as the key colour.
    GifColorType table[256] = {};
    for (size_t i = 0; i < picture.colours.size() && i < 256; i++) {
        table[i].Red = uint8_t(picture.colours[i] >> 16);
        table[i].Green = uint8_t(picture.colours[i] >> 8);
        table[i].Blue = uint8_t(picture.colours[i]);
    }
    bool keyed = !picture.colours.empty() && picture.colours[0] == GG_KEY;

    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif) return false;
    EGifSetGifVersion(gif, true);
    ColorMapObject* map = GifMakeMapObject(256, table);
    bool ok = map && EGifPutScreenDesc(gif, picture.width, picture.height, 8, 0, map) == GIF_OK;

    // Graphics control: no disposal, delay 0, transparent index 0 for keyed pictures.
    GifByteType control[4] = {GifByteType(keyed ? 1 : 0), 0, 0, 0};
    ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK;
    ok = ok && EGifPutImageDesc(gif, 0, 0, picture.width, picture.height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < picture.height; y++) {
        GifPixelType* row = const_cast<GifPixelType*>(&picture.pixels[size_t(y) * picture.width]);
        ok = EGifPutLine(gif, row, picture.width) == GIF_OK;
    }
    if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    GifFreeMapObject(map);
    // giflib creates the file for its owner only; the pictures are ordinary sources.
    std::error_code ignored;
    namespace fs = std::filesystem;
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read, ignored);
    return ok;
}
