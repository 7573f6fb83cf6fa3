// The save and load pages: layout of a page, the choice a tap makes, the miniature,
// and the two menu actions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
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

// These taps go with kNext and Cell() from the test support. kBack lies above the first row of
// cells, which starts at y = 40, so it can end a page without hitting a cell.
const Point kPrevious = {90, 308}, kBack = {227, 13};

// The colour that marks file i's miniature.
uint16_t Mark(int i) { return (uint16_t)(0x0841 * (i + 1)); }

// Fixture for the page tests: a started app, a scene directory of its own, and readers that work
// out from page pixels what each cell shows. Tests that loop over cases call TearDown and SetUp
// themselves, so the two must stay repeatable within one test.
class SavePageTest : public ::testing::Test {
protected:
    // Builds the state each case relies on: the pages, an empty directory that ZB_Path names with
    // a trailing slash, and the decoded page background that Shows compares empty cells with.
    void SetUp() override {
        StartPages(&listener);

        char pattern[] = "/tmp/test_savepage-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // ZB_Path owns heap memory, so the old string is freed before the new one takes its place.
        // TearDown leaves the pointer set, and the next SetUp frees it.
        free(ZB_Path);
        ZB_Path = strdup((dir.string() + "/").c_str());
        background.assign(240 * 320, 0);
        ASSERT_EQ(DecodeGif(asset_save_back.data, asset_save_back.size, background.data(), nullptr, 1, 240), 0);
        // PageAt reads straight through this pointer, so a missing page buffer must stop the test
        // here.
        ASSERT_NE(zb_bg[15].data, nullptr);
    }
    // Takes out the frame hook before the directory goes, so that a hook left by one case does not
    // run in the next.
    void TearDown() override {
        Headless_SetFrameEndHook(nullptr);
        fs::remove_all(dir);
    }

    // Scene files Scene000.. holding only the anchor, each with a one-colour miniature.
    void MakeFiles(int n) {
        save = {};
        save.version = 1;
        save.gravitysetting = 60;
        box_savetype anchor = {};
        // One object and, from the cleared struct, no joints. Loading such a file therefore leaves
        // nboxes at 1, which tells it apart from a live scene of 3.
        save.nbox = 1;
        save.boxdata = &anchor;
        for (int i = 0; i < n; i++) {
            // Mark(i) grows by 0x0841 a file: 0x0841 for file 0 and 0xF79E for file 29. These
            // still fit 16 bits, so 30 files have distinct marks and none is 0.
            std::fill(std::begin(save.mini), std::end(save.mini), Mark(i));
            char name[32];
            snprintf(name, sizeof name, "Scene%03d.scn", i);
            ASSERT_EQ(FatSave(name), 1);
        }
        // The record lives on this function's stack, so the global must not keep pointing at it
        // once the function returns.
        save.boxdata = nullptr;
    }

    // The page is 240 pixels wide with 16 bits each, so (20, 40) is element 40 * 240 + 20 = 9620.
    const uint16_t* PageAt(int x, int y) const { return (const uint16_t*)zb_bg[15].data + y * 240 + x; }
    uint16_t PagePixel(int x, int y) const { return *PageAt(x, y); }

    // What cell c shows: file i (its mark), -2 the New File tile, -1 nothing.
    int Shows(int c) const {
        // Cells lie five to a row, 46 pixels apart across and 51 down, from (8, 40). Cell 7 is
        // column 2 of row 1 and starts at (100, 91).
        int x = 8 + 46 * (c % 5), y = 40 + 51 * (c / 5);
        uint16_t p = PagePixel(x + 20, y + 20);
        bool tile = true;
        // The tile must match in full: 45 rows of 40 pixels, 80 bytes each. It is tested before
        // the marks so that its own colours cannot pass for a file's.
        for (int r = 0; r < 45; r++) tile = tile && memcmp(PageAt(x, y + r), new_miniview + 40 * r, 80) == 0;
        if (tile) return -2;
        // The middle and the last pixel (39, 44) must both carry the mark, so a miniature drawn
        // only in part does not count. The limit of 30 covers the largest MakeFiles call.
        for (int i = 0; i < 30; i++)
            if (p == Mark(i) && PagePixel(x + 39, y + 44) == Mark(i)) return i;
        // A cell that is neither tile nor file must show the bare background, which catches a
        // miniature left over from an earlier page.
        EXPECT_EQ(p, background[(y + 20) * 240 + x + 20]) << "cell " << c;
        return -1;
    }

    // A sprite that does not exist counts as not visible, so checks work before a page has created
    // its sprites.
    bool Visible(int n) const { return zb_sprites[n] && zb_sprites[n]->visible; }

    // What has to hold after the page ends, by a choice, a cancel or a closed window: its sprites
    // hidden, its layer transparent and sprite 1024 back at priority 0.
    void ExpectClosed() {
        for (int n : {130, 128, 129, 120, 121, 122}) EXPECT_FALSE(Visible(n)) << n;
        EXPECT_EQ(zb_bg[15].alpha, 0);
        EXPECT_EQ(zb_sprites[1024]->prio, 0);
    }

    MyDestructionListener listener;
    fs::path dir;
    std::vector<uint16_t> background;
};

// ---------------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------------

TEST_F(SavePageTest, PagesShowTheirFilesButtonsAndNumber) {
    struct Case {
        const char* what;
        int files;
        uint8_t mode, page;
        int first;  // file in the first file cell; -1 none
        int shown;  // file cells filled
        bool previous, next;
        int number;
    };
    // A load page holds 25 files. A save page gives cell 0 to the tile on each page and holds 24,
    // so 30 files split into 25 + 5 or 24 + 6, and page 2 starts at file 25 or 24.
    const Case cases[] = {
        {"load, no files", 0, 0, 0, -1, 0, false, false, 1},
        {"save, no files", 0, 1, 0, -1, 0, false, false, 1},
        {"load, 30 files, page 1", 30, 0, 0, 0, 25, false, true, 1},
        {"load, 30 files, page 2", 30, 0, 1, 25, 5, true, false, 2},
        {"save, 30 files, page 1", 30, 1, 0, 0, 24, false, true, 1},
        {"save, 30 files, page 2", 30, 1, 1, 24, 6, true, false, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The framework has already run SetUp, so each case drops that state first. Files of the
        // case before would otherwise show up in the listing.
        TearDown();
        SetUp();
        MakeFiles(k.files);
        ZB_ListDirectoryExt(ZB_Path, "scn");
        ShowMinis(0, k.mode);  // a fuller page first: the page shown must erase it
        ShowMinis(k.page, k.mode);
        for (int c = 0; c < 25; c++) {
            int slot = c - k.mode;  // the save page's cell 0 is the tile
            // On page 2 of the save list, cell 1 is slot 0 and shows file 24, and cell 7 is slot 6
            // and empty. The tile is asked for first because its slot is -1, which would pass the
            // test against shown.
            int want = k.mode == 1 && c == 0 ? -2 : slot < k.shown ? k.first + slot : -1;
            EXPECT_EQ(Shows(c), want) << "cell " << c;
        }
        EXPECT_EQ(Visible(128), k.previous);
        EXPECT_EQ(Visible(129), k.next);
        // Hundreds, tens and units each have a sprite whose frame is the digit, so page 2 reads 0,
        // 0, 2.
        EXPECT_EQ((std::vector<int>{zb_sprites[120]->frame, zb_sprites[121]->frame, zb_sprites[122]->frame}),
                  (std::vector<int>{k.number / 100, k.number / 10 % 10, k.number % 10}));
    }
}

// ---------------------------------------------------------------------------------
// Choosing
// ---------------------------------------------------------------------------------

TEST_F(SavePageTest, TapsChooseCellsAcrossPages) {
    struct Case {
        const char* what;
        uint8_t mode;
        std::vector<Point> taps;
        int16_t choice;
    };
    // A save choice is the file number plus one, as 0 means a new file: cell 5 of page 2 is file
    // 24 + 4 = 28, choice 29. In load mode the same cell gives 25 + 5 = 30, one past the last of
    // 30 files, so an empty cell still returns an index and the caller has to check it.
    const Case cases[] = {
        {"save: the tile on page 2 is a new file", 1, {kNext, Cell(0)}, 0},
        {"save: cell 5 of page 2 is file 28", 1, {kNext, Cell(5)}, 29},
        {"load: cell 5 of page 2", 0, {kNext, Cell(5)}, 30},
        {"load: next then previous", 0, {kNext, kPrevious, Cell(3)}, 3},
        {"right edge x = 48 + 46c hits", 0, {{94, 60}}, 1},
        {"gap x = 49 + 46c misses", 0, {{95, 60}, kBack}, SAVE_CANCEL},
        {"bottom edge y = 85 hits", 0, {{20, 85}}, 0},
        {"gap y = 86 misses", 0, {{20, 86}, kBack}, SAVE_CANCEL},
        {"back from page 1", 1, {kBack}, SAVE_CANCEL},
        {"back from page 2", 0, {kNext, kBack}, SAVE_CANCEL},
        {"previous is not there on page 1", 0, {kPrevious, Cell(0)}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TearDown();
        SetUp();
        MakeFiles(30);
        taps.assign(k.taps.begin(), k.taps.end());
        EXPECT_EQ(GetSaveSlot(k.mode), k.choice);
        // A tap left over would mean that the page ended early, for instance because a tap in a
        // gap hit a cell before kBack was reached.
        EXPECT_TRUE(taps.empty());
        ExpectClosed();
    }
}

// Every column's right edge x = 48 + 46c and every row's lower edge y = 85 + 51r
// still hit their cell; one pixel further lies in the gap.
TEST_F(SavePageTest, TouchAreasEndOnePixelPastTheMiniature) {
    MakeFiles(25);
    for (int i = 0; i < 5; i++) {
        struct Case {
            Point tap;
            int16_t choice;
        };
        // Cell 0's miniature covers x 8 to 47 and y 40 to 84, so 48 and 85 are the first pixels
        // past it. For i = 4 the edges are 232 and 289.
        const int16_t x = (int16_t)(48 + 46 * i), y = (int16_t)(85 + 51 * i);
        const Case cases[] = {
            {{x, 60}, (int16_t)i},
            {{(int16_t)(x + 1), 60}, SAVE_CANCEL},
            {{20, y}, (int16_t)(5 * i)},
            {{20, (int16_t)(y + 1)}, SAVE_CANCEL},
        };
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << "tap " << k.tap.x << "," << k.tap.y);
            // kBack ends the page when the first tap misses. After a hit it stays queued, so the
            // list is cleared before the next case.
            taps = {k.tap, kBack};
            EXPECT_EQ(GetSaveSlot(0), k.choice);
            taps.clear();
        }
    }
}

TEST_F(SavePageTest, ClosedWindowEndsThePage) {
    PlatformEvent close = {};
    close.type = PLATFORM_CLOSE;
    // No tap is queued here, so the page can end only through these events. It has to report a
    // cancel and clean up as it does after the back button.
    Headless_PushEvent(close);
    PlatformEvent quit = {};
    quit.type = PLATFORM_QUIT;
    Headless_PushEvent(quit);
    EXPECT_EQ(GetSaveSlot(0), SAVE_CANCEL);
    ExpectClosed();
}

// ---------------------------------------------------------------------------------
// The miniature
// ---------------------------------------------------------------------------------

TEST_F(SavePageTest, MiniatureKeepsThinLinesAndLeavesOutTheBackButton) {
    Phy_CreateBox(Box2D_Stuff.world, 1, 30, 30, 5, 5);  // outline 25..35
    // Each miniature pixel stands for a block of 6 by 6 screen pixels and is stored at 40 * row +
    // column. The line at 25 falls in block 4 (24 to 29) and the one at 35 in block 5 (30 to 35).
    // Sampling just the first pixel of block 4 would miss the line.
    CreateMini(0);
    EXPECT_EQ(save.mini[40 * 4 + 4], 0xFFFF) << "block (24, 24) holds the box's corner";
    EXPECT_EQ(save.mini[40 * 5 + 5], 0xFFFF) << "block (30, 30) holds its right and lower edges";
    EXPECT_EQ(save.mini[40 * 3 + 4], 0) << "above the box";
    EXPECT_EQ(save.mini[40 * 43 + 20], 0xF800) << "the ground's top edge at y = 260";
    EXPECT_EQ(save.mini[40 * 44 + 20], 0xF800) << "its bottom edge at y = 268";
    EXPECT_EQ(save.mini[40 * 42 + 20], 0);
    // Column 38 covers x 228 to 233 and rows 0 to 4 cover y 0 to 29, the corner of the screen
    // where the button sits.
    for (int r = 0; r < 5; r++) EXPECT_EQ(save.mini[40 * r + 38], 0) << "no exit button in row " << r;
    EXPECT_TRUE(Visible(1024));
    EXPECT_EQ(zb_usewulines, 1);
    EXPECT_EQ(zb_bg[3].vecto, nullptr) << "the frame's drawing is cleared";
}

// ---------------------------------------------------------------------------------
// The menu actions
// ---------------------------------------------------------------------------------

TEST_F(SavePageTest, SaveOnTheTileMakesANewFileAndOnAFileReplacesIt) {
    MakeFiles(3);
    Phy_CreateBox(Box2D_Stuff.world, 1, 30, 30, 5, 5);
    taps = {Cell(0)};
    Gui_Save();
    EXPECT_EQ(load_used, 1);
    auto files = Test_Snapshot(dir);
    ASSERT_EQ(files.count("Scene003.scn"), 1u);
    // 3608 bytes are fixed: version, 3600 bytes of miniature, gravity and the two counts. Anchor,
    // ground and the new box add 36 each.
    EXPECT_EQ(files["Scene003.scn"].size(), 3608u + 36 * 3);
    EXPECT_EQ(save.boxdata, nullptr) << "released after writing";

    taps = {Cell(2)};  // file 1
    Gui_Save();
    auto after = Test_Snapshot(dir);
    // The live scene has not changed between the two saves, so both files must be equal byte for
    // byte. With Scene001 taken out of both snapshots, the rest must match too.
    EXPECT_EQ(after["Scene001.scn"], files["Scene003.scn"]);
    after.erase("Scene001.scn");
    files.erase("Scene001.scn");
    EXPECT_EQ(after, files);

    taps = {kBack};
    Gui_Save();
    EXPECT_EQ(Test_Snapshot(dir).size(), 4u);
}

TEST_F(SavePageTest, EmptyCellAfterAShorterListingChangesNothing) {
    MakeFiles(30);
    ZB_ListDirectoryExt(ZB_Path, "scn");
    // Ten files remain while the listing in memory still has 30 names. Acting on the old names
    // would create Scene014.scn again.
    for (int i = 10; i < 30; i++) fs::remove(dir / ("Scene0" + std::to_string(i) + ".scn"));
    Phy_CreateBox(Box2D_Stuff.world, 1, 30, 30, 5, 5);
    auto before = Test_Snapshot(dir);

    taps = {Cell(15)};  // would be file 14 of the longer listing
    Gui_Save();
    EXPECT_EQ(Test_Snapshot(dir), before);
    taps = {Cell(12)};
    Gui_Load();
    // Anchor, ground and box are still there. Any file here holds the anchor alone and would have
    // brought the count down to 1.
    EXPECT_EQ(nboxes, 3) << "nothing was loaded";
    EXPECT_EQ(TakeNotice(), "") << "an empty cell is no failure";
}

// With Scene000 .. Scene998 taken the New File tile writes nothing, replaces nothing
// and says so.
TEST_F(SavePageTest, NewFileWithEveryNameTakenChangesNothingAndSaysSo) {
    for (int n = 0; n < 999; n++) {
        char name[32];
        snprintf(name, sizeof name, "Scene%03d.scn", n);
        // The content is no valid scene, but a new save must respect the name alone.
        std::ofstream(dir / name, std::ios::binary) << "old";
    }
    auto before = Test_Snapshot(dir);
    taps = {Cell(0)};
    Gui_Save();
    EXPECT_EQ(Test_Snapshot(dir), before);
    EXPECT_EQ(TakeNotice(), "Not saved: All 999 scene names are taken");
    ExpectClosed();
}

int alloc_calls, alloc_fail_at;
// Fails the call whose zero-based number equals alloc_fail_at and passes the others to calloc.
// Both counters must be set before each use.
void* FailingAlloc(size_t n, size_t size) { return alloc_calls++ == alloc_fail_at ? nullptr : calloc(n, size); }

// A save or load whose record memory cannot be had changes neither the files nor the
// scene, and says so.
TEST_F(SavePageTest, SaveAndLoadWithoutMemoryChangeNothing) {
    MakeFiles(2);
    Phy_CreateBox(Box2D_Stuff.world, 1, 30, 30, 5, 5);
    auto before = Test_Snapshot(dir);
    struct Case {
        const char* what;
        void (*action)();
        Point tap;
        std::string notice;
    };
    const Case cases[] = {
        {"save as a new file", Gui_Save, Cell(0), kNotSaved},
        {"save over a file", Gui_Save, Cell(1), kNotSaved},
        {"load", Gui_Load, Cell(0), kNotLoaded},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TakeNotice();
        taps = {k.tap};
        alloc_calls = 0;
        alloc_fail_at = 0;
        // The failing allocator is in place for the action alone and comes out before the checks.
        save_alloc = FailingAlloc;
        k.action();
        save_alloc = calloc;
        EXPECT_EQ(Test_Snapshot(dir), before);
        EXPECT_EQ(nboxes, 3);
        EXPECT_EQ(TakeNotice(), k.notice);
        EXPECT_EQ(save.boxdata, nullptr);
    }
}

TEST_F(SavePageTest, LoadRestoresTheSceneAndADamagedFileLeavesItWithANotice) {
    MakeFiles(2);  // scenes of the anchor only
    std::ofstream(dir / "Scene002.scn", std::ios::binary) << "damaged";
    Phy_CreateBox(Box2D_Stuff.world, 1, 30, 30, 5, 5);

    // Noted before the refused load, so that the later checks can show that it added no step and
    // the good load added exactly two.
    const uint16_t pos = undo.pos, top = undo.top;
    taps = {Cell(2)};
    Gui_Load();
    EXPECT_EQ(nboxes, 3) << "the scene stays";
    EXPECT_EQ(TakeNotice(), kNotLoaded);
    ExpectClosed();
    EXPECT_EQ(ZB_TextSlot[1][2].count, 0);
    EXPECT_EQ(zb_bg[1].prio, 1);
    EXPECT_EQ(undo.pos, pos) << "a refused load takes no undo step";
    EXPECT_EQ(undo.top, top);

    TakeNotice();
    taps = {Cell(0)};
    Gui_Load();
    // Scene000 holds the anchor alone, so the load has to remove the ground and the box as well.
    EXPECT_EQ(nboxes, 1);
    EXPECT_EQ(TakeNotice(), "");
    EXPECT_EQ(save.boxdata, nullptr);
    EXPECT_EQ(undo.pos, pos + 2) << "the states before and after the load";
    Undo_Undo();  // first back to the loaded state as recorded, then before the load
    Undo_Undo();
    EXPECT_EQ(nboxes, 3) << "undo returns to the scene before the load";
}

}  // namespace
