// The canvas's RGBA copy of the picture (web_rgba.cpp).
#pragma once

#include <cstdint>

#include "backend.h"

// Makes the copy for a new window's picture of `width` × `height` (all 0, black) and
// returns it, `width` words a row.
uint32_t* Web_OpenRgba(int32_t width, int32_t height);

// The port's update: copies the pixels of `area` in which `source` differs into the
// picture (`width` pixels a row), converts them into the copy and narrows `area` to
// their bounding box; false, with nothing changed, when none differs.
bool Web_UpdateRgba(uint16_t* picture, const uint16_t* source, int32_t width, BackendRect* area);
