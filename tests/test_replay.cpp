// tumble-replay as a user runs it: scripts in, dumps, screenshots and exit codes out.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app.h"
#include "support/support.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
};

class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/test_replay-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the runner in the test's directory; the script comes from a file, or
    // from standard input when stdin is set. Temporary directories go to dir/tmp.
    Outcome Replay(const std::string& script, bool stdin = false) {
        Test_WriteFile(dir / "script.replay", script);
        fs::create_directories(dir / "tmp");
        std::string command = "cd '" + dir.string() + "' && TMPDIR='" + (dir / "tmp").string() +
                              "' timeout 300 '" TUMBLE_REPLAY "' " +
                              (stdin ? "- < script.replay" : "script.replay") + " > out.txt 2> err.txt";
        Outcome run;
        int status = std::system(command.c_str());
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = Test_ReadFile(dir / "out.txt");
        run.err = Test_ReadFile(dir / "err.txt");
        return run;
    }

    fs::path dir;
};

// The whole script comes from standard input as well as from a file.
TEST_F(ReplayTest, ScriptFromStandardInput) {
    const std::string script = "frames 30\ndump -\n";
    Outcome piped = Replay(script, true);
    Outcome file = Replay(script);
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(Test_Lines(piped.out).at(0), "frame 30");
    EXPECT_EQ(piped.out, file.out);
}

// ---- The scenarios in tests/replay ------------------------------------------------
//
// Every tests/replay/*.replay says in comments what its run must show:
//   #> TEXT    a line that the `dump -` before it prints; the lines under one dump
//              appear in its output in the order given, other lines may come between
//   #2> TEXT   a line of standard error; these appear in the order given
//   #exit N    the exit status (0 when absent)
//   #pixel FILE X Y C   the shot FILE shows the RGB565 colour C (hex) at (X, Y)
// The long generated sessions soak*.replay state nothing; test_soak checks them.

struct Pixel {
    std::string file;
    int x = -1, y = -1;
    unsigned colour = 0;
    bool parsed = false;
};

struct Expected {
    std::vector<std::vector<std::string>> dumps;  // the #> lines of each `dump -`, in script order
    std::vector<std::string> err;
    std::vector<Pixel> pixels;
    int status = 0;
    int stated = 0;    // expectation lines of any kind
    int orphans = 0;   // #> lines with no `dump -` above them
};

Expected ReadExpected(const std::string& script) {
    Expected e;
    for (const std::string& line : Test_Lines(script)) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string command, file;
        words >> command >> file;
        if (command == "dump" && file == "-") e.dumps.emplace_back();
        if (line.rfind("#> ", 0) == 0) {
            ++e.stated;
            if (e.dumps.empty())
                ++e.orphans;
            else
                e.dumps.back().push_back(line.substr(3));
        } else if (line.rfind("#2> ", 0) == 0) {
            ++e.stated;
            e.err.push_back(line.substr(4));
        } else if (line.rfind("#exit ", 0) == 0) {
            ++e.stated;
            e.status = std::stoi(line.substr(6));
        } else if (line.rfind("#pixel ", 0) == 0) {
            ++e.stated;
            Pixel p;
            std::istringstream fields(line.substr(7));
            fields >> p.file >> p.x >> p.y >> std::hex >> p.colour;
            p.parsed = !fields.fail() && p.x >= 0 && p.y >= 0;
            e.pixels.push_back(p);
        }
    }
    return e;
}

// Standard output cut into the dumps it holds: each begins with its "frame" line.
std::vector<std::vector<std::string>> DumpsIn(const std::string& out) {
    std::vector<std::vector<std::string>> dumps;
    for (const std::string& line : Test_Lines(out)) {
        if (line.rfind("frame ", 0) == 0 || dumps.empty()) dumps.emplace_back();
        dumps.back().push_back(line);
    }
    return dumps;
}

// Whether `wanted` appears in `lines` in order, other lines allowed between.
bool InOrder(const std::vector<std::string>& wanted, const std::vector<std::string>& lines, std::string* missing) {
    auto next = lines.begin();
    for (const std::string& line : wanted) {
        next = std::find(next, lines.end(), line);
        if (next == lines.end()) {
            *missing = line;
            return false;
        }
        ++next;
    }
    return true;
}

std::vector<std::string> Scenarios() {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(TUMBLE_SOURCE_DIR "/tests/replay")) {
        std::string stem = entry.path().stem().string();
        if (entry.path().extension() == ".replay" && stem.rfind("soak", 0) != 0) names.push_back(stem);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class ReplayScenario : public ReplayTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(ReplayScenario, ShowsWhatItStates) {
    std::string script = Test_ReadFile(fs::path(TUMBLE_SOURCE_DIR "/tests/replay") / (GetParam() + ".replay"));
    Expected wanted = ReadExpected(script);
    ASSERT_GT(wanted.stated, 0) << "the scenario states nothing to check";
    ASSERT_EQ(wanted.orphans, 0) << "#> lines must follow the `dump -` they belong to";

    Outcome run = Replay(script);
    EXPECT_EQ(run.status, wanted.status) << run.err;
    std::vector<std::vector<std::string>> dumps = DumpsIn(run.out);
    for (size_t d = 0; d < wanted.dumps.size(); ++d) {
        if (wanted.dumps[d].empty()) continue;
        ASSERT_LT(d, dumps.size()) << "dump " << d + 1 << " was not printed:\n" << run.out << run.err;
        std::string missing;
        EXPECT_TRUE(InOrder(wanted.dumps[d], dumps[d], &missing))
            << "dump " << d + 1 << " lacks, or has out of order: " << missing << "\nin:\n" << run.out;
    }
    std::string missing;
    EXPECT_TRUE(InOrder(wanted.err, Test_Lines(run.err), &missing))
        << "standard error lacks, or has out of order: " << missing << "\nin:\n" << run.err;
    for (const Pixel& p : wanted.pixels) {
        SCOPED_TRACE("#pixel " + p.file + " " + std::to_string(p.x) + " " + std::to_string(p.y));
        ASSERT_TRUE(p.parsed) << "needs FILE X Y and a hex colour";
        Test_Picture shot;
        ASSERT_TRUE(Test_ReadPng(dir / p.file, &shot)) << "no such shot";
        ASSERT_LT((uint32_t)p.x, shot.width);
        ASSERT_LT((uint32_t)p.y, shot.height);
        const uint8_t* rgb = &shot.rgb[((size_t)p.y * shot.width + p.x) * 3];
        unsigned colour = ((rgb[0] >> 3) << 11) | ((rgb[1] >> 2) << 5) | (rgb[2] >> 3);
        EXPECT_EQ(colour, p.colour) << std::hex << colour << " instead of " << p.colour;
    }
}

INSTANTIATE_TEST_SUITE_P(Every, ReplayScenario, ::testing::ValuesIn(Scenarios()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!isalnum((unsigned char)c)) c = '_';
                             return name;
                         });

TEST_F(ReplayTest, FramesAddUpAcrossCommands) {
    Outcome run = Replay("# warm up\n\nframes 5   # five\ndump -\nframes 1\nframes 2\ndump -\nquit\nframes 9\ndump -\n");
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> frames;
    for (const std::string& line : Test_Lines(run.out))
        if (line.rfind("frame ", 0) == 0) frames.push_back(line);
    // Nothing after quit runs.
    EXPECT_EQ(frames, std::vector<std::string>({"frame 5", "frame 8"}));
}

TEST_F(ReplayTest, DumpBeforeAnyFrameShowsTheStartedScene) {
    Outcome run = Replay("dump state.txt\n");
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines = Test_Lines(Test_ReadFile(dir / "state.txt"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "frame 0");
    EXPECT_EQ(lines[1], "state 1 10 60 0 1 0 1");
}

// A bad script stops the runner before anything runs: the dump of line 1 is never written.
TEST_F(ReplayTest, BadLinesAreReportedWithTheirNumber) {
    struct Case {
        std::string line;
        std::string message;
    };
    const Case cases[] = {
        {"frames 0", "frames needs a count of at least 1"},
        {"frames -3", "frames needs a count of at least 1"},
        {"frames", "frames needs a count of at least 1"},
        {"frames 2 3", "frames needs a count of at least 1"},
        {"frames 99999999999", "frames needs a count of at least 1"},
        {"jump 3", "unknown command 'jump'"},
        {"Down 1 2", "unknown command 'Down'"},
        {"down 1", "down needs X and Y"},
        {"move 1 2 3", "move needs X and Y"},
        {"down 1.5 2", "down needs whole-number coordinates, not '1.5 2'"},
        {"down x 2", "down needs whole-number coordinates, not 'x 2'"},
        {"up 4", "up takes no arguments"},
        {"key f3", "unknown key 'f3'"},
        {"keyup 0x100", "unknown key '0x100'"},
        {"key 0x", "unknown key '0x'"},
        {"key", "key needs one key"},
        {"screen 320x240", "screen must come before the first event"},
        {"dir /tmp", "dir must come before the first event"},
        {"shot", "shot needs a file name"},
        {"dump   # no file", "dump needs a file name"},
        {"gif", "gif needs a file name and a count of frames"},
        {"gif clip.gif", "gif needs a file name and a count of frames"},
        {"gif clip.gif 0", "gif needs a count of at least 1 frames, not '0'"},
        {"gif clip.gif -2", "gif needs a count of at least 1 frames, not '-2'"},
        {"gif clip.gif ten", "gif needs a count of at least 1 frames, not 'ten'"},
        {"gif 30", "gif needs a file name and a count of frames"},
        {"quit now", "quit takes no arguments"},
        {"speed", "speed needs one of 1, 1/2, 1/4 or 2"},
        {"speed 3", "speed needs one of 1, 1/2, 1/4 or 2"},
        {"speed 0.5", "speed needs one of 1, 1/2, 1/4 or 2"},
        {"speed 1/2 2", "speed needs one of 1, 1/2, 1/4 or 2"},
        {"step 2", "step takes no arguments"},
        {"tool", "tool needs one name: move, angle, delete, box, circle, clone, pin, polygon, motor, spring, rope, weld, material, tracer, rod"},
        {"tool box circle", "tool needs one name"},
        {"tool hammer", "unknown tool 'hammer' (move, angle, delete, box, circle, clone, pin, polygon, motor, spring, rope, weld, material, tracer, rod)"},
        {"tool Box", "unknown tool 'Box'"},
        {"census", "census needs a file name"},
    };
    for (const Case& c : cases) {
        Outcome run = Replay("dump early.txt\ndown 10 10\n" + c.line + "\nframes 1\n");
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.rfind("3: " + c.message, 0), 0u) << run.err;
        EXPECT_FALSE(fs::exists(dir / "early.txt"));
        EXPECT_FALSE(fs::exists(dir / "clip.gif"));
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(ReplayTest, ScreenProfilesAreCheckedBeforeTheStart) {
    for (const char* line : {"screen 100x100", "screen 240x320 240x320", "screen"}) {
        Outcome run = Replay(std::string("# profile\n") + line + "\n");
        SCOPED_TRACE(line);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.rfind("2: ", 0), 0u) << run.err;
    }
}

TEST_F(ReplayTest, EmptyScriptRunsTheStartUpAndEnds) {
    Outcome run = Replay("");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
}

TEST_F(ReplayTest, UnreadableScriptAndBadUsage) {
    std::string command = "'" TUMBLE_REPLAY "' " + (dir / "no-such.replay").string() + " 2> '" +
                          (dir / "err.txt").string() + "'";
    int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(Test_ReadFile(dir / "err.txt").rfind("0: cannot read the script", 0), 0u);

    status = std::system("'" TUMBLE_REPLAY "' > /dev/null 2>&1");
    EXPECT_EQ(WEXITSTATUS(status), 2);
    status = std::system("'" TUMBLE_REPLAY "' a b > /dev/null 2>&1");
    EXPECT_EQ(WEXITSTATUS(status), 2);
    status = std::system("'" TUMBLE_REPLAY "' --help > /dev/null 2>&1");
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Writing failures are reported and end in status 1; the rest of the script still runs.
TEST_F(ReplayTest, OutputThatCannotBeWrittenFails) {
    Outcome run = Replay("dump no/such/dir/state.txt\nshot no/such/dir/screen.png\nframes 1\ndump ok.txt\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("1: cannot write no/such/dir/state.txt"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("2: cannot write no/such/dir/screen.png"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::exists(dir / "ok.txt"));
}

TEST_F(ReplayTest, ShotIsAPngOfTheProfilesSize) {
    struct Case {
        const char* profile;
        uint32_t width, height;
    };
    for (Case c : {Case{"", 240, 320}, Case{"screen 240x320\n", 240, 320}, Case{"screen 320x240\n", 320, 240},
                   Case{"screen 480x640\n", 480, 640}}) {
        SCOPED_TRACE(c.profile);
        fs::remove(dir / "screen.png");
        Outcome run = Replay(std::string(c.profile) + "frames 3\nshot screen.png\n");
        ASSERT_EQ(run.status, 0) << run.err;
        Test_Picture picture;
        ASSERT_TRUE(Test_ReadPng(dir / "screen.png", &picture));
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
    }
}

// A stylus event at buffer pixel (x, y), in window coordinates of a profile: 0 portrait,
// 1 landscape (turned), 2 double resolution.
std::string StylusAt(const char* event, int profile, int x, int y) {
    int wx = profile == 1 ? y : profile == 2 ? 2 * x : x;
    int wy = profile == 1 ? 239 - x : profile == 2 ? 2 * y : y;
    return std::string(event) + " " + std::to_string(wx) + " " + std::to_string(wy) + "\n";
}

size_t Colours(const Test_Picture& picture) {
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 2 < picture.rgb.size(); i += 3)
        colours.insert((uint32_t)picture.rgb[i] << 16 | picture.rgb[i + 1] << 8 | picture.rgb[i + 2]);
    return colours.size();
}

// Every frame of a clip is the shot of the same frame, pixel for pixel (a box falling,
// the menu bar redrawn by a tab), and the 33 ms frames add up to the recorded time.
TEST_F(ReplayTest, ClipFramesAreTheShotsOfTheSameFrames) {
    struct Case {
        const char* profile;
        int frames;
    };
    const Case cases[] = {{"screen 240x320\n", 12}, {"screen 320x240\n", 5}, {"screen 480x640\n", 5}};
    for (int k = 0; k < 3; k++) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.profile);
        std::string script = std::string(c.profile) + StylusAt("down", k, 100, 40) + "frames 1\n" +
                             StylusAt("move", k, 150, 80) + "frames 1\nup\nframes 1\n" +
                             "gif clip.gif " + std::to_string(c.frames) + "\n";
        for (int i = 1; i <= c.frames; i++) {
            if (i == 2) script += StylusAt("down", k, 36, 308);  // the move tab
            if (i == 3) script += "up\n";
            script += "frames 1\nshot shot" + std::to_string(i) + ".png\n";
        }
        Outcome run = Replay(script);
        ASSERT_EQ(run.status, 0) << run.err;

        TestClip clip;
        ASSERT_TRUE(Test_DecodeGif(Test_ReadFile(dir / "clip.gif"), &clip));
        ASSERT_EQ((int)clip.frames.size(), c.frames);
        int hundredths = 0;
        for (int delay : clip.delays) {
            EXPECT_TRUE(delay == 3 || delay == 4) << delay;
            hundredths += delay;
        }
        EXPECT_LE(std::abs(hundredths * 10 - c.frames * 33), 10) << hundredths;
        for (int i = 1; i <= c.frames; i++) {
            SCOPED_TRACE(i);
            Test_Picture shot;
            ASSERT_TRUE(Test_ReadPng(dir / ("shot" + std::to_string(i) + ".png"), &shot));
            ASSERT_LE(Colours(shot), 256u);
            ASSERT_EQ((uint32_t)clip.width, shot.width);
            ASSERT_EQ((uint32_t)clip.height, shot.height);
            const std::vector<uint32_t>& frame = clip.frames[(size_t)i - 1];
            size_t differ = 0;
            for (size_t p = 0; p < frame.size(); p++) {
                const uint8_t* rgb = &shot.rgb[3 * p];
                differ += frame[p] != ((uint32_t)rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
            }
            EXPECT_EQ(differ, 0u);
        }
        EXPECT_NE(clip.frames[0], clip.frames.back());  // the box fell
    }
}

// A clip the destination refuses is reported like a shot, and leaves nothing behind:
// neither a file under its name nor a temporary one beside it.
TEST_F(ReplayTest, ClipThatCannotBeWrittenLeavesNothing) {
    fs::create_directories(dir / "taken/inside");  // a folder holds the name
    Outcome run = Replay("gif no/such/dir/a.gif 2\ngif taken 2\nframes 3\ndump ok.txt\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("1: cannot write no/such/dir/a.gif: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("2: cannot write taken: "), std::string::npos) << run.err;
    EXPECT_TRUE(fs::exists(dir / "ok.txt"));
    EXPECT_TRUE(fs::is_directory(dir / "taken/inside"));
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
    EXPECT_EQ(names, (std::set<std::string>{"err.txt", "ok.txt", "out.txt", "script.replay", "taken", "tmp"}));
}

// The end of the script ends the program: a clip still recording keeps what it has.
TEST_F(ReplayTest, ClipCutShortIsWrittenAndReported) {
    Outcome run = Replay("gif short.gif 10\nframes 4\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("1: the clip short.gif has 4 of 10 frames"), std::string::npos) << run.err;
    TestClip clip;
    ASSERT_TRUE(Test_DecodeGif(Test_ReadFile(dir / "short.gif"), &clip));
    EXPECT_EQ(clip.frames.size(), 4u);
}

// The virtual clock makes every run of a script the same, pixel for pixel.
TEST_F(ReplayTest, RunsAreDeterministic) {
    const std::string script =
        "down 60 100\nframes 2\nmove 90 130\nframes 2\nup\nframes 10\n"
        "key enter\nkeyup enter\nframes 3\nkey 0x0D\nkeyup 0x0d\nframes 20\n"
        "dump state.txt\nshot screen.png\n";
    std::string dumps[2], shots[2];
    for (int k = 0; k < 2; k++) {
        Outcome run = Replay(script);
        ASSERT_EQ(run.status, 0) << run.err;
        dumps[k] = Test_ReadFile(dir / "state.txt");
        shots[k] = Test_ReadFile(dir / "screen.png");
        fs::remove(dir / "state.txt");
        fs::remove(dir / "screen.png");
    }
    EXPECT_FALSE(dumps[0].empty());
    EXPECT_FALSE(shots[0].empty());
    EXPECT_EQ(dumps[0], dumps[1]);
    EXPECT_EQ(shots[0], shots[1]);
}

// A save or load that fails closes its page and says so over the world: the shot shows
// the world and the bar as they were before the page opened, with only the notice box
// above the bar added; the next tap (play/pause) works and ends the notice; no file
// changes.
TEST_F(ReplayTest, FailedSaveOrLoadTellsSoOverTheWorld) {
    struct Case {
        const char* what;
        int button;  // x of the save tab's command
        int files;   // Scene000.. holding no scene
    };
    const Case cases[] = {
        {"save with every name taken", 36, 999},
        {"load of a damaged file", 60, 1},
    };
    const int left = 40, top = 229, right = 200, bottom = 269;  // the notice box
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        fs::path scenes = dir / "scenes";
        fs::remove_all(scenes);
        fs::create_directories(scenes);
        for (int n = 0; n < k.files; n++) {
            char name[32];
            snprintf(name, sizeof name, "Scene%03d.scn", n);
            Test_WriteFile(scenes / name, "damaged");
        }
        auto files = Test_Snapshot(scenes);

        Outcome run = Replay("dir scenes\nframes 2\nshot world.png\n"
                             "down 60 308\nframes 1\nup\nframes 1\n"
                             "down " + std::to_string(k.button) + " 284\nframes 1\nup\nframes 3\n"
                             "down 28 62\nframes 1\nup\nframes 10\nshot notice.png\n"
                             "down 179 284\nframes 1\nup\nframes 1\nshot after.png\ndump -\n");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("state 0 "), std::string::npos) << "the tap paused the world:\n" << run.out;
        EXPECT_EQ(Test_Snapshot(scenes), files);

        Test_Picture world, notice, after;
        ASSERT_TRUE(Test_ReadPng(dir / "world.png", &world));
        ASSERT_TRUE(Test_ReadPng(dir / "notice.png", &notice));
        ASSERT_TRUE(Test_ReadPng(dir / "after.png", &after));
        int outside = 0, inside = 0, left_up = 0;
        for (int y = 0; y < 320; y++) {
            for (int x = 0; x < 240; x++) {
                size_t at = ((size_t)y * 240 + x) * 3;
                bool same = memcmp(&world.rgb[at], &notice.rgb[at], 3) == 0;
                bool box = x >= left && x <= right && y >= top && y <= bottom;
                (box ? inside : outside) += !same;
                if (box) left_up += memcmp(&world.rgb[at], &after.rgb[at], 3) != 0;
            }
        }
        EXPECT_EQ(outside, 0) << "the world and the bar, not the page";
        EXPECT_GT(inside, 1000) << "the notice";
        EXPECT_EQ(left_up, 0) << "the tap ended the notice";
    }
}

// The scene directory: a given one is made if missing and kept; the default
// temporary one is gone after the run.
TEST_F(ReplayTest, SceneDirectory) {
    Outcome run = Replay("dir scenes/mine\nframes 1\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_directory(dir / "scenes/mine"));

    run = Replay("frames 1\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}

}  // namespace

// ---- Tools by name and the census ---------------------------------------------------

namespace {

std::string Tap(int x, int y, int frames = 1) {
    return "down " + std::to_string(x) + " " + std::to_string(y) + "\nframes " + std::to_string(frames) +
           "\nup\nframes 1\n";
}

// `tool NAME` leaves the program as a tap on the tool's tab and then its button does:
// the same dump and the same picture of the bar, from the plot tab or the save tab.
// (The button is held for two frames: a held bar brings the switches up to date a
// frame after the choice, where `tool` shows the chosen tool's switch at once.)
TEST_F(ReplayTest, ToolNameIsATapOnItsButton) {
    const char* starts[] = {"", "down 60 308\nframes 1\nup\nframes 1\n"};  // the save tab open
    for (const char* start : starts) {
        for (int32_t k = 0; k < tool_count; k++) {
            const tool_type& tool = tools[k];
            if (!tool.name) continue;  // a command
            SCOPED_TRACE(std::string(tool.name) + (*start ? " from the save tab" : ""));
            const menu_tab& tab = menu_tabs[tool.tab];
            Outcome tapped = Replay(std::string(start) + Tap(tab.x, 308) + Tap(tool.x, 284, 2) + "shot bar.png\ndump -\n");
            std::string tapped_bar = Test_ReadFile(dir / "bar.png");
            Outcome named = Replay(std::string(start) + "tool " + tool.name + "\nframes 5\nshot bar.png\ndump -\n");
            ASSERT_EQ(named.status, 0) << named.err;
            EXPECT_EQ(named.out, tapped.out);
            EXPECT_NE(named.out.find("state 1 " + std::to_string(tool.id) + " "), std::string::npos) << named.out;
            EXPECT_TRUE(Test_ReadFile(dir / "bar.png") == tapped_bar) << "the bar differs";
        }
    }
}

TEST_F(ReplayTest, RodNamesThePinTool) {
    Outcome pin = Replay("tool pin\nframes 1\ndump -\n");
    Outcome rod = Replay("tool rod\nframes 1\ndump -\n");
    ASSERT_EQ(rod.status, 0) << rod.err;
    EXPECT_EQ(rod.out, pin.out);
}

// Objects by kind (the ground is a box; the anchor is not counted), then joints by kind;
// kinds with none are left out.
TEST_F(ReplayTest, CensusCountsWhatTheWorldHoldsByKind) {
    // Each press is its own: a frame with the stylus held, a frame after it lifts.
    auto press = [](const std::string& at, const std::string& to = "") {
        return "down " + at + "\nframes 1\n" + (to.empty() ? "" : "move " + to + "\nframes 1\n") + "up\nframes 2\n";
    };
    const std::string built = "key enter\nframes 1\nkeyup enter\nframes 1\n"  // paused
                              "tool box\n" + press("40 100", "80 140") + press("120 100", "160 140") +
                              "tool circle\n" + press("200 120", "215 120") +
                              "tool pin\n" + press("60 120") + press("140 120", "200 120");
    Outcome empty = Replay("census -\n");
    ASSERT_EQ(empty.status, 0) << empty.err;
    EXPECT_EQ(empty.out, "box 1\n");

    Outcome full = Replay(built + "census -\ncensus census.txt\ndump -\n");
    ASSERT_EQ(full.status, 0) << full.err;
    EXPECT_EQ(full.out.substr(0, full.out.find("frame ")), "box 3\ncircle 1\npin 1\nrod 1\n");
    EXPECT_EQ(Test_ReadFile(dir / "census.txt"), "box 3\ncircle 1\npin 1\nrod 1\n");

    // Deleting the circle takes its rod with it.
    Outcome fewer = Replay(built + "tool delete\n" + press("208 112") + "census -\n");
    ASSERT_EQ(fewer.status, 0) << fewer.err;
    EXPECT_EQ(fewer.out, "box 3\npin 1\n");

    Outcome unwritable = Replay("census no/such/dir/census.txt\nframes 1\n");
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.err.find("1: cannot write no/such/dir/census.txt"), std::string::npos) << unwritable.err;
}

// A polygon drawn with Polygon Plot goes wherever a box goes: pinned to the
// background and linked by a rod, counted, saved and loaded (as a file of the second
// version), cloned, undone and deleted with its joints.
TEST_F(ReplayTest, APolygonGoesEverywhereAnObjectGoes) {
    auto press = [](const std::string& at, const std::string& to = "") {
        return "down " + at + "\nframes 1\n" + (to.empty() ? "" : "move " + to + "\nframes 1\n") + "up\nframes 2\n";
    };
    const std::string stroke = "down 40 60\nframes 1\nmove 120 60\nframes 1\nmove 120 100\nframes 1\n"
                               "move 80 100\nframes 1\nmove 80 140\nframes 1\nmove 40 140\nframes 1\nup\nframes 2\n";
    const std::string built = "dir scenes\nkey enter\nframes 1\nkeyup enter\nframes 1\n"  // paused
                              "tool polygon\n" + stroke + "tool box\n" + press("150 60", "190 100") +
                              "tool pin\n" + press("60 80") + press("100 80", "170 80");
    const std::string save = "down 60 308\nframes 1\nup\nframes 1\n" + press("36 284") + press("28 62");
    const std::string load = "down 60 308\nframes 1\nup\nframes 1\n" + press("60 284") + press("28 62");
    auto census = [](const std::string& out) { return out.substr(0, out.find("frame ")); };
    auto polygon = [](const std::string& out) {
        size_t at = out.find(" 1 2 1 73 93 ");  // live, a polygon, dynamic, its centroid
        return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
    };

    Outcome drawn = Replay(built + "census -\ndump -\n");
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_EQ(census(drawn.out), "box 2\npolygon 1\npin 1\nrod 1\n");
    // Its line ends with its six corners, from its centroid.
    EXPECT_NE(drawn.out.find(" 6 -33 -33 47 -33 47 7 7 7 7 47 -33 47\n"), std::string::npos) << drawn.out;
    const std::string shape = polygon(drawn.out);
    ASSERT_FALSE(shape.empty()) << drawn.out;

    Outcome saved = Replay(built + save + "tool delete\n" + press("60 120") + load + "census -\ndump -\n");
    ASSERT_EQ(saved.status, 0) << saved.err;
    std::string file = Test_ReadFile(dir / "scenes" / "Scene000.scn");
    ASSERT_GT(file.size(), 3612u);
    EXPECT_EQ(file[0], 2) << "a scene with a polygon is a file of the second version";
    // The miniature shows its white top edge (y 60, x 40..120): pixel (10, 10), the
    // first lit one of the block from (60, 60).
    size_t mini = 2 + 2 * (40 * 10 + 10);
    EXPECT_EQ((uint8_t)file[mini], 0xFF);
    EXPECT_EQ((uint8_t)file[mini + 1], 0xFF);
    EXPECT_EQ(census(saved.out), census(drawn.out));
    EXPECT_EQ(polygon(saved.out), shape) << "loaded as it was saved, after it was deleted";

    Outcome cloned = Replay(built + "tool clone\n" + press("60 120", "200 200") + "census -\n");
    EXPECT_EQ(census(cloned.out), "box 2\npolygon 2\npin 1\nrod 1\n");
    // The first undo returns to the clone's own snapshot, the second to before it.
    Outcome undone = Replay(built + "tool clone\n" + press("60 120", "200 200") + press("203 284") +
                            press("203 284") + "census -\n");
    EXPECT_EQ(census(undone.out), "box 2\npolygon 1\npin 1\nrod 1\n");

    // Moved by a press inside its lower arm, then turned.
    Outcome moved = Replay(built + "tool move\n" + press("60 120", "160 200") + "dump -\ntool angle\n" +
                           "down 180 180\nframes 1\nmove 200 230\nframes 1\nmove 150 240\nframes 1\nup\nframes 2\ndump -\n");
    ASSERT_EQ(moved.status, 0) << moved.err;
    EXPECT_NE(moved.out.find(" 1 2 1 173 173 47 47 0 "), std::string::npos) << moved.out;
    EXPECT_NE(moved.out.find(" 1 2 1 173 173 47 47 95 "), std::string::npos) << moved.out;

    Outcome deleted = Replay(built + "tool delete\n" + press("60 120") + "census -\n");
    EXPECT_EQ(census(deleted.out), "box 2\n") << "its pin and its rod went with it";
}

}  // namespace
