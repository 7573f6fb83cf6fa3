// Failing disks and odd directories, through the save and load pages as the user
// meets them: a save that fails at any step, a directory that takes no new file,
// reads that fail, a directory of 200 scenes, and names that are no scene files.
// The user's files stay as they were, the live scene too, and the program goes on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app.h"
#include "assets.h"
#include "headless/headless.h"
#include "support/page_taps.h"
#include "support/support.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;
using Files = std::map<std::string, Bytes>;

// A file layer that fails chosen calls. `op` fails at its `at`-th call (0-based) or,
// with `always`, from then on; writes and reads move at most 700 bytes at a time, so
// a scene takes several of each. Only the calls of a save or load count: closes of
// files opened for writing, and reads asking for more than a miniature's header (the
// pages read those of every listed file first).
struct Faults {
    std::string op;
    int at = 0;
    bool always = false;
    bool noremove = false;  // removing the temporary file fails too
    std::map<std::string, int> seen;
    std::set<int> writing;  // descriptors opened for writing
    bool Fail(const std::string& name) {
        int n = seen[name]++;
        if (name != op || (always ? n < at : n != at)) return false;
        errno = op == "open" ? EACCES : EIO;
        return true;
    }
};
Faults faults;

const fat_fileops kFaultyFiles = {
    [](const char* p, int mode) {
        if (faults.Fail(mode == 1 ? "open" : "openread")) return -1;
        int fd = fat_systemfiles.open(p, mode);
        if (fd >= 0 && mode == 1) faults.writing.insert(fd);
        return fd;
    },
    [](int fd, void* b, size_t n) {
        return n > SAVE_HEADERSIZE && faults.Fail("read") ? -1L : fat_systemfiles.read(fd, b, n < 700 ? n : 700);
    },
    [](int fd, const void* b, size_t n) {
        return faults.Fail("write") ? -1L : fat_systemfiles.write(fd, b, n < 700 ? n : 700);
    },
    [](int fd) { return faults.Fail("sync") ? -1 : fat_systemfiles.sync(fd); },
    [](int fd) {
        bool written = faults.writing.erase(fd) > 0;
        int r = fat_systemfiles.close(fd);
        return written && faults.Fail("close") ? -1 : r;
    },
    [](const char* f, const char* t, int nr) {
        if (faults.Fail("rename")) return -1;
        return fat_systemfiles.rename(f, t, nr);
    },
    [](const char* p) {
        if (faults.noremove) {
            errno = EIO;
            return -1;
        }
        return fat_systemfiles.remove(p);
    },
};

class FailingFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartPages(&listener);
        faults = {};

        char pattern[] = "/tmp/test_failing_files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        free(ZB_Path);
        ZB_Path = strdup((dir.string() + "/").c_str());
    }
    void TearDown() override {
        fat_files = fat_systemfiles;
        Headless_SetFrameEndHook(nullptr);
        fs::remove_all(dir);
    }

    // Scene files name0.. each holding the anchor and i + 1 small boxes.
    void MakeScenes(int n, const char* format = "Scene%03d.scn") {
        for (int i = 0; i < n; i++) {
            save = {};
            save.version = 1;
            save.gravitysetting = (int16_t)(10 + i);
            std::vector<box_savetype> records(2 + i % 5);
            for (size_t k = 1; k < records.size(); k++)
                records[k] = {0, 1, 20.0f + 10 * k, 40.0f, 4, 4, 0, 0, 0, 0};
            save.nbox = (uint16_t)records.size();
            save.boxdata = records.data();
            char name[32];
            snprintf(name, sizeof name, format, i);
            ASSERT_EQ(FatSave(name), 1);
            save.boxdata = nullptr;
        }
    }

    // The live scene as list of (x, y) and the gravity setting.
    std::vector<int> Scene() const {
        std::vector<int> s = {Box2D_Stuff.gravitysetting, nboxes, njoints};
        for (int p = 0; p < nboxes; p++) {
            s.push_back(boxes[boxindex[p]].x);
            s.push_back(boxes[boxindex[p]].y);
        }
        return s;
    }

    void Populate() {
        Phy_CreateBox(Box2D_Stuff.world, 1, 60, 60, 8, 8);
        Phy_CreateCircle(Box2D_Stuff.world, 0, 150, 100, 10);
        Gui_SetGravity(140);
        UpdateAll(0);
    }

    MyDestructionListener listener;
    fs::path dir;
};

// ---------------------------------------------------------------------------------
// Saves that fail
// ---------------------------------------------------------------------------------

TEST_F(FailingFilesTest, SaveFailingAtAnyStepKeepsEveryFileAndTheSceneAndTellsTheUser) {
    MakeScenes(3);
    Populate();
    // The scene's image is 3608 + 36 * 4 bytes: six writes of 700 bytes.
    const int writes = (3608 + 36 * 4 + 699) / 700;
    std::vector<std::pair<std::string, int>> failures = {{"open", 0}, {"sync", 0}, {"close", 0}, {"rename", 0}};
    for (int w = 0; w < writes; w++) failures.push_back({"write", w});

    for (bool noremove : {false, true}) {
        for (auto [op, at] : failures) {
            for (Point cell : {Cell(0), Cell(2)}) {  // the New File tile, or over file 1
                SCOPED_TRACE(op + " " + std::to_string(at) + (cell.x == Cell(0).x ? " new" : " replace") +
                             (noremove ? ", temporary file stays" : ""));
                Files before = Test_Snapshot(dir);
                std::vector<int> scene = Scene();
                faults = {op, at, false, noremove, {}, {}};
                fat_files = kFaultyFiles;
                TakeNotice();
                taps = {cell};
                Gui_Save();
                fat_files = fat_systemfiles;

                EXPECT_EQ(TakeNotice(), kNotSaved) << "the user is told";
                EXPECT_EQ(Scene(), scene);
                Files after = Test_Snapshot(dir);
                // A temporary file that could not be removed is all that may differ.
                if (noremove)
                    for (Files* files : {&before, &after}) std::erase_if(*files, [](const auto& f) { return f.first[0] == '.'; });
                EXPECT_EQ(after, before);
                ZB_ListDirectoryExt(ZB_Path, "scn");
                EXPECT_EQ(nfiles, 3) << "a left temporary file is never listed";
            }
        }
    }

    // The program carries on: the next save, over the leftovers, works.
    taps = {Cell(0)};
    TakeNotice();
    Gui_Save();
    EXPECT_EQ(TakeNotice(), "");
    Files files = Test_Snapshot(dir);
    ASSERT_EQ(files.count("Scene003.scn"), 1u);
    EXPECT_EQ(files["Scene003.scn"].size(), 3608u + 36 * 4);
}

TEST_F(FailingFilesTest, DirectoryThatTakesNoNewFileStillLoads) {
    MakeScenes(2);
    Populate();
    Files before = Test_Snapshot(dir);
    faults = {"open", 0, true, false, {}, {}};  // every create refused
    fat_files = kFaultyFiles;
    for (Point cell : {Cell(0), Cell(1)}) {
        TakeNotice();
        taps = {cell};
        Gui_Save();
        EXPECT_EQ(TakeNotice(), kNotSaved);
    }
    EXPECT_EQ(Test_Snapshot(dir), before);

    TakeNotice();
    taps = {Cell(1)};  // Scene001: the anchor and two boxes
    Gui_Load();
    EXPECT_EQ(TakeNotice(), "");
    EXPECT_EQ(nboxes, 3);
    EXPECT_EQ(Box2D_Stuff.gravitysetting, 11);
}

TEST_F(FailingFilesTest, ScenePathThatIsNoDirectoryWritesNothing) {
    std::ofstream(dir / "plain") << "not a directory";
    Populate();
    free(ZB_Path);
    ZB_Path = strdup((dir.string() + "/plain/").c_str());
    std::vector<int> scene = Scene();
    struct Case {
        Point cell;
        std::string notice;
    };
    // The New File tile fails; cell 3 names no file, which is no failure.
    for (const Case& k : {Case{Cell(0), kNotSaved}, Case{Cell(3), ""}}) {
        taps = {k.cell, {227, 13}};  // a tap on the cell, then the back button
        Gui_Save();
        EXPECT_EQ(TakeNotice(), k.notice);
        Gui_Load();
        EXPECT_EQ(TakeNotice(), "");
    }
    EXPECT_EQ(Scene(), scene);
    EXPECT_EQ(Test_Snapshot(dir).size(), 1u);
}

// ---------------------------------------------------------------------------------
// Loads that fail
// ---------------------------------------------------------------------------------

TEST_F(FailingFilesTest, LoadWhoseReadsFailLeavesTheScene) {
    MakeScenes(1);  // the anchor and a box: 3680 bytes, six reads
    Populate();
    struct Case {
        const char* op;
        int at;
    };
    // The page's preview opens the file first (open 0), the load next (open 1).
    const Case cases[] = {{"openread", 1}, {"read", 0}, {"read", 3}, {"read", 5}};
    Files before = Test_Snapshot(dir);
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.op) + " " + std::to_string(k.at));
        std::vector<int> scene = Scene();
        faults = {k.op, k.at, false, false, {}, {}};
        fat_files = kFaultyFiles;
        TakeNotice();
        taps = {Cell(0)};
        Gui_Load();
        fat_files = fat_systemfiles;
        EXPECT_EQ(TakeNotice(), kNotLoaded);
        EXPECT_EQ(Scene(), scene);
        EXPECT_EQ(save.boxdata, nullptr);
    }
    EXPECT_EQ(Test_Snapshot(dir), before);

    // Reads in short pieces are no failure.
    faults = {};
    fat_files = kFaultyFiles;
    taps = {Cell(0)};
    Gui_Load();
    EXPECT_EQ(nboxes, 2);
    EXPECT_EQ(Box2D_Stuff.gravitysetting, 10);
}

// ---------------------------------------------------------------------------------
// Crowded and odd directories
// ---------------------------------------------------------------------------------

// Every scene of a crowded folder is reached by paging: the 300th from the last page
// of either page, and a new save still takes a fresh name.
TEST_F(FailingFilesTest, ThreeHundredScenesAreAllReachedAndANewSaveTakesAFreshName) {
    MakeScenes(300);
    Files before = Test_Snapshot(dir);

    // The load page's twelfth page holds entries 275..299, the last one in cell 24.
    taps = std::deque<Point>(11, kNext);
    taps.push_back(Cell(24));
    Gui_Load();
    EXPECT_EQ(nfiles, 300);
    EXPECT_STREQ(filenames[299], "Scene299.scn");
    EXPECT_EQ(nboxes, 2 + 299 % 5) << "the anchor and five boxes: Scene299";

    // The save page's thirteenth page holds entries 288..299: cell 12 is the last.
    Populate();
    taps = std::deque<Point>(12, kNext);
    taps.push_back(Cell(12));
    TakeNotice();
    Gui_Save();
    EXPECT_EQ(TakeNotice(), "");
    Files after = Test_Snapshot(dir);
    EXPECT_NE(after["Scene299.scn"], before["Scene299.scn"]) << "the chosen scene is replaced";
    after["Scene299.scn"] = before["Scene299.scn"];
    EXPECT_EQ(after, before);

    taps = {Cell(0)};
    Gui_Save();
    after = Test_Snapshot(dir);
    ASSERT_EQ(after.count("Scene300.scn"), 1u) << "no listed file is replaced";
    after.erase("Scene300.scn");
    after["Scene299.scn"] = before["Scene299.scn"];
    EXPECT_EQ(after, before);
}

TEST_F(FailingFilesTest, NamesThatAreNoSceneFilesAreRefusedOrNotListed) {
    MakeScenes(1, "A%03d.scn");
    std::ofstream(dir / "notes.txt") << "not a scene";
    std::ofstream(dir / "B_empty.scn");
    std::ofstream(dir / "C_junk.scn") << std::string(5000, '\xFF');
    fs::resize_file(dir / "B_empty.scn", 0);
    {
        std::ofstream big(dir / "D_huge.scn");
    }
    fs::resize_file(dir / "D_huge.scn", 64 << 20);  // sparse, larger than any scene
    fs::create_directory(dir / "E_folder.scn");
    ASSERT_EQ(mkfifo((dir / "F_fifo.scn").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", dir / "G_device.scn");
    fs::create_symlink("G_loop.scn", dir / "G_loop.scn");
    fs::create_symlink("A000.scn", dir / "H_link.scn");

    ZB_ListDirectoryExt(ZB_Path, "scn");
    std::vector<std::string> listed(filenames, filenames + nfiles);
    EXPECT_EQ(listed, (std::vector<std::string>{"A000.scn", "B_empty.scn", "C_junk.scn", "D_huge.scn",
                                                "H_link.scn"}));

    Populate();
    Files before = Test_Snapshot(dir);
    for (int cell = 1; cell <= 3; cell++) {
        SCOPED_TRACE(listed[cell]);
        std::vector<int> scene = Scene();
        TakeNotice();
        taps = {Cell(cell)};
        Gui_Load();
        EXPECT_EQ(TakeNotice(), kNotLoaded);
        EXPECT_EQ(Scene(), scene);
    }
    taps = {Cell(4)};  // the link to a good scene loads it
    Gui_Load();
    EXPECT_EQ(Box2D_Stuff.gravitysetting, 10);
    EXPECT_EQ(Test_Snapshot(dir), before);
}

}  // namespace
