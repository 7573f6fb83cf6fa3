// Pixel stability: tumble-replay runs a fixed set of scripts and the screenshots they
// take must keep exactly these pixels. Work on speed (blitters, composition, vector
// drawing, physics glue) must leave every hash below unchanged; a change of a hash is
// a change of what the user sees and needs a reason of its own.
//
// The hash is FNV-1a (64 bits) over the width, the height and the decoded RGB pixels
// of the shot, so that a different PNG compressor cannot change it. When a picture
// changes on purpose, the failure message gives the new hash to put in the table.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Shot {
    const char* file;
    uint64_t hash;
    // On arm64, where it differs: Debian's arm64 Box2D fuses multiply and add, so a long
    // played scene settles a little elsewhere (bench/cross_compare.py).
    uint64_t arm64 = 0;
};

uint64_t Expected(const Shot& shot) {
#if defined(__aarch64__)
    if (shot.arm64) return shot.arm64;
#endif
    return shot.hash;
}

struct ShotScript {
    const char* name;
    std::string script;  // writes the shots named below in its working directory
    std::vector<Shot> shots;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

uint64_t Fnv(uint64_t h, const uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; i++) h = (h ^ bytes[i]) * 0x100000001B3ull;
    return h;
}

// The hash of the picture in a PNG file, or 0 when it cannot be read.
uint64_t PixelHash(const fs::path& path) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return 0;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return 0;
    uint32_t size[2] = {image.width, image.height};
    uint64_t h = Fnv(0xCBF29CE484222325ull, (const uint8_t*)size, sizeof size);
    return Fnv(h, pixels.data(), pixels.size());
}

// The full scene of the benchmarks up to the line "# built" (200 objects, 100 joints,
// playing, the Box Plot description held), then shots at three points of the play.
std::string FullScene() {
    std::istringstream in(ReadFile(TUMBLE_SOURCE_DIR "/bench/full_scene.replay"));
    std::string script, line;
    while (std::getline(in, line)) {
        script += line + "\n";
        if (line == "# built") break;
    }
    return script +
           "shot full_0.png\nframes 100\nshot full_100.png\nframes 200\nshot full_300.png\n"
           "up\nframes 1\nshot full_released.png\n";
}

// A tap on a menu button, as a user gives it.
std::string Tap(int x, int y) {
    return "down " + std::to_string(x) + " " + std::to_string(y) + "\nframes 2\nup\nframes 2\n";
}

// The shots with the plot tab open changed when the tab got its fifth button,
// Polygon Plot; those of the move and save tabs did not. Every shot of the bar
// changed when it got its fourth tab, Machine, at (120, 308); nothing else in them did.
std::vector<ShotScript> Scripts() {
    return {
        {"start screen",
         "frames 1\nshot start.png\n",
         {{"start.png", 0x2A8B489FB8696F25ull}}},
        {"start screen rotated",
         "screen 320x240\nframes 1\nshot landscape.png\n",
         {{"landscape.png", 0x363A78FC49180A53ull}}},
        {"start screen doubled",
         "screen 480x640\nframes 1\nshot doubled.png\n",
         {{"doubled.png", 0x6D1629464FBFF028ull}}},
        {"each tab open",
         Tap(36, 308) + "shot move_tab.png\n" + "down 60 308\nframes 2\nshot save_tab.png\nup\nframes 2\n" +
             Tap(12, 308) + "shot plot_tab.png\n" + Tap(120, 308) + "shot machine_tab.png\n",
         {{"move_tab.png", 0x4D85F9E72B50062Full},
          {"save_tab.png", 0x7EF464E023086192ull},
          {"plot_tab.png", 0x2A8B489FB8696F25ull},
          {"machine_tab.png", 0xF3E16976314E7378ull}}},
        {"a held description",
         "down 12 284\nframes 20\nshot described.png\nup\nframes 2\nshot let_go.png\n",
         {{"described.png", 0x5A9B665DEA96588Cull}, {"let_go.png", 0x2A8B489FB8696F25ull}}},
        {"a built scene while playing",
         // Two boxes and two circles, a pin on the first box and a rod between the
         // circles, then 100 frames of play: the objects fall, turn and swing.
         "down 60 80\nframes 1\nmove 100 110\nframes 1\nup\nframes 1\n"
         "down 150 60\nframes 1\nmove 190 75\nframes 1\nup\nframes 1\n" +
             Tap(36, 284) +
             "down 150 160\nframes 1\nmove 168 160\nframes 1\nup\nframes 1\n"
             "down 70 190\nframes 1\nmove 78 190\nframes 1\nup\nframes 1\n" +
             Tap(84, 284) +
             "down 90 95\nframes 1\nup\nframes 1\n"
             "down 150 160\nframes 1\nmove 70 190\nframes 1\nup\nframes 1\n"
             "frames 40\nshot playing_40.png\nframes 60\nshot playing_100.png\n",
         {{"playing_40.png", 0x28D0C91E1D5B7C62ull}, {"playing_100.png", 0xB9C3EA3E6E8459FDull}}},
        // Changed when sinf, cosf and atan2f became the double functions rounded
        // (zblib/zb_libm.cpp), so that the web build runs scenes as the desktop does:
        // a pile this tall settles differently after one value rounded otherwise.
        {"the full scene", FullScene(),
         {{"full_0.png", 0xBA1DE4ED7A0653EBull},
          {"full_100.png", 0x3E999F63965AACB9ull, 0xD22E0FCE791EC41Aull},
          {"full_300.png", 0xB4501CFA14201AFCull, 0xE98FD87A32E1EB08ull},
          {"full_released.png", 0x65E449BF7934C962ull, 0x17A006AA90831C83ull}}},
    };
}

struct PixelsStable : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        char pattern[] = "/tmp/test_pixels_stable-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs tumble-replay on the script in a fresh working directory; returns its status.
    int Replay(const std::string& script, std::string* err) {
        std::ofstream(dir / "script.replay", std::ios::binary) << script;
        fs::create_directories(dir / "tmp");
        std::string command = "cd '" + dir.string() + "' && TMPDIR='" + (dir / "tmp").string() +
                              "' timeout 300 '" TUMBLE_REPLAY "' script.replay > out.txt 2> err.txt";
        int status = std::system(command.c_str());
        *err = ReadFile(dir / "err.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(PixelsStable, ScreenshotsOfTheFixedScriptsKeepTheirPixels) {
    for (const ShotScript& run : Scripts()) {
        std::string err;
        ASSERT_EQ(Replay(run.script, &err), 0) << run.name << ": " << err;
        for (const Shot& shot : run.shots) {
            uint64_t got = PixelHash(dir / shot.file);
            ASSERT_NE(got, 0u) << run.name << ": " << shot.file << " was not written";
            char hex[32];
            std::snprintf(hex, sizeof hex, "0x%016" PRIX64 "ull", got);
            EXPECT_EQ(got, Expected(shot)) << run.name << ": " << shot.file << " now hashes to " << hex;
        }
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
}

}  // namespace
