// Shots: a window's RGB565 picture as an 8-bit RGB PNG, each pixel expanded as
// Capture_Rgb expands it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The PNG file's bytes; empty if libpng failed.
std::vector<uint8_t> Shot_EncodePng(const uint16_t* picture, int32_t width, int32_t height);

// Shot_EncodePng written as `path` through Capture_WriteFile.
bool Shot_WritePng(const char* path, const uint16_t* picture, int32_t width, int32_t height, std::string* error);
