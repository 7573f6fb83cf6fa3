// GIF image loading: in-memory GIF streams decoded through giflib into 8-bit
// indices or RGB565 pixels, layer bitmaps and sprite images with transparency runs.
//
// The stream's size is always known: the reader hands giflib at most what is left,
// so a truncated stream ends in a giflib error, and every frame must lie inside the
// logical screen, so nothing is written outside a destination of that size.
#include <gif_lib.h>

#include <cstdlib>
#include <cstring>

#include "ZBlib.h"

ZB_GifPlayback ZB_GifInfo = {0, 0, 0, 1.0f, 1};
uint16_t zb_gif_pal[256];
uint8_t GifBits;

static uint8_t LineBuf[2048];  // one row of indices in 16-bit mode
static const int16_t InterlacedOffset[4] = {0, 4, 2, 1};
static const int16_t InterlacedJumps[4] = {8, 8, 4, 2};

// Pictures the loaders accept: rows fit LineBuf, heights fit the layers' 16-bit
// sizes, and no more than 4 M pixels are allocated for one picture.
static const int32_t zb_gifmaxwidth = 2048;
static const int32_t zb_gifmaxheight = 32767;
static const int64_t zb_gifmaxpixels = 4 << 20;

struct zb_gifstream {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

static int readFunc(GifFileType* file, GifByteType* buffer, int length) {
    zb_gifstream* s = (zb_gifstream*)file->UserData;
    if (length <= 0) return 0;
    size_t n = s->size - s->pos;
    if ((size_t)length < n) n = (size_t)length;
    std::memcpy(buffer, s->data + s->pos, n);
    s->pos += n;
    return (int)n;
}

// The logical screen size, little-endian at offsets 6 and 8 of the header.
static bool zb_gifscreen(const uint8_t* gif, size_t size, int32_t* w, int32_t* h) {
    if (!gif || size < 13 || std::memcmp(gif, "GIF", 3) != 0) return false;
    *w = gif[6] | gif[7] << 8;
    *h = gif[8] | gif[9] << 8;
    return true;
}

static bool zb_gifloadable(int32_t w, int32_t h) {
    return w >= 1 && h >= 1 && w <= zb_gifmaxwidth && h <= zb_gifmaxheight && (int64_t)w * h <= zb_gifmaxpixels;
}

static uint16_t zb_gifrgb565(const GifColorType& c) {
    return (uint16_t)(((c.Red >> 3) << 11) | ((c.Green >> 2) << 5) | (c.Blue >> 3));
}

struct zb_giftarget {
    int32_t screenw, screenh;
    void* dest;
    uint16_t* palette;
    uint8_t bits;
    int32_t stride;
};

static bool zb_gifrow(GifFileType* f, const zb_giftarget& t, int32_t row) {
    const GifImageDesc& d = f->Image;
    size_t at = (size_t)row * t.stride + d.Left;
    if (t.bits == 0) return DGifGetLine(f, (uint8_t*)t.dest + at, d.Width) != GIF_ERROR;
    if (DGifGetLine(f, LineBuf, d.Width) == GIF_ERROR) return false;
    uint16_t* out = (uint16_t*)t.dest + at;
    for (int i = 0; i < d.Width; i++) out[i] = zb_gif_pal[LineBuf[i]];
    return true;
}

// One frame: its colours (unless before the first frame played), then its rows in
// stream order, interlaced rows going to their places.
static bool zb_gifimage(GifFileType* f, const zb_giftarget& t) {
    if (DGifGetImageDesc(f) == GIF_ERROR) return false;
    const GifImageDesc& d = f->Image;
    if (d.Left < 0 || d.Top < 0 || d.Width <= 0 || d.Height <= 0 || d.Left + d.Width > t.screenw ||
        d.Top + d.Height > t.screenh)
        return false;
    if (t.bits == 1 && d.Width > (int)sizeof LineBuf) return false;

    const ColorMapObject* map = d.ColorMap ? d.ColorMap : f->SColorMap;
    if (ZB_GifInfo.first <= ZB_GifInfo.count && map && t.palette) {
        int n = map->ColorCount < 256 ? map->ColorCount : 256;
        for (int i = n - 1; i >= 0; i--) t.palette[i] = zb_gifrgb565(map->Colors[i]);
    }
    if (!d.Interlace) {
        for (int32_t r = 0; r < d.Height; r++)
            if (!zb_gifrow(f, t, d.Top + r)) return false;
        return true;
    }
    for (int p = 0; p < 4; p++)
        for (int32_t y = d.Top + InterlacedOffset[p]; y < d.Top + d.Height; y += InterlacedJumps[p])
            if (!zb_gifrow(f, t, y)) return false;
    return true;
}

// A graphics control block counts a frame and holds the previous one for its delay
// (hundredths of a second, played in refreshes of 25 ms). Returns 1 when playback
// has been stopped, so the decode ends at once.
static int zb_gifcontrol(const GifByteType* block) {
    int32_t previous = ZB_GifInfo.count;
    ZB_GifInfo.count++;
    if (ZB_GifInfo.last < ZB_GifInfo.count) ZB_GifInfo.state = 0;
    if (ZB_GifInfo.first > previous) return 0;
    int delay = block[0] >= 3 ? block[2] + 256 * block[3] : 0;  // a short block has no delay
    double frames = delay * 40 / 100.0;
    if (frames <= 0) return 0;
    int n = 0;
    do {
        ZB_Refresh();
        while (ZB_GifInfo.state == 2) ZB_Refresh();
        if (ZB_GifInfo.state == 0) return 1;
        n++;
    } while (frames > n * ZB_GifInfo.speed);
    return 0;
}

// Returns -1 on a giflib error, 1 when playback stopped, 0 otherwise.
static int zb_gifextension(GifFileType* f) {
    int code;
    GifByteType* block;
    if (DGifGetExtension(f, &code, &block) == GIF_ERROR) return -1;
    while (block) {
        if (code == GRAPHICS_EXT_FUNC_CODE && zb_gifcontrol(block)) return 1;
        if (DGifGetExtensionNext(f, &block) == GIF_ERROR) return -1;
    }
    return 0;
}

static int zb_gifrecords(GifFileType* f, const zb_giftarget& t) {
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(f, &type) == GIF_ERROR) return -1;
        if (type == TERMINATE_RECORD_TYPE) return 0;
        if (type == IMAGE_DESC_RECORD_TYPE && !zb_gifimage(f, t)) return -1;
        if (type == EXTENSION_RECORD_TYPE) {
            int r = zb_gifextension(f);
            if (r < 0) return -1;
            if (r > 0) return 0;
        }
    }
}

int DecodeGif(const uint8_t* gif, size_t size, void* dest, uint16_t* palette, uint8_t bits, int16_t stride) {
    if (bits == 1) palette = zb_gif_pal;
    ZB_GifInfo.state = 1;
    ZB_GifInfo.speed = 1.0f;
    ZB_GifInfo.count = 0;
    GifBits = bits;

    zb_giftarget t = {0, 0, dest, palette, bits, stride};
    if (bits > 1 || !dest || !zb_gifscreen(gif, size, &t.screenw, &t.screenh) || stride < t.screenw) return -1;
    zb_gifstream s = {gif, size, 0};
    int error;
    GifFileType* f = DGifOpen(&s, readFunc, &error);
    if (!f) return -1;
    int result = zb_gifrecords(f, t);
    DGifCloseFile(f, &error);
    return result;
}

// The first of the 256 palette entries holding the key colour, 256 for none.
static int zb_keyindex(const uint16_t* palette) {
    int t = 0;
    while (t < 256 && palette[t] != zb_transpcolor) t++;
    return t;
}

static uint8_t zb_gifopaque(const uint16_t* palette) { return zb_keyindex(palette) == 256 ? 1 : 0; }

// The layer is replaced only by a picture that decoded in full: the decode goes into
// fresh buffers that the layer adopts, so on failure it stays as it was. Colours the
// GIF does not define are black.
void ZB_BgLoadGif(uint8_t layer, const uint8_t* gif, size_t size) {
    int32_t w, h;
    if (!zb_gifscreen(gif, size, &w, &h) || !zb_gifloadable(w, h)) return;
    uint8_t* pixels = (uint8_t*)std::calloc((size_t)w * h, 1);
    uint16_t* palette = (uint16_t*)std::calloc(256, sizeof(uint16_t));
    if (!pixels || !palette || DecodeGif(gif, size, pixels, palette, 0, (int16_t)w) != 0) {
        std::free(pixels);
        std::free(palette);
        return;
    }
    const uint32_t info[6] = {3, 1, (uint32_t)w, (uint32_t)h, 0, 0};  // owned 8-bit bitmap
    ZB_BgLoadEx(layer, info, pixels, nullptr, palette);                // adopts both
    zb_bg[layer].opaque = zb_gifopaque(palette);
}

void ZB_BgLoadGif16bit(uint8_t layer, const uint8_t* gif, size_t size) {
    int32_t w, h;
    if (!zb_gifscreen(gif, size, &w, &h) || !zb_gifloadable(w, h)) return;
    uint16_t* pixels = (uint16_t*)std::calloc((size_t)w * h, sizeof(uint16_t));
    if (!pixels || DecodeGif(gif, size, pixels, nullptr, 1, (int16_t)w) != 0) {
        std::free(pixels);
        return;
    }
    ZB_BgLoadBitmapEx(layer, pixels, (int16_t)w, (int16_t)h, zb_gifopaque(zb_gif_pal), 0);  // adopts pixels
}

// Moves the key colour at palette index t to index 0, where the blitters look for it.
// The swap table is built in zb_gif_pal.
static void zb_giftoindex0(ZB_Sprite* image, uint8_t t) {
    uint16_t* palette = image->palette;
    uint16_t c = palette[0];
    palette[0] = palette[t];
    palette[t] = c;
    for (int i = 0; i < 256; i++) zb_gif_pal[i] = (uint16_t)i;
    zb_gif_pal[0] = t;
    zb_gif_pal[t] = 0;
    uint8_t* data = (uint8_t*)image->data;
    for (size_t k = 0, n = (size_t)image->width * image->height; k < n; k++) data[k] = (uint8_t)zb_gif_pal[data[k]];
}

// A kind 1 image; a key-colour pixel becomes transparent through the image's runs.
// Returns null, allocating nothing, for a damaged stream, a full registry, or a
// transparent picture the run format cannot hold (wider than 255 pixels or 65,536
// run bytes or more).
ZB_Sprite* ZB_GifToSprite(const uint8_t* gif, size_t size) {
    int32_t w, h;
    if (!zb_gifscreen(gif, size, &w, &h) || !zb_gifloadable(w, h)) return nullptr;
    if (zb_nsprite_alloc >= sizeof zb_sprite_alloc / sizeof zb_sprite_alloc[0]) return nullptr;

    ZB_Sprite* image = (ZB_Sprite*)std::calloc(1, sizeof(ZB_Sprite));
    if (!image) return nullptr;
    image->data = std::calloc((size_t)w * h, 1);
    image->palette = (uint16_t*)std::calloc(256, sizeof(uint16_t));
    image->kind = 1;
    image->width = w;
    image->height = h;
    if (!image->data || !image->palette || DecodeGif(gif, size, image->data, image->palette, 0, (int16_t)w) != 0) {
        ZB_DeleteSpriteImage(image);
        return nullptr;
    }

    int t = zb_keyindex(image->palette);
    if (t == 256) {
        image->opaque = 1;
    } else {
        if (t != 0) zb_giftoindex0(image, (uint8_t)t);
        if (ZB_BuildRuns((const uint8_t*)image->data, w, h, &image->runs, &image->rowstart) != 0) {
            ZB_DeleteSpriteImage(image);
            return nullptr;
        }
        image->opaque = 0;
        image->solid = ZB_BuildSolid((const uint8_t*)image->data, image->palette, w, h);
    }
    zb_sprite_alloc[zb_nsprite_alloc++] = image;
    return image;
}
