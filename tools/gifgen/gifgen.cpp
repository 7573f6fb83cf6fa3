// tumble-gifgen: turns the picture sources of assets/pictures into assets/*.gif, and
// draws preview sheets to look at them.
//
//   tumble-gifgen gif OUTDIR SOURCE...          writes OUTDIR/NAME.gif for each source
//   tumble-gifgen sheet OUT.png SCALE SOURCE...  every picture side by side, magnified
//   tumble-gifgen mock OUT.png SCALE SOURCEDIR [X Y W H]
//                                               the world with the menu bar and the save
//                                               page as the program puts them together,
//                                               or the part X, Y, W, H of that sheet
#include "picture.h"
#include "preview.h"

#include <cstdio>
#include <cstdlib>
#include <string>

static int Usage()
{
    std::fprintf(stderr,
                 "usage: tumble-gifgen gif OUTDIR SOURCE...\n"
                 "       tumble-gifgen sheet OUT.png SCALE SOURCE...\n"
                 "       tumble-gifgen mock OUT.png SCALE SOURCEDIR [X Y W H]\n");
    return 2;
}

static bool LoadOrSay(const std::string& path, GG_Picture* picture)
{
    std::string error;
    if (GG_Load(path, picture, &error)) return true;
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
}

static int MakeGifs(const std::string& outdir, int count, char** sources)
{
    for (int i = 0; i < count; i++) {
        GG_Picture picture;
        if (!LoadOrSay(sources[i], &picture)) return 1;
        // Written beside the old file and renamed, so a failure leaves the old one whole.
        std::string out = outdir + "/" + picture.name + ".gif";
        std::string part = out + ".part";
        if (!GG_WriteGif(picture, part) || std::rename(part.c_str(), out.c_str()) != 0) {
            std::remove(part.c_str());
            std::fprintf(stderr, "%s: cannot be written\n", out.c_str());
            return 1;
        }
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc < 4) return Usage();
    std::string mode = argv[1];
    if (mode == "gif") return MakeGifs(argv[2], argc - 3, argv + 3);
    int scale = std::atoi(argv[3]);
    if (scale < 1 || scale > 16) return Usage();
    if (mode == "sheet" && argc > 4) {
        std::vector<GG_Picture> pictures(size_t(argc - 4));
        for (int i = 4; i < argc; i++)
            if (!LoadOrSay(argv[i], &pictures[size_t(i - 4)])) return 1;
        return GG_Sheet(argv[2], scale, pictures) ? 0 : 1;
    }
    if (mode == "mock" && argc == 5) return GG_Mock(argv[2], scale, argv[4]) ? 0 : 1;
    if (mode == "mock" && argc == 9)
        return GG_Mock(argv[2], scale, argv[4], std::atoi(argv[5]), std::atoi(argv[6]), std::atoi(argv[7]), std::atoi(argv[8])) ? 0 : 1;
    return Usage();
}
