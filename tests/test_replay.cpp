// tumble-replay as a user runs it: scripts in, dumps, screenshots and exit codes out.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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
        {"quit now", "quit takes no arguments"},
    };
    for (const Case& c : cases) {
        Outcome run = Replay("dump early.txt\ndown 10 10\n" + c.line + "\nframes 1\n");
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.rfind("3: " + c.message, 0), 0u) << run.err;
        EXPECT_FALSE(fs::exists(dir / "early.txt"));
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
