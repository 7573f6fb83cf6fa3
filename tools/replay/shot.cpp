// The screen as a PNG, as a replay's shot writes it.
#include <png.h>

#include <vector>

#include "replay.h"

// RGB565 to 8 bits a channel, the top bits repeated into the low ones so that
// full intensity stays 255.
static void ToRgb(uint16_t pixel, png_byte* rgb) {
    uint32_t r = pixel >> 11, g = (pixel >> 5) & 63, b = pixel & 31;
    rgb[0] = (png_byte)(r << 3 | r >> 2);
    rgb[1] = (png_byte)(g << 2 | g >> 4);
    rgb[2] = (png_byte)(b << 3 | b >> 2);
}

bool Replay_WritePng(const char* path, const uint16_t* picture, int32_t width, int32_t height) {
    FILE* file = fopen(path, "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row((size_t)width * 3);
    bool ok = png && info;
    if (ok && setjmp(png_jmpbuf(png))) ok = false;
    if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int32_t y = 0; y < height; y++) {
            for (int32_t x = 0; x < width; x++) ToRgb(picture[(size_t)y * width + x], &row[(size_t)x * 3]);
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    if (fclose(file) != 0) ok = false;
    return ok;
}
