// The clip encoder's palette for frames of more than 256 colours.
#pragma once

#include <cstdint>

// One colour of a frame: how many pixels have it, whether it lies in the steady area,
// and (set by the quantiser) the palette entry it is drawn with.
struct ClipColour {
    uint16_t pixel;  // RGB565
    uint32_t rgb;    // 0xRRGGBB, for the quantiser
    uint32_t count;
    bool steady;
    uint8_t index;
};

// Chooses at most `size` entries (0xRRGGBB) into palette[0..) for the n colours and sets
// each colour's index to first + its entry. Steady colours get exact entries, up to
// half the palette; the rest share the remaining entries by median cut. Returns the
// number of entries used.
int Clip_Quantise(ClipColour* colours, int n, int size, uint32_t* palette, int first);
