// The console's formats with any format text at any cell.
// Input: u16 x, u16 y, 8 doubles for the %f conversions, then the format.
//
// The arguments are 8 doubles (they fill the floating-point argument registers) and
// then only string pointers, and the format keeps at most 32 '%', so whatever the
// conversions ask for, each reads a valid value: a number of any bit pattern for %f,
// a string for %s, some integer for %d and %x.
#include <cstring>
#include <string>

#include "ZBlib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started;
    if (!started) {
        ZB_Init();
        ZB_InitDebug(4);
        started = true;
    }
    if (size < 68) return 0;
    uint16_t x = (uint16_t)(data[0] | data[1] << 8);
    uint16_t y = (uint16_t)(data[2] | data[3] << 8);
    double d[8];
    memcpy(d, data + 4, sizeof d);
    std::string format((const char*)data + 68, size - 68);
    size_t percents = 0;
    for (size_t i = 0; i < format.size(); i++)
        if (format[i] == '%' && ++percents > 32) format.resize(i);

    const char* s = "str";
    ZB_DebugText(x, y, format.c_str(), d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], s, s, s, s, s, s, s, s, s,
                 s, s, s, s, s, s, s, s, s, s, s, s, s, s, s, s, s, s, s, s, s, s, s);
    zb_whenrefresh(0, 1023);
    if ((x ^ y) & 1) ZB_ResetDebugText();
    return 0;
}
