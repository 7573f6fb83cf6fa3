// A GIF stream through the three decoders: into a caller's buffer (both depths),
// into a sprite image and into a 16-bit layer.
#include <cstdlib>
#include <vector>

#include "ZBlib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started;
    if (!started) {
        ZB_Init();
        started = true;
    }

    // The destination is exactly the logical screen, as a caller sizes it, so any
    // write outside it is caught.
    if (size >= 10) {
        int32_t w = data[6] | data[7] << 8;
        int32_t h = data[8] | data[9] << 8;
        if (w > 0 && w <= 32767 && h > 0 && w * h <= (1 << 20)) {
            uint16_t palette[256];
            std::vector<uint8_t> bytes((size_t)(w * h));
            DecodeGif(data, size, bytes.data(), palette, 0, (int16_t)w);
            std::vector<uint16_t> pixels((size_t)(w * h));
            DecodeGif(data, size, pixels.data(), palette, 1, (int16_t)w);
        }
    }

    ZB_Sprite* sprite = ZB_GifToSprite(data, size);
    if (sprite) {
        ZB_CreateSprite(1, sprite, (int16_t)sprite->width, (int16_t)(sprite->height > 32767 ? 32767 : sprite->height),
                        120, 160);
        zb_whenrefresh(0, 1023);
        ZB_DeleteSpriteImage(sprite);
    }

    ZB_BgLoadGif16bit(5, data, size);
    zb_bg[5].prio = 10;
    zb_whenrefresh(0, 1023);
    ZB_BgDelete(5);
    return 0;
}
