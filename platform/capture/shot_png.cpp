// PNG shots through libpng, encoded into memory and written in one piece.
#include <png.h>

#include "capture.h"
#include "shot.h"

// libpng hands over its output in pieces; the io pointer is the vector that Shot_EncodePng
// registered, so the pieces gather there in file order.
static void Append(png_structp png, png_bytep data, png_size_t size) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + size);
}

// Memory needs no flushing, but with a null flush function libpng would fall back to its own,
// which treats the io pointer as a FILE.
static void Flush(png_structp) {}

// The rows are expanded into `row`, made by the caller: nothing that needs freeing
// lives in this frame, which libpng's error jump leaves.
static bool Encode(png_structp png, png_infop info, const uint16_t* picture, int32_t width, int32_t height,
                   std::vector<png_byte>& row) {
    // An error in any libpng call below jumps back here, and setjmp then returns nonzero.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < height; y++) {
        for (int32_t x = 0; x < width; x++) {
            uint32_t rgb = Capture_Rgb(picture[(size_t)y * width + x]);
            // Three bytes a pixel, red first: x = 2 fills bytes 6 to 8.
            png_byte* out = &row[(size_t)x * 3];
            out[0] = (png_byte)(rgb >> 16);
            out[1] = (png_byte)(rgb >> 8);
            out[2] = (png_byte)rgb;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    return true;
}

std::vector<uint8_t> Shot_EncodePng(const uint16_t* picture, int32_t width, int32_t height) {
    std::vector<uint8_t> bytes;
    std::vector<png_byte> row((size_t)width * 3);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info) png_set_write_fn(png, &bytes, Append, Flush);
    bool ok = info && Encode(png, info, picture, width, height, row);
    // Reached after success and failure alike, since Encode returns even after an error jump.
    png_destroy_write_struct(&png, info ? &info : nullptr);
    // A failed encode can leave part of a file behind; clearing it makes empty the one sign of
    // failure, which Shot_WritePng tests.
    if (!ok) bytes.clear();
    return bytes;
}

bool Shot_WritePng(const char* path, const uint16_t* picture, int32_t width, int32_t height, std::string* error) {
    std::vector<uint8_t> bytes = Shot_EncodePng(picture, width, height);
    if (bytes.empty()) {
        *error = "cannot encode the picture";
        return false;
    }
    return Capture_WriteFile(path, bytes.data(), bytes.size(), error);
}
