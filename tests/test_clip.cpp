// The clip encoder on pictures made for it: exact colours up to 256, the quantised
// frames past that with a steady menu bar, the frames' delays, and the file written
// in one piece.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "capture.h"
#include "clip.h"
#include "support/support.h"

namespace fs = std::filesystem;

namespace {

const int W = 240, H = 320;
const ClipArea kMenu = {0, 272, 240, 320};

using Frame = std::vector<uint16_t>;

// A picture of `n` colours: colour i is RGB565 value first + i * step, drawn in
// stripes of `run` pixels.
Frame Stripes(int n, uint16_t first, uint16_t step, int run) {
    Frame f((size_t)W * H);
    for (size_t p = 0; p < f.size(); p++) f[p] = (uint16_t)(first + (p / (size_t)run % (size_t)n) * step);
    return f;
}

TestClip Decode(const std::vector<uint8_t>& bytes) {
    TestClip clip;
    EXPECT_TRUE(Test_DecodeGif(std::string(bytes.begin(), bytes.end()), &clip));
    return clip;
}

TestClip Record(const std::vector<Frame>& frames, ClipArea steady = Clip_NoArea()) {
    Clip* clip = Clip_Start(W, H, steady);
    for (size_t i = 0; i < frames.size(); i++) Clip_AddFrame(clip, frames[i].data(), (uint32_t)(i * 33));
    return Decode(Clip_Finish(clip, (uint32_t)(frames.size() * 33)));
}

size_t Differences(const std::vector<uint32_t>& decoded, const Frame& frame, int top = 0, int bottom = H) {
    size_t differ = 0;
    for (size_t p = (size_t)top * W; p < (size_t)bottom * W; p++) differ += decoded[p] != Capture_Rgb(frame[p]);
    return differ;
}

// Frames of up to 256 colours come out exact, however their colours arrive: all in the
// first frame, new ones later, past what the shared colour table holds, 256 at once
// beside unchanged pixels.
TEST(Clip, ColoursAreExactUpTo256) {
    struct Case {
        const char* what;
        std::vector<Frame> frames;
    };
    Frame half = Stripes(256, 0x0000, 0x0101, 3);
    for (size_t p = 0; p < half.size() / 2; p++) half[p] = 0x0000;  // the top half unchanged
    const Case cases[] = {
        {"one colour", {Frame((size_t)W * H, 0x1234), Frame((size_t)W * H, 0x1234)}},
        {"255, then new ones", {Stripes(255, 0x0000, 0x0041, 7), Stripes(40, 0x8000, 0x0003, 5)}},
        {"256 in the first frame", {Stripes(256, 0x0000, 0x0101, 3), Stripes(256, 0x0020, 0x0101, 3)}},
        {"the table fills", {Stripes(200, 0x0000, 0x0041, 2), Stripes(200, 0x4000, 0x0041, 2),
                             Stripes(250, 0x8000, 0x0005, 1)}},
        {"256 new beside unchanged", {Frame((size_t)W * H, 0x0000), half}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestClip clip = Record(c.frames);
        ASSERT_EQ(clip.frames.size(), c.frames.size());
        for (size_t i = 0; i < c.frames.size(); i++) EXPECT_EQ(Differences(clip.frames[i], c.frames[i]), 0u) << i;
    }
}

// Past 256 colours the frame is quantised, but the menu bar's own colours stay exact
// in every frame, so it does not flicker while the world area changes around it.
TEST(Clip, QuantisedFramesKeepTheMenuBarExact) {
    std::vector<Frame> frames;
    for (int i = 0; i < 4; i++) {
        Frame f((size_t)W * H);
        for (int y = 0; y < H; y++) {
            for (int x = 0; x < W; x++) {
                uint16_t world = (uint16_t)((x + 7 * i) % 32 << 11 | (y % 64) << 5 | (x / 8 + i) % 32);
                uint16_t menu = (uint16_t)(0x2104 + ((x / 6 + y + i) % 40) * 0x0841);  // 40 colours, moving
                f[(size_t)y * W + x] = y < 272 ? world : menu;
            }
        }
        frames.push_back(f);
    }
    TestClip clip = Record(frames, kMenu);
    ASSERT_EQ(clip.frames.size(), frames.size());
    for (size_t i = 0; i < frames.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Differences(clip.frames[i], frames[i], 272, H), 0u);
        // The world area is close: within the quantiser's boxes, not off by far.
        long long error = 0;
        for (size_t p = 0; p < (size_t)272 * W; p++) {
            uint32_t a = clip.frames[i][p], b = Capture_Rgb(frames[i][p]);
            for (int shift : {16, 8, 0}) error += std::abs((int)(a >> shift & 255) - (int)(b >> shift & 255));
        }
        EXPECT_LT(error / (272 * W * 3), 12);
    }
}

// Each frame lasts until the next, in hundredths rounded so that the clip keeps the
// recorded time; a still frame costs a few bytes.
TEST(Clip, DelaysKeepTheRecordedTime) {
    struct Case {
        const char* what;
        std::vector<uint32_t> times;  // the frames', then the end
        std::vector<int> delays;
    };
    const Case cases[] = {
        {"33 ms frames", {0, 33, 66, 99, 132, 165, 198, 231, 264, 297, 330}, {3, 4, 3, 3, 4, 3, 3, 3, 4, 3}},
        {"a late frame", {1000, 1033, 1100, 1133}, {3, 7, 3}},
        {"frames too close", {0, 1, 2, 100}, {2, 2, 6}},
        {"a clock that wraps", {0xFFFFFFF0u, 0x00000011u, 0x00000032u}, {3, 4}},
    };
    Frame still((size_t)W * H, 0x07E0);
    Clip* one = Clip_Start(W, H, Clip_NoArea());
    Clip_AddFrame(one, still.data(), 0);
    size_t first = Clip_Finish(one, 33).size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clip* clip = Clip_Start(W, H, Clip_NoArea());
        for (size_t i = 0; i + 1 < c.times.size(); i++) Clip_AddFrame(clip, still.data(), c.times[i]);
        EXPECT_EQ(Clip_Elapsed(clip), c.times[c.times.size() - 2] - c.times[0]);
        std::vector<uint8_t> bytes = Clip_Finish(clip, c.times.back());
        TestClip decoded = Decode(bytes);
        EXPECT_EQ(decoded.delays, c.delays);
        EXPECT_LE(bytes.size(), first + 30 * (c.delays.size() - 1));
    }
}

TEST(Clip, AnEmptyClipIsOneBlackFrame) {
    TestClip clip = Decode(Clip_Finish(Clip_Start(4, 3, Clip_NoArea()), 50));
    ASSERT_EQ(clip.frames.size(), 1u);
    EXPECT_EQ(clip.frames[0], std::vector<uint32_t>(12, 0));
}

// A file is replaced whole or not at all, and no temporary file stays beside it.
TEST(Clip, FilesAreWrittenInOnePiece) {
    char pattern[] = "/tmp/test_clip-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fs::path dir = pattern;
    std::string error;
    const uint8_t bytes[] = {'n', 'e', 'w'};

    Test_WriteFile(dir / "kept", "old");
    EXPECT_TRUE(Capture_WriteFile((dir / "kept").c_str(), bytes, 3, &error)) << error;
    EXPECT_EQ(Test_ReadFile(dir / "kept"), "new");

    fs::create_directories(dir / "folder/inside");
    EXPECT_FALSE(Capture_WriteFile((dir / "folder").c_str(), bytes, 3, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(Capture_WriteFile((dir / "no/such/file").c_str(), bytes, 3, &error));
    EXPECT_TRUE(fs::is_directory(dir / "folder/inside"));

    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
    EXPECT_EQ(names, (std::set<std::string>{"folder", "kept"}));
    fs::remove_all(dir);
}

}  // namespace
