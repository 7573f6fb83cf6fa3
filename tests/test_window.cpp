// The tumble program itself: its command line, its refusal without a display, and a
// real window under Xvfb (size per profile and scale, closing, the scene directory,
// a scene named on the command line and the input recording).
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <dlfcn.h>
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
    pid_t pid = fork();
    if (pid != 0) return pid;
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

// The few Xlib calls the tests make, loaded at run time so that the tests link against
// nothing new.
struct Xlib {
    Display* (*open)(const char*);
    int (*close)(Display*);
    Atom (*atom)(Display*, const char*, Bool);
    Status (*send)(Display*, Window, Bool, long, XEvent*);
    int (*flush)(Display*);
    XImage* (*image)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int);

    // The connection to `display`, or null when Xlib or the display is missing.
    Display* Connect(const std::string& display) {
        void* x11 = dlopen("libX11.so.6", RTLD_NOW);
        if (!x11) return nullptr;
        open = (Display * (*)(const char*)) dlsym(x11, "XOpenDisplay");
        close = (int (*)(Display*))dlsym(x11, "XCloseDisplay");
        atom = (Atom(*)(Display*, const char*, Bool))dlsym(x11, "XInternAtom");
        send = (Status(*)(Display*, Window, Bool, long, XEvent*))dlsym(x11, "XSendEvent");
        flush = (int (*)(Display*))dlsym(x11, "XFlush");
        image = (XImage * (*)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int))
            dlsym(x11, "XGetImage");
        return open && close && atom && send && flush && image ? open(display.c_str()) : nullptr;
    }
};

// Sends WM_DELETE_WINDOW, as a window manager's close button does.
bool RequestClose(const std::string& display, unsigned long window) {
    Xlib x;
    Display* d = x.Connect(display);
    if (!d) return false;
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = x.atom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)x.atom(d, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    x.send(d, window, False, NoEventMask, &e);
    x.flush(d);
    x.close(d);
    return true;
}

// The window's picture as 0xRRGGBB pixels, row by row; empty when it cannot be read.
std::vector<uint32_t> Grab(const std::string& display, unsigned long window, int width, int height) {
    Xlib x;
    Display* d = x.Connect(display);
    if (!d) return {};
    std::vector<uint32_t> pixels;
    if (XImage* image = x.image(d, window, 0, 0, (unsigned)width, (unsigned)height, ~0UL, ZPixmap)) {
        for (int y = 0; y < height; y++)
            for (int px = 0; px < width; px++) pixels.push_back((uint32_t)image->f.get_pixel(image, px, y) & 0xFFFFFF);
        image->f.destroy_image(image);
    }
    x.close(d);
    return pixels;
}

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
        dir = TempDir();
    }

    void TearDown() override {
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

    // The ids of the viewable windows called Tumble, waiting for the first.
    std::vector<std::string> TumbleWindows() {
        std::vector<std::string> ids;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadline);
        while (ids.empty() && std::chrono::steady_clock::now() < deadline) {
            ids = Test_Lines(X("xdotool search --onlyvisible --name '^Tumble$'"));
            if (ids.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return ids;
    }

    // Exactly one window, or the started tumble is stopped and the test fails.
    std::vector<std::string> OneWindow(pid_t pid, const std::string& what) {
        std::vector<std::string> ids = TumbleWindows();
        if (ids.size() != 1) {
            kill(pid, SIGKILL);
            Test_Wait(pid, 10);
            ADD_FAILURE() << what << ": " << ids.size() << " windows on display " << display << " ("
                          << XvfbState() << "); " << Test_ReadFile(dir + "/err");
        }
        return ids;
    }

    void ClientSize(const std::string& id, int* w, int* h) {
        *w = *h = -1;
        for (const std::string& line : Test_Lines(X("xwininfo -id " + id))) {
            sscanf(line.c_str(), "  Width: %d", w);
            sscanf(line.c_str(), "  Height: %d", h);
        }
    }

    pid_t Start(Env env, const std::vector<std::string>& args = {}) {
        env.push_back({"DISPLAY", display});
        bool owndir = false;
        for (const auto& e : env) owndir = owndir || e.first == "TUMBLE_DATA_DIR" || e.first == "HOME";
        if (!owndir) env.push_back({"TUMBLE_DATA_DIR", dir + "/scenes"});
        std::vector<std::string> argv = {TUMBLE_EXE};
        argv.insert(argv.end(), args.begin(), args.end());
        return Spawn(argv, env, dir + "/out", dir + "/err");
    }

    // Closes the window as the user would and returns tumble's exit status.
    int CloseAndWait(pid_t pid, const std::string& id) {
        EXPECT_TRUE(RequestClose(display, std::stoul(id)));
        return Test_Wait(pid, kDeadline);
    }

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
        std::vector<std::string> ids = OneWindow(pid, what);
        if (ids.size() != 1) return;
        int w, h;
        ClientSize(ids[0], &w, &h);
        EXPECT_EQ(w, c.width) << what;
        EXPECT_EQ(h, c.height) << what;
        EXPECT_EQ(CloseAndWait(pid, ids[0]), 0) << what << ": " << Test_ReadFile(dir + "/err");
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
        std::vector<std::string> ids = OneWindow(pid, c.created);
        if (ids.size() != 1) return;
        EXPECT_TRUE(IsDir(c.created)) << c.created;
        EXPECT_EQ(CloseAndWait(pid, ids[0]), 0) << c.created;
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
        std::vector<std::string> ids = OneWindow(pid, c.file);
        if (ids.size() != 1) return;
        auto red = [](uint32_t p) { return (p >> 16) >= 0xF0 && ((p >> 8) & 0xFF) < 0x10 && (p & 0xFF) < 0x10; };
        // Wait for the ground, drawn in the first frames, then count red above it.
        std::vector<uint32_t> picture;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadline);
        while (std::chrono::steady_clock::now() < deadline) {
            picture = Grab(display, std::stoul(ids[0]), 240, 320);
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
        EXPECT_EQ(CloseAndWait(pid, ids[0]), 0);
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
        std::vector<std::string> ids = OneWindow(pid, "recording");
        if (ids.size() != 1) return;
        auto at = [&](int x, int y) { return std::to_string(x * scale) + " " + std::to_string(y * scale); };
        X("xdotool mousemove --window " + ids[0] + " " + at(50, 60) + " sleep 0.2 mousedown 1 mousemove --window " +
          ids[0] + " " + at(150, 160) + " mouseup 1");
        X("xdotool mousemove --window " + ids[0] + " " + at(10, 10));  // hovering is not recorded
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_EQ(CloseAndWait(pid, ids[0]), 0);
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
        std::vector<std::string> ids = OneWindow(pid, c.what);
        if (ids.size() != 1) return;
        auto waitfor = [&](const std::function<bool()>& done) {
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadline);
            while (!done() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return done();
        };
        auto title = [&] { return X("xprop -id " + ids[0] + " WM_NAME"); };
        auto has = [&](const char* end) {
            return [&, end] {
                for (const std::string& name : FilesIn(c.folder))
                    if (EndsWith(name, end)) return true;
                return false;
            };
        };
        X("xdotool key --window " + ids[0] + " Print");
        EXPECT_TRUE(waitfor(has(".png")));
        X("xdotool key --window " + ids[0] + " F12");
        EXPECT_TRUE(waitfor([&] { return title().find("recording a clip") != std::string::npos; }));
        EXPECT_NE(title().find("F12 or Shift+Print Screen stops"), std::string::npos) << title();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        X("xdotool key --window " + ids[0] + " shift+Print");
        EXPECT_TRUE(waitfor(has(".gif")));
        EXPECT_EQ(CloseAndWait(pid, ids[0]), 0) << Test_ReadFile(dir + "/err");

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
    std::vector<std::string> ids = OneWindow(pid, "no pictures folder");
    if (ids.size() != 1) return;
    X("xdotool key --window " + ids[0] + " Print");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadline);
    std::string title;
    while (title.find("could not save") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        title = X("xprop -id " + ids[0] + " WM_NAME");
    }
    EXPECT_NE(title.find("could not save"), std::string::npos) << title;
    EXPECT_EQ(CloseAndWait(pid, ids[0]), 0);
    EXPECT_NE(Test_ReadFile(dir + "/err").find("tumble: could not save"), std::string::npos);
    EXPECT_EQ(FilesIn(dir + "/home"), (std::vector<std::string>{".local", "Pictures"}));
    EXPECT_EQ(Test_ReadFile(dir + "/home/Pictures"), "a file, not a folder");
}

}  // namespace
