// Installing: `cmake --install` into a scratch prefix gives the programs, desktop entry,
// Installing: `cmake --install` into a scratch prefix gives the programs, desktop entry,
// AppStream metadata, scene file type and thumbnailer, icons, man pages, copyright file
// and examples; the Debian package made by cpack declares its runtime libraries and
// holds the same files; the installed tumble-replay runs an example scene; file
// managers find the scene type and draw thumbnails with the installed files; and the
// installed tumble fills a new user's scene directory with the examples (under Xvfb)
// while leaving one that exists as it is.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tumble_version.h"
#include "support/support.h"
#include "support/xwindow.h"

namespace fs = std::filesystem;

namespace {

const std::string kBuildDir = fs::path(TUMBLE_REPLAY).parent_path().parent_path().string();
const char* const kScenes[] = {"Scene000.scn", "Scene001.scn", "Scene002.scn", "Scene003.scn"};

bool Have(const std::string& program) { return Test_Shell("command -v " + program + " >/dev/null && echo y") == "y\n"; }

// The width and height in a PNG's header, or 0 0.
std::pair<int, int> PngSize(const std::string& path) {
    std::string b = Test_ReadFile(path);
    if (b.size() < 24 || b.compare(1, 3, "PNG") != 0) return {0, 0};
    auto be = [&](size_t at) { return int(uint8_t(b[at])) << 24 | int(uint8_t(b[at + 1])) << 16 | int(uint8_t(b[at + 2])) << 8 | int(uint8_t(b[at + 3])); };
    return {be(16), be(20)};
}

// Every file below a directory, as paths relative to it.
std::vector<std::string> Tree(const std::string& dir) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (!entry.is_directory()) files.push_back(fs::relative(entry.path(), dir).string());
    std::sort(files.begin(), files.end());
    return files;
}

class Installed : public ::testing::Test {
protected:
    static std::string scratch, root, failure;

    // One install for the whole suite: `cmake --install` of this build into a scratch
    // prefix, laid out as the package lays it out (root/usr).
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/tumble-install-XXXXXX";
        if (!mkdtemp(pattern)) return;
        scratch = pattern;
        root = scratch + "/root";
        int status = -1;
        std::string log = Test_Shell("cmake --install '" + kBuildDir + "' --prefix '" + root + "/usr' 2>&1", &status);
        if (status != 0) failure = "cmake --install failed: " + log;
    }

    static void TearDownTestSuite() {
        if (!scratch.empty()) fs::remove_all(scratch);
    }

    void SetUp() override { ASSERT_EQ(failure, ""); }

    std::string Usr(const std::string& path) { return root + "/usr/" + path; }
};

std::string Installed::scratch, Installed::root, Installed::failure;

// The .deb, made with cpack from the build's own configuration into the scratch
// directory (the build directory gets no package files) and unpacked with dpkg-deb.
TEST_F(Installed, PackageDeclaresItsDependenciesAndHoldsTheInstalledFiles) {
    if (!Have("dpkg-deb") || !Have("dpkg-shlibdeps")) GTEST_SKIP() << "dpkg-deb and dpkg-shlibdeps are needed";
    int status = -1;
    std::string log = Test_Shell("cpack --config '" + kBuildDir + "/CPackConfig.cmake' -G DEB -B '" + scratch +
                                "/pkg' 2>&1",
                            &status);
    ASSERT_EQ(status, 0) << log;
    std::string deb;
    for (const auto& entry : fs::directory_iterator(scratch + "/pkg"))
        if (entry.path().extension() == ".deb") deb = entry.path().string();
    ASSERT_NE(deb, "") << log;
    auto field = [&](const std::string& name) { return Test_Shell("dpkg-deb -f '" + deb + "' " + name); };

    EXPECT_EQ(field("Package"), "tumble\n");
    EXPECT_EQ(field("Version"), std::string(TUMBLE_VERSION) + "\n");
    EXPECT_EQ(field("Section"), "games\n");
    EXPECT_EQ(fs::path(deb).filename().string().rfind(std::string("tumble_") + TUMBLE_VERSION + "_", 0), 0u) << deb;
    std::string depends = field("Depends");
    std::string copyright = Test_ReadFile(Usr("share/doc/tumble/copyright"));
    for (const char* library : {"libbox2d2", "libgif7", "libsdl2-2.0-0", "libpng16-16"}) {
        EXPECT_NE(depends.find(library), std::string::npos) << library << " missing from: " << depends;
        EXPECT_NE(copyright.find(library), std::string::npos) << library << " missing from the copyright file";
    }

    std::string unpacked = scratch + "/deb-root";
    Test_Shell("dpkg-deb -x '" + deb + "' '" + unpacked + "'", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Tree(unpacked), Tree(root));
    // What makes scene files open from a file manager, with their pictures.
    for (const char* file : {"usr/bin/tumble-thumbnailer", "usr/share/mime/packages/tumble.xml",
                             "usr/share/thumbnailers/tumble.thumbnailer"})
        EXPECT_TRUE(fs::is_regular_file(unpacked + "/" + file)) << file;
    // The packaged replay runner works from where the package puts it.
    EXPECT_EQ(Test_Shell("printf 'frames 1\\ndump -\\n' | '" + unpacked + "/usr/bin/tumble-replay' - | head -1"), "frame 1\n");
}

TEST_F(Installed, HoldsTheProgramsAndTheirFiles) {
    for (const char* program : {"bin/tumble", "bin/tumble-replay", "bin/tumble-thumbnailer"})
        EXPECT_EQ(access(Usr(program).c_str(), X_OK), 0) << program;
    for (int size : {48, 64, 128}) {
        std::string icon = "share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/tumble.png";
        EXPECT_EQ(PngSize(Usr(icon)), std::make_pair(size, size)) << icon;
    }
    for (const char* scene : kScenes)
        EXPECT_EQ(Test_ReadFile(Usr(std::string("share/tumble/examples/") + scene)),
                  Test_ReadFile(std::string(TUMBLE_SOURCE_DIR) + "/examples/" + scene))
            << scene;
    for (const char* scene : {"ramp.scn", "car.scn", "catapult.scn", "swing.scn"}) {
        EXPECT_EQ(Test_ReadFile(Usr(std::string("share/doc/tumble/examples/") + scene)),
                  Test_ReadFile(std::string(TUMBLE_SOURCE_DIR) + "/examples/" + scene))
            << scene;
        EXPECT_FALSE(fs::exists(Usr(std::string("share/tumble/examples/") + scene)))
            << scene << ": not among a new user's scenes";
    }
    EXPECT_FALSE(Test_ReadFile(Usr("share/doc/tumble/README.md")).empty());

    // The AppStream metadata: valid, for this version, launching the installed desktop entry.
    std::string metainfo = Usr("share/metainfo/org.tumble_sandbox.Tumble.metainfo.xml");
    std::string about = Test_ReadFile(metainfo);
    EXPECT_NE(about.find("<id>org.tumble_sandbox.Tumble</id>"), std::string::npos) << about;
    EXPECT_NE(about.find(std::string("<release version=\"") + TUMBLE_VERSION + "\""), std::string::npos)
        << "the newest release must be " << TUMBLE_VERSION;
    EXPECT_NE(about.find("<launchable type=\"desktop-id\">tumble.desktop</launchable>"), std::string::npos);
    if (Have("appstreamcli")) {
        int status = -1;
        std::string said = Test_Shell("appstreamcli validate --no-net '" + metainfo + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << said;
    }
    std::string copyright = Test_ReadFile(Usr("share/doc/tumble/copyright"));
    EXPECT_NE(copyright.find("License:"), std::string::npos) << copyright;

    std::string desktop = Test_ReadFile(Usr("share/applications/tumble.desktop"));
    EXPECT_NE(desktop.find("\nExec=tumble %f\n"), std::string::npos);
    EXPECT_NE(desktop.find("\nMimeType=application/x-tumble-scene;\n"), std::string::npos);
    EXPECT_NE(desktop.find("\nIcon=tumble\n"), std::string::npos);
    EXPECT_NE(desktop.find("\nCategories=Game;Simulation;\n"), std::string::npos);
    if (Have("desktop-file-validate")) {
        int status = -1;
        std::string said = Test_Shell("desktop-file-validate '" + Usr("share/applications/tumble.desktop") + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << said;
        EXPECT_EQ(said, "");
    }
    // Each man page is there, compressed, and man reads it without a warning.
    struct Page {
        const char* path;
        const char* heading;
    };
    for (const Page& page : {Page{"share/man/man6/tumble.6.gz", "TUMBLE(6)"},
                             Page{"share/man/man1/tumble-replay.1.gz", "TUMBLE-REPLAY(1)"},
                             Page{"share/man/man1/tumble-thumbnailer.1.gz", "TUMBLE-THUMBNAILER(1)"}}) {
        ASSERT_TRUE(fs::exists(Usr(page.path))) << page.path;
        if (!Have("man")) continue;
        std::string shown = Test_Shell("MANWIDTH=80 man --warnings -l '" + Usr(page.path) + "' 2>&1 | col -b");
        EXPECT_EQ(shown.rfind(page.heading, 0), 0u) << shown.substr(0, 300);
        EXPECT_EQ(shown.find("warning"), std::string::npos) << shown;
    }
}

TEST_F(Installed, InstalledReplayRunsAnExampleScene) {
    EXPECT_EQ(Test_Shell("'" + Usr("bin/tumble") + "' --version"), std::string("tumble ") + TUMBLE_VERSION + "\n");
    // The pendulum, loaded through the load page from a copy of the installed
    // examples, swings on its two pins.
    std::string dir = scratch + "/replay-scenes";
    fs::create_directories(dir);
    fs::copy_file(Usr("share/tumble/examples/Scene000.scn"), dir + "/Scene000.scn", fs::copy_options::overwrite_existing);
    std::string script = "dir " + dir +
                         "\ndown 60 308\nframes 1\nup\nframes 1\ndown 60 284\nframes 1\nup\nframes 3\n"
                         "down 28 62\nframes 1\nup\nframes 60\ndump -\n";
    std::ofstream(scratch + "/pendulum.replay") << script;
    int status = -1;
    std::string out = Test_Shell("'" + Usr("bin/tumble-replay") + "' '" + scratch + "/pendulum.replay'", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("objects 4\n"), std::string::npos) << out;
    EXPECT_NE(out.find("joint 0 pin 0 2 0 120 60 0 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("joint 1 pin 2 3 1 "), std::string::npos) << out;
    EXPECT_EQ(out.find("joint 1 pin 2 3 1 200 60 "), std::string::npos) << "the pendulum did not swing: " << out;
}

// A file manager's view of the installed files: the MIME database built from the
// installed type names an installed example a Tumble scene, and the thumbnailer entry's
// command line, filled in as a file manager fills it, writes its picture.
TEST_F(Installed, FileManagersKnowSceneFilesAndDrawThem) {
    if (!Have("update-mime-database") || !Have("gio")) GTEST_SKIP() << "shared-mime-info and gio are needed";
    std::string share = scratch + "/share";
    fs::create_directories(share + "/mime/packages");
    fs::create_directories(scratch + "/xdg-home");
    fs::copy_file(Usr("share/mime/packages/tumble.xml"), share + "/mime/packages/tumble.xml",
                  fs::copy_options::overwrite_existing);
    int status = -1;
    Test_Shell("update-mime-database '" + share + "/mime' 2>&1", &status);
    ASSERT_EQ(status, 0);
    std::string type = Test_Shell("XDG_DATA_HOME='" + scratch + "/xdg-home' XDG_DATA_DIRS='" + share +
                                  ":/usr/share' gio info -a standard::content-type '" +
                                  Usr("share/tumble/examples/Scene001.scn") + "'");
    EXPECT_NE(type.find("standard::content-type: application/x-tumble-scene\n"), std::string::npos) << type;
    // A scene of the second file version is known by its first bytes too, under any name.
    fs::copy_file(Usr("share/doc/tumble/examples/ramp.scn"), scratch + "/ramp-scene", fs::copy_options::overwrite_existing);
    type = Test_Shell("XDG_DATA_HOME='" + scratch + "/xdg-home' XDG_DATA_DIRS='" + share +
                      ":/usr/share' gio info -a standard::content-type '" + scratch + "/ramp-scene'");
    EXPECT_NE(type.find("standard::content-type: application/x-tumble-scene\n"), std::string::npos) << type;

    std::string entry = Test_ReadFile(Usr("share/thumbnailers/tumble.thumbnailer"));
    EXPECT_NE(entry.find("\nMimeType=application/x-tumble-scene;\n"), std::string::npos) << entry;
    size_t at = entry.find("\nExec=");
    ASSERT_NE(at, std::string::npos) << entry;
    std::string exec = entry.substr(at + 6, entry.find('\n', at + 1) - at - 6);
    for (auto [code, value] : {std::pair<std::string, std::string>{"%s", "128"},
                               {"%i", "'" + Usr("share/tumble/examples/Scene001.scn") + "'"},
                               {"%o", "'" + scratch + "/thumb.png'"}}) {
        size_t p = exec.find(code);
        ASSERT_NE(p, std::string::npos) << code << " missing from " << exec;
        exec.replace(p, 2, value);
    }
    // The entry names the program, found on the PATH as a file manager finds it.
    Test_Shell("PATH='" + Usr("bin") + ":/usr/bin:/bin' " + exec, &status);
    EXPECT_EQ(status, 0) << exec;
    EXPECT_EQ(PngSize(scratch + "/thumb.png"), std::make_pair(113, 128));
}

// ---- The installed tumble on a first run, under Xvfb ------------------------------

// Starts a program with the given environment added, output to files under `dir`.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& dir) {
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid != 0) return pid;
    Test_EndWithParent(SIGKILL, parent);
    int out = open((dir + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0), dup2(out, 1), dup2(out, 2);
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "TUMBLE_SCREEN", "TUMBLE_SCALE",
                             "TUMBLE_RECORD", "TUMBLE_DATA_DIR", "XDG_DATA_HOME"})
        unsetenv(name);
    // Under the sanitizers, SDL's video drivers leave system-library allocations
    // behind at exit; the program's own memory is checked by the headless suites.
    putenv(strdup("ASAN_OPTIONS=detect_leaks=0"));
    for (const std::string& e : env) putenv(strdup(e.c_str()));
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

TEST_F(Installed, InstalledTumbleCopiesTheExamplesOnlyIntoANewSceneDirectory) {
    if (access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is needed";
    pid_t xvfb = 0;
    std::string display = Test_StartXvfb(&xvfb, scratch + "/xvfb.log", 30);
    // The server goes with the test, however it ends.
    std::unique_ptr<pid_t, void (*)(pid_t*)> server(&xvfb, [](pid_t* p) {
        if (*p > 0) kill(*p, SIGTERM), Test_Wait(*p, 10);
        *p = 0;
    });
    ASSERT_NE(display, "") << "Xvfb did not start";
    std::unique_ptr<TestDisplay, void (*)(TestDisplay*)> x(TestX_Open(display), TestX_Close);
    ASSERT_NE(x, nullptr) << "cannot reach " << display;

    std::string base = scratch + "/first-run";
    fs::create_directories(base + "/empty");
    fs::create_directories(base + "/own");
    std::ofstream(base + "/own/Scene000.scn") << "the user's own";
    struct Case {
        std::string dir;
        std::vector<std::string> before, after;  // file names in it
    };
    std::vector<std::string> all(std::begin(kScenes), std::end(kScenes));
    const Case cases[] = {
        {base + "/new/nested/tumble", {}, all},
        {base + "/empty", {}, {}},
        {base + "/own", {"Scene000.scn"}, {"Scene000.scn"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        // SDL's system libraries (dbus) leak at exit; leak reports of the child would
        // only be theirs.
        pid_t pid = Spawn({Usr("bin/tumble")},
                          {"DISPLAY=" + display, "TUMBLE_DATA_DIR=" + c.dir, "ASAN_OPTIONS=detect_leaks=0"}, scratch);
        // The scene directory is settled before the window opens.
        bool shown = TestX_WaitForWindow(x.get(), pid, 30) != 0;
        kill(pid, SIGTERM);  // SDL turns it into a quit, as closing the window does
        EXPECT_EQ(Test_Wait(pid, 10), 0) << Test_ReadFile(scratch + "/out");
        ASSERT_TRUE(shown) << Test_ReadFile(scratch + "/out");
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(c.dir)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.after);
    }
    EXPECT_EQ(Test_ReadFile(base + "/own/Scene000.scn"), "the user's own");
    for (const char* scene : kScenes)
        EXPECT_EQ(Test_ReadFile(base + "/new/nested/tumble/" + scene), Test_ReadFile(Usr(std::string("share/tumble/examples/") + scene)))
            << scene;
    x.reset();  // before its server goes
    server.reset();

    // The new user's load page lists the four examples in order: its fourth cell is the stack.
    std::ofstream(scratch + "/fourth.replay") << "dir " << base << "/new/nested/tumble\n"
                                              << "down 60 308\nframes 1\nup\nframes 1\ndown 60 284\nframes 1\nup\n"
                                                 "frames 3\ndown 166 62\nframes 1\nup\nframes 2\ndump -\n";
    int status = -1;
    std::string out = Test_Shell("'" + Usr("bin/tumble-replay") + "' '" + scratch + "/fourth.replay'", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("objects 12\n"), std::string::npos) << out;
    EXPECT_NE(out.find("joints 0\n"), std::string::npos) << out;
}

}  // namespace
