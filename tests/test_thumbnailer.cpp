// tumble-thumbnailer as a file manager runs it: the four example scenes drawn as the
// program draws them once loaded, the sizes and the scaling of the picture, and
// damaged, missing or odd inputs that leave no picture behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/support.h"

namespace fs = std::filesystem;

namespace {

// The four a new user starts with, and a scene of polygons in the second file version.
const char* const kScenes[] = {"Scene000.scn", "Scene001.scn", "Scene002.scn", "Scene003.scn", "ramp.scn"};

std::string Example(const char* name) { return std::string(TUMBLE_SOURCE_DIR) + "/examples/" + name; }

struct Outcome {
    int status;
    std::string err;
};

class Thumbnailer : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/test_thumbnailer-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    Outcome Thumb(const std::string& args) {
        int status = -1;
        Test_Shell("'" TUMBLE_THUMBNAILER "' " + args + " 2> '" + (dir / "err").string() + "'", &status);
        return {status, Test_ReadFile(dir / "err")};
    }

    // The thumbnail of `scene` at `size`, read back.
    Test_Picture Make(const std::string& scene, int size) {
        fs::path out = dir / ("thumb" + std::to_string(size) + ".png");
        Outcome run = Thumb("-s " + std::to_string(size) + " '" + scene + "' '" + out.string() + "'");
        Test_Picture picture;
        EXPECT_EQ(run.status, 0) << scene << " at " << size << ": " << run.err;
        EXPECT_TRUE(Test_ReadPng(out, &picture)) << scene << " at " << size;
        return picture;
    }

    // What the program shows of `scene` once the load page has loaded it in a paused
    // world (so that nothing has moved since), as a screenshot.
    Test_Picture Shown(const char* scene) {
        fs::path scenes = dir / "scenes";
        fs::create_directories(scenes);
        fs::copy_file(Example(scene), scenes / "Scene000.scn", fs::copy_options::overwrite_existing);
        std::string script = "dir " + scenes.string() +
                             "\nkey enter\nframes 1\nkeyup enter\nframes 1\n"       // pause
                             "down 60 308\nframes 1\nup\nframes 1\n"                // the save tab
                             "down 60 284\nframes 1\nup\nframes 3\n"                // Load State
                             "down 28 62\nframes 1\nup\nframes 2\nshot " +          // the first cell
                             (dir / "shown.png").string() + "\n";
        Test_WriteFile(dir / "shown.replay", script);
        int status = -1;
        Test_Shell("'" TUMBLE_REPLAY "' '" + (dir / "shown.replay").string() + "'", &status);
        EXPECT_EQ(status, 0);
        Test_Picture shot;
        EXPECT_TRUE(Test_ReadPng(dir / "shown.png", &shot));
        return shot;
    }

    fs::path dir;
};

const uint8_t* At(const Test_Picture& p, uint32_t x, uint32_t y) { return &p.rgb[(y * p.width + x) * 3]; }

double Linear(uint8_t v) {
    double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The thumbnail at its natural size is the world of the program's own screen, pixel
// for pixel, without the menu bar and without the exit button (the top-right 32 x 32
// corner, where the shot shows it and the thumbnail shows the scene's black).
TEST_F(Thumbnailer, ExamplesAreDrawnAsTheProgramShowsThemLoaded) {
    for (const char* scene : kScenes) {
        SCOPED_TRACE(scene);
        Test_Picture thumb = Make(Example(scene), 272);
        Test_Picture shot = Shown(scene);
        ASSERT_EQ(thumb.width, 240u);
        ASSERT_EQ(thumb.height, 272u);
        ASSERT_EQ(shot.width, 240u);
        int differing = 0, lit = 0;
        for (uint32_t y = 0; y < 272; y++) {
            for (uint32_t x = 0; x < 240; x++) {
                bool corner = x >= 208 && y < 32;
                const uint8_t* t = At(thumb, x, y);
                if (t[0] | t[1] | t[2]) lit++;
                if (corner) {
                    EXPECT_TRUE(t[0] == 0 && t[1] == 0 && t[2] == 0) << "exit button at " << x << "," << y;
                    continue;
                }
                if (memcmp(t, At(shot, x, y), 3) != 0) differing++;
            }
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(lit, 2 * 240 + 200);  // the ground's two edges, and the scene
    }
}

TEST_F(Thumbnailer, SizeFitsTheWorldsShapeWithinTheSquare) {
    struct Case {
        int size;
        uint32_t width, height;
    };
    const Case cases[] = {
        {1, 1, 1},       {16, 14, 16},     {128, 113, 128}, {256, 226, 256},  {271, 239, 271},
        {272, 240, 272}, {543, 240, 272},  {544, 480, 544}, {1024, 720, 816},
    };
    for (const Case& c : cases) {
        Test_Picture p = Make(Example("Scene001.scn"), c.size);
        EXPECT_EQ(p.width, c.width) << c.size;
        EXPECT_EQ(p.height, c.height) << c.size;
    }
}

// Growing repeats pixels; shrinking by half is the average of each 2 x 2 block in
// linear light; any shrinking keeps the picture's overall light (the miniature's
// first-pixel sampling, or a blow-up of it, would not).
TEST_F(Thumbnailer, ScalingRepeatsOrAveragesInLinearLight) {
    const std::string scene = Example("Scene001.scn");
    Test_Picture full = Make(scene, 272), doubled = Make(scene, 544), half = Make(scene, 136), small = Make(scene, 128);
    ASSERT_EQ(doubled.width, 480u);
    ASSERT_EQ(half.width, 120u);
    int wrong_doubled = 0, wrong_half = 0;
    for (uint32_t y = 0; y < 544; y++)
        for (uint32_t x = 0; x < 480; x++) wrong_doubled += memcmp(At(doubled, x, y), At(full, x / 2, y / 2), 3) != 0;
    for (uint32_t y = 0; y < 136; y++) {
        for (uint32_t x = 0; x < 120; x++) {
            for (int c = 0; c < 3; c++) {
                double sum = 0;
                for (uint32_t k = 0; k < 4; k++) sum += Linear(At(full, 2 * x + k % 2, 2 * y + k / 2)[c]);
                wrong_half += std::fabs(Linear(At(half, x, y)[c]) - sum / 4) > 0.005;
            }
        }
    }
    EXPECT_EQ(wrong_doubled, 0);
    EXPECT_EQ(wrong_half, 0);

    // A white line one pixel wide over black, halved, is a line of half light: the
    // sRGB level 188, far brighter than the 128 of averaging the stored levels.
    auto light = [](const Test_Picture& p) {
        double sum[3] = {0, 0, 0};
        for (size_t i = 0; i < p.rgb.size(); i++) sum[i % 3] += Linear(p.rgb[i]);
        for (double& s : sum) s /= (double)p.width * p.height;
        return std::vector<double>(sum, sum + 3);
    };
    std::vector<double> before = light(full), after = light(small);
    for (int c = 0; c < 3; c++) EXPECT_NEAR(after[c], before[c], before[c] * 0.03 + 1e-4) << "channel " << c;
}

// Every refused input: exit status 1, one line saying why, and no picture, neither a
// new one nor a change to one that was there; nothing else is left in the folder.
TEST_F(Thumbnailer, RefusedInputsLeaveNoPicture) {
    std::string good = Test_ReadFile(Example("Scene001.scn"));
    ASSERT_GT(good.size(), 3700u);
    std::string nan = good;
    memcpy(&nan[3606 + 36 + 4], "\x00\x00\xc0\x7f", 4);  // object 1's x is NaN
    std::string crowded = good;
    crowded[3604] = (char)201;  // more objects than the tables hold
    fs::create_directories(dir / "folder.scn");
    ASSERT_EQ(mkfifo((dir / "fifo.scn").c_str(), 0600), 0);  // a reader would wait forever
    struct Case {
        const char* name;
        std::string bytes;  // written as the input file unless the name is special
    };
    const Case cases[] = {
        {"empty.scn", ""},
        {"short.scn", good.substr(0, 3700)},
        {"long.scn", good + "x"},
        {"nan.scn", nan},
        {"crowded.scn", crowded},
        {"picture.scn", Test_ReadFile(std::string(TUMBLE_SOURCE_DIR) + "/examples/bridge.png")},
        {"folder.scn", ""},
        {"fifo.scn", ""},
        {"missing.scn", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path input = dir / c.name;
        std::string special = c.name;
        if (special != "folder.scn" && special != "fifo.scn" && special != "missing.scn")
            Test_WriteFile(input, c.bytes);
        for (bool existing : {false, true}) {
            fs::path out = dir / "out" / "thumb.png";
            fs::remove_all(dir / "out");
            fs::create_directories(dir / "out");
            if (existing) Test_WriteFile(out, "the old picture");
            Outcome run = Thumb("-s 128 '" + input.string() + "' '" + out.string() + "'");
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(Test_Lines(run.err).size(), 1u) << run.err;
            EXPECT_NE(run.err.find(input.string()), std::string::npos) << run.err;
            auto left = Test_Snapshot(dir / "out");
            EXPECT_EQ(left.size(), existing ? 1u : 0u);
            if (existing) EXPECT_EQ(Test_ReadFile(out), "the old picture");
        }
    }
}

TEST_F(Thumbnailer, CommandLinesItDoesNotTakeWriteNothing) {
    const std::string scene = "'" + Example("Scene001.scn") + "'", out = "'" + (dir / "t.png").string() + "'";
    const std::string cases[] = {
        "",
        "-s 128 " + scene,
        "-s 0 " + scene + " " + out,
        "-s 4097 " + scene + " " + out,
        "-s 12x " + scene + " " + out,
        "-s -5 " + scene + " " + out,
        "--size 128 " + scene + " " + out,
        "-s 128 " + scene + " " + out + " extra",
    };
    for (const std::string& args : cases) {
        Outcome run = Thumb(args);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_NE(run.err.find("usage: tumble-thumbnailer -s SIZE INPUT OUTPUT"), std::string::npos) << args;
        EXPECT_FALSE(fs::exists(dir / "t.png")) << args;
    }
    // A picture that cannot be written: a folder that is not there.
    Outcome run = Thumb("-s 128 " + scene + " '" + (dir / "no" / "t.png").string() + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Test_Lines(run.err).size(), 1u) << run.err;
}

}  // namespace
