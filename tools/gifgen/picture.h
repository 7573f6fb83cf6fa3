// gifgen: the program's pictures, read from their text sources and written as GIF files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The transparent key of sprite pictures: magenta, RGB565 0xF81F once loaded.
constexpr uint32_t GG_KEY = 0xFF00FF;

struct GG_Picture {
    std::string name;
    int width = 0, height = 0;            // the whole strip
    int framew = 0, frameh = 0;           // one frame; frames are stacked vertically
    std::vector<uint32_t> colours;        // 0xRRGGBB by palette index; index 0 is the key, or unused
    std::vector<uint8_t> pixels;          // width * height palette indices, row by row
};

// Reads one source file; on failure returns false and says why in *error ("FILE:LINE: what").
bool GG_Load(const std::string& path, GG_Picture* picture, std::string* error);

// Writes the picture as a GIF89a file with a 256-entry colour table and one graphics
// control extension (delay 0; index 0 transparent when the picture uses the key).
bool GG_WriteGif(const GG_Picture& picture, const std::string& path);

// An RGB PNG of 0xRRGGBB pixels, in memory; empty when libpng fails.
std::vector<uint8_t> GG_EncodePng(int width, int height, const std::vector<uint32_t>& rgb);

// Writes an RGB PNG; used by the preview sheets and the icons.
bool GG_WritePng(const std::string& path, int width, int height, const std::vector<uint32_t>& rgb);
