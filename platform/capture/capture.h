// What shots and clips share: the expansion of an RGB565 pixel to 8 bits a channel,
// and writing a finished picture to its file without ever leaving half of it there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// 0xRRGGBB of an RGB565 pixel, the top bits repeated into the low ones so that full
// intensity stays 255.
inline uint32_t Capture_Rgb(uint16_t pixel) {
    uint32_t r = pixel >> 11, g = (pixel >> 5) & 63, b = pixel & 31;
    return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

// Writes `size` bytes as the file `path`: into a temporary file beside it, flushed to
// the disk, then renamed over the final name. On failure the temporary file is gone,
// whatever was under `path` before is untouched, and *error says why.
bool Capture_WriteFile(const char* path, const uint8_t* bytes, size_t size, std::string* error);
