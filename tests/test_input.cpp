// Stylus and pad input: the window procedure's raw state, the per-frame view that
// ZB_UpdateInput builds from it, the sprite hit tests and the drag.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

#include "ZBlib.h"
#include "headless.h"

namespace {

// Drives input at three depths and checks the globals it leaves behind. Frame queues events and
// refreshes, so they pass through the pump; Update writes the raw stylus globals and calls
// ZB_UpdateInput alone, which lets a test count updates exactly; some tests hand an event straight
// to MainProc or write Stylus themselves. Raw state lives in stylusheld, stylusx, stylusy and
// PadInfo, the per-frame view in Stylus and Pad, and the drag in ZB_MovedSprite. These outlive a
// test, so the fixture resets them, and steps within a test build on the ones before.
const ZB_PadKeys kNoKeys = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255};

// Fields not passed stay zero, so a stylus-up made without a position carries (0, 0). A test that
// sees another position afterwards knows it came from an earlier event.
PlatformEvent Event(PlatformEventType type, int32_t x = 0, int32_t y = 0, int32_t key = 0) {
    PlatformEvent e{};
    e.type = type;
    e.x = x;
    e.y = y;
    e.key = key;
    return e;
}

// One refresh whose pump delivers the given events.
void Frame(std::initializer_list<PlatformEvent> events = {}) {
    // Everything is queued before the single refresh, so a press and its release can fall into the
    // same pump. With no events the call is one idle frame.
    for (const PlatformEvent& e : events) Headless_PushEvent(e);
    ZB_Refresh();
}

// Raw held state straight into the input update, for the frame-count rules.
void Update(uint8_t held, int16_t x = 0, int16_t y = 0) {
    // Only the held flag and the position are set; stylustoggle and stylusmove keep the values
    // SetUp gave them unless a test changes them.
    stylusheld = held;
    stylusx = x;
    stylusy = y;
    ZB_UpdateInput();
}

class Input : public ::testing::Test {
protected:
    void SetUp() override {
        Headless_Reset();
        zb_resetframeloop();
        zb_choosescreenmode();
        ZB_ResetBg();
        ZB_Init();
        zb_showfps = 0;
        ZB_SetFrameRate(30);
        // The raw state is cleared by hand because it would otherwise carry over from the previous
        // test, and a stylus left down would make the first frame a continued press.
        stylusheld = stylustoggle = 0;
        stylusx = stylusy = 0;
        stylusmove = 0;
        // The digit slot rests at 255, not 0, because 0 is itself a digit.
        PadInfo = kNoKeys;
        Pad = {kNoKeys, kNoKeys, kNoKeys};
        ZB_MovedSprite = {};
        // A fatal assertion in SetUp makes the framework skip the test body, so no test runs
        // without its window.
        ASSERT_TRUE(Platform_OpenWindow(ZB_WIDTH, HEIGHT, "test", MainProc));
    }
    void TearDown() override {
        ZB_InitSprites();
        Headless_Reset();
    }
};

// ---- Stylus -------------------------------------------------------------------

TEST_F(Input, InitialStylusIsCentredAndUp) {
    EXPECT_EQ(ZB_InitStylus(), &Stylus);
    EXPECT_EQ(Stylus.x, 120);
    EXPECT_EQ(Stylus.y, HEIGHT / 2);
    // The OR is zero only if all three flags are zero.
    EXPECT_EQ(Stylus.held | Stylus.released | Stylus.newpress, 0);
}

TEST_F(Input, TapWithinOnePumpIsHeldOneFrameAndReleasedInTheNext) {
    // The up event carries (0, 0), so the 50 and 60 checked below must come from the down event.
    // The release is put off one frame so that a short tap is still seen as held.
    Frame({Event(PLATFORM_STYLUS_DOWN, 50, 60), Event(PLATFORM_STYLUS_UP)});
    EXPECT_EQ(Stylus.held, 1);
    EXPECT_EQ(Stylus.newpress, 1);
    EXPECT_EQ(Stylus.released, 0);
    EXPECT_EQ(Stylus.x, 50);
    EXPECT_EQ(Stylus.y, 60);
    Frame();
    EXPECT_EQ(Stylus.held, 0);
    EXPECT_EQ(Stylus.newpress, 0);
    EXPECT_EQ(Stylus.released, 1);
    Frame();
    EXPECT_EQ(Stylus.released, 0);
}

TEST_F(Input, PressMoveReleaseOverSeveralFrames) {
    // One row is one refresh and the values expected after it. The rows form one continuous story,
    // so inserting or reordering a row changes the counters and deltas of those that follow.
    struct Step {
        std::vector<PlatformEvent> events;
        uint8_t held, newpress, released;
        int16_t x, y, dx, dy, heldframes, releasedframes;
    };
    // From (100, 100) to (105, 97) gives dx 5 and dy -3. In the fourth row the press is already
    // known, so the up counts at once, and the move to (110, 90) before it is dropped. The held
    // count stays at 3 until the next press restarts it at 1, while the released count keeps its 2
    // through that press.
    const Step steps[] = {
        {{Event(PLATFORM_STYLUS_DOWN, 100, 100)}, 1, 1, 0, 100, 100, 0, 0, 1, 0},
        {{Event(PLATFORM_STYLUS_MOVE, 105, 97)}, 1, 0, 0, 105, 97, 5, -3, 2, 0},
        {{}, 1, 0, 0, 105, 97, 0, 0, 3, 0},
        {{Event(PLATFORM_STYLUS_MOVE, 110, 90), Event(PLATFORM_STYLUS_UP)}, 0, 0, 1, 105, 97, 0, 0, 3, 1},
        {{Event(PLATFORM_STYLUS_MOVE, 10, 10)}, 0, 0, 0, 105, 97, 0, 0, 3, 2},  // no update while up
        {{Event(PLATFORM_STYLUS_DOWN, 200, 300)}, 1, 1, 0, 200, 300, 0, 0, 1, 2},  // no jump in dx
    };
    int n = 0;
    for (const Step& s : steps) {
        for (const PlatformEvent& e : s.events) Headless_PushEvent(e);
        ZB_Refresh();
        // The row index is attached to each failure below, since all rows share the same
        // assertions.
        SCOPED_TRACE(n++);
        EXPECT_EQ(Stylus.held, s.held);
        EXPECT_EQ(Stylus.newpress, s.newpress);
        EXPECT_EQ(Stylus.released, s.released);
        EXPECT_EQ(Stylus.x, s.x);
        EXPECT_EQ(Stylus.y, s.y);
        EXPECT_EQ(Stylus.dx, s.dx);
        EXPECT_EQ(Stylus.dy, s.dy);
        EXPECT_EQ(Stylus.heldframes, s.heldframes);
        EXPECT_EQ(Stylus.releasedframes, s.releasedframes);
    }
}

// A press that begins fewer than 45 frames after the previous press began.
TEST_F(Input, DoubleTapDependsOnTheFramesSinceThePreviousPress) {
    Update(1);
    EXPECT_EQ(Stylus.doubletap, 1);  // both counters start at 0
    struct Case {
        int gap, doubletap;
    };
    // The pair 44 and 45 marks the limit. For gap 4, presses fill frames 0 to 2, one idle update
    // is frame 3 and the new press is frame 4. A gap of 3 would leave no idle update, and the
    // press would simply go on.
    const Case cases[] = {{44, 1}, {45, 0}, {4, 1}, {100, 0}};
    for (const Case& c : cases) {
        // Starts the counters afresh, so the gap is measured from this case's own press and not
        // from the previous case.
        ZB_InitStylus();
        Update(1), Update(1), Update(1);  // a three-frame press begins at frame 0
        for (int f = 3; f < c.gap; ++f) Update(0);
        Update(1);  // the next press, at frame `gap`
        EXPECT_EQ(Stylus.newpress, 1) << c.gap;
        EXPECT_EQ(Stylus.doubletap, c.doubletap) << c.gap;
        // The flag lasts one frame: holding the stylus on must clear it.
        Update(1);
        EXPECT_EQ(Stylus.doubletap, 0) << c.gap;
    }
}

TEST_F(Input, MoveMessagesAreRecordedWhileUp) {
    PlatformEvent move = Event(PLATFORM_STYLUS_MOVE, 33, 44);
    // Calling the window procedure directly leaves out ZB_UpdateInput, so only the raw globals are
    // checked here. The per-frame position does not follow such a move while the stylus is up.
    MainProc(&move);
    EXPECT_EQ(stylusx, 33);
    EXPECT_EQ(stylusy, 44);
    EXPECT_EQ(stylusmove, 1);
    EXPECT_EQ(stylusheld, 0);
}

// ---- Keys ---------------------------------------------------------------------

TEST_F(Input, KeyTableWritesOnlyItsSlot) {
    // The member pointer lets one loop serve every slot. The value before differs from the value
    // after, so a handler that does nothing fails the row.
    struct Case {
        PlatformEventType type;
        int32_t key;
        uint8_t ZB_PadKeys::*slot;  // null: nothing changes
        uint8_t before, after;
    };
    // Arrows react to both edges; Enter, F8, F9 and the digits to key-down; Escape, Windows, F1
    // and F2 to key-up. A digit is stored as its key minus 0x30, so 0x39 gives 9. The rows 0x2F
    // and 0x3A sit just outside the digit range and must change nothing.
    const Case cases[] = {
        {PLATFORM_KEY_DOWN, 0x26, &ZB_PadKeys::up, 0, 1},
        {PLATFORM_KEY_DOWN, 0x28, &ZB_PadKeys::down, 0, 1},
        {PLATFORM_KEY_DOWN, 0x27, &ZB_PadKeys::right, 0, 1},
        {PLATFORM_KEY_DOWN, 0x25, &ZB_PadKeys::left, 0, 1},
        {PLATFORM_KEY_UP, 0x26, &ZB_PadKeys::up, 1, 0},
        {PLATFORM_KEY_UP, 0x28, &ZB_PadKeys::down, 1, 0},
        {PLATFORM_KEY_UP, 0x27, &ZB_PadKeys::right, 1, 0},
        {PLATFORM_KEY_UP, 0x25, &ZB_PadKeys::left, 1, 0},
        {PLATFORM_KEY_DOWN, 0x0D, &ZB_PadKeys::enter, 0, 1},
        {PLATFORM_KEY_DOWN, 0x77, &ZB_PadKeys::f8, 0, 1},
        {PLATFORM_KEY_DOWN, 0x78, &ZB_PadKeys::f9, 0, 1},
        {PLATFORM_KEY_DOWN, 0x30, &ZB_PadKeys::digit, 255, 0},
        {PLATFORM_KEY_DOWN, 0x39, &ZB_PadKeys::digit, 255, 9},
        {PLATFORM_KEY_UP, 0x1B, &ZB_PadKeys::escape, 0, 1},
        {PLATFORM_KEY_UP, 0x5B, &ZB_PadKeys::windows, 0, 1},
        {PLATFORM_KEY_UP, 0x70, &ZB_PadKeys::f1, 0, 1},
        {PLATFORM_KEY_UP, 0x71, &ZB_PadKeys::f2, 0, 1},
        // Keys outside the table, and listed keys on the other edge, are swallowed.
        {PLATFORM_KEY_DOWN, 0x1B, nullptr, 0, 0},
        {PLATFORM_KEY_DOWN, 0x5B, nullptr, 0, 0},
        {PLATFORM_KEY_DOWN, 0x70, nullptr, 0, 0},
        {PLATFORM_KEY_UP, 0x0D, nullptr, 0, 0},
        {PLATFORM_KEY_UP, 0x35, nullptr, 0, 0},
        {PLATFORM_KEY_UP, 0x77, nullptr, 0, 0},
        {PLATFORM_KEY_DOWN, 0x41, nullptr, 0, 0},
        {PLATFORM_KEY_DOWN, 0x72, nullptr, 0, 0},
        {PLATFORM_KEY_DOWN, 0x2F, nullptr, 0, 0},
        {PLATFORM_KEY_DOWN, 0x3A, nullptr, 0, 0},
        {PLATFORM_KEY_DOWN, 0x60, nullptr, 0, 0},
        {PLATFORM_KEY_UP, 0x5C, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        ZB_PadKeys expected = kNoKeys;
        PadInfo = kNoKeys;
        if (c.slot) {
            PadInfo.*c.slot = c.before;
            expected.*c.slot = c.after;
        }
        PlatformEvent e = Event(c.type, 0, 0, c.key);
        MainProc(&e);
        // The whole structure is compared, so a write to a neighbouring slot fails even when the
        // intended slot is right.
        EXPECT_EQ(memcmp(&PadInfo, &expected, sizeof expected), 0)
            << (c.type == PLATFORM_KEY_DOWN ? "down " : "up ") << std::hex << c.key;
    }
}

TEST_F(Input, EventKeysShowOneFrameThenReleaseArrowsAreLevels) {
    struct Step {
        std::vector<PlatformEvent> events;
        uint8_t enter[3], up[3], any[3];  // held, released, newpress
    };
    // In the second row `any` is held and released at once: Enter has ended while the up arrow is
    // still down. Arrows stay held until their key-up, whereas Enter lasts a single frame without
    // one.
    const Step steps[] = {
        {{Event(PLATFORM_KEY_DOWN, 0, 0, 0x0D), Event(PLATFORM_KEY_DOWN, 0, 0, 0x26)}, {1, 0, 1}, {1, 0, 1}, {1, 0, 1}},
        {{}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}},  // Enter without key-up: still one event
        {{}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}},
        {{Event(PLATFORM_KEY_UP, 0, 0, 0x26)}, {0, 0, 0}, {0, 1, 0}, {0, 1, 0}},
        {{}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        // An arrow pressed and released within one frame is never seen.
        {{Event(PLATFORM_KEY_DOWN, 0, 0, 0x25), Event(PLATFORM_KEY_UP, 0, 0, 0x25)}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    int n = 0;
    for (const Step& s : steps) {
        for (const PlatformEvent& e : s.events) Headless_PushEvent(e);
        ZB_Refresh();
        SCOPED_TRACE(n++);
        EXPECT_EQ(Pad.held.enter, s.enter[0]);
        EXPECT_EQ(Pad.released.enter, s.enter[1]);
        EXPECT_EQ(Pad.newpress.enter, s.enter[2]);
        EXPECT_EQ(Pad.held.up, s.up[0]);
        EXPECT_EQ(Pad.released.up, s.up[1]);
        EXPECT_EQ(Pad.newpress.up, s.up[2]);
        EXPECT_EQ(Pad.held.any, s.any[0]);
        EXPECT_EQ(Pad.released.any, s.any[1]);
        EXPECT_EQ(Pad.newpress.any, s.any[2]);
        // The update consumes the raw Enter slot, which is what limits the key to one frame.
        EXPECT_EQ(PadInfo.enter, 0);
    }
    EXPECT_EQ(Pad.held.left, 0);
}

TEST_F(Input, DigitSlotKeepsTheLastDigitAndZeroIsADigit) {
    // Both digits arrive in one pump and share one slot, so 7 overwrites 3 and the 3 is never
    // reported.
    Frame({Event(PLATFORM_KEY_DOWN, 0, 0, 0x33), Event(PLATFORM_KEY_DOWN, 0, 0, 0x37)});
    EXPECT_EQ(Pad.held.digit, 7);
    EXPECT_EQ(Pad.newpress.digit, 7);
    EXPECT_EQ(Pad.released.digit, 255);
    EXPECT_EQ(PadInfo.digit, 255);
    // The new digit arrives in the frame right after 7, so one frame shows 0 as held and 7 as
    // released.
    Frame({Event(PLATFORM_KEY_DOWN, 0, 0, 0x30)});
    EXPECT_EQ(Pad.held.digit, 0);
    EXPECT_EQ(Pad.released.digit, 7);
    EXPECT_EQ(Pad.held.any, 1);
    EXPECT_EQ(Pad.newpress.any, 1);
    Frame();
    EXPECT_EQ(Pad.held.digit, 255);
    EXPECT_EQ(Pad.released.digit, 0);
    EXPECT_EQ(Pad.held.any, 0);
    EXPECT_EQ(Pad.released.any, 1);  // digit 0 counts as a key that was held
    Frame();
    EXPECT_EQ(Pad.released.any, 0);
}

// The keys are sent on the edge each one reacts to. The idle frame after each key ends it, so the
// next key counts as a new press of `any` again.
TEST_F(Input, EveryEventKeyFeedsTheAnySlots) {
    const int32_t downs[] = {0x0D, 0x77, 0x78};
    const int32_t ups[] = {0x1B, 0x5B, 0x70, 0x71};
    std::vector<PlatformEvent> all;
    for (int32_t k : downs) all.push_back(Event(PLATFORM_KEY_DOWN, 0, 0, k));
    for (int32_t k : ups) all.push_back(Event(PLATFORM_KEY_UP, 0, 0, k));
    for (const PlatformEvent& e : all) {
        Frame({e});
        EXPECT_EQ(Pad.held.any, 1) << std::hex << e.key;
        EXPECT_EQ(Pad.newpress.any, 1) << std::hex << e.key;
        Frame();
        EXPECT_EQ(Pad.held.any, 0) << std::hex << e.key;
        EXPECT_EQ(Pad.released.any, 1) << std::hex << e.key;
    }
}

// ---- Sprite hit tests and the drag ---------------------------------------------

std::deque<std::vector<uint8_t>> bytes;
// Sprites keep raw pointers into these containers. A deque leaves existing elements where they are
// when it grows at the end, so the pointers stay valid; a vector would move them.
std::deque<std::vector<uint16_t>> words;
std::deque<ZB_Sprite> imagerecords;

// A 10 x 10 opaque RGB565 sprite centred at (x, y).
void PlainSprite(uint32_t n, int32_t x, int32_t y) {
    // One hundred words are the 10 x 10 pixels. The image below points into this buffer, so it
    // must be stored before the sprite is created.
    words.emplace_back(100, 0x1234);
    ZB_Sprite& image = imagerecords.emplace_back();
    image.data = words.back().data();
    image.kind = 2;
    image.opaque = 1;
    image.width = 10;
    image.height = 10;
    ZB_CreateSprite(n, &image, 10, 10, x, y);
}

TEST_F(Input, SpriteTouchedAndGrabRectangles) {
    PlainSprite(20, 50, 50);
    struct Case {
        int16_t x;
        int touched, grabbed;
    };
    // Centre 50 and width 10 give columns 45 to 54. The grab rectangle also takes in 55, so at
    // that column the touch test fails while the grab succeeds.
    const Case cases[] = {{44, 0, 0}, {45, 1, 1}, {54, 1, 1}, {55, 0, 1}, {56, 0, 0}};
    for (const Case& c : cases) {
        Stylus.x = c.x;
        Stylus.y = 50;
        Stylus.held = 1;
        // Ends the drag begun by the previous case. An active drag is carried on wherever the
        // stylus is, so column 56 would otherwise report a grab.
        ZB_MovedSprite.active = 0;
        EXPECT_EQ(ZB_SpriteTouched(20), c.touched) << c.x;
        EXPECT_EQ(ZB_MoveSpriteEx(20, 0, 0), c.grabbed) << c.x;
    }
}

TEST_F(Input, SpriteTouchedHonoursVisibilityAndZoom) {
    PlainSprite(21, 50, 50);
    struct Case {
        uint8_t visible;
        int32_t zoom;
        int16_t x;
        int touched;
    };
    // Zoom 1024 is full size. At 512 the width of 10 becomes 5, covering 48 to 52; at 2048 it
    // becomes 20, covering 40 to 59. The hidden sprite is tested at its centre, where only
    // visibility can refuse it.
    const Case cases[] = {
        {0, 1024, 50, 0}, {1, 512, 47, 0}, {1, 512, 48, 1}, {1, 512, 52, 1}, {1, 512, 53, 0}, {1, 2048, 40, 1},
        {1, 2048, 59, 1}, {1, 2048, 39, 0},
    };
    for (const Case& c : cases) {
        zb_sprites[21]->visible = c.visible;
        zb_sprites[21]->zoom = c.zoom;
        Stylus.x = c.x;
        Stylus.y = 50;
        EXPECT_EQ(ZB_SpriteTouched(21), c.touched) << (int)c.visible << " " << c.zoom << " " << c.x;
    }
    EXPECT_EQ(ZB_SpriteTouched(22), 0);  // an empty slot
}

// Two stacked 4 x 4 frames, solid only at column 1, row 2 of frame 1.
TEST_F(Input, SpriteTouchedPixReadsTheCurrentFrame) {
    bytes.emplace_back(32, 0);
    // A frame is 16 pixels, so the index skips frame 0, then two rows of 4, then one column: 25.
    // For bytes a nonzero value is solid; in the words 0xF81F is transparent and 0x0000 solid.
    bytes.back()[16 + 2 * 4 + 1] = 7;
    words.emplace_back(32, 0xF81F);
    words.back()[16 + 2 * 4 + 1] = 0x0000;
    for (int kind : {1, 2, 3, 4}) {
        ZB_Sprite& image = imagerecords.emplace_back();
        image.kind = kind;
        // Kind 2 reads words and the others get bytes. Kind 3 also gets a mask, and kind 4 reports
        // no hit even on the solid pixel.
        image.data = kind == 2 ? (void*)words.back().data() : (void*)bytes.back().data();
        image.mask = kind == 3 ? bytes.back().data() : nullptr;
        ZB_CreateSprite(30, &image, 4, 4, 100, 100);  // left 98, top 98
        zb_sprites[30]->frame = 1;
        zb_sprites[30]->visible = 0;  // not consulted
        zb_sprites[30]->zoom = 512;   // nor is the zoom
        // With the corner at (98, 98), the point (99, 100) is column 1, row 2, the solid pixel.
        // Moving to x 100 tests the empty column beside it.
        Stylus.x = 99;
        Stylus.y = 100;
        EXPECT_EQ(ZB_SpriteTouchedPix(30) != 0, kind != 4) << "kind " << kind;
        Stylus.x = 100;
        EXPECT_EQ(ZB_SpriteTouchedPix(30), 0) << "kind " << kind;
        zb_sprites[30]->frame = 0;
        Stylus.x = 99;
        EXPECT_EQ(ZB_SpriteTouchedPix(30), 0) << "kind " << kind;
        Stylus.x = 102;  // one past the right edge
        EXPECT_EQ(ZB_SpriteTouchedPix(30), 0) << "kind " << kind;
    }
}

TEST_F(Input, DragFollowsOrMovesAndEndsWhenTheOwnerStopsCalling) {
    // Both passes use the same path. With `follow` set the sprite's centre goes to the stylus;
    // without it the sprite moves by the stylus's delta.
    for (uint8_t follow : {0, 1}) {
        PlainSprite(40, 50, 50);
        PlainSprite(41, 150, 150);
        ZB_MovedSprite = {};
        Update(1, 30, 50);                       // down beside the sprite
        EXPECT_EQ(ZB_MoveSpriteEx(40, follow, 0), 0);
        Update(1, 46, 50);                       // slides onto it: grabbed, not moved
        EXPECT_EQ(ZB_MoveSpriteEx(40, follow, 0), 1);
        EXPECT_EQ(zb_sprites[40]->x, 50);
        EXPECT_EQ(ZB_MovedSprite.dx, 0);
        Update(1, 56, 40);
        EXPECT_EQ(ZB_MoveSpriteEx(41, follow, 0), 0);  // one drag at a time
        EXPECT_EQ(ZB_MoveSpriteEx(40, follow, 0), 1);
        // The stylus went from (46, 50) to (56, 40). Following puts the centre at (56, 40); moving
        // adds (10, -10) to (50, 50) and gives (60, 40), so only x tells the two modes apart.
        EXPECT_EQ(zb_sprites[40]->x, follow ? 56 : 60);
        EXPECT_EQ(zb_sprites[40]->y, follow ? 40 : 40);
        EXPECT_EQ(ZB_MovedSprite.dx, 10);
        EXPECT_EQ(ZB_MovedSprite.x, zb_sprites[40]->x);

        Update(1, 200, 200);  // the owner skips one frame: the drag survives
        Update(1, 205, 200);
        EXPECT_EQ(ZB_MovedSprite.active, 1);
        EXPECT_EQ(ZB_MoveSpriteEx(40, follow, 0), 1);  // far from the sprite, still carried
        Update(1, 205, 200);
        Update(1, 205, 200);  // skipped twice: the next update ends it
        EXPECT_EQ(ZB_MovedSprite.active, 1);
        // The drag outlives two updates after the owner's last call and ends at the third. Each
        // call by the owner starts that allowance again.
        Update(1, 205, 200);
        EXPECT_EQ(ZB_MovedSprite.active, 0);
        EXPECT_EQ(ZB_MoveSpriteEx(41, follow, 0), 0);

        // The stylus has been down all along; with the old drag over, sliding onto the other
        // sprite is enough to grab it.
        Update(1, 150, 150);
        EXPECT_EQ(ZB_MoveSpriteEx(41, follow, 0), 1);
        Update(0, 150, 150);  // the stylus goes up: it ends
        EXPECT_EQ(ZB_MovedSprite.active, 0);
        EXPECT_EQ(ZB_MoveSpriteEx(41, follow, 0), 0);
    }
}

TEST_F(Input, PixelExactGrabNeedsASolidPixel) {
    words.emplace_back(100, 0xF81F);
    // The only solid pixel is column 5, row 5, which lies at (50, 50) on screen given the corner
    // at (45, 45).
    words.back()[5 * 10 + 5] = 0x0000;
    ZB_Sprite& image = imagerecords.emplace_back();
    image.data = words.back().data();
    image.kind = 2;
    ZB_CreateSprite(50, &image, 10, 10, 50, 50);  // left 45, top 45
    Update(1, 46, 46);
    // The stylus is at column 1, row 1, inside the rectangle but on a transparent pixel. The last
    // argument decides: 1 demands a solid pixel and refuses, 0 accepts the rectangle.
    EXPECT_EQ(ZB_MoveSpriteEx(50, 0, 1), 0);
    EXPECT_EQ(ZB_MoveSpriteEx(50, 0, 0), 1);
    // Drops the rectangle grab, so the next call has to pass the pixel test itself and does not
    // just continue a drag.
    ZB_MovedSprite = {};
    Update(1, 50, 50);
    EXPECT_EQ(ZB_MoveSpriteEx(50, 0, 1), 1);
    // A drag is active at this point, yet hiding the sprite makes the call return 0: visibility
    // counts during a drag as well as at the grab.
    zb_sprites[50]->visible = 0;
    EXPECT_EQ(ZB_MoveSpriteEx(50, 0, 0), 0);
}

}  // namespace
