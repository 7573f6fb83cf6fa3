// The tumble program itself: its command line, its refusal without a display, and a
// real window under Xvfb (size per profile and scale, closing, the scene directory,
// a scene named on the command line and the input recording).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tumble_version.h"
#include "support/support.h"
#include "support/xwindow.h"

extern char** environ;

namespace {

using Env = std::vector<std::pair<std::string, std::string>>;

std::string TempDir() {
    char pattern[] = "/tmp/tumble-window-XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? dir : "/tmp";
}

bool IsDir(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The test's environment without anything that picks a display or a tumble setting,
// plus `extra`.
std::vector<std::string> ChildEnv(const Env& extra) {
    static const char* dropped[] = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "TUMBLE_", "XDG_DATA_HOME="};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        bool keep = true;
        for (const char* d : dropped) keep = keep && strncmp(*e, d, strlen(d)) != 0;
        if (keep) env.push_back(*e);
    }
    // Under the sanitizers, SDL's video drivers leave system-library allocations
    // behind at exit; the program's own memory is checked by the headless suites.
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    for (const auto& [name, value] : extra) {
        for (auto it = env.begin(); it != env.end();)
            it = it->rfind(name + "=", 0) == 0 ? env.erase(it) : it + 1;
        env.push_back(name + "=" + value);
    }
    return env;
}

// Starts a program with stdout and stderr sent to files.
pid_t Spawn(const std::vector<std::string>& args, const Env& extra, const std::string& out,
            const std::string& err) {
    std::vector<std::string> env = ChildEnv(extra);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid != 0) return pid;
    Test_EndWithParent(SIGKILL, parent);
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(o, 1);
    dup2(e, 2);
    int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, 0);
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& v : env) envp.push_back(const_cast<char*>(v.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

// How long any wait on a program or on the X server may take. Generous: the suite
// also runs under the sanitizers on a small, loaded machine, and a passing run never
// waits this long.
const int kDeadline = 120;

struct Result {
    int status;
    std::string out, err;
};

Result RunTumble(const std::vector<std::string>& args, const Env& env) {
    std::string dir = TempDir();
    std::vector<std::string> argv = {TUMBLE_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t pid = Spawn(argv, env, dir + "/out", dir + "/err");
    Result r{Test_Wait(pid, kDeadline), Test_ReadFile(dir + "/out"), Test_ReadFile(dir + "/err")};
    std::filesystem::remove_all(dir);
    return r;
}

// ---- The command line, and no display ------------------------------------------

TEST(TumbleCommand, ArgumentsAndEnvironment) {
    struct Case {
        std::vector<std::string> args;
        Env env;
        int status;
        std::string out;    // expected start of stdout
        std::string inerr;  // text the single stderr line must hold; empty: no stderr
    };
    const Case cases[] = {
        {{"--version"}, {}, 0, std::string("tumble ") + TUMBLE_VERSION + "\n", ""},
        {{"--help"}, {}, 0, "usage: tumble", ""},
        {{"--frobnicate"}, {}, 2, "", "--frobnicate"},
        {{"a.scn", "b.scn"}, {}, 2, "", "b.scn"},  // one scene at most
        {{"--help", "--version"}, {}, 2, "", "--version"},
        {{"--new-window", "a.scn", "b.scn"}, {}, 2, "", "b.scn"},
        {{"--new-window", "--new-window"}, {}, 2, "", "--new-window"},
        {{"--new-window"}, {}, 1, "", "tumble-replay"},  // accepted: on to the display
        {{}, {}, 1, "", "tumble-replay"},  // no display
        {{}, {{"TUMBLE_SCREEN", "100x100"}}, 2, "", "TUMBLE_SCREEN"},
        {{}, {{"TUMBLE_SCREEN", "240x320 "}}, 2, "", "TUMBLE_SCREEN"},
        {{}, {{"TUMBLE_SCREEN", ""}}, 1, "", "tumble-replay"},  // empty: not set
        {{}, {{"TUMBLE_SCALE", "0"}}, 2, "", "TUMBLE_SCALE"},
        {{}, {{"TUMBLE_SCALE", "2x"}}, 2, "", "TUMBLE_SCALE"},
        {{}, {{"TUMBLE_SCALE", " 2"}}, 2, "", "TUMBLE_SCALE"},
        {{}, {{"TUMBLE_SCALE", "2 "}}, 2, "", "TUMBLE_SCALE"},
        {{}, {{"TUMBLE_SCALE", "016"}}, 2, "", "TUMBLE_SCALE"},
        {{}, {{"TUMBLE_SCALE", "+3"}}, 2, "", "TUMBLE_SCALE"},
        {{}, {{"TUMBLE_SCALE", "0x2"}}, 2, "", "TUMBLE_SCALE"},
        {{}, {{"TUMBLE_SCALE", "17"}}, 2, "", "TUMBLE_SCALE"},
        {{}, {{"TUMBLE_SCALE", "1"}}, 1, "", "tumble-replay"},  // accepted: on to the display
        {{}, {{"TUMBLE_SCALE", "16"}}, 1, "", "tumble-replay"},
        {{}, {{"TUMBLE_SCALE", ""}}, 1, "", "tumble-replay"},  // empty: not set
    };
    for (const Case& c : cases) {
        std::string what = c.args.empty() ? std::string("(none)") : c.args[0];
        if (!c.env.empty()) what += " " + c.env[0].first + "=" + c.env[0].second;
        Result r = RunTumble(c.args, c.env);
        EXPECT_EQ(r.status, c.status) << what;
        EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << what << ": " << r.out;
        if (c.inerr.empty()) {
            EXPECT_EQ(r.err, "") << what;
        } else {
            EXPECT_EQ(Test_Lines(r.err).size(), 1u) << what << ": " << r.err;
            EXPECT_NE(r.err.find(c.inerr), std::string::npos) << what << ": " << r.err;
        }
    }
}

// ---- A real window ------------------------------------------------------------

class TumbleWindow : public ::testing::Test {
protected:
    static pid_t xvfb;
    static std::string display;
    static std::string xvfblog;

    // One X server for the whole suite.
    static void SetUpTestSuite() {
        if (access("/usr/bin/Xvfb", X_OK) != 0) return;
        xvfblog = TempDir() + "/xvfb.log";
        display = Test_StartXvfb(&xvfb, xvfblog, kDeadline);
    }

    static void TearDownTestSuite() {
        if (xvfb > 0) {
            kill(xvfb, SIGTERM);
            Test_Wait(xvfb, kDeadline);
        }
        xvfb = 0;
        if (!xvfblog.empty()) std::filesystem::remove_all(std::filesystem::path(xvfblog).parent_path());
    }

    void SetUp() override {
        if (access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
        x = TestX_Open(display);
        ASSERT_NE(x, nullptr) << "cannot reach " << display << " (" << XvfbState() << ")";
        dir = TempDir();
    }

    // A test that stopped early leaves no tumble behind.
    void TearDown() override {
        for (pid_t pid : started) {
            kill(pid, SIGKILL);
            Test_Wait(pid, 10);
        }
        TestX_Close(x);
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }

    // Whether the X server is still there, for the failure messages.
    static std::string XvfbState() {
        int status = 0;
        if (xvfb <= 0) return "Xvfb not started";
        if (waitpid(xvfb, &status, WNOHANG) != xvfb) return "Xvfb running";
        xvfb = 0;
        return (WIFEXITED(status) ? "Xvfb exited with " + std::to_string(WEXITSTATUS(status))
                                  : "Xvfb killed by signal " + std::to_string(WTERMSIG(status))) +
               ": " + Test_ReadFile(xvfblog);
    }

    std::string X(const std::string& command) { return Test_Shell("DISPLAY=" + display + " " + command + " 2>/dev/null"); }

    // The one window of the started tumble, once it is mapped and has stayed; else
    // tumble is stopped, the test fails and the result is 0.
    unsigned long WindowOf(pid_t pid, const std::string& what) {
        unsigned long id = TestX_WaitForWindow(x, pid, kDeadline);
        if (id == 0) {
            size_t windows = TestX_WindowsOf(x, pid).size();
            kill(pid, SIGKILL);
            Test_Wait(pid, 10);
            ADD_FAILURE() << what << ": " << windows << " windows of tumble on display " << display << " ("
                          << XvfbState() << "); " << Test_ReadFile(dir + "/err");
        }
        return id;
    }

    // The client size of tumble's window, found again should it have been replaced.
    void ClientSize(pid_t pid, int* w, int* h) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            unsigned long id = TestX_WaitForWindow(x, pid, kDeadline);
            if (id && TestX_Size(x, id, w, h)) return;
        }
    }

    pid_t Start(Env env, const std::vector<std::string>& args = {}) {
        env.push_back({"DISPLAY", display});
        bool owndir = false, ownruntime = false;
        for (const auto& e : env) owndir = owndir || e.first == "TUMBLE_DATA_DIR" || e.first == "HOME";
        for (const auto& e : env) ownruntime = ownruntime || e.first == "XDG_RUNTIME_DIR";
        if (!owndir) env.push_back({"TUMBLE_DATA_DIR", dir + "/scenes"});
        // Each window a runtime folder of its own, so none hands over to another.
        if (!ownruntime) env.push_back({"XDG_RUNTIME_DIR", RuntimeDir()});
        std::vector<std::string> argv = {TUMBLE_EXE};
        argv.insert(argv.end(), args.begin(), args.end());
        pid_t pid = Spawn(argv, env, dir + "/out", dir + "/err");
        started.push_back(pid);
        return pid;
    }

    // A new private folder for the windows' sockets.
    std::string RuntimeDir() {
        std::string pattern = dir + "/run-XXXXXX";
        return mkdtemp(pattern.data()) ? pattern : dir;
    }

    // Closes tumble's window as the user would and returns its exit status. The close
    // goes to whichever windows tumble has, again every second until it has ended.
    int CloseAndWait(pid_t pid) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadline);
        for (;;) {
            for (unsigned long id : TestX_WindowsOf(x, pid)) TestX_RequestClose(x, id);
            for (int i = 0; i < 50; ++i) {
                int status = 0;
                if (waitpid(pid, &status, WNOHANG) == pid) {
                    started.erase(std::find(started.begin(), started.end(), pid));
                    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (std::chrono::steady_clock::now() > deadline) return -1;  // TearDown kills it
        }
    }

    // The window's picture as 0xRRGGBB pixels, row by row; empty unless it is width x height.
    std::vector<uint32_t> Grab(unsigned long id, int width, int height) {
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        if (!TestX_Grab(x, id, &pixels, &w, &h) || w != width || h != height) pixels.clear();
        return pixels;
    }

    TestDisplay* x = nullptr;
    std::vector<pid_t> started;  // tumbles that may still run
    std::string dir;
};

pid_t TumbleWindow::xvfb = 0;
std::string TumbleWindow::display;
std::string TumbleWindow::xvfblog;

TEST_F(TumbleWindow, OneWindowOfTheScaledSizeThatClosesCleanly) {
    struct Case {
        std::string screen, scale;
        int width, height;
    };
    const Case cases[] = {
        {"", "1", 240, 320},
        {"", "2", 480, 640},
        {"", "", 720, 960},  // the largest factor that fits 1280 x 1024
        {"320x240", "1", 320, 240},
        {"480x640", "1", 480, 640},
    };
    for (const Case& c : cases) {
        std::string what = "screen " + c.screen + " scale " + c.scale;
        Env env;
        if (!c.screen.empty()) env.push_back({"TUMBLE_SCREEN", c.screen});
        if (!c.scale.empty()) env.push_back({"TUMBLE_SCALE", c.scale});
        pid_t pid = Start(env);
        if (!WindowOf(pid, what)) return;
        int w, h;
        ClientSize(pid, &w, &h);
        EXPECT_EQ(w, c.width) << what;
        EXPECT_EQ(h, c.height) << what;
        EXPECT_EQ(TestX_WindowsOf(x, pid).size(), 1u) << what;
        EXPECT_EQ(CloseAndWait(pid), 0) << what << ": " << Test_ReadFile(dir + "/err");
    }
}

TEST_F(TumbleWindow, SceneDirectoryIsCreatedWhereTheEnvironmentSays) {
    struct Case {
        Env env;
        std::string created;
    };
    const Case cases[] = {
        {{{"TUMBLE_DATA_DIR", dir + "/own"}}, dir + "/own"},
        {{{"HOME", dir + "/home"}, {"XDG_DATA_HOME", dir + "/xdg"}}, dir + "/xdg/tumble"},
        {{{"HOME", dir + "/home2"}}, dir + "/home2/.local/share/tumble"},
        {{{"HOME", dir + "/home3"}, {"XDG_DATA_HOME", "relative"}}, dir + "/home3/.local/share/tumble"},
    };
    for (const Case& c : cases) {
        pid_t pid = Start(c.env);
        std::string id = std::to_string(WindowOf(pid, c.created));
        if (id == "0") return;
        EXPECT_TRUE(IsDir(c.created)) << c.created;
        EXPECT_EQ(CloseAndWait(pid), 0) << c.created;
    }
}

// tumble FILE shows the scene in its window: the bridge's two red towers stand in the
// world. A damaged or missing file is refused in one line, and the window shows the
// empty world, with nothing red above the ground but the exit button.
TEST_F(TumbleWindow, SceneNamedOnTheCommandLineIsShownOrRefused) {
    std::string bridge = Test_ReadFile(std::string(TUMBLE_SOURCE_DIR) + "/examples/Scene001.scn");
    Test_WriteFile(dir + "/damaged.scn", bridge.substr(0, 3700));
    struct Case {
        std::string file;
        bool shown;
        std::string reason;
    };
    const Case cases[] = {
        {std::string(TUMBLE_SOURCE_DIR) + "/examples/Scene001.scn", true, ""},
        {dir + "/damaged.scn", false, "damaged"},
        {dir + "/missing.scn", false, "No such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        pid_t pid = Start({{"TUMBLE_SCALE", "1"}}, {c.file});
        std::string id = std::to_string(WindowOf(pid, c.file));
        if (id == "0") return;
        auto red = [](uint32_t p) { return (p >> 16) >= 0xF0 && ((p >> 8) & 0xFF) < 0x10 && (p & 0xFF) < 0x10; };
        // Wait for the ground, drawn in the first frames, then count red above it.
        std::vector<uint32_t> picture;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadline);
        while (std::chrono::steady_clock::now() < deadline) {
            picture = Grab(std::stoul(id), 240, 320);
            if (picture.size() == 240 * 320 && red(picture[260 * 240 + 120])) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_EQ(picture.size(), 240u * 320u);
        int towers = 0;
        for (int y = 40; y < 256; y++)
            for (int x = 0; x < 240; x++) towers += red(picture[y * 240 + x]);
        if (c.shown)
            EXPECT_GT(towers, 200);
        else
            EXPECT_EQ(towers, 0);
        EXPECT_EQ(CloseAndWait(pid), 0);
        std::string err = Test_ReadFile(dir + "/err");
        if (c.reason.empty()) {
            EXPECT_EQ(err, "");
        } else {
            EXPECT_EQ(Test_Lines(err).size(), 1u) << err;
            EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        }
    }
    EXPECT_EQ(Test_ReadFile(dir + "/damaged.scn"), bridge.substr(0, 3700));
}

// Red pixels in the world above the ground, where the bridge's towers stand.
int RedInTheWorld(const std::vector<uint32_t>& picture) {
    auto red = [](uint32_t p) { return (p >> 16) >= 0xF0 && ((p >> 8) & 0xFF) < 0x10 && (p & 0xFF) < 0x10; };
    int count = 0;
    if (picture.size() == 240 * 320)
        for (int y = 40; y < 256; y++)
            for (int x = 0; x < 240; x++) count += red(picture[y * 240 + x]);
    return count;
}

// One window per display: a second start hands its scene to the running window and
// ends, with or without a scene; a window that crashed leaves no obstacle; a window
// that does not answer gets one of its own beside it, as --new-window always does.
TEST_F(TumbleWindow, SecondStartHandsItsSceneToTheRunningWindow) {
    const std::string bridge = std::string(TUMBLE_SOURCE_DIR) + "/examples/Scene001.scn";
    const Env env = {{"TUMBLE_SCALE", "1"}, {"XDG_RUNTIME_DIR", RuntimeDir()}};
    auto ends = [&](pid_t pid) {
        int status = Test_Wait(pid, kDeadline);
        started.erase(std::find(started.begin(), started.end(), pid));
        return status;
    };

    // A window killed outright leaves its socket behind.
    pid_t crashed = Start(env);
    if (!WindowOf(crashed, "the window that crashes")) return;
    kill(crashed, SIGKILL);
    ends(crashed);

    pid_t first = Start(env);
    unsigned long id = WindowOf(first, "the first window");
    if (!id) return;
    EXPECT_EQ(RedInTheWorld(Grab(id, 240, 320)), 0) << "the empty world";

    // With a scene: the second start ends at once with 0, and the window shows it.
    pid_t second = Start(env, {bridge});
    EXPECT_EQ(ends(second), 0) << Test_ReadFile(dir + "/err");
    int red = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadline);
    while (red < 200 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        red = RedInTheWorld(Grab(id, 240, 320));
    }
    EXPECT_GT(red, 200) << "the bridge's towers in the first window";
    EXPECT_EQ(TestX_WindowsOf(x, second).size(), 0u);

    // Without one, and with a damaged one (reported by the start that was given it).
    Test_WriteFile(dir + "/damaged.scn", Test_ReadFile(bridge).substr(0, 3700));
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    for (const Case& c : {Case{{}, ""}, Case{{dir + "/damaged.scn"}, "damaged"}}) {
        pid_t again = Start(env, c.args);
        EXPECT_EQ(ends(again), 0);
        std::string err = Test_ReadFile(dir + "/err");
        EXPECT_EQ(err.empty(), c.err.empty()) << err;
        EXPECT_NE(err.find(c.err), std::string::npos) << err;
    }
    EXPECT_GT(RedInTheWorld(Grab(id, 240, 320)), 200) << "the scene stays";

    // --new-window, and a window that does not answer, give a window of its own.
    pid_t own = Start(env, {"--new-window"});
    if (!WindowOf(own, "--new-window")) return;
    EXPECT_EQ(CloseAndWait(own), 0);
    kill(first, SIGSTOP);
    pid_t beside = Start(env);
    bool shown = WindowOf(beside, "beside a stopped window") != 0;
    kill(first, SIGCONT);
    if (!shown) return;
    EXPECT_EQ(CloseAndWait(beside), 0);
    EXPECT_EQ(CloseAndWait(first), 0);

    // A runtime folder that others may enter is not used for the socket.
    std::string open = RuntimeDir();
    chmod(open.c_str(), 0777);
    pid_t elsewhere = Start({{"XDG_RUNTIME_DIR", open}});
    if (!WindowOf(elsewhere, "an open runtime folder")) return;
    EXPECT_FALSE(std::filesystem::exists(open + "/tumble"));
    EXPECT_EQ(CloseAndWait(elsewhere), 0);
}

// Window pixels that do not show the shot's pixel under them (each shot pixel an f x f
// block), compared as the RGB565 picture they come from; with the first one in *first.
long PixelsOff(const std::vector<uint32_t>& window, int width, int height, const Test_Picture& shot, int f,
               std::string* first) {
    if (width != (int)shot.width * f || height != (int)shot.height * f) {
        *first = "window " + std::to_string(width) + "x" + std::to_string(height);
        return -1;
    }
    long off = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t p = window[(size_t)y * width + x];
            const uint8_t* s = &shot.rgb[((size_t)(y / f) * shot.width + (size_t)(x / f)) * 3];
            bool same = (p >> 19 & 31) == (uint32_t)(s[0] >> 3) && (p >> 10 & 63) == (uint32_t)(s[1] >> 2) &&
                        (p >> 3 & 31) == (uint32_t)(s[2] >> 3);
            if (!same && off++ == 0) *first = "first at " + std::to_string(x) + "," + std::to_string(y);
        }
    return off;
}

// The window shows exactly the picture tumble-replay shoots of the same screen, at
// every scale and profile, and again after it was hidden and shown (an expose: the
// picture has not changed, so only a full re-present brings it back).
TEST_F(TumbleWindow, ShowsTheReplaysPictureAtEveryScaleAndAfterAnExpose) {
    struct Case {
        std::string screen;
        int scale;
    };
    const Case cases[] = {{"240x320", 1}, {"240x320", 3}, {"320x240", 2}, {"480x640", 1}};
    for (const Case& c : cases) {
        std::string what = c.screen + " scale " + std::to_string(c.scale);
        std::string script = dir + "/shot.replay", png = dir + "/shot.png";
        Test_WriteFile(script, "screen " + c.screen + "\nframes 5\nshot " + png + "\n");
        pid_t replay = Spawn({TUMBLE_REPLAY, script}, {}, dir + "/rout", dir + "/rerr");
        ASSERT_EQ(Test_Wait(replay, kDeadline), 0) << Test_ReadFile(dir + "/rerr");
        Test_Picture shot;
        ASSERT_TRUE(Test_ReadPng(png, &shot)) << what;

        pid_t pid = Start({{"TUMBLE_SCREEN", c.screen}, {"TUMBLE_SCALE", std::to_string(c.scale)}});
        unsigned long id = WindowOf(pid, what);
        if (!id) return;
        // The picture comes with the first frames; wait for it, twice: at start and
        // after the window was hidden and shown again.
        for (const char* when : {"at start", "after an expose"}) {
            if (std::string(when) != "at start") TestX_Remap(x, id);
            long off = -1;
            std::string first;
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (off != 0 && std::chrono::steady_clock::now() < deadline) {
                std::vector<uint32_t> pixels;
                int w = 0, h = 0;
                if (TestX_Grab(x, id, &pixels, &w, &h)) off = PixelsOff(pixels, w, h, shot, c.scale, &first);
                if (off != 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            EXPECT_EQ(off, 0) << what << " " << when << ": " << first;
        }
        EXPECT_EQ(CloseAndWait(pid), 0) << what << ": " << Test_ReadFile(dir + "/err");
    }
}

// Mouse positions come back as device pixels at any scale, and the recording
// replays with tumble-replay. The recording's frame counts also show the pacing:
// a frame never ends before its 33 ms slot, so the session holds at most one
// refresh per 33 ms of its life (a loop that ran free would hold thousands). Only
// this upper bound is checked; a slow machine gives fewer frames, never more.
TEST_F(TumbleWindow, RecordingHoldsTheSessionsInputAndReplays) {
    for (int scale : {1, 2}) {
        std::string script = dir + "/session" + std::to_string(scale) + ".replay";
        auto started = std::chrono::steady_clock::now();
        // Without a window manager the pointer's entry gives the window its focus, and
        // SDL drops a click it reads together with the focus; a loaded machine can
        // read them together however long the test waits between the two.
        pid_t pid = Start({{"TUMBLE_SCALE", std::to_string(scale)},
                           {"TUMBLE_RECORD", script},
                           {"SDL_MOUSE_FOCUS_CLICKTHROUGH", "1"}});
        std::string id = std::to_string(WindowOf(pid, "recording"));
        if (id == "0") return;
        auto at = [&](int x, int y) { return std::to_string(x * scale) + " " + std::to_string(y * scale); };
        X("xdotool mousemove --window " + id + " " + at(50, 60) + " sleep 0.2 mousedown 1 mousemove --window " +
          id + " " + at(150, 160) + " mouseup 1");
        X("xdotool mousemove --window " + id + " " + at(10, 10));  // hovering is not recorded
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_EQ(CloseAndWait(pid), 0);
        auto lifetime = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);

        std::vector<std::string> lines = Test_Lines(Test_ReadFile(script));
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[1], "screen 240x320");
        std::vector<std::string> events;
        long frames = 0;
        for (size_t i = 2; i < lines.size(); ++i) {
            int n = 0;
            if (sscanf(lines[i].c_str(), "frames %d", &n) == 1) {
                EXPECT_GE(n, 1) << lines[i];
                frames += n;
            } else {
                events.push_back(lines[i]);
            }
        }
        EXPECT_EQ(events, (std::vector<std::string>{"down 50 60", "move 150 160", "up", "quit"})) << "scale " << scale;
        EXPECT_GE(frames, 1);
        EXPECT_LE(frames, lifetime.count() / 33 + 1) << "over " << lifetime.count() << " ms";

        pid_t replay = Spawn({TUMBLE_REPLAY, script}, {}, dir + "/rout", dir + "/rerr");
        EXPECT_EQ(Test_Wait(replay, kDeadline), 0) << Test_ReadFile(dir + "/rerr");
    }
}

// The files in a folder, by name.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator(folder, failed)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The capture keys: Print Screen writes a PNG of the picture, F12 starts a clip (the
// title says so and how to stop) and Shift+Print Screen stops it, into the pictures
// folder: xdg-user-dir's, else ~/Pictures, made when missing. The program never sees
// the keys: the session's recording holds none of them.
TEST_F(TumbleWindow, CaptureKeysWriteShotsAndClipsIntoThePicturesFolder) {
    struct Case {
        std::string what;
        Env env;
        std::string folder;
    };
    std::string config = dir + "/config";
    std::filesystem::create_directories(config);
    std::filesystem::create_directories(dir + "/empty");
    Test_WriteFile(config + "/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Shots\"\n");
    bool xdg = access("/usr/bin/xdg-user-dir", X_OK) == 0;
    std::vector<Case> cases = {
        {"no pictures folder set", {{"HOME", dir + "/h1"}, {"XDG_CONFIG_HOME", dir + "/empty"}}, dir + "/h1/Pictures"},
        {"no xdg-user-dir", {{"HOME", dir + "/h2"}, {"PATH", "/nonexistent"}}, dir + "/h2/Pictures"},
    };
    if (xdg) cases.push_back({"xdg-user-dir's", {{"HOME", dir + "/h3"}, {"XDG_CONFIG_HOME", config}}, dir + "/h3/Shots"});
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string script = dir + "/" + std::to_string(&c - cases.data()) + ".replay";
        c.env.push_back({"TUMBLE_SCALE", "1"});
        c.env.push_back({"TUMBLE_RECORD", script});
        pid_t pid = Start(c.env);
        std::string id = std::to_string(WindowOf(pid, c.what));
        if (id == "0") return;
        auto waitfor = [&](const std::function<bool()>& done) {
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadline);
            while (!done() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return done();
        };
        auto title = [&] { return X("xprop -id " + id + " WM_NAME"); };
        auto has = [&](const char* end) {
            return [&, end] {
                for (const std::string& name : FilesIn(c.folder))
                    if (EndsWith(name, end)) return true;
                return false;
            };
        };
        X("xdotool key --window " + id + " Print");
        EXPECT_TRUE(waitfor(has(".png")));
        X("xdotool key --window " + id + " F12");
        EXPECT_TRUE(waitfor([&] { return title().find("recording a clip") != std::string::npos; }));
        EXPECT_NE(title().find("F12 or Shift+Print Screen stops"), std::string::npos) << title();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        X("xdotool key --window " + id + " shift+Print");
        EXPECT_TRUE(waitfor(has(".gif")));
        EXPECT_EQ(CloseAndWait(pid), 0) << Test_ReadFile(dir + "/err");

        std::vector<std::string> files = FilesIn(c.folder);
        ASSERT_EQ(files.size(), 2u);
        std::string shot = EndsWith(files[0], ".png") ? files[0] : files[1];
        std::string recorded = EndsWith(files[0], ".gif") ? files[0] : files[1];
        EXPECT_TRUE(std::regex_match(shot, std::regex("tumble-[0-9]{8}-[0-9]{6}\\.png"))) << shot;
        EXPECT_TRUE(std::regex_match(recorded, std::regex("tumble-[0-9]{8}-[0-9]{6}\\.gif"))) << recorded;
        std::string png = Test_ReadFile(c.folder + "/" + shot);
        ASSERT_GE(png.size(), 24u);
        EXPECT_EQ(png.substr(1, 3), "PNG");
        EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\xF0\0\0\x01\x40", 8));  // 240 x 320
        TestClip clip;
        ASSERT_TRUE(Test_DecodeGif(Test_ReadFile(c.folder + "/" + recorded), &clip));
        EXPECT_EQ(clip.width, 240);
        EXPECT_GE(clip.frames.size(), 2u);
        EXPECT_EQ(Test_ReadFile(script).find("key"), std::string::npos) << Test_ReadFile(script);
    }
}

// A pictures folder that cannot be made: the shot is reported on standard error and in
// the title, and nothing is written.
TEST_F(TumbleWindow, ShotWithoutAPicturesFolderIsReported) {
    std::filesystem::create_directories(dir + "/home");
    Test_WriteFile(dir + "/home/Pictures", "a file, not a folder");
    pid_t pid = Start({{"HOME", dir + "/home"}, {"PATH", "/nonexistent"}, {"TUMBLE_SCALE", "1"}});
    std::string id = std::to_string(WindowOf(pid, "no pictures folder"));
    if (id == "0") return;
    X("xdotool key --window " + id + " Print");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadline);
    std::string title;
    while (title.find("could not save") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        title = X("xprop -id " + id + " WM_NAME");
    }
    EXPECT_NE(title.find("could not save"), std::string::npos) << title;
    EXPECT_EQ(CloseAndWait(pid), 0);
    EXPECT_NE(Test_ReadFile(dir + "/err").find("tumble: could not save"), std::string::npos);
    EXPECT_EQ(FilesIn(dir + "/home"), (std::vector<std::string>{".local", "Pictures"}));
    EXPECT_EQ(Test_ReadFile(dir + "/home/Pictures"), "a file, not a folder");
}

}  // namespace
