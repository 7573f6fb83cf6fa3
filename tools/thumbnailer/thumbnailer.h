// tumble-thumbnailer: a scene file as a PNG picture for file managers, drawn by the
// program itself on the headless platform and scaled to the size asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#define THUMB_WIDTH 240   // the world area: the screen without the menu bar
#define THUMB_HEIGHT 272
#define THUMB_MAXSIZE 4096

// Draws the scene of a scene file's bytes as the program draws it once loaded, into
// THUMB_WIDTH x THUMB_HEIGHT RGB565 pixels. False (picture untouched) when the bytes
// are refused.
bool Thumb_Render(const uint8_t* data, size_t size, uint16_t* picture);

// The largest thumbnail of the world's shape within size x size: shrunk to fit, or
// grown by the largest whole factor that fits.
void Thumb_Fit(int32_t size, int32_t* width, int32_t* height);

// An RGB565 picture of w x h pixels scaled to width x height 0xRRGGBB pixels: a whole
// factor larger repeats each pixel; anything else averages the area each new pixel
// covers, in linear light, so that thin lines fade rather than vanish or flicker.
std::vector<uint32_t> Thumb_Scale(const uint16_t* picture, int32_t w, int32_t h, int32_t width, int32_t height);

// Writes the PNG bytes `png` as OUTPUT: into OUTPUT itself when it is a regular file
// (the same file, truncated, written and synced), as a new file made complete before
// it takes the name when nothing is there, and not at all when OUTPUT is anything else.
// False, with *error saying why, when nothing was written.
bool Thumb_WriteOutput(const std::string& path, const std::vector<uint8_t>& png, std::string* error);
