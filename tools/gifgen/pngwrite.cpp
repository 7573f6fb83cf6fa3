// PNG output for the preview sheets, the icons and the thumbnails.
#include "picture.h"

#include <cstdio>
#include <png.h>

// Encoding happens wholly in memory: GG_EncodePng hands libpng a byte vector as its io pointer,
// Encode feeds it one row at a time, and Append collects what libpng puts out. GG_WritePng opens
// its file only after that has worked, so a failed encoding leaves an existing file untouched.
static void Append(png_structp png, png_bytep data, png_size_t size)
{
    auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + size);
}

// Nothing to flush, but with a null here libpng would use its own flush, which takes the io
// pointer for a FILE*.
static void Flush(png_structp) {}

// The row buffer is the caller's: nothing that needs freeing lives in this frame,
// which libpng's error jump leaves.
static bool Encode(png_structp png, png_infop info, int width, int height, const std::vector<uint32_t>& rgb,
                   std::vector<png_byte>& row)
{
    // An error in a later libpng call of this function comes back here with a nonzero value.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            uint32_t c = rgb[size_t(y) * width + x];
            row[3 * x] = png_byte(c >> 16);
            row[3 * x + 1] = png_byte(c >> 8);
            row[3 * x + 2] = png_byte(c);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    return true;
}

std::vector<uint8_t> GG_EncodePng(int width, int height, const std::vector<uint32_t>& rgb)
{
    std::vector<uint8_t> bytes;
    std::vector<png_byte> row(size_t(width) * 3);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info) png_set_write_fn(png, &bytes, Append, Flush);
    bool ok = info && Encode(png, info, width, height, rgb, row);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    // Drops partial output, since empty is how callers recognise failure.
    if (!ok) bytes.clear();
    return bytes;
}

bool GG_WritePng(const std::string& path, int width, int height, const std::vector<uint32_t>& rgb)
{
    std::vector<uint8_t> bytes = GG_EncodePng(width, height, rgb);
    if (bytes.empty()) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closes even after a short write; fclose can itself fail on buffered data.
    return std::fclose(file) == 0 && written;
}
