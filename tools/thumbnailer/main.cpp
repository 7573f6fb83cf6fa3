// tumble-thumbnailer -s SIZE INPUT OUTPUT: writes the scene file INPUT as a PNG
// picture no larger than SIZE x SIZE (the freedesktop thumbnailer convention).
//
// Exit status: 0 when written, 1 when the scene is refused or the picture cannot be
// written (then OUTPUT is left as it was, or, when it was being written in place,
// empty), 2 for a command line it does not take. An OUTPUT that exists and is not a
// regular file is never written.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app.h"
#include "picture.h"
#include "thumbnailer.h"

static const char usage[] =
    "usage: tumble-thumbnailer -s SIZE INPUT OUTPUT\n"
    "Writes the Tumble scene file INPUT as a PNG picture of its world, at most SIZE x SIZE\n"
    "pixels (SIZE 1 to 4096), to OUTPUT.\n";

// A whole number 1..THUMB_MAXSIZE written plainly, or 0.
static int32_t ParseSize(const char* text) {
    int32_t size = 0;
    for (const char* p = text; *p; p++) {
        if (*p < '0' || *p > '9' || size > THUMB_MAXSIZE) return 0;
        size = size * 10 + (*p - '0');
    }
    return size <= THUMB_MAXSIZE ? size : 0;
}

int main(int argc, char** argv) {
    if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
        fputs(usage, stdout);
        return 0;
    }
    int32_t size = argc == 5 && strcmp(argv[1], "-s") == 0 ? ParseSize(argv[2]) : 0;
    if (size == 0) {
        fputs(usage, stderr);
        return 2;
    }
    const char* input = argv[3];
    const std::string output = argv[4];

    std::vector<uint8_t> bytes(SAVE_READROOM);
    size_t length = 0;
    char why[640];
    std::vector<uint16_t> picture((size_t)THUMB_WIDTH * THUMB_HEIGHT);
    if (!Save_ReadSceneFile(input, bytes.data(), &length, why, sizeof why) ||
        !Thumb_Render(bytes.data(), length, picture.data())) {
        fprintf(stderr, "tumble-thumbnailer: %s\n", why);
        return 1;
    }
    int32_t width, height;
    Thumb_Fit(size, &width, &height);
    std::vector<uint32_t> rgb = Thumb_Scale(picture.data(), THUMB_WIDTH, THUMB_HEIGHT, width, height);
    std::vector<uint8_t> png = GG_EncodePng(width, height, rgb);
    std::string error = "cannot encode the picture";
    if (png.empty() || !Thumb_WriteOutput(output, png, &error)) {
        fprintf(stderr, "tumble-thumbnailer: cannot write %s: %s\n", output.c_str(), error.c_str());
        return 1;
    }
    return 0;
}
