// Scenes opened from outside the scene directory: the bytes of a scene checked and
// loaded like a load (what a shared link hands over), and a scene file named at start
// (tumble FILE, and tumble-replay's scene command, which starts the same way): a good
// file is the start scene and the history's first step, a refused one is reported in
// one line and the world starts empty, and the file is only ever read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/page_taps.h"
#include "support/support.h"

namespace fs = std::filesystem;

namespace {

std::string Example(const char* name) { return std::string(TUMBLE_SOURCE_DIR) + "/examples/" + name; }

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The live scene as its records, to see whether anything changed.
std::vector<uint8_t> LiveScene() {
    save_type s = {};
    s.version = 1;
    s.gravitysetting = Box2D_Stuff.gravitysetting;
    EXPECT_TRUE(Save_CaptureRecords(&s.boxdata, &s.jointdata));
    s.nbox = (uint16_t)nboxes;
    s.njoint = njoints;
    std::vector<uint8_t> image(Save_FileSize(&s));
    Save_Encode(&s, image.data());
    Save_Free(&s);
    return image;
}

class OpenScene : public ::testing::Test {
protected:
    void SetUp() override { StartPages(&listener); }
    void TearDown() override { Headless_SetFrameEndHook(nullptr); }
    MyDestructionListener listener;
};

// The bytes of a good file give the scene the load page gives from the same file.
TEST_F(OpenScene, BytesOfAGoodFileLoadAsTheLoadPageLoadsThem) {
    std::vector<uint8_t> bridge = Bytes(Test_ReadFile(Example("Scene001.scn")));
    ASSERT_EQ(Save_OpenScene(bridge.data(), bridge.size()), 1);
    std::vector<uint8_t> opened = LiveScene();
    EXPECT_EQ(nboxes, 10);
    EXPECT_EQ(njoints, 6);

    ClearAll();
    UpdateAll(0);
    save_type loaded;
    ASSERT_EQ(Save_Parse(bridge.data(), bridge.size(), &loaded), 1);
    ASSERT_EQ(Save_RestoreScene(loaded.gravitysetting, loaded.nbox, loaded.boxdata, loaded.njoint, loaded.jointdata), 1);
    Save_Free(&loaded);
    EXPECT_EQ(LiveScene(), opened);
}

TEST_F(OpenScene, RefusedBytesLeaveTheLiveSceneAlone) {
    std::string good = Test_ReadFile(Example("Scene001.scn"));
    std::vector<uint8_t> pendulum = Bytes(Test_ReadFile(Example("Scene000.scn")));
    ASSERT_EQ(Save_OpenScene(pendulum.data(), pendulum.size()), 1);
    std::vector<uint8_t> before = LiveScene();
    std::string self = good;
    memcpy(&self[3606 + 36 * 10 + 2 + 4], &self[3606 + 36 * 10 + 2 + 2], 2);  // a joint of an object with itself
    for (const std::string& bad : {std::string(), good.substr(0, 2), good.substr(0, good.size() - 1), good + '\0', self}) {
        std::vector<uint8_t> bytes = Bytes(bad);
        EXPECT_EQ(Save_OpenScene(bytes.data(), bytes.size()), 0) << bad.size();
        EXPECT_EQ(LiveScene(), before) << bad.size();
    }
}

// ---- At start, through tumble-replay's scene command -----------------------------

struct Outcome {
    int status;
    std::string out, err;
};

class StartScene : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/test_open-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::create_directories(dir / "scenes");
    }
    void TearDown() override { fs::remove_all(dir); }

    Outcome Replay(const std::string& scene, const std::string& rest) {
        Test_WriteFile(dir / "script.replay", "dir " + (dir / "scenes").string() + "\nscene " + scene + "\n" + rest);
        int status = -1;
        std::string out = Test_Shell("'" TUMBLE_REPLAY "' '" + (dir / "script.replay").string() + "' 2> '" +
                                         (dir / "err").string() + "'",
                                     &status);
        return {status, out, Test_ReadFile(dir / "err")};
    }

    fs::path dir;
};

bool Has(const std::string& text, const std::string& line) { return text.find(line + "\n") != std::string::npos; }

TEST_F(StartScene, GoodFileIsTheStartSceneAndRefusedOnesStartEmpty) {
    std::string good = Test_ReadFile(Example("Scene001.scn"));
    Test_WriteFile(dir / "short.scn", good.substr(0, good.size() - 24));
    Test_WriteFile(dir / "empty.scn", "");
    fs::create_directories(dir / "folder.scn");
    ASSERT_EQ(mkfifo((dir / "fifo.scn").c_str(), 0600), 0);  // never opened for a read that would wait
    struct Case {
        std::string scene;
        const char* objects;
        const char* joints;
        const char* reason;  // in the one line on stderr; null: no message
    };
    const Case cases[] = {
        {Example("Scene001.scn"), "objects 10", "joints 6", nullptr},
        {Example("Scene003.scn"), "objects 12", "joints 0", nullptr},
        {(dir / "short.scn").string(), "objects 2", "joints 0", "damaged"},
        {(dir / "empty.scn").string(), "objects 2", "joints 0", "empty"},
        {(dir / "missing.scn").string(), "objects 2", "joints 0", "No such file"},
        {(dir / "folder.scn").string(), "objects 2", "joints 0", "directory"},
        {(dir / "fifo.scn").string(), "objects 2", "joints 0", "not a regular file"},
        {Example("bridge.png"), "objects 2", "joints 0", "not a scene file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        Outcome run = Replay(c.scene, "frames 1\ndump -\n");
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(Has(run.out, c.objects)) << run.out;
        EXPECT_TRUE(Has(run.out, c.joints)) << run.out;
        EXPECT_TRUE(Has(run.out, "undo 0 0")) << run.out;
        if (!c.reason) {
            EXPECT_EQ(run.err, "");
            continue;
        }
        ASSERT_EQ(Test_Lines(run.err).size(), 1u) << run.err;
        EXPECT_NE(run.err.find(c.scene), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("starting with an empty world"), std::string::npos) << run.err;
    }
}

// The history starts from the opened scene: undoing a new box gives the bridge back,
// and one more undo does nothing. A save goes to the scene directory as a new scene;
// the opened file is neither changed nor copied.
TEST_F(StartScene, HistoryStartsFromTheSceneAndTheFileIsOnlyRead) {
    fs::path outside = dir / "outside" / "bridge.scn";
    fs::create_directories(outside.parent_path());
    fs::copy_file(Example("Scene001.scn"), outside);
    struct stat before;
    ASSERT_EQ(stat(outside.c_str(), &before), 0);
    const std::string undo = "down 203 284\nframes 2\nup\nframes 2\n";
    Outcome run = Replay(outside.string(), "key enter\nframes 1\nkeyup enter\nframes 1\n"  // pause
                                           "down 100 40\nframes 1\nmove 130 70\nframes 2\nup\nframes 2\ndump -\n" +
                                               undo + undo + undo + "dump -\n" +
                                               "down 60 308\nframes 2\nmove 36 284\nframes 2\nup\nframes 3\n"
                                               "down 28 62\nframes 1\nup\nframes 5\n");
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> dumps;
    for (size_t at = 0; (at = run.out.find("frame ", at)) != std::string::npos; at++) dumps.push_back(run.out.substr(at));
    ASSERT_EQ(dumps.size(), 2u) << run.out;
    EXPECT_TRUE(Has(dumps[0], "objects 11")) << dumps[0];
    EXPECT_TRUE(Has(dumps[0], "undo 1 1")) << dumps[0];
    EXPECT_TRUE(Has(dumps[1], "objects 10")) << dumps[1];
    EXPECT_TRUE(Has(dumps[1], "joints 6")) << dumps[1];
    EXPECT_TRUE(Has(dumps[1], "undo 0 2")) << dumps[1];

    EXPECT_EQ(Test_ReadFile(outside), Test_ReadFile(Example("Scene001.scn")));
    struct stat after;
    ASSERT_EQ(stat(outside.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    std::vector<std::string> beside;
    for (const auto& e : fs::directory_iterator(outside.parent_path())) beside.push_back(e.path().filename());
    EXPECT_EQ(beside, std::vector<std::string>{"bridge.scn"});
    std::vector<std::string> saved;
    for (const auto& e : fs::directory_iterator(dir / "scenes")) saved.push_back(e.path().filename());
    EXPECT_EQ(saved, std::vector<std::string>{"Scene000.scn"});
}

}  // namespace
