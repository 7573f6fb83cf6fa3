// Text layout and drawing with any string, box, alignment, spacing, limit and font.
// Input: 16 bytes of settings, then the text.
#include <cstring>
#include <string>

#include "ZBlib.h"

static int16_t Get16(const uint8_t* p) { return (int16_t)(p[0] | p[1] << 8); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started;
    if (!started) {
        ZB_Init();
        ZB_LoadTextBg(1);
        started = true;
    }
    if (size < 16) return 0;
    int16_t x1 = Get16(data), y1 = Get16(data + 2), x2 = Get16(data + 4), y2 = Get16(data + 6);
    uint8_t font = data[8] % 6;  // 0..4 built in, 5 never loaded
    int8_t spacing = (int8_t)data[9];
    int8_t linegap = (int8_t)data[10];
    int8_t align = (int8_t)(data[11] % 5);
    uint8_t alpha = data[12] % 34;
    uint8_t window = data[13];
    int32_t maxlen = (int8_t)data[14] * 20;
    uint8_t slot = data[15];
    std::string text((const char*)data + 16, size - 16);  // may hold zero bytes: the text ends there

    ZB_CreateTextEx(1, slot, x1, y1, x2, y2, text.c_str(), 0xFFFF, font, alpha, spacing, linegap, align, window,
                    maxlen);
    zb_whenrefresh(0, 1023);
    ZB_ClearText(slot);
    return 0;
}
