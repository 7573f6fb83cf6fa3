// The menu bar: its sprites, the press owner, tabs and tools, the description box,
// the gravity slider, the save-tab commands and the dispatch to the tools.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app.h"
#include "headless/headless.h"
#include "support/support.h"

namespace {

struct Point {
    int16_t x, y;
};

// Where the bar's controls are on the screen, read from the bar's own rows (the first
// test pins every sprite of the bar to its place).
Point TabAt(int8_t tab) { return {menu_tabs[tab].x, 308}; }
Point ToolAt(uint8_t id) { return {Tool_Find(id)->x, 284}; }
Point CommandAt(int32_t b) { return {Tool_InTab(MENU_SAVE, b)->x, 284}; }
Point BarButtonAt(uint16_t sprite) {
    for (int32_t k = 0; k < bar_button_count; k++)
        if (bar_buttons[k].sprite == sprite) return {bar_buttons[k].x, bar_buttons[k].y};
    return {0, 0};  // no such button: a press there hits nothing
}

const Point kPlay = BarButtonAt(41), kSwitch = BarButtonAt(50), kKnob = {154, 299};
const Point kMoveTab = TabAt(MENU_MOVE), kPlotTab = TabAt(MENU_PLOT), kSaveTab = TabAt(MENU_SAVE);
const Point kMove = ToolAt(TOOL_MOVE), kAngle = ToolAt(TOOL_ANGLE), kDelete = ToolAt(TOOL_DELETE);
const Point kBox = ToolAt(TOOL_BOX), kCircle = ToolAt(TOOL_CIRCLE), kClone = ToolAt(TOOL_CLONE);
const Point kPin = ToolAt(TOOL_PIN);
const Point kClearWorld = CommandAt(0), kSaveState = CommandAt(1), kLoadState = CommandAt(2);
const Point kBarEmpty = {138, 300};
const Point kWorld = {100, 100};

ZB_SpriteObject& Sprite(int n) { return *zb_sprites[n]; }

// Whether a tool drew its blue preview into the frame's vector layer.
bool BluePreview() {
    for (zb_vectObject* v = zb_bg[3].vecto; v; v = v->next)
        if (v->color2 == 0x001F || (v->type == 3 && v->color1 == 0x001F)) return true;
    return false;
}

// The letters a text slot of layer 1 holds, as a string.
std::string SlotText(int slot) {
    const ZB_Text& text = ZB_TextSlot[1][slot];
    std::string s;
    for (int32_t k = 0; k < text.count; k++) s += (char)text.letters[k].c;
    return s;
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        Test_StartWorld(&listener);
        Gui_InitSprites();
        ZB_MovedSprite = {};
        stylusheld = 0;
        PadInfo.enter = 0;
        Pad.newpress.enter = Pad.held.enter = 0;
        load_used = 0;
        ASSERT_NE(zb_sprites[0], nullptr) << "the menu pictures did not decode";
    }

    // One pass of the main loop, after the input update of the refresh before it.
    void Frame(bool held, Point at, bool enter = false) {
        stylusheld = held;
        stylusx = at.x;
        stylusy = at.y;
        stylusmove = 1;
        if (enter) PadInfo.enter = 1;
        ZB_UpdateInput();
        Test_Pass([] {
            Gui_CheckButtons();
            Gui_CheckAction();
        });
    }
    void Hold(Point at, int frames = 1) {
        for (int k = 0; k < frames; k++) Frame(true, at);
    }
    void Release(Point at) { Frame(false, at); }
    void Tap(Point at) {
        Hold(at);
        Release(at);
    }
    // One press that visits the points in turn and is lifted at the last.
    void Slide(const std::vector<Point>& path) {
        for (Point p : path) Hold(p);
        Release(path.back());
    }

    MyDestructionListener listener;
};

// ---------------------------------------------------------------------------------
// The bar at start
// ---------------------------------------------------------------------------------

TEST_F(MenuTest, StartsWithPlotTabOpenAndEverySpriteInPlace) {
    struct Expected {
        int n;
        int16_t x, y, w, h, frame;
        uint8_t visible;
    };
    const Expected table[] = {
        {1024, 227, 13, 24, 24, 0, 1},  // exit button
        {0, 120, 296, 240, 48, 0, 1},   {2, 154, 296, 8, 48, 0, 1},     {1, 154, 299, 22, 22, 0, 1},
        {3, 170, 308, 7, 9, 0, 0},      {4, 178, 308, 7, 9, 0, 0},      {5, 186, 308, 7, 9, 6, 1},
        {6, 194, 308, 7, 9, 0, 1},      {10, 36, 308, 24, 24, 3, 1},    {11, 12, 284, 24, 24, 0, 0},
        {12, 36, 284, 24, 24, 2, 0},    {13, 60, 284, 24, 24, 4, 0},    {20, 12, 308, 24, 24, 0, 1},
        {21, 12, 284, 24, 24, 1, 1},    {22, 36, 284, 24, 24, 2, 1},    {23, 60, 284, 24, 24, 4, 1},
        {24, 84, 284, 24, 24, 6, 1},    {30, 60, 308, 24, 24, 5, 1},    {31, 12, 284, 24, 24, 0, 0},
        {32, 36, 284, 24, 24, 2, 0},    {33, 60, 284, 24, 24, 4, 0},    {41, 179, 284, 24, 24, 0, 1},
        {42, 203, 284, 24, 24, 2, 1},   {43, 227, 284, 24, 24, 3, 1},   {50, 96, 308, 24, 24, 2, 1},
        {51, 96, 308, 24, 24, 0, 0},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE("sprite " + std::to_string(e.n));
        ASSERT_NE(zb_sprites[e.n], nullptr);
        const ZB_SpriteObject& s = Sprite(e.n);
        EXPECT_EQ(s.x, e.x);
        EXPECT_EQ(s.y, e.y);
        EXPECT_EQ(s.w, e.w);
        EXPECT_EQ(s.h, e.h);
        EXPECT_EQ(s.frame, e.frame);
        EXPECT_EQ(s.visible, e.visible);
        EXPECT_EQ(s.prio, e.n == 0 ? 3 : 0);  // the bar's background lies behind its buttons
    }
    EXPECT_EQ(menu_shown, 1);
    EXPECT_EQ(Box2D_Stuff.tool, 10);
    EXPECT_EQ(Box2D_Stuff.playing, 1);
    EXPECT_EQ(Box2D_Stuff.newdynamic, 1);
    EXPECT_EQ(Box2D_Stuff.gravitysetting, 60);
    EXPECT_EQ(Box2D_Stuff.world->GetGravity(), b2Vec2(0.0f, 3.0f));
    ASSERT_NE(pin_spr, nullptr);
    EXPECT_EQ(pin_spr->width, 8);
    EXPECT_EQ(pin_spr->height, 8);
    // The description box waits in layer 2, hidden from the first pass on.
    ASSERT_NE(description_vecto, nullptr);
    EXPECT_EQ(zb_bg[2].vecto, description_vecto);
    EXPECT_EQ(description_vecto->type, 1);
    EXPECT_EQ(description_vecto->color1, 0xFFFF);
    EXPECT_EQ(description_vecto->color2, 0x2104);
    Hold(kWorld);
    EXPECT_EQ(description_vecto->alpha, 0);
}

// ---------------------------------------------------------------------------------
// Press owner and the order of the checks in one frame
// ---------------------------------------------------------------------------------

TEST_F(MenuTest, PressOnTheBarNeverReachesTheTool) {
    // Box Plot is active: any press the bar owns must neither preview nor create a box.
    for (Point at : {kPlay, kBarEmpty, kSwitch, kMoveTab}) {
        SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
        SetUp();
        Hold(at);
        EXPECT_EQ(Box2D_Stuff.owner, 1);
        EXPECT_FALSE(BluePreview());
        Release(at);
        EXPECT_EQ(nboxes, 2);
    }
}

TEST_F(MenuTest, PlayButtonAndActionKeyTogglePlay) {
    Tap(kPlay);
    EXPECT_EQ(Box2D_Stuff.playing, 0);
    EXPECT_EQ(Sprite(41).frame, 1);  // the bars while paused
    Tap(kPlay);
    EXPECT_EQ(Box2D_Stuff.playing, 1);
    EXPECT_EQ(Sprite(41).frame, 0);

    Frame(false, kWorld, true);  // the key alone, the stylus up
    EXPECT_EQ(Box2D_Stuff.playing, 0);
    EXPECT_EQ(Sprite(41).frame, 1);
    EXPECT_EQ(Box2D_Stuff.owner, 1);
    EXPECT_EQ(load_used, 0);  // consumed by the update of the same pass
    Frame(false, kWorld, true);
    EXPECT_EQ(Box2D_Stuff.playing, 1);

    // Button and key in the same frame: both run, so play ends where it began.
    Frame(true, kPlay, true);
    EXPECT_EQ(Box2D_Stuff.playing, 1);
    EXPECT_EQ(Box2D_Stuff.owner, 1);
}

TEST_F(MenuTest, PressesTheBarOwnsTakeNoUndoStep) {
    struct Case {
        const char* name;
        std::vector<Point> path;  // one press, lifted at the last point
        bool key;                 // the action key in the press's second frame
    };
    const Case cases[] = {
        {"play button", {kPlay}, false},
        {"switch", {kSwitch}, false},
        {"knob drag", {kKnob, {154, 290}}, false},
        {"tab", {kMoveTab}, false},
        {"save tab released away from its buttons", {kSaveTab, {120, 284}}, false},
        {"action key during a tool press", {kWorld, {130, 130}, {150, 150}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        InitUndo();
        for (size_t k = 0; k < c.path.size(); k++) Frame(true, c.path[k], c.key && k == 1);
        Release(c.path.back());
        EXPECT_EQ(undo.pos, 0);
        EXPECT_EQ(undo.top, 0);
        EXPECT_EQ(nboxes, 2);
    }
    // Every release the bar did not own is a step, even one no tool used.
    SetUp();
    InitUndo();
    Slide({kWorld, {130, 130}});
    EXPECT_EQ(undo.pos, 1);
    EXPECT_EQ(nboxes, 3);
    Box2D_Stuff.tool = 4;
    Tap(kWorld);
    EXPECT_EQ(undo.pos, 2);
    EXPECT_EQ(nboxes, 3);
}

TEST_F(MenuTest, UndoAndRedoButtonsStepThroughTheHistory) {
    const Point undo_button = BarButtonAt(42), redo_button = BarButtonAt(43);
    InitUndo();
    Slide({kWorld, {130, 130}});
    ASSERT_EQ(nboxes, 3);
    ASSERT_EQ(undo.pos, 1);
    // The first undo keeps the present as the redo target and returns to the box as
    // it was made; the second goes back to the empty world.
    Tap(undo_button);
    EXPECT_EQ((std::vector<int>{undo.pos, undo.top, nboxes}), (std::vector<int>{1, 2, 3}));
    Tap(undo_button);
    EXPECT_EQ((std::vector<int>{undo.pos, undo.top, nboxes}), (std::vector<int>{0, 2, 2}));
    Tap(redo_button);
    EXPECT_EQ((std::vector<int>{undo.pos, undo.top, nboxes}), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Box2D_Stuff.owner, 1);
}

TEST_F(MenuTest, ActionKeyTakesThePressFromTheTool) {
    Hold(kWorld);
    EXPECT_EQ(Box2D_Stuff.owner, 2);  // Box Plot claimed it
    Frame(true, {140, 140}, true);
    EXPECT_EQ(Box2D_Stuff.owner, 1);
    EXPECT_EQ(Box2D_Stuff.playing, 0);
    Hold({150, 150});
    Release({150, 150});
    EXPECT_EQ(nboxes, 2);  // the tool never saw its release
    Tap(kWorld);           // the next press is the tool's again
    EXPECT_EQ(nboxes, 3);
}

TEST_F(MenuTest, ActionKeyDuringADragLeavesNoMouseJoint) {
    Phy_CreateBox(Box2D_Stuff.world, 1, 100, 100, 10, 10);
    Slide({kMoveTab, kMove});  // Move
    Hold(kWorld);
    ASSERT_NE(m_mouseJoint, nullptr);  // a dynamic object dragged while playing
    Frame(true, {110, 100}, true);     // paused, and the press is the bar's now
    Hold({120, 100});
    Release({120, 100});
    EXPECT_EQ(m_mouseJoint, nullptr);
    EXPECT_EQ(move.index, -1);
}

TEST_F(MenuTest, ToolPressIgnoresSliderAndTabs) {
    // Box Plot owns the press; it slides over the knob and a tab and ends there.
    Slide({kWorld, kKnob, {154, 310}, kMoveTab});
    EXPECT_EQ(Box2D_Stuff.gravitysetting, 60);
    EXPECT_EQ(Sprite(1).y, 299);
    EXPECT_EQ(menu_shown, 1);
    EXPECT_EQ(Box2D_Stuff.tool, 10);
    EXPECT_EQ(nboxes, 3);  // the box of that press
}

TEST_F(MenuTest, PressThatNoToolClaimedIsTakenByTheBar) {
    // The joint tool leaves the owner alone: a slide from an object onto the bar,
    // which would make a rod to the background, is handed to the bar instead.
    Phy_CreateBox(Box2D_Stuff.world, 0, 100, 100, 10, 10);
    Slide({kPlotTab, kPin});  // Pin / Joint
    ASSERT_EQ(Box2D_Stuff.tool, 13);
    Hold(kWorld);
    EXPECT_EQ(Box2D_Stuff.owner, 0);
    Hold(kBarEmpty);
    EXPECT_EQ(Box2D_Stuff.owner, 1);
    Release(kBarEmpty);
    EXPECT_EQ(njoints, 0);
    EXPECT_EQ(Box2D_Stuff.tool, 13);
}

TEST_F(MenuTest, SliderComesBeforeTheMenuPress) {
    // A knob held long enough for a description shows none: the menu-press step is skipped.
    Hold(kKnob, 20);
    EXPECT_EQ(description_vecto->alpha, 0);
    EXPECT_EQ(Sprite(1).frame, 1);
    Release(kKnob);
    EXPECT_EQ(Sprite(1).frame, 0);
}

TEST_F(MenuTest, NewChoiceShowsItsSwitchFromTheNextHeldFrame) {
    Hold(kPin);  // Pin / Joint chosen after the tabs were brought up to date
    EXPECT_EQ(Box2D_Stuff.plotchoice, 3);
    EXPECT_EQ(Sprite(50).visible, 1);
    EXPECT_EQ(Sprite(51).visible, 0);
    Hold(kPin);
    EXPECT_EQ(Sprite(50).visible, 0);
    EXPECT_EQ(Sprite(51).visible, 1);
}

// ---------------------------------------------------------------------------------
// Tabs, buttons and tools
// ---------------------------------------------------------------------------------

TEST_F(MenuTest, SlidingAlongTheBarChoosesTabAndTool) {
    struct Case {
        const char* name;
        std::vector<Point> path;
        int8_t tab;
        uint8_t tool, movechoice, plotchoice;
    };
    const Case cases[] = {
        {"move tab keeps Move", {kMoveTab}, 0, 1, 0, 0},
        {"Angle Change", {kMoveTab, kAngle}, 0, 2, 1, 0},
        {"Delete", {kMoveTab, kDelete}, 0, 3, 2, 0},
        {"Delete, then back to Move", {kMoveTab, kDelete, {30, 284}, {5, 284}}, 0, 1, 0, 0},
        {"Circle Plot", {kCircle}, 1, 11, 0, 1},
        {"Cloning", {kClone}, 1, 12, 0, 2},
        {"Pin / Joint, right edge", {{95, 295}}, 1, 13, 0, 3},
        {"Polygon Plot", {{110, 284}}, 1, 14, 0, 4},
        {"past the last button keeps the choice", {kPin, {140, 284}}, 1, 13, 0, 3},
        {"move tab and back to plot", {kMoveTab, kDelete, kPlotTab}, 1, 10, 2, 0},
        {"save tab keeps the tool", {kCircle, kSaveTab}, 2, 11, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (Point p : c.path) Hold(p);
        EXPECT_EQ(menu_shown, c.tab);
        EXPECT_EQ(Box2D_Stuff.tool, c.tool);
        EXPECT_EQ(Box2D_Stuff.movechoice, c.movechoice);
        EXPECT_EQ(Box2D_Stuff.plotchoice, c.plotchoice);
        // Only the open tab's buttons are shown; its chosen button is drawn pressed
        // (the move tab's from its first opening on).
        bool moved = false;
        for (Point p : c.path) moved = moved || (p.x == kMoveTab.x && p.y == kMoveTab.y);
        for (int k = 0; k < 3; k++) {
            for (int b = 0; b < menu_length[k]; b++) {
                int n = Tool_InTab((int8_t)k, b)->sprite;
                EXPECT_EQ(Sprite(n).visible, k == c.tab) << n;
                int chosen = k == 0 ? (moved ? c.movechoice : -1) : k == 1 ? c.plotchoice : -1;
                EXPECT_EQ(Sprite(n).frame, Tool_InTab((int8_t)k, b)->frame + (b == chosen)) << n;
            }
        }
        EXPECT_EQ(Sprite(menu_tabs[MENU_MOVE].sprite).frame, c.tab == 0 ? 2 : 3);
        EXPECT_EQ(Sprite(menu_tabs[MENU_PLOT].sprite).frame, c.tab == 1 ? 0 : 1);
        EXPECT_EQ(Sprite(menu_tabs[MENU_SAVE].sprite).frame, c.tab == 2 ? 4 : 5);
    }
}

TEST_F(MenuTest, SwitchesBelongToTheirPlotTools) {
    struct Case {
        std::vector<Point> path;
        uint8_t dynamic_switch, centre_switch;
    };
    const Case cases[] = {
        {{kBox}, 1, 0},  // Box Plot
        {{kCircle}, 1, 0},  // Circle Plot
        {{kClone}, 0, 0},  // Cloning
        {{kPin}, 0, 1},  // Pin / Joint
        {{kPin, kMoveTab}, 0, 0},
        {{kBox, kSaveTab}, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        Slide(c.path);
        Hold(c.path.back());  // the switch of a new choice appears in the next held frame
        EXPECT_EQ(Sprite(50).visible, c.dynamic_switch) << c.path.back().x;
        EXPECT_EQ(Sprite(51).visible, c.centre_switch) << c.path.back().x;
    }
}

TEST_F(MenuTest, SwitchesToggleOnANewPress) {
    Tap(kSwitch);
    EXPECT_EQ(Box2D_Stuff.newdynamic, 0);
    EXPECT_EQ(Sprite(50).frame, 3);
    Tap(kSwitch);
    EXPECT_EQ(Box2D_Stuff.newdynamic, 1);
    EXPECT_EQ(Sprite(50).frame, 2);

    // A press that slides onto a switch does not toggle it.
    Slide({kBarEmpty, kSwitch});
    EXPECT_EQ(Box2D_Stuff.newdynamic, 1);

    Slide({kPin, kPin});  // Pin / Joint: the centre switch takes the place
    Tap(kSwitch);
    EXPECT_EQ(Box2D_Stuff.centrejoints, 1);
    EXPECT_EQ(Sprite(51).frame, 1);
    EXPECT_EQ(Box2D_Stuff.newdynamic, 1);  // the hidden switch under it is never touched
    Tap(kSwitch);
    EXPECT_EQ(Box2D_Stuff.centrejoints, 0);
    EXPECT_EQ(Sprite(51).frame, 0);
}

// ---------------------------------------------------------------------------------
// The description box
// ---------------------------------------------------------------------------------

TEST_F(MenuTest, HeldButtonShowsItsDescriptionFromThe17thFrame) {
    struct Case {
        std::vector<Point> open;  // reaches the button's tab
        Point button;
        int16_t u;
        const char* title;
        const char* description;
    };
    const Case cases[] = {
        {{kMoveTab}, kMove, 0, "Move", "Touch an object and move it around"},
        {{kMoveTab}, kAngle, 0, "Angle Change", "Touch an object and move to change its angle"},
        {{kMoveTab}, kDelete, 4, "Delete", "Touch an object to delete it"},
        {{}, kBox, 0, "Box Plot", "Draw a box"},
        {{}, kCircle, 0, "Circle Plot", "Touch the screen to select the center"},
        {{}, kClone, 4, "Cloning", "Touch an object and slide off to clone it"},
        {{}, kPin, 28, "Pin / Joint", "Touch 2 overlapping objects or slide from one to another"},
        {{kSaveTab}, kClearWorld, 0, "Clear World", "Erase all the objects and start a blank world"},
        {{kSaveTab}, kSaveState, 0, "Save State", "Save for later use"},
        {{kSaveTab}, kLoadState, 4, "Load State", "Reload a previously saved state"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        SetUp();
        for (Point p : c.open) Hold(p);
        while (heldtime < 16) Hold(c.button);  // frames 1..16 of the press
        EXPECT_EQ(description_vecto->alpha, 0);
        Hold(c.button);  // frame 17
        const zb_vectObject& box = *description_vecto;
        EXPECT_EQ(box.alpha, 32);
        EXPECT_EQ(box.x1, c.u);
        EXPECT_EQ(box.y1, 229);
        EXPECT_EQ(box.x2, c.u + 160);
        EXPECT_EQ(box.y2, 269);
        EXPECT_EQ(SlotText(0), c.title);
        EXPECT_EQ(SlotText(1), c.description);

        const ZB_Text& title = ZB_TextSlot[1][0];
        const ZB_Text& text = ZB_TextSlot[1][1];
        EXPECT_EQ(title.font, 2);
        EXPECT_EQ(text.font, 1);
        EXPECT_EQ(title.color, 0xFFFF);
        EXPECT_EQ(text.color, 0xFFFF);
        EXPECT_EQ(title.alpha, 32);
        EXPECT_EQ(text.alpha, 32);
        EXPECT_EQ((std::vector<int>{title.x1, title.y1, title.x2, title.y2}),
                  (std::vector<int>{c.u + 4, 233, c.u + 156, 269}));
        EXPECT_EQ((std::vector<int>{text.x1, text.y1, text.x2, text.y2}),
                  (std::vector<int>{c.u + 4, 245, c.u + 156, 269}));

        Release(c.button);  // gone as soon as the stylus is up
        EXPECT_EQ(description_vecto->alpha, 0);
        EXPECT_EQ(ZB_TextSlot[1][0].alpha, 0);
        EXPECT_EQ(ZB_TextSlot[1][1].alpha, 0);
    }
}

TEST_F(MenuTest, DescriptionFollowsTheStylusAndLeavesWithIt) {
    Hold(kBox, 17);
    EXPECT_EQ(SlotText(0), "Box Plot");
    Hold(kClone);
    EXPECT_EQ(SlotText(0), "Cloning");
    EXPECT_EQ(description_vecto->x1, 4);
    Hold({60, 250});  // still held, but off the bar
    EXPECT_EQ(description_vecto->alpha, 0);
    EXPECT_EQ(ZB_TextSlot[1][0].alpha, 0);
}

TEST_F(MenuTest, DescriptionBoxStaysOnScreen) {
    struct Case {
        int n;
        int16_t u, v;
    };
    // u = centre x - 56 within 0..79; v = centre y - 55, but never lower than 229.
    const Case cases[] = {
        {11, 0, 229}, {24, 28, 229}, {41, 79, 229}, {43, 79, 229}, {1024, 79, -42}, {0, 64, 229},
    };
    for (const Case& c : cases) {
        Gui_SetActiveButton((uint16_t)c.n, 0);
        EXPECT_EQ(description_vecto->x1, c.u) << c.n;
        EXPECT_EQ(description_vecto->y1, c.v) << c.n;
        EXPECT_EQ(description_vecto->x2, c.u + 160) << c.n;
        EXPECT_EQ(description_vecto->y2, c.v + 40) << c.n;
    }
}

// ---------------------------------------------------------------------------------
// Gravity
// ---------------------------------------------------------------------------------

TEST_F(MenuTest, GravityMapsToKnobAndReadout) {
    struct Case {
        int16_t g, setting, knoby;
        float gy;
        const char* readout;  // sprites 3, 4, 5, 6: a digit, '-', or '.' for hidden
    };
    const Case cases[] = {
        {60, 60, 299, 3, "..60"},       {0, 0, 296, 0, "..00"},         {5, 5, 296, 0, "..00"},
        {19, 19, 296, 0, "..10"},       {-19, -19, 296, 0, ".-10"},     {-20, -20, 295, -1, ".-20"},
        {-90, -90, 292, -4, ".-90"},    {99, 99, 300, 4, "..90"},       {100, 100, 301, 5, ".100"},
        {-100, -100, 291, -5, "-100"},  {280, 280, 310, 14, ".280"},    {-280, -280, 282, -14, "-280"},
        {281, 280, 310, 14, ".280"},    {-32768, -280, 282, -14, "-280"}, {32767, 280, 310, 14, ".280"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.g);
        Gui_SetGravity(c.g);
        EXPECT_EQ(Box2D_Stuff.gravitysetting, c.setting);
        EXPECT_EQ(Sprite(1).y, c.knoby);
        EXPECT_EQ(Sprite(1).x, 154);
        EXPECT_EQ(gravity, b2Vec2(0.0f, c.gy));
        EXPECT_EQ(Box2D_Stuff.world->GetGravity(), b2Vec2(0.0f, c.gy));
        std::string shown;
        for (int n = 3; n <= 6; n++) {
            const ZB_SpriteObject& s = Sprite(n);
            shown += !s.visible ? '.' : s.frame == 10 ? '-' : (char)('0' + s.frame);
        }
        EXPECT_EQ(shown, c.readout);
    }
}

TEST_F(MenuTest, GravityChangeWakesRestingBodies) {
    int16_t i = Phy_CreateBox(Box2D_Stuff.world, 1, 50, 50, 5, 5);
    ASSERT_GE(i, 0);
    boxes[i].body->SetAwake(false);
    Gui_SetGravity(-100);
    EXPECT_TRUE(boxes[i].body->IsAwake());
}

TEST_F(MenuTest, DraggingTheKnobSetsGravity) {
    struct Case {
        Point to;
        int16_t setting, knoby;
    };
    const Case cases[] = {
        {{154, 310}, 280, 310}, {{154, 319}, 280, 310},  {{154, 282}, -280, 282}, {{154, 273}, -280, 282},
        {{154, 296}, 0, 296},   {{200, 301}, 100, 301},  {{154, 100}, -280, 282},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.to.x) + "," + std::to_string(c.to.y));
        SetUp();
        Hold(kKnob);  // the grab: the knob does not move yet
        EXPECT_EQ(Box2D_Stuff.gravitysetting, 60);
        EXPECT_EQ(Box2D_Stuff.owner, 1);
        Hold(c.to);
        EXPECT_EQ(Box2D_Stuff.gravitysetting, c.setting);
        EXPECT_EQ(Sprite(1).y, c.knoby);
        EXPECT_EQ(Sprite(1).x, 154);  // it moves only vertically
        EXPECT_EQ(Sprite(1).frame, 1);
        Release(c.to);
        EXPECT_EQ(Box2D_Stuff.gravitysetting, c.setting);
        EXPECT_EQ(Sprite(1).frame, 0);
        EXPECT_EQ(nboxes, 2);  // the tool saw nothing of it
    }
}

// ---------------------------------------------------------------------------------
// Save-tab commands and clearing
// ---------------------------------------------------------------------------------

class MenuClearTest : public MenuTest {
protected:
    // Three boxes, a pin between two of them with its sprite, and odd gravity.
    void Populate() {
        a = Phy_CreateBox(Box2D_Stuff.world, 1, 60, 100, 10, 10);
        b = Phy_CreateBox(Box2D_Stuff.world, 1, 70, 100, 10, 10);
        Phy_CreateCircle(Box2D_Stuff.world, 0, 150, 150, 10);
        ASSERT_EQ(nboxes, 5);
        b2RevoluteJointDef def;
        def.Initialize(boxes[a].body, boxes[b].body, b2Vec2(3.25f, 5.0f));
        joint_type& joint = joints[0];
        joint = {};
        joint.state = 1;
        joint.obj1 = a;
        joint.obj2 = b;
        joint.id = (int16_t)freejoints[0];
        joint.kind = JOINT_PIN;
        joint.joint = Box2D_Stuff.world->CreateJoint(&def);
        njoints = 1;
        ZB_CreateSprite(256 + 2 * joint.id, pin_spr, 8, 8, 65, 100);
        Gui_SetGravity(-100);
    }
    int16_t a = -1, b = -1;
};

TEST_F(MenuClearTest, ClearWorldLeavesAnchorAndANewGround) {
    Populate();
    Slide({kSaveTab, kClearWorld});
    ASSERT_EQ(nboxes, 2);
    const box_type& anchor = boxes[boxindex[0]];
    const box_type& ground = boxes[boxindex[1]];
    EXPECT_EQ(boxindex[0], 0);
    EXPECT_EQ((std::vector<int>{anchor.x, anchor.y, anchor.w, anchor.h}), (std::vector<int>{241, 321, 1, 1}));
    EXPECT_EQ((std::vector<int>{ground.x, ground.y, ground.w, ground.h, ground.dynamic, ground.state}),
              (std::vector<int>{120, 264, 200, 4, 0, 1}));
    EXPECT_EQ(njoints, 0);
    EXPECT_EQ(Sprite(256).visible, 0);
    EXPECT_EQ(Box2D_Stuff.gravitysetting, 60);
    EXPECT_EQ(menu_shown, 1);  // back to the tab of the active tool
    EXPECT_EQ(Sprite(31).visible, 0);
    EXPECT_EQ(Sprite(21).visible, 1);
}

TEST_F(MenuClearTest, ClearAllMarksEverythingButTheAnchor) {
    Populate();
    ClearAll();
    ASSERT_EQ(nboxes, 5);  // nothing destroyed yet: the loader's update does that
    EXPECT_EQ(boxes[boxindex[0]].state, 1);
    for (int32_t p = 1; p < nboxes; p++) EXPECT_EQ(boxes[boxindex[p]].state, 2) << p;
    EXPECT_EQ(Sprite(256).visible, 0);
    EXPECT_EQ(Box2D_Stuff.gravitysetting, 60);
    UpdateAll(0);
    EXPECT_EQ(nboxes, 1);  // no new ground
    EXPECT_EQ(njoints, 0);
}

TEST_F(MenuClearTest, SaveTabRunsItsCommandOnlyAtAReleaseInTheTopRow) {
    struct Case {
        const char* name;
        std::vector<Point> path;  // after opening the save tab; lifted at the last point
        bool cleared, closed;
    };
    const Case cases[] = {
        {"Clear World", {kClearWorld}, true, true},
        {"top edge of the row", {{12, 273}}, true, true},
        {"bottom edge of the row", {{12, 295}}, true, true},
        {"slid off Clear World", {kClearWorld, kSaveState}, false, true},
        {"away from the buttons", {{120, 284}}, false, true},
        {"bottom row", {{138, 296}}, false, false},
        {"released in the world", {kClearWorld, {12, 200}}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Populate();
        Hold(kSaveTab);
        Slide(c.path);
        EXPECT_EQ(nboxes, c.cleared ? 2 : 5);
        EXPECT_EQ(menu_shown, c.closed ? 1 : 2);
        EXPECT_EQ(Sprite(31).visible, !c.closed);
        EXPECT_EQ(Sprite(21).visible, c.closed);
    }
}

TEST_F(MenuTest, ClosedSaveTabReturnsToTheActiveToolsTab) {
    Slide({kMoveTab, kDelete});  // Delete
    Slide({kSaveTab, {120, 284}});
    EXPECT_EQ(menu_shown, 0);
    EXPECT_EQ(Sprite(13).visible, 1);
    EXPECT_EQ(Sprite(13).frame, 5);
    EXPECT_EQ(Sprite(10).frame, 2);
    EXPECT_EQ(Sprite(30).frame, 5);
    EXPECT_EQ(Box2D_Stuff.tool, 3);
}

// ---------------------------------------------------------------------------------
// Dispatch to the tools
// ---------------------------------------------------------------------------------

TEST_F(MenuTest, DispatchRunsTheChosenTool) {
    struct Case {
        Point button;  // on the plot tab
        uint8_t kind;
    };
    for (Case c : {Case{kBox, 0}, Case{kCircle, 1}}) {
        SetUp();
        Tap(c.button);
        Slide({{100, 100}, {120, 130}});
        ASSERT_EQ(nboxes, 3);
        EXPECT_EQ(boxes[boxindex[2]].kind, c.kind);
    }
    // Delete, from the move tab, takes the object under a tap.
    SetUp();
    Phy_CreateBox(Box2D_Stuff.world, 0, 100, 100, 10, 10);
    Slide({kMoveTab, kDelete});
    Tap(kWorld);
    EXPECT_EQ(nboxes, 2);
    // An unknown tool number runs nothing.
    SetUp();
    Box2D_Stuff.tool = 4;
    Slide({{100, 100}, {120, 130}});
    EXPECT_EQ(nboxes, 2);
    EXPECT_EQ(Box2D_Stuff.owner, 0);
}

TEST_F(MenuTest, GrabEndsWhenTheStylusIsUp) {
    move.index = 1;
    Box2D_Stuff.tool = 0;
    Hold(kWorld);
    EXPECT_EQ(move.index, 1);  // a held stylus keeps the grab
    Release(kWorld);
    EXPECT_EQ(move.index, -1);

    move.index = 1;
    Tap(kPlay);  // also when the bar owns the press
    EXPECT_EQ(move.index, -1);
}

}  // namespace
