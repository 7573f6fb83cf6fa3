// The clip encoder: frames compared with the one before, coloured from a colour table
// that grows as colours appear, and written through giflib's encoder into memory.
#include <gif_lib.h>

#include <cstring>

#include "capture.h"
#include "clip.h"
#include "clip_quantise.h"

namespace {

const int kTransparent = 0;  // the index of "unchanged" in every colour table
const int kMinDelay = 2;     // viewers show shorter delays as a tenth of a second
const size_t kTableOffset = 13;  // the global colour table follows the header and screen

}  // namespace

struct Clip {
    int32_t width, height;
    ClipArea steady;
    GifFileType* gif;
    std::vector<uint8_t> bytes;     // the file so far
    std::vector<uint16_t> shown;    // the last frame written, as it was added
    std::vector<uint16_t> held;     // the last frame added, waiting for its delay
    int32_t frames;                 // added
    int32_t written;                // encoded
    uint32_t start_ms, held_ms;
    uint32_t hundredths;            // the delays written so far, together

    // The global colour table: entries are given out as colours first appear, and the
    // table is written into the header when the clip ends. Entry 0 is transparent.
    uint32_t table[256];
    int32_t tablesize;
    std::vector<int16_t> entry;     // by RGB565 value; -1 = not in the table

    // A frame's scratch: its rectangle's indices and the colours it uses.
    std::vector<uint8_t> indices;
    std::vector<uint32_t> seen;     // by RGB565 value: the count that last listed it
    std::vector<int32_t> place;     // by RGB565 value: its place in `colours`
    std::vector<uint8_t> local;     // by RGB565 value: its entry in the frame's own table
    std::vector<ClipColour> colours;
    uint32_t counts;                // colour counts taken so far
};

// The colours a frame is drawn with: the global table (map null) or its own.
struct FrameTable {
    ColorMapObject* map;
    bool transparent;
    int highest;  // the highest index drawn, for the global table
};

static int Append(GifFileType* gif, const GifByteType* data, int size) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(gif->UserData);
    bytes->insert(bytes->end(), data, data + size);
    return size;
}

static bool Changed(const Clip* c, const uint16_t* picture, int32_t x, int32_t y) {
    size_t at = (size_t)y * (size_t)c->width + (size_t)x;
    return c->written == 0 || picture[at] != c->shown[at];
}

// The smallest rectangle holding every pixel that differs from the frame shown.
static bool ChangedArea(const Clip* c, const uint16_t* picture, ClipArea* area) {
    if (c->written == 0) {
        *area = ClipArea{0, 0, c->width, c->height};
        return true;
    }
    *area = ClipArea{c->width, c->height, 0, 0};
    for (int32_t y = 0; y < c->height; y++) {
        const uint16_t* now = picture + (size_t)y * c->width;
        const uint16_t* was = c->shown.data() + (size_t)y * c->width;
        if (memcmp(now, was, (size_t)c->width * sizeof(uint16_t)) == 0) continue;
        int32_t left = 0, right = c->width;
        while (now[left] == was[left]) left++;
        while (now[right - 1] == was[right - 1]) right--;
        if (left < area->left) area->left = left;
        if (right > area->right) area->right = right;
        if (y < area->top) area->top = y;
        area->bottom = y + 1;
    }
    return area->bottom > 0;
}

// Colours the changed pixels from the global table, giving out new entries while there
// are some. False when the table is full and a colour is missing. Unchanged pixels are
// transparent, or with `redraw` drawn again where their colour has an entry.
static bool UseGlobalTable(Clip* c, const uint16_t* picture, const ClipArea& a, bool redraw, FrameTable* t) {
    uint8_t* out = c->indices.data();
    for (int32_t y = a.top; y < a.bottom; y++) {
        for (int32_t x = a.left; x < a.right; x++, out++) {
            uint16_t p = picture[(size_t)y * c->width + x];
            if (!Changed(c, picture, x, y) && !(redraw && c->entry[p] >= 0)) {
                *out = kTransparent;
                continue;
            }
            if (c->entry[p] < 0) {
                if (c->tablesize == 256) return false;
                c->table[c->tablesize] = Capture_Rgb(p);
                c->entry[p] = (int16_t)c->tablesize++;
            }
            *out = (uint8_t)c->entry[p];
            if (*out > t->highest) t->highest = *out;
        }
    }
    return true;
}

// Lists the distinct colours of the rectangle's changed pixels (all of its pixels when
// `all`), with their counts. Returns how many pixels it passed over as unchanged.
static size_t CountColours(Clip* c, const uint16_t* picture, const ClipArea& a, bool all) {
    uint32_t stamp = ++c->counts;
    size_t unchanged = 0;
    c->colours.clear();
    for (int32_t y = a.top; y < a.bottom; y++) {
        for (int32_t x = a.left; x < a.right; x++) {
            uint16_t p = picture[(size_t)y * c->width + x];
            if (!all && !Changed(c, picture, x, y)) {
                unchanged++;
                continue;
            }
            bool steady = x >= c->steady.left && x < c->steady.right && y >= c->steady.top && y < c->steady.bottom;
            if (c->seen[p] != stamp) {
                c->seen[p] = stamp;
                c->place[p] = (int32_t)c->colours.size();
                c->colours.push_back(ClipColour{p, 0, 0, false, 0});
            }
            ClipColour& colour = c->colours[(size_t)c->place[p]];
            colour.count++;
            colour.steady = colour.steady || steady;
        }
    }
    return unchanged;
}

// The frame's own table: its colours exactly when they fit, else quantised.
static FrameTable UseOwnTable(Clip* c, const uint16_t* picture, const ClipArea& a) {
    GifColorType entries[256] = {};
    int size = 0;
    bool transparent = true;
    size_t unchanged = CountColours(c, picture, a, false);
    if (c->colours.size() > 255) {
        // No room for the transparent entry: the whole rectangle may still fit
        // exactly without it, every pixel drawn. Failing that, quantise.
        if (unchanged > 0) CountColours(c, picture, a, true);
        transparent = c->colours.size() > 256;
        if (transparent && unchanged > 0) CountColours(c, picture, a, false);
    }
    int first = transparent ? 1 : 0;
    uint32_t rgb[256];
    if ((int)c->colours.size() + first <= 256) {
        for (ClipColour& colour : c->colours) {
            colour.index = (uint8_t)(first + size);
            rgb[size++] = Capture_Rgb(colour.pixel);
        }
    } else {
        size = Clip_Quantise(c->colours.data(), (int)c->colours.size(), 255, rgb, first);
    }
    for (const ClipColour& colour : c->colours) c->local[colour.pixel] = colour.index;
    size += first;
    for (int i = first; i < size; i++)
        entries[i] = GifColorType{(GifByteType)(rgb[i - first] >> 16), (GifByteType)(rgb[i - first] >> 8),
                                  (GifByteType)rgb[i - first]};

    uint8_t* out = c->indices.data();
    for (int32_t y = a.top; y < a.bottom; y++)
        for (int32_t x = a.left; x < a.right; x++, out++)
            *out = transparent && !Changed(c, picture, x, y) ? kTransparent
                                                             : c->local[picture[(size_t)y * c->width + x]];
    int tablesize = 2;
    while (tablesize < size) tablesize *= 2;
    return FrameTable{GifMakeMapObject(tablesize, entries), transparent, 0};
}

// The number of bits the frame's indices need: giflib takes its compression's code
// size from the colour table, and the global one is 256 entries long, so for frames
// drawn from it the size is lowered to what they use. Small changes of few colours
// compress much better with short codes.
static int CodeBits(int highest) {
    int bits = 1;
    while ((1 << bits) <= highest) bits++;
    return bits;
}

static void PutImage(Clip* c, const ClipArea& a, const FrameTable& t, int delay) {
    GraphicsControlBlock control = {};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = delay;
    control.TransparentColor = t.transparent ? kTransparent : NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    size_t length = EGifGCBToExtension(&control, extension);
    EGifPutExtension(c->gif, GRAPHICS_EXT_FUNC_CODE, (int)length, extension);
    int32_t w = a.right - a.left;
    if (!t.map) c->gif->SColorMap->BitsPerPixel = CodeBits(t.highest);
    // giflib keeps a copy of the last frame's own table and, given none for this
    // frame, forgets the copy without freeing it: it is freed here first.
    if (!t.map && c->gif->Image.ColorMap) {
        GifFreeMapObject(c->gif->Image.ColorMap);
        c->gif->Image.ColorMap = nullptr;
    }
    EGifPutImageDesc(c->gif, a.left, a.top, w, a.bottom - a.top, false, t.map);
    for (int32_t y = a.top; y < a.bottom; y++)
        EGifPutLine(c->gif, c->indices.data() + (size_t)(y - a.top) * w, w);
}

// Transparent pixels are cheap in long runs, but where they break up a run of one
// colour (the black of the world around a moving object) drawing the unchanged pixels
// again compresses better. The frame is compressed both ways and the smaller kept:
// giflib only ever appends, so the file can be cut back to before the frame.
static void PutSmaller(Clip* c, const uint16_t* picture, const ClipArea& area, FrameTable* table, int delay) {
    size_t start = c->bytes.size();
    PutImage(c, area, *table, delay);
    std::vector<uint8_t> transparent(c->bytes.begin() + (long)start, c->bytes.end());
    c->bytes.resize(start);
    UseGlobalTable(c, picture, area, true, table);
    PutImage(c, area, *table, delay);
    if (c->bytes.size() - start > transparent.size()) {
        c->bytes.resize(start);
        c->bytes.insert(c->bytes.end(), transparent.begin(), transparent.end());
    }
}

// Writes the held frame, which then becomes the one shown.
static void WriteFrame(Clip* c, int delay) {
    const uint16_t* picture = c->held.data();
    ClipArea area;
    FrameTable table = {nullptr, c->written > 0, 0};
    if (!ChangedArea(c, picture, &area)) {
        area = ClipArea{0, 0, 1, 1};  // nothing changed: one transparent pixel
        c->indices[0] = kTransparent;
        PutImage(c, area, table, delay);
    } else if (UseGlobalTable(c, picture, area, false, &table)) {
        PutSmaller(c, picture, area, &table, delay);
    } else {
        table = UseOwnTable(c, picture, area);
        PutImage(c, area, table, delay);
        GifFreeMapObject(table.map);
    }
    c->shown.swap(c->held);
    c->written++;
}

// The held frame lasts until `ms`: its delay brings the clip's hundredths to the time
// from the first frame to `ms`, rounded.
static void WriteHeld(Clip* c, uint32_t ms) {
    uint32_t target = ((ms - c->start_ms) + 5) / 10;
    int delay = (int)target - (int)c->hundredths;
    if (delay < kMinDelay) delay = kMinDelay;
    if (delay > 65535) delay = 65535;
    c->hundredths += (uint32_t)delay;
    WriteFrame(c, delay);
}

static void PutLoop(GifFileType* gif) {
    static const GifByteType name[] = "NETSCAPE2.0";
    static const GifByteType forever[] = {1, 0, 0};
    EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(gif, 11, name);
    EGifPutExtensionBlock(gif, 3, forever);
    EGifPutExtensionTrailer(gif);
}

Clip* Clip_Start(int32_t width, int32_t height, ClipArea steady) {
    Clip* c = new Clip{};
    c->width = width;
    c->height = height;
    c->steady = steady;
    size_t pixels = (size_t)width * (size_t)height;
    c->shown.assign(pixels, 0);
    c->held.assign(pixels, 0);
    c->indices.assign(pixels, 0);
    c->entry.assign(65536, -1);
    c->seen.assign(65536, 0);
    c->place.assign(65536, 0);
    c->local.assign(65536, 0);
    c->tablesize = 1;  // entry 0 stays transparent

    int error = 0;
    c->gif = EGifOpen(&c->bytes, Append, &error);
    EGifSetGifVersion(c->gif, true);
    ColorMapObject* placeholder = GifMakeMapObject(256, nullptr);
    EGifPutScreenDesc(c->gif, width, height, 8, 0, placeholder);
    GifFreeMapObject(placeholder);
    PutLoop(c->gif);
    return c;
}

void Clip_AddFrame(Clip* c, const uint16_t* picture, uint32_t ms) {
    if (c->frames == 0) c->start_ms = ms;
    else WriteHeld(c, ms);
    memcpy(c->held.data(), picture, c->held.size() * sizeof(uint16_t));
    c->held_ms = ms;
    c->frames++;
}

int32_t Clip_Frames(const Clip* c) { return c->frames; }

uint32_t Clip_Elapsed(const Clip* c) { return c->frames ? c->held_ms - c->start_ms : 0; }

std::vector<uint8_t> Clip_Finish(Clip* c, uint32_t end_ms) {
    if (c->frames == 0) {  // a black picture, held from the start
        c->frames = 1;
        c->start_ms = c->held_ms = end_ms;
    }
    WriteHeld(c, end_ms);
    int error = 0;
    EGifCloseFile(c->gif, &error);
    for (int i = 0; i < 256; i++) {
        uint8_t* rgb = &c->bytes[kTableOffset + 3 * (size_t)i];
        rgb[0] = (uint8_t)(c->table[i] >> 16);
        rgb[1] = (uint8_t)(c->table[i] >> 8);
        rgb[2] = (uint8_t)c->table[i];
    }
    std::vector<uint8_t> bytes = std::move(c->bytes);
    delete c;
    return bytes;
}

bool Clip_FinishFile(Clip* c, uint32_t end_ms, const char* path, std::string* error) {
    std::vector<uint8_t> bytes = Clip_Finish(c, end_ms);
    return Capture_WriteFile(path, bytes.data(), bytes.size(), error);
}

void Clip_Cancel(Clip* c) {
    int error = 0;
    EGifCloseFile(c->gif, &error);
    delete c;
}
