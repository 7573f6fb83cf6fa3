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
#include <map>
#include <sstream>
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
    for (const char* file : {"usr/games/tumble-thumbnailer", "usr/share/mime/packages/tumble.xml",
                             "usr/share/thumbnailers/tumble.thumbnailer"})
        EXPECT_TRUE(fs::is_regular_file(unpacked + "/" + file)) << file;
    // The packaged replay runner works from where the package puts it.
    EXPECT_EQ(Test_Shell("printf 'frames 1\\ndump -\\n' | '" + unpacked + "/usr/games/tumble-replay' - | head -1"), "frame 1\n");

    // A games package keeps its programs in /usr/games, and nothing in /usr/bin.
    EXPECT_FALSE(fs::exists(unpacked + "/usr/bin"));
    // Its changelog is Debian's, compressed, and its newest entry is this version.
    std::string changelog = Test_Shell("gzip -dc '" + unpacked + "/usr/share/doc/tumble/changelog.gz'", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(changelog.rfind(std::string("tumble (") + TUMBLE_VERSION + ") ", 0), 0u) << changelog.substr(0, 200);

    // lintian finds no error and no warning (the rest is explained in the README).
    if (Have("lintian")) {
        std::string said = Test_Shell("lintian --fail-on error,warning '" + deb + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << said;
    }
    // Every program is hardened. Control-flow protection is left out: Debian 12's own
    // programs have none either (its C library's start-up files are not marked for it).
    // A sanitizer build has AddressSanitizer check the calls that fortify would.
    if (Have("hardening-check")) {
        for (const char* program : {"tumble", "tumble-replay", "tumble-thumbnailer"}) {
            std::string path = unpacked + "/usr/games/" + program;
            bool sanitized = Test_Shell("readelf -d '" + path + "' | grep -c 'Shared library: \\[libasan'") != "0\n";
            std::string said = Test_Shell("hardening-check --nocfprotection " + std::string(sanitized ? "--nofortify " : "") +
                                          "'" + path + "' 2>&1", &status);
            EXPECT_EQ(status, 0) << said;
        }
    }
}

TEST_F(Installed, HoldsTheProgramsAndTheirFiles) {
    for (const char* program : {"games/tumble", "games/tumble-replay", "games/tumble-thumbnailer"})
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
    EXPECT_EQ(Test_Shell("'" + Usr("games/tumble") + "' --version"), std::string("tumble ") + TUMBLE_VERSION + "\n");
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
    std::string out = Test_Shell("'" + Usr("games/tumble-replay") + "' '" + scratch + "/pendulum.replay'", &status);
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
    // The entry names the installed program by its path: a file manager's PATH need
    // not hold the games folder.
    EXPECT_NE(entry.find("\nTryExec=" + Usr("games/tumble-thumbnailer") + "\n"), std::string::npos) << entry;
    EXPECT_EQ(exec.rfind(Usr("games/tumble-thumbnailer") + " ", 0), 0u) << exec;
    Test_Shell("PATH=/usr/bin:/bin " + exec, &status);
    EXPECT_EQ(status, 0) << exec;
    EXPECT_EQ(PngSize(scratch + "/thumb.png"), std::make_pair(113, 128));
}

// One MIME database, built from the system's types and the installed scene type in a
// private XDG_DATA_HOME (and nothing else), as GNOME's gio, the perl `mimetype` and
// `xdg-mime` outside GNOME and KDE (which asks `mimetype`) read it: a scene Tumble
// wrote is Tumble's by its first bytes, whatever the name, and a Godot scene, which
// shares the `.scn` name, stays Godot's.
TEST_F(Installed, EveryMimeToolTypesScenesAlike) {
    for (const char* tool : {"update-mime-database", "gio", "mimetype", "xdg-mime"})
        if (!Have(tool)) GTEST_SKIP() << tool << " is needed";
    std::string home = scratch + "/mime-home", files = scratch + "/mime-files";
    fs::create_directories(home + "/mime/packages");
    fs::create_directories(scratch + "/mime-nothing");
    fs::create_directories(files);
    for (const char* xml : {"/usr/share/mime/packages/freedesktop.org.xml"})
        fs::copy_file(xml, home + "/mime/packages/" + fs::path(xml).filename().string(), fs::copy_options::overwrite_existing);
    fs::copy_file(Usr("share/mime/packages/tumble.xml"), home + "/mime/packages/tumble.xml",
                  fs::copy_options::overwrite_existing);
    int status = -1;
    Test_Shell("update-mime-database '" + home + "/mime' 2>&1", &status);
    ASSERT_EQ(status, 0);

    fs::copy_file(Usr("share/tumble/examples/Scene001.scn"), files + "/Scene001.scn", fs::copy_options::overwrite_existing);
    fs::copy_file(Usr("share/tumble/examples/Scene003.scn"), files + "/bridge.bin", fs::copy_options::overwrite_existing);
    Test_WriteFile(files + "/level.scn", "[gd_scene load_steps=2 format=3]\n\n[node name=\"Level\" type=\"Node2D\"]\n");
    struct Case {
        const char* file;
        const char* type;
    };
    const Case cases[] = {
        {"Scene001.scn", "application/x-tumble-scene"},
        {"bridge.bin", "application/x-tumble-scene"},
        {"level.scn", "application/x-godot-scene"},
    };
    // No desktop to ask: xdg-mime then uses `mimetype`.
    std::string env = "env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u KDE_SESSION_VERSION "
                      "-u GNOME_DESKTOP_SESSION_ID -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME='" + home +
                      "' XDG_DATA_DIRS='" + scratch + "/mime-nothing' ";
    for (const Case& c : cases) {
        std::string path = "'" + files + "/" + c.file + "'";
        struct Tool {
            const char* name;
            std::string command;
        };
        const Tool tools[] = {
            {"gio", "gio info -a standard::content-type " + path + " | sed -n 's/^ *standard::content-type: //p'"},
            {"mimetype", "mimetype -b " + path},
            {"xdg-mime", "xdg-mime query filetype " + path},
        };
        for (const Tool& tool : tools) {
            std::string said = Test_Shell(env + tool.command + " 2>&1");
            EXPECT_EQ(said, std::string(c.type) + "\n") << tool.name << " on " << c.file;
        }
    }
}

// tumbler, Xfce's thumbnail service, asked over D-Bus for the thumbnail of a scene:
// its daemon under a private session bus, with the installed thumbnailer entry where a
// session finds it, writes the picture into its cache.
TEST_F(Installed, TumblerDrawsAScenesThumbnail) {
    const std::string daemon = Test_Shell("ls /usr/lib/*/tumbler-1/tumblerd 2>/dev/null | head -1");
    if (!Have("dbus-run-session") || !Have("gdbus") || daemon.empty()) GTEST_SKIP() << "tumbler and dbus are needed";
    std::string base = scratch + "/tumbler";
    fs::create_directories(base + "/cache");
    std::string scene = base + "/My Scene.scn";
    fs::copy_file(Usr("share/tumble/examples/Scene001.scn"), scene, fs::copy_options::overwrite_existing);
    std::string uri = "file://" + base + "/My%20Scene.scn";
    // The thumbnail's name in the cache is the MD5 of the file's URI.
    std::string md5 = Test_Shell("printf %s '" + uri + "' | md5sum | cut -c1-32");
    ASSERT_EQ(md5.size(), 33u);
    std::string thumb = base + "/cache/thumbnails/normal/" + md5.substr(0, 32) + ".png";
    Test_WriteFile(base + "/ask.sh",
                   "gdbus call --session --dest org.freedesktop.thumbnails.Thumbnailer1 "
                   "--object-path /org/freedesktop/thumbnails/Thumbnailer1 "
                   "--method org.freedesktop.thumbnails.Thumbnailer1.Queue \"['" + uri + "']\" "
                   "\"['application/x-tumble-scene']\" normal default 0 || exit 1\n"
                   "for i in $(seq 300); do [ -s '" + thumb + "' ] && exit 0; sleep 0.1; done\nexit 1\n");
    int status = -1;
    std::string said = Test_Shell("env XDG_CACHE_HOME='" + base + "/cache' XDG_DATA_DIRS='" + Usr("share") +
                                  ":/usr/share' PATH=/usr/bin:/bin dbus-run-session -- sh '" +
                                  base + "/ask.sh' 2>&1", &status);
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(PngSize(thumb), std::make_pair(113, 128)) << said;
}

// ---- scripts/cross installing its packages ---------------------------------------

// scripts/cross run against stand-ins for apt-get, dpkg, dpkg-query, id and cmake,
// which log what they are asked: the packages are missing, the dry run fails the
// first `failures` times (as when another install has left the package state half
// written), and otherwise simulates an install that removes nothing.
struct CrossRun {
    int status;
    std::string err, log;
};

CrossRun RunCross(const std::string& dir, int failures) {
    fs::remove_all(dir);
    fs::create_directories(dir + "/bin");
    auto stub = [&](const std::string& name, const std::string& body) {
        Test_WriteFile(dir + "/bin/" + name, "#!/bin/sh\n" + body);
        chmod((dir + "/bin/" + name).c_str(), 0755);
    };
    std::string log = dir + "/log";
    stub("id", "echo 0\n");
    stub("dpkg-query", "exit 1\n");
    stub("dpkg", "echo arm64\n");
    stub("cmake", "echo cmake >> '" + log + "'\n");
    stub("apt-get",
         "case \" $* \" in\n"
         "  *' -s '*) n=$(cat '" + dir + "/tries' 2>/dev/null || echo 0); echo $((n + 1)) > '" + dir + "/tries'\n"
         "    echo dry-run >> '" + log + "'\n"
         "    if [ \"$n\" -lt " + std::to_string(failures) + " ]; then echo 'E: dpkg was interrupted' >&2; exit 100; fi\n"
         "    echo 'Inst libbox2d-dev:arm64 (2.4.1-3 Debian:12)'; exit 0 ;;\n"
         "  *' update '*) echo update >> '" + log + "' ;;\n"
         "  *' install -y --no-install-recommends ') echo lock >> '" + log + "' ;;\n"
         "  *' install '*) echo install >> '" + log + "' ;;\n"
         "esac\n");
    int status = -1;
    Test_Shell("PATH='" + dir + "/bin:/usr/bin:/bin' bash '" + std::string(TUMBLE_SOURCE_DIR) + "/scripts/cross' arm64 2> '" +
                   dir + "/err' >/dev/null",
               &status);
    return {status, Test_ReadFile(dir + "/err"), Test_ReadFile(log)};
}

// A dry run that fails once is tried again once the package manager's lock is free;
// one that fails twice stops the script with a message, before anything is installed.
TEST(CrossScript, DryRunWaitsForTheLockAndTriesOnceMore) {
    char pattern[] = "/tmp/tumble-cross-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string dir = pattern;
    struct Case {
        int failures, status;
        const char* log;
    };
    const Case cases[] = {
        {0, 0, "update\nlock\ndry-run\ninstall\ncmake\ncmake\n"},
        {1, 0, "update\nlock\ndry-run\nlock\ndry-run\ninstall\ncmake\ncmake\n"},
        {2, 1, "update\nlock\ndry-run\nlock\ndry-run\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.failures) + " failed dry runs");
        CrossRun run = RunCross(dir + "/run", c.failures);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.log, c.log);
        if (c.status != 0) EXPECT_NE(run.err.find("nothing was installed"), std::string::npos) << run.err;
    }
    fs::remove_all(dir);
}

// ---- The licence and the copyright file -----------------------------------------

// One library of the copyright file's list: its Debian package, the shared objects the
// programs load, who loads it ("dynamic" names, "web") and its licence.
struct Library {
    std::string name, package, licence;
    std::vector<std::string> sonames, dynamic;
    bool web = false;
};

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The blocks of the copyright file's header comment, " Library: ..." to " License: ...".
std::vector<Library> Libraries(const std::string& copyright) {
    std::vector<Library> libraries;
    for (const std::string& line : Test_Lines(copyright)) {
        auto field = [&](const char* name) {
            std::string prefix = std::string(" ") + name + ": ";
            return line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : std::string();
        };
        if (!field("Library").empty()) libraries.push_back({field("Library"), "", "", {}, {}, false});
        if (libraries.empty()) continue;
        Library& l = libraries.back();
        if (!field("Package").empty()) {
            std::vector<std::string> words = Words(field("Package"));
            l.package = words[0];
            l.sonames.assign(words.begin() + 1, words.end());
        }
        if (!field("License").empty()) l.licence = field("License");
        std::string linked = field("Linked");
        for (size_t at = 0; !linked.empty() && at != std::string::npos;) {
            size_t end = linked.find(';', at);
            std::vector<std::string> words = Words(linked.substr(at, end == std::string::npos ? end : end - at));
            if (!words.empty() && words[0] == "web") l.web = true;
            if (!words.empty() && words[0] == "dynamic") l.dynamic.assign(words.begin() + 1, words.end());
            at = end == std::string::npos ? end : end + 1;
        }
    }
    return libraries;
}

// The shared objects a file loads itself, as `readelf -d` lists them.
std::vector<std::string> Needed(const std::string& file) {
    std::vector<std::string> sonames;
    for (const std::string& line : Test_Lines(Test_Shell("readelf -d '" + file + "'"))) {
        size_t at = line.find("Shared library: [");
        if (at != std::string::npos) sonames.push_back(line.substr(at + 17, line.find(']', at) - at - 17));
    }
    return sonames;
}

// The Debian package that holds a file (its path as the loader found it, or with the
// merged /usr's other spelling).
std::string Owner(const std::string& path) {
    for (std::string p : {path, path.rfind("/usr/", 0) == 0 ? path.substr(4) : "/usr" + path}) {
        std::string said = Test_Shell("dpkg -S '" + p + "' 2>/dev/null | head -1");
        if (!said.empty()) return said.substr(0, said.find(':'));
    }
    return "";
}

// Tumble's licence, MIT, is stated at the top of the source tree, in the README and in
// the AppStream metadata (which also names the programs and the scene type), and the
// copyright file is true to what goes into the programs: every shared object a program
// loads itself (readelf -d) is there, from the Debian package that holds it, with a
// licence the file states in full or points to, and every "loaded by" it claims is
// so; what the build links in statically, and the sources the web page compiles in,
// are named too.
TEST_F(Installed, LicenceIsStatedAndTheCopyrightFileIsTrue) {
    std::string licence = Test_ReadFile(std::string(TUMBLE_SOURCE_DIR) + "/LICENSE");
    EXPECT_EQ(licence.rfind("MIT License\n\nCopyright the Tumble developers\n", 0), 0u) << licence.substr(0, 100);
    std::string readme = Test_ReadFile(Usr("share/doc/tumble/README.md"));
    EXPECT_NE(readme.find("\n## Licence\n\nTumble is free software under the MIT licence"), std::string::npos);

    std::vector<std::string> programs;
    for (const auto& entry : fs::directory_iterator(Usr("games"))) programs.push_back(entry.path().filename().string());
    std::sort(programs.begin(), programs.end());
    ASSERT_EQ(programs.size(), 3u);
    std::string about = Test_ReadFile(Usr("share/metainfo/org.tumble_sandbox.Tumble.metainfo.xml"));
    EXPECT_NE(about.find("<project_license>MIT</project_license>"), std::string::npos) << about;
    for (const std::string& program : programs)
        EXPECT_NE(about.find("<binary>" + program + "</binary>"), std::string::npos) << program;
    EXPECT_NE(about.find("<mediatype>application/x-tumble-scene</mediatype>"), std::string::npos) << about;
    EXPECT_NE(Test_ReadFile(Usr("share/mime/packages/tumble.xml")).find("type=\"application/x-tumble-scene\""),
              std::string::npos);

    std::string copyright = Test_ReadFile(Usr("share/doc/tumble/copyright"));
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u);
    EXPECT_NE(copyright.find("\n\nFiles: *\nCopyright: the Tumble developers\nLicense: Expat\n"), std::string::npos);
    std::vector<Library> libraries = Libraries(copyright);
    ASSERT_GE(libraries.size(), 5u) << copyright;
    for (const Library& l : libraries) {
        SCOPED_TRACE(l.name);
        std::string rest = l.licence;
        for (const char* joint : {", ", " and "})
            for (size_t at; (at = rest.find(joint)) != std::string::npos;) rest.replace(at, strlen(joint), "\n");
        for (const std::string& name : Test_Lines(rest))
            EXPECT_NE(copyright.find("\n\nLicense: " + name + "\n "), std::string::npos) << "no licence text for " << name;
    }
    auto library_of = [&](const std::string& package) -> const Library* {
        for (const Library& l : libraries)
            if (l.package == package) return &l;
        return nullptr;
    };
    auto has = [](const std::vector<std::string>& list, const std::string& item) {
        return std::find(list.begin(), list.end(), item) != list.end();
    };

    // Where each shared object was found, and which package holds it.
    std::map<std::string, std::string> found;
    for (const std::string& program : programs) {
        for (const std::string& line : Test_Lines(Test_Shell("ldd '" + Usr("games/" + program) + "'"))) {
            size_t arrow = line.find(" => /");
            if (arrow != std::string::npos)
                found[Words(line)[0]] = line.substr(arrow + 4, line.find(" (", arrow) - arrow - 4);
        }
    }
    // A sanitizer build's programs load its runtimes and more (zlib directly), which no
    // package's programs do: only the shipped builds are held to the list.
    bool sanitized = false;
    for (const std::string& soname : Needed(Usr("games/tumble"))) sanitized = sanitized || soname.rfind("libasan.", 0) == 0;
    for (const std::string& program : sanitized ? std::vector<std::string>() : programs) {
        for (const std::string& soname : Needed(Usr("games/" + program))) {
            SCOPED_TRACE(program + " loads " + soname);
            ASSERT_TRUE(found.count(soname));
            const Library* l = library_of(Owner(found[soname]));
            ASSERT_NE(l, nullptr) << "the copyright file does not name " << Owner(found[soname]);
            EXPECT_TRUE(has(l->sonames, soname));
            EXPECT_TRUE(has(l->dynamic, program));
        }
    }
    for (const Library& l : libraries) {
        for (const std::string& by : l.dynamic) {
            SCOPED_TRACE(l.name + " loaded by " + by);
            bool program = has(programs, by);
            ASSERT_TRUE(program || found.count(by));
            std::vector<std::string> needed = Needed(program ? Usr("games/" + by) : found[by]);
            bool loads = false;
            for (const std::string& soname : l.sonames) loads = loads || has(needed, soname);
            EXPECT_TRUE(loads);
        }
    }

    // Linked in statically: every archive from outside the build on the programs' link
    // lines, the GCC runtime's libgcc.a and what the C library's link script adds.
    std::vector<std::string> archives;
    for (const auto& entry : fs::recursive_directory_iterator(kBuildDir)) {
        std::string dir = entry.path().filename().string();
        if (!entry.is_directory() || !has(programs, dir.substr(0, dir.size() - 4)) || dir.size() < 5 ||
            dir.substr(dir.size() - 4) != ".dir")
            continue;
        for (const std::string& word : Words(Test_ReadFile((entry.path() / "link.txt").string())))
            if (word.size() > 2 && word.substr(word.size() - 2) == ".a" && word[0] == '/' && word.rfind(kBuildDir, 0) != 0)
                archives.push_back(fs::path(word).filename().string());
    }
    std::string libgcc = Test_Shell("c++ -print-file-name=libgcc.a");
    if (libgcc.size() > 1 && fs::exists(libgcc.substr(0, libgcc.size() - 1))) archives.push_back("libgcc.a");
    std::string triplet = Test_Shell("c++ -print-multiarch");
    for (const std::string& word : Words(Test_ReadFile("/usr/lib/" + triplet.substr(0, triplet.size() - 1) + "/libc.so")))
        if (word.size() > 2 && word.substr(word.size() - 2) == ".a") archives.push_back(fs::path(word).filename().string());
    EXPECT_FALSE(archives.empty());
    for (const std::string& archive : archives) EXPECT_NE(copyright.find(" " + archive + " "), std::string::npos) << archive;

    // Compiled into the web page: the Debian source packages scripts/web builds, and
    // Emscripten's own libraries.
    std::string web = Test_ReadFile(std::string(TUMBLE_SOURCE_DIR) + "/scripts/web");
    std::vector<std::string> sources;
    for (const std::string& line : Test_Lines(web))
        if (line.rfind("fetch_source ", 0) == 0) sources.push_back(Words(line)[1]);
    ASSERT_GE(sources.size(), 4u);
    for (const Library& l : libraries) {
        std::string source = Test_Shell("dpkg-query -W -f='${source:Package}\\n' '" + l.package + "' 2>/dev/null | head -1");
        source = source.substr(0, source.find('\n'));
        bool compiled = has(sources, source) || l.package == "emscripten";
        EXPECT_EQ(l.web, compiled) << l.name << " (source " << source << ")";
        if (compiled) sources.erase(std::remove(sources.begin(), sources.end(), source), sources.end());
    }
    EXPECT_TRUE(sources.empty()) << "compiled into the web page but not named: " << sources[0];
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
        pid_t pid = Spawn({Usr("games/tumble"), "--new-window"},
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
    std::string out = Test_Shell("'" + Usr("games/tumble-replay") + "' '" + scratch + "/fourth.replay'", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("objects 12\n"), std::string::npos) << out;
    EXPECT_NE(out.find("joints 0\n"), std::string::npos) << out;
}

}  // namespace
