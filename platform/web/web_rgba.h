// The canvas's RGBA copy of the picture (web_rgba.cpp).
#pragma once

#include <cstdint>

#include "backend.h"

// Converts `area` of the RGB565 picture (`width` × `height`) into the RGBA copy and
// returns the copy, `width` words a row; the rest of the copy keeps what it had.
uint32_t* Web_ToRgba(const uint16_t* picture, int32_t width, int32_t height, BackendRect area);
