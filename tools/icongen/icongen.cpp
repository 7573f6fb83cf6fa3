// tumble-icongen: cuts the program's icon out of a screen shot made by tumble-replay.
//
//   tumble-icongen SHOT.png X Y SIZE OUT.png OUTSIZE
//
// takes the SIZE x SIZE square at X, Y of the shot and writes it as an OUTSIZE x OUTSIZE
// RGB PNG. Each output pixel is the average of the source area it covers, weighted by
// coverage, so a whole-number enlargement stays sharp and a reduction loses no line.
#include "picture.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

struct IG_Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel, row by row
};

static bool IG_ReadPng(const char* path, IG_Image* image)
{
    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path)) return false;
    png.format = PNG_FORMAT_RGB;
    image->width = int(png.width);
    image->height = int(png.height);
    image->rgb.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image->rgb.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    return true;
}

// The part of source pixel i (covering i..i+1) inside the output span a..b.
static double Overlap(int i, double a, double b)
{
    double lo = a > i ? a : i, hi = b < i + 1 ? b : i + 1;
    return hi > lo ? hi - lo : 0;
}

static std::vector<uint32_t> IG_Resample(const IG_Image& shot, int x0, int y0, int size, int outsize)
{
    std::vector<uint32_t> out(size_t(outsize) * outsize);
    double step = double(size) / outsize;
    for (int oy = 0; oy < outsize; oy++) {
        for (int ox = 0; ox < outsize; ox++) {
            double ax = x0 + ox * step, bx = ax + step, ay = y0 + oy * step, by = ay + step;
            double sum[3] = {0, 0, 0}, weight = 0;
            for (int y = int(ay); y < by && y < y0 + size; y++) {
                for (int x = int(ax); x < bx && x < x0 + size; x++) {
                    double w = Overlap(x, ax, bx) * Overlap(y, ay, by);
                    const uint8_t* p = &shot.rgb[(size_t(y) * shot.width + x) * 3];
                    for (int c = 0; c < 3; c++) sum[c] += w * p[c];
                    weight += w;
                }
            }
            uint32_t colour = 0;
            for (int c = 0; c < 3; c++) colour = colour << 8 | uint32_t(sum[c] / weight + 0.5);
            out[size_t(oy) * outsize + ox] = colour;
        }
    }
    return out;
}

int main(int argc, char** argv)
{
    if (argc != 7) {
        std::fprintf(stderr, "usage: tumble-icongen SHOT.png X Y SIZE OUT.png OUTSIZE\n");
        return 2;
    }
    int x = std::atoi(argv[2]), y = std::atoi(argv[3]), size = std::atoi(argv[4]), outsize = std::atoi(argv[6]);
    IG_Image shot;
    if (!IG_ReadPng(argv[1], &shot)) {
        std::fprintf(stderr, "%s: not a readable PNG\n", argv[1]);
        return 1;
    }
    if (size < 1 || outsize < 1 || outsize > 1024 || x < 0 || y < 0 || x + size > shot.width ||
        y + size > shot.height) {
        std::fprintf(stderr, "tumble-icongen: the square %d %d %d is not inside the %d x %d shot\n", x, y, size,
                     shot.width, shot.height);
        return 2;
    }
    if (!GG_WritePng(argv[5], outsize, outsize, IG_Resample(shot, x, y, size, outsize))) {
        std::fprintf(stderr, "%s: cannot be written\n", argv[5]);
        return 1;
    }
    return 0;
}
