// Scaling the world's picture to a thumbnail's size.
#include <algorithm>
#include <cmath>

#include "thumbnailer.h"

void Thumb_Fit(int32_t size, int32_t* width, int32_t* height) {
    if (size >= THUMB_HEIGHT) {
        int32_t factor = size / THUMB_HEIGHT;
        *width = THUMB_WIDTH * factor;
        *height = THUMB_HEIGHT * factor;
        return;
    }
    *height = size;
    *width = std::max<int32_t>(1, (THUMB_WIDTH * size + THUMB_HEIGHT / 2) / THUMB_HEIGHT);
}

namespace {

// The 256 levels of an 8-bit sRGB channel in linear light, and the midpoints between
// neighbours, so that a linear value goes back to its nearest level (exactly back for
// a level that came from one). A coarse table gives a level at most a step or two off,
// which the midpoints then correct.
struct Gamma {
    static const int kSteps = 4096;
    float linear[256];
    float midpoint[256];  // the last one above any value, so the search stops there
    uint8_t guess[kSteps + 1];

    Gamma() {
        for (int v = 0; v < 256; v++) {
            double c = v / 255.0;
            linear[v] = (float)(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
        for (int v = 0; v < 255; v++) midpoint[v] = (linear[v] + linear[v + 1]) / 2;
        midpoint[255] = 2.0f;
        for (int i = 0; i <= kSteps; i++)
            guess[i] = (uint8_t)(std::upper_bound(midpoint, midpoint + 255, (float)i / kSteps) - midpoint);
    }

    uint32_t Level(float l) const {
        l = std::clamp(l, 0.0f, 1.0f);
        uint32_t v = guess[(int)(l * kSteps)];
        while (midpoint[v] <= l) v++;
        while (v > 0 && midpoint[v - 1] > l) v--;
        return v;
    }
};

const Gamma srgb;

// RGB565 to 8 bits a channel, the top bits repeated into the low ones so that full
// intensity stays 255 (as the program's screenshots do).
void Expand(uint16_t pixel, uint32_t rgb[3]) {
    uint32_t r = pixel >> 11, g = (pixel >> 5) & 63, b = pixel & 31;
    rgb[0] = r << 3 | r >> 2;
    rgb[1] = g << 2 | g >> 4;
    rgb[2] = b << 3 | b >> 2;
}

uint32_t Pack(const uint32_t rgb[3]) { return rgb[0] << 16 | rgb[1] << 8 | rgb[2]; }

// Which source pixels an output pixel covers along one axis, and by how much: output
// pixel i spans [i n / m, (i + 1) n / m) of the n source pixels. Weights sum to 1.
struct Tap {
    int32_t source;
    float weight;
};

std::vector<std::vector<Tap>> Coverage(int32_t n, int32_t m) {
    std::vector<std::vector<Tap>> taps((size_t)m);
    double step = (double)n / m;
    for (int32_t i = 0; i < m; i++) {
        double from = i * step, to = (i + 1) * step;
        for (int32_t s = (int32_t)from; s < n && s < to; s++) {
            double part = std::min<double>(s + 1, to) - std::max<double>(s, from);
            if (part > 0) taps[(size_t)i].push_back({s, (float)(part / step)});
        }
    }
    return taps;
}

std::vector<uint32_t> Repeat(const uint16_t* picture, int32_t w, int32_t h, int32_t factor) {
    std::vector<uint32_t> out((size_t)w * factor * h * factor);
    for (int32_t y = 0; y < h * factor; y++) {
        for (int32_t x = 0; x < w * factor; x++) {
            uint32_t rgb[3];
            Expand(picture[(y / factor) * w + x / factor], rgb);
            out[(size_t)y * w * factor + x] = Pack(rgb);
        }
    }
    return out;
}

std::vector<uint32_t> Average(const uint16_t* picture, int32_t w, int32_t h, int32_t width, int32_t height) {
    std::vector<float> source((size_t)w * h * 3);
    for (size_t i = 0; i < (size_t)w * h; i++) {
        uint32_t rgb[3];
        Expand(picture[i], rgb);
        for (int c = 0; c < 3; c++) source[i * 3 + c] = srgb.linear[rgb[c]];
    }
    // Across, then down: the area weights of a box are the products of the two.
    std::vector<std::vector<Tap>> across = Coverage(w, width), down = Coverage(h, height);
    std::vector<float> rows((size_t)width * h * 3, 0.0f);
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < width; x++)
            for (const Tap& t : across[(size_t)x])
                for (int c = 0; c < 3; c++)
                    rows[((size_t)y * width + x) * 3 + c] += t.weight * source[((size_t)y * w + t.source) * 3 + c];
    std::vector<uint32_t> out((size_t)width * height);
    for (int32_t y = 0; y < height; y++) {
        for (int32_t x = 0; x < width; x++) {
            float sum[3] = {0, 0, 0};
            for (const Tap& t : down[(size_t)y])
                for (int c = 0; c < 3; c++) sum[c] += t.weight * rows[((size_t)t.source * width + x) * 3 + c];
            uint32_t rgb[3] = {srgb.Level(sum[0]), srgb.Level(sum[1]), srgb.Level(sum[2])};
            out[(size_t)y * width + x] = Pack(rgb);
        }
    }
    return out;
}

}  // namespace

std::vector<uint32_t> Thumb_Scale(const uint16_t* picture, int32_t w, int32_t h, int32_t width, int32_t height) {
    if (width % w == 0 && height % h == 0 && width / w == height / h) return Repeat(picture, w, h, width / w);
    return Average(picture, w, h, width, height);
}
