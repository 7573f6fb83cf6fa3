// The picking test and the move, angle, delete, plot and clone tools, driven through
// whole presses as the action dispatch runs them.

#include <algorithm>
#include <cmath>
#include <string>

#include "objects_fixture.h"

namespace {

using ToolTest = SceneTest;

b2World* World() { return Box2D_Stuff.world; }

// A box or circle whose outline is up to date, as after a frame.
int16_t Box(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t dynamic = 1, float angle = 0) {
    int16_t i = Phy_CreateBoxEx(World(), dynamic, x, y, w, h, angle);
    Phy_UpdateBox((uint8_t)i);
    return i;
}
int16_t Disc(int16_t x, int16_t y, int16_t r, uint8_t dynamic = 1) {
    return Phy_CreateCircle(World(), dynamic, x, y, r);
}

int16_t TouchedAt(int16_t x, int16_t y) {
    Stylus.x = x;
    Stylus.y = y;
    return GetTouched();
}

// ---------------------------------------------------------------------------------
// Picking
// ---------------------------------------------------------------------------------

TEST_F(ToolTest, PickingEdgesAndRims) {
    int16_t box = Box(50, 50, 10, 5);       // x 40..60, y 45..55
    int16_t disc = Disc(150, 50, 5);
    int16_t turned = Box(100, 150, 20, 20, 0, 64);  // an eighth of a turn: a diamond
    struct Case {
        int16_t x, y, want;
    } cases[] = {
        {50, 50, box}, {40, 45, box}, {60, 55, box},  // corners and edges are inside
        {61, 50, -1}, {50, 56, -1},
        {150, 50, disc}, {153, 54, -1},               // on the rim (3-4-5): outside
        {152, 53, disc}, {155, 50, -1}, {154, 50, disc},
        {100, 150, turned}, {118, 132, -1},           // inside the square's bounds, outside the diamond
        {100, 122, turned},
        {5, 5, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(TouchedAt(c.x, c.y), c.want) << c.x << "," << c.y;
}

TEST_F(ToolTest, PickingOrderAndTheAnchor) {
    int16_t older = Box(50, 50, 10, 10);
    int16_t newer = Disc(55, 50, 10);
    EXPECT_EQ(TouchedAt(55, 50), older);  // the earlier listed object wins
    EXPECT_EQ(TouchedAt(64, 50), newer);

    // A marked object can still be picked in the frame of its marking.
    boxes[older].state = 2;
    EXPECT_EQ(TouchedAt(55, 50), older);

    // The anchor object is never picked, even when something puts it under the stylus.
    box_type& anchor = boxes[boxindex[0]];
    for (point_type& k : anchor.corner) k = {k.x - 200, k.y - 300};
    EXPECT_TRUE(Gui_PointInObject(boxindex[0], 41, 21));
    EXPECT_EQ(TouchedAt(41, 21), -1);
    nboxes = 1;
    EXPECT_EQ(TouchedAt(41, 21), -1);
}

TEST_F(ToolTest, ANewBoxIsPickedByItsOwnOutlineBeforeItsFirstUpdate) {
    // The slot's former occupant covered (50, 50); the new box is elsewhere.
    int16_t old = Box(50, 50, 20, 20);
    boxes[old].state = 2;
    UpdateAll(0);
    int16_t fresh = Phy_CreateBox(World(), 1, 150, 150, 5, 5);
    ASSERT_EQ(fresh, old);
    EXPECT_EQ(TouchedAt(50, 50), -1);
    EXPECT_EQ(TouchedAt(150, 150), fresh);
}

// ---------------------------------------------------------------------------------
// SetObjectPos and Move
// ---------------------------------------------------------------------------------

TEST_F(ToolTest, SetObjectPosTeleportsAtRest) {
    int16_t i = Box(50, 50, 10, 10, 1, 40);
    b2Body* body = boxes[i].body;
    float angle = body->GetAngle();
    body->SetAwake(false);
    SetObjectPos((uint16_t)i, 20, 20);
    EXPECT_TRUE(body->IsAwake());

    body->SetLinearVelocity(b2Vec2(3, -4));
    body->SetAngularVelocity(2);
    SetObjectPos((uint16_t)i, 130, -7);
    EXPECT_FLOAT_EQ(body->GetPosition().x, 6.5f);
    EXPECT_FLOAT_EQ(body->GetPosition().y, -0.35f);
    EXPECT_FLOAT_EQ(body->GetAngle(), angle);
    EXPECT_TRUE(body->IsAwake());
    EXPECT_EQ(body->GetLinearVelocity(), b2Vec2(0, 0));
    EXPECT_FLOAT_EQ(body->GetAngularVelocity(), 2);
    EXPECT_EQ(boxes[i].x, 50);  // the record waits for the update
}

TEST_F(ToolTest, MoveTeleportsStaticObjectsAndPausedDynamicOnes) {
    struct Case {
        uint8_t dynamic, playing;
    } cases[] = {{0, 1}, {1, 0}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dynamic " << (int)c.dynamic << " playing " << (int)c.playing);
        Restart();
        Box2D_Stuff.playing = c.playing;
        int16_t i = Box(102, 98, 10, 10, c.dynamic);
        Down(Gui_CheckMove, 100, 100);
        EXPECT_EQ(move.index, i);
        EXPECT_EQ(Box2D_Stuff.owner, 2);
        EXPECT_EQ(m_mouseJoint, nullptr);
        EXPECT_EQ(boxes[i].x, 102);  // no jump on the grab frame
        EXPECT_EQ(boxes[i].y, 98);
        Drag(Gui_CheckMove, 120, 130);
        Drag(Gui_CheckMove, 121, 131);
        EXPECT_EQ(boxes[i].x, 123);
        EXPECT_EQ(boxes[i].y, 129);
        if (c.dynamic) EXPECT_LT(boxes[i].body->GetLinearVelocity().Length(), 0.01f);
        Up(Gui_CheckMove);
        EXPECT_EQ(move.index, -1);
    }
}

TEST_F(ToolTest, MoveDragsDynamicObjectsThroughAMouseJointWhilePlaying) {
    int16_t i = Box(100, 100, 10, 10, 1);
    b2Body* body = boxes[i].body;
    Down(Gui_CheckMove, 104, 100);
    ASSERT_NE(m_mouseJoint, nullptr);
    EXPECT_EQ(m_mouseJoint->GetBodyA(), boxes[boxindex[0]].body);
    EXPECT_EQ(m_mouseJoint->GetBodyB(), body);
    EXPECT_FALSE(m_mouseJoint->GetCollideConnected());
    EXPECT_FLOAT_EQ(m_mouseJoint->GetMaxForce(), 200 * body->GetMass());
    float stiffness, damping;
    b2LinearStiffness(stiffness, damping, 5.0f, 0.7f, boxes[boxindex[0]].body, body);
    EXPECT_FLOAT_EQ(m_mouseJoint->GetStiffness(), stiffness);
    EXPECT_FLOAT_EQ(m_mouseJoint->GetDamping(), damping);

    // It is pulled toward the stylus, keeping the grabbed point's offset.
    for (int f = 0; f < 40; f++) Drag(Gui_CheckMove, 164, 60);
    EXPECT_EQ(m_mouseJoint->GetTarget(), b2Vec2(8.2f, 3.0f));
    // The grabbed point, 4 pixels from the centre, hangs near the stylus.
    EXPECT_LT(std::hypot(boxes[i].x - 164, boxes[i].y - 60), 8.0);

    // Flung: the release keeps half of the speed.
    Drag(Gui_CheckMove, 200, 60);
    b2Vec2 v = body->GetLinearVelocity();
    ASSERT_GT(v.Length(), 1.0f);
    Stylus.held = 0;
    Stylus.released = 1;
    Gui_CheckMove();
    EXPECT_EQ(m_mouseJoint, nullptr);
    EXPECT_EQ(World()->GetJointCount(), 0);
    EXPECT_FLOAT_EQ(body->GetLinearVelocity().x, 0.5f * v.x);
    EXPECT_FLOAT_EQ(body->GetLinearVelocity().y, 0.5f * v.y);
    EXPECT_EQ(move.index, -1);
}

TEST_F(ToolTest, ADragEndsWithItsPressWhenTheMenuTakesTheRelease) {
    int16_t i = Box(100, 100, 10, 10, 1);
    Down(Gui_CheckMove, 100, 100);
    ASSERT_NE(m_mouseJoint, nullptr);
    // The action key hands the press to the menu bar: the tool is not called again.
    Box2D_Stuff.owner = 1;
    Drag(Gui_CheckMove, 150, 100);
    EXPECT_NE(m_mouseJoint, nullptr);
    Up(Gui_CheckMove);
    EXPECT_EQ(m_mouseJoint, nullptr);
    EXPECT_EQ(World()->GetJointCount(), 0);
    EXPECT_EQ(boxes[i].state, 1);
}

TEST_F(ToolTest, AGrabLetsGoOfAnObjectDestroyedDuringThePress) {
    for (uint8_t dynamic : {0, 1}) {
        SCOPED_TRACE((int)dynamic);
        Restart();
        int16_t i = Box(100, 100, 10, 10, dynamic);
        Down(Gui_CheckMove, 100, 100);
        boxes[i].state = 2;  // e.g. the scene was cleared
        UpdateAll(0);
        EXPECT_EQ(m_mouseJoint, nullptr);
        int16_t other = Box(30, 30, 10, 10, dynamic);
        Drag(Gui_CheckMove, 30, 30);  // no use of the destroyed body
        EXPECT_EQ(move.index, other);
        Up(Gui_CheckMove);
        EXPECT_EQ(m_mouseJoint, nullptr);
    }
}

TEST_F(ToolTest, MoveOnEmptySpaceGrabsOnceTheStylusSlidesOntoAnObject) {
    Box2D_Stuff.playing = 0;
    int16_t i = Box(100, 100, 10, 10, 1);
    Down(Gui_CheckMove, 20, 20);
    EXPECT_EQ(move.index, -1);
    EXPECT_EQ(Box2D_Stuff.owner, 0);
    Drag(Gui_CheckMove, 95, 100);
    EXPECT_EQ(move.index, i);
    Drag(Gui_CheckMove, 85, 110);
    EXPECT_EQ(boxes[i].x, 90);
    EXPECT_EQ(boxes[i].y, 110);
}

// ---------------------------------------------------------------------------------
// Angle Change
// ---------------------------------------------------------------------------------

TEST_F(ToolTest, AngleToolTurnsAboutTheCentre) {
    int16_t i = Box(100, 100, 20, 10, 1, 81.9f);
    UpdateAll(0);
    ASSERT_EQ(boxes[i].angle, 81);
    b2Body* body = boxes[i].body;
    body->SetLinearVelocity(b2Vec2(1, 1));

    Down(Gui_CheckAngle, 110, 100);
    EXPECT_EQ(Box2D_Stuff.owner, 2);
    EXPECT_EQ(move.angle, (int16_t)(-81 - ZB_GetAngle(100, 100, 110, 100)));
    // On the grab frame the body keeps (almost) its angle: 81 x 3.1415 / 256 radians.
    EXPECT_NEAR(body->GetAngle(), 0.99399f, 1e-5f);

    Stylus.x = 100;
    Stylus.y = 80;  // a quarter turn counter-clockwise about the centre
    Gui_CheckAngle();
    int32_t want = -81 - ZB_GetAngle(100, 100, 110, 100) + ZB_GetAngle(100, 100, 100, 80);
    EXPECT_EQ(boxes[i].angle, want);
    EXPECT_FLOAT_EQ(body->GetAngle(), (float)(-(want * 3.1415 / 256)));
    EXPECT_FLOAT_EQ(body->GetPosition().x, 5.0f);
    EXPECT_FLOAT_EQ(body->GetPosition().y, 5.0f);
    EXPECT_EQ(body->GetLinearVelocity(), b2Vec2(0, 0));
    EXPECT_TRUE(body->IsAwake());

    Up(Gui_CheckAngle);
    EXPECT_EQ(move.index, -1);
}

// ---------------------------------------------------------------------------------
// Delete
// ---------------------------------------------------------------------------------

TEST_F(ToolTest, DeleteRemovesTheTouchedObjectInTheSameFrame) {
    Box2D_Stuff.playing = 0;
    int16_t a = Box(50, 50, 10, 10);
    int16_t b = Box(50, 80, 10, 10);
    Down(Gui_CheckDelete, 50, 50);
    EXPECT_EQ(Box2D_Stuff.owner, 2);
    EXPECT_EQ(nboxes, 3);
    EXPECT_EQ(boxindex[2], b);
    EXPECT_EQ(World()->GetBodyCount(), 3);
    // Holding on does nothing more; a tap on empty space nothing at all.
    Drag(Gui_CheckDelete, 50, 80);
    Up(Gui_CheckDelete);
    Tap(Gui_CheckDelete, 200, 20);
    EXPECT_EQ(nboxes, 3);
    EXPECT_FALSE(Phy_IsListed(a));
    EXPECT_EQ(boxes[b].state, 1);
}

// ---------------------------------------------------------------------------------
// Box Plot and Circle Plot
// ---------------------------------------------------------------------------------

TEST_F(ToolTest, BoxPlotSizes) {
    struct Case {
        int16_t x1, y1, x2, y2;
        int32_t x, y, w, h;
    } cases[] = {
        {50, 60, 90, 40, 70, 50, 20, 10},
        {30, 30, 30, 30, 30, 30, 1, 1},  // a tap: 2 x 2 pixels
        {0, 0, 5, 3, 2, 1, 2, 1},        // integer halving: 4 x 2, not 5 x 3
        {11, 20, 4, 13, 7, 16, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
        Restart();
        Box2D_Stuff.playing = 0;
        Gesture(Gui_PlotBox, c.x1, c.y1, {{c.x2, c.y2}});
        ASSERT_EQ(nboxes, 3);
        const box_type& box = boxes[Last()];
        EXPECT_EQ(box.kind, 0);
        EXPECT_EQ(box.dynamic, 1);
        EXPECT_EQ(box.x, c.x);
        EXPECT_EQ(box.y, c.y);
        EXPECT_EQ(box.w, c.w);
        EXPECT_EQ(box.h, c.h);
        EXPECT_EQ(box.angle, 0);
    }
}

TEST_F(ToolTest, BoxPlotPreviewAndNature) {
    Box2D_Stuff.newdynamic = 0;
    Down(Gui_PlotBox, 50, 60);
    EXPECT_EQ(Box2D_Stuff.owner, 2);
    Drag(Gui_PlotBox, 90, 40);
    EXPECT_EQ(drawn, std::vector<Drawn>({Line(50, 60, 90, 60, 31), Line(90, 60, 90, 40, 31),
                                         Line(90, 40, 50, 40, 31), Line(50, 40, 50, 60, 31)}));
    EXPECT_EQ(nboxes, 2);
    Up(Gui_PlotBox);
    EXPECT_TRUE(drawn.empty());  // the preview ends with the press
    ASSERT_EQ(nboxes, 3);
    EXPECT_EQ(boxes[Last()].dynamic, 0);
    EXPECT_EQ(boxes[Last()].body->GetType(), b2_staticBody);
}

TEST_F(ToolTest, CirclePlotRadiusFromTheCentre) {
    struct Case {
        int16_t x2, y2;
        int32_t r;
    } cases[] = {{103, 104, 5}, {100, 100, 2}, {110, 107, 12}};  // sqrt(149) = 12.2
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        Restart();
        Box2D_Stuff.playing = 0;
        Down(Gui_PlotCircle, 100, 100);
        Drag(Gui_PlotCircle, c.x2, c.y2);
        int32_t shown = (int32_t)std::sqrt((double)((c.x2 - 100) * (c.x2 - 100) + (c.y2 - 100) * (c.y2 - 100)));
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(drawn[0], Circle(100, 100, (uint8_t)shown, 31));
        EXPECT_EQ(drawn.size(), 3u);  // with its cross
        Up(Gui_PlotCircle);
        ASSERT_EQ(nboxes, 3);
        const box_type& circle = boxes[Last()];
        EXPECT_EQ(circle.kind, 1);
        EXPECT_EQ(circle.x, 100);
        EXPECT_EQ(circle.y, 100);
        EXPECT_EQ(circle.w, c.r);
    }
}

TEST_F(ToolTest, AFullTableShowsNoPreviewAndMakesNothing) {
    int16_t source = Box(50, 50, 10, 10);
    FillTo(MAX_BOXES);
    struct Case {
        const char* name;
        Tool tool;
    } cases[] = {{"box", Gui_PlotBox}, {"circle", Gui_PlotCircle}, {"clone", Gui_PlotClone}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Down(c.tool, 50, 50);
        Drag(c.tool, 80, 90);
        EXPECT_TRUE(OfColour(drawn, 31).empty());
        Up(c.tool);
        EXPECT_EQ(nboxes, MAX_BOXES);
    }
    EXPECT_EQ(boxes[source].state, 1);
}

// ---------------------------------------------------------------------------------
// Cloning
// ---------------------------------------------------------------------------------

TEST_F(ToolTest, CloneCopiesNatureSizeAndAngle) {
    Box2D_Stuff.playing = 0;
    Box2D_Stuff.newdynamic = 1;  // the switch does not matter to a clone
    int16_t box = Box(50, 50, 10, 5, 0, 100.5f);
    int16_t disc = Disc(150, 50, 12, 1);
    UpdateAll(0);
    boxes[disc].body->SetTransform(boxes[disc].body->GetPosition(), 2.0f);  // it has rolled
    UpdateAll(0);

    Gesture(Gui_PlotClone, 50, 50, {{120, 150}});
    const box_type& copy = boxes[Last()];
    EXPECT_EQ(copy.kind, 0);
    EXPECT_EQ(copy.dynamic, 0);
    EXPECT_EQ(copy.w, 10);
    EXPECT_EQ(copy.h, 5);
    EXPECT_EQ(copy.x, 120);
    EXPECT_EQ(copy.y, 150);
    EXPECT_EQ(copy.body->GetLinearVelocity(), b2Vec2(0, 0));
    EXPECT_EQ(boxes[box].angle, 100);
    EXPECT_EQ(copy.angle, 99);  // 100 through the body, once updated

    // The clone of the clone loses one more unit.
    Gesture(Gui_PlotClone, 120, 150, {{200, 150}});
    EXPECT_EQ(boxes[Last()].angle, 98);

    Gesture(Gui_PlotClone, 150, 50, {{150, 200}});
    const box_type& round = boxes[Last()];
    EXPECT_EQ(round.kind, 1);
    EXPECT_EQ(round.dynamic, 1);
    EXPECT_EQ(round.w, 12);
    EXPECT_EQ(round.angle, 0);
    EXPECT_EQ(nboxes, 7);
}

TEST_F(ToolTest, ClonePreviewFollowsTheStylus) {
    Box2D_Stuff.playing = 0;
    Box(100, 100, 10, 5, 1, 64);
    UpdateAll(0);
    ASSERT_EQ(boxes[Last()].angle, 63);
    Down(Gui_PlotClone, 100, 100);
    EXPECT_EQ(Box2D_Stuff.owner, 2);
    Drag(Gui_PlotClone, 50, 60);
    // Corners from the stylus in 8.8 without the rounding half.
    point_type k[4];
    Phy_BoxCorners(50 * 256, 60 * 256, 10, 5, 63, k);
    EXPECT_EQ(drawn, std::vector<Drawn>({Line(k[0].x, k[0].y, k[1].x, k[1].y, 31), Line(k[1].x, k[1].y, k[2].x, k[2].y, 31),
                                         Line(k[2].x, k[2].y, k[3].x, k[3].y, 31), Line(k[3].x, k[3].y, k[0].x, k[0].y, 31)}));
    EXPECT_EQ(k[1].x, 53);  // with the half it would be 54
    EXPECT_EQ(nboxes, 3);

    // A release over the source puts the copy exactly on it.
    Drag(Gui_PlotClone, 100, 100);
    Up(Gui_PlotClone);
    EXPECT_EQ(boxes[Last()].x, 100);
    EXPECT_EQ(boxes[Last()].y, 100);
}

TEST_F(ToolTest, CloneFromEmptySpaceGrabsWhenItSlidesOntoAnObject) {
    Box2D_Stuff.playing = 0;
    Disc(100, 100, 10, 0);
    Down(Gui_PlotClone, 20, 20);
    EXPECT_TRUE(drawn.empty());
    Drag(Gui_PlotClone, 100, 100);
    Drag(Gui_PlotClone, 30, 40);
    EXPECT_EQ(OfColour(drawn, 31).front(), Circle(30, 40, 10, 31));
    Up(Gui_PlotClone);
    EXPECT_EQ(boxes[Last()].kind, 1);
    EXPECT_EQ(boxes[Last()].x, 30);

    // A press that never meets an object clones nothing.
    Gesture(Gui_PlotClone, 20, 20, {{200, 20}});
    EXPECT_EQ(nboxes, 4);
}

// ---------------------------------------------------------------------------------
// A full world, through the menu bar's dispatch
// ---------------------------------------------------------------------------------

// Frames run as the main loop runs them: the bar, then the active tool.
class DispatchTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Gui_InitSprites();
        Box2D_Stuff.playing = 0;
    }
    static void Dispatch() {
        Gui_CheckButtons();
        Gui_CheckAction();
    }
    void Use(uint8_t tool) { Box2D_Stuff.tool = tool; }
    void Wait(int frames) {
        Stylus.held = Stylus.newpress = Stylus.released = 0;
        for (int f = 0; f < frames; f++) Frame(Dispatch);
    }
    // Fills the joint table with pins of `object` to the background.
    void FillJoints(int16_t x, int16_t y) {
        while (njoints < MAX_JOINTS) {
            uint8_t before = njoints;
            Tap(Gui_PlotJoint, x, y);
            ASSERT_EQ(njoints, before + 1);
        }
    }
};

// The text a slot of the description's text layer holds.
std::string SlotText(int slot) {
    const ZB_Text& text = ZB_TextSlot[zb_textinfo.layer][slot];
    std::string s;
    for (int32_t k = 0; k < text.count; k++) s += (char)text.letters[k].c;
    return s;
}

bool NoticeShown() {
    const ZB_Text* slots = ZB_TextSlot[zb_textinfo.layer];
    bool box = description_vecto->alpha == 32;
    EXPECT_EQ(slots[0].alpha != 0, box);
    EXPECT_EQ(slots[1].alpha != 0, box);
    if (box) {
        EXPECT_EQ(SlotText(0), "World full");
        EXPECT_EQ(SlotText(1), "Delete something to make room");
    }
    return box;
}

// Everything a refused creation must leave as it was.
struct SceneTables {
    struct Object {
        uint8_t state, kind, dynamic;
        int32_t x, y, w, h, bound, angle;
        b2Body* body;
        uint8_t jointcount;
        bool operator==(const Object&) const = default;
    };
    struct Row {
        uint8_t state;
        uint8_t kind;
        b2Joint* joint;
        int16_t obj1, obj2, id;
        bool operator==(const Row&) const = default;
    };
    int32_t n;
    std::vector<int16_t> index;
    std::vector<uint16_t> free;
    std::vector<Object> objects;
    uint8_t nj;
    std::vector<uint16_t> freeids;
    std::vector<Row> rows;
    int32_t bodies, worldjoints;

    static SceneTables Take() {
        SceneTables t{nboxes, {boxindex, boxindex + MAX_BOXES}, {freebox, freebox + MAX_BOXES}, {}, njoints,
                      {freejoints, freejoints + 200}, {}, Box2D_Stuff.world->GetBodyCount(),
                      Box2D_Stuff.world->GetJointCount()};
        for (const box_type& b : boxes)
            t.objects.push_back({b.state, b.kind, b.dynamic, b.x, b.y, b.w, b.h, b.bound, b.angle, b.body,
                                 b.jointcount});
        for (const joint_type& j : joints) t.rows.push_back({j.state, j.kind, j.joint, j.obj1, j.obj2, j.id});
        return t;
    }
    bool operator==(const SceneTables&) const = default;
};

TEST_F(DispatchTest, AFullWorldKeepsRunningAndRefusesThroughEveryTool) {
    int16_t swinging = Box(120, 200, 20, 10);        // pinned off its centre
    int16_t hanging = Disc(180, 100, 15);            // held up by rods
    int16_t fixed = Box(60, 100, 20, 20, 0);
    Box(60, 130, 20, 20, 0);                          // overlaps `fixed`
    while (njoints < 50) Tap(Gui_PlotJoint, 130, 200);
    while (njoints < MAX_JOINTS) Gesture(Gui_PlotJoint, 180, 100, {{180, 40}});
    FillTo(MAX_BOXES);

    // It runs: nothing is lost, the pinned box swings about its pins.
    Box2D_Stuff.playing = 1;
    Wait(60);
    EXPECT_EQ(nboxes, MAX_BOXES);
    EXPECT_EQ(njoints, MAX_JOINTS);
    EXPECT_EQ(Box2D_Stuff.world->GetBodyCount(), MAX_BOXES);
    EXPECT_EQ(Box2D_Stuff.world->GetJointCount(), MAX_JOINTS);
    EXPECT_NE(boxes[swinging].angle, 0);
    EXPECT_NEAR(boxes[hanging].y, 100, 2);

    Box2D_Stuff.playing = 0;  // the records stay as they are
    Wait(1);
    const SceneTables before = SceneTables::Take();
    struct Case {
        const char* name;
        uint8_t tool, centre;
        int16_t x, y, x2, y2;
    } cases[] = {
        {"box", 10, 0, 150, 30, 200, 60},     {"tapped box", 10, 0, 150, 30, 150, 30},
        {"circle", 11, 0, 150, 30, 170, 40},  {"clone", 12, 0, 60, 100, 200, 30},
        {"pin", 13, 0, 130, 200, 130, 200},   {"pin of two", 13, 0, 60, 115, 60, 115},
        {"rod", 13, 0, 60, 100, 200, 30},     {"centre pin", 13, 1, 60, 115, 60, 115},
        {"centre rod", 13, 1, 60, 100, 180, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Use(c.tool);
        Box2D_Stuff.centrejoints = c.centre;
        Down(Dispatch, c.x, c.y);
        Drag(Dispatch, c.x2, c.y2);
        EXPECT_TRUE(OfColour(drawn, 31).empty());      // no preview
        EXPECT_TRUE(OfColour(drawn, 0xFFE0).empty());  // no rubber band
        Up(Dispatch);
        Wait(1);
        EXPECT_TRUE(NoticeShown());
        EXPECT_TRUE(SceneTables::Take() == before);
    }
    EXPECT_EQ(boxes[fixed].jointcount, 0);
}

TEST_F(DispatchTest, WorldFullNoticeLastsAboutTwoSecondsOrUntilTheNextPress) {
    int16_t victim = Box(100, 100, 20, 20);
    FillTo(MAX_BOXES);
    Use(10);
    Down(Dispatch, 30, 30);
    EXPECT_TRUE(NoticeShown());  // told at once, while nothing is previewed
    EXPECT_EQ(description_vecto->x1, 40);
    EXPECT_EQ(description_vecto->y1, 229);
    EXPECT_EQ(description_vecto->x2, 200);
    EXPECT_EQ(description_vecto->y2, 269);
    // Its words stay inside the box.
    for (int slot : {0, 1}) {
        const ZB_Text& text = ZB_TextSlot[zb_textinfo.layer][slot];
        for (int32_t k = 0; k < text.count; k++) {
            EXPECT_GE(text.letters[k].x, 44);
            EXPECT_LT(text.letters[k].x, 196);
            EXPECT_LT(text.letters[k].y, 269);
        }
    }
    Drag(Dispatch, 60, 50);
    Up(Dispatch);
    Wait(45);
    EXPECT_TRUE(NoticeShown());
    Wait(30);
    EXPECT_FALSE(NoticeShown());

    // A new press ends it: here the delete tool makes room.
    Tap(Dispatch, 30, 30);
    EXPECT_TRUE(NoticeShown());
    Use(3);
    Down(Dispatch, 100, 100);
    EXPECT_FALSE(NoticeShown());
    EXPECT_FALSE(Phy_IsListed(victim));
    Up(Dispatch);

    // With room again nothing is said and the box is made.
    Use(10);
    Gesture(Dispatch, 30, 30, {{60, 50}});
    EXPECT_FALSE(NoticeShown());
    EXPECT_EQ(nboxes, MAX_BOXES);
    EXPECT_EQ(boxes[Last()].x, 45);
}

TEST_F(DispatchTest, FullJointTableNoticeOnlyWhenAJointWouldBeMade) {
    Box(100, 100, 20, 20);
    FillJoints(100, 100);
    Use(13);
    struct Case {
        const char* name;
        int16_t x, y, x2, y2;
        bool told;
    } cases[] = {
        {"pin", 95, 100, 95, 100, true},
        {"rod", 95, 100, 200, 30, true},
        {"tap on empty space", 200, 30, 200, 30, false},
        {"slide between empty places", 200, 30, 200, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Wait(90);  // any earlier notice is over
        Gesture(Dispatch, c.x, c.y, {{c.x2, c.y2}});
        EXPECT_EQ(NoticeShown(), c.told);
        EXPECT_EQ(njoints, MAX_JOINTS);
    }
}

}  // namespace
