// The scene tables, the update pass, joint rows and the destruction listener.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "app.h"
#include "headless/headless.h"
#include "support/support.h"

namespace {

// Takes a slot and makes a small box body for it, the way the object creators do,
// so that these tests do not depend on the box and circle code.
int16_t AddBox(int32_t x, int32_t y, uint8_t dynamic) {
    int16_t i = (int16_t)freebox[nboxes];
    boxindex[nboxes] = i;
    nboxes += 1;
    box_type& box = boxes[i];
    box = {};
    box.state = 1;
    box.kind = 0;
    box.dynamic = dynamic;
    box.x = x;
    box.y = y;
    box.w = 5;
    box.h = 5;
    box.bound = 7;
    b2BodyDef def;
    def.type = dynamic ? b2_dynamicBody : b2_staticBody;
    def.position.Set((float)x / PIXELS_PER_METRE, (float)y / PIXELS_PER_METRE);
    def.userData.pointer = (uintptr_t)i;
    box.body = Box2D_Stuff.world->CreateBody(&def);
    b2PolygonShape shape;
    shape.SetAsBox(0.25f, 0.25f);
    box.body->CreateFixture(&shape, 1.0f);
    return i;
}

// Takes the next joint row for a pin (at a, in pixels) or a rod (from a to b).
int AddJoint(int16_t o1, int16_t o2, b2Vec2 a, b2Vec2 b, bool rod) {
    b2Vec2 wa(a.x / PIXELS_PER_METRE, a.y / PIXELS_PER_METRE);
    b2Vec2 wb(b.x / PIXELS_PER_METRE, b.y / PIXELS_PER_METRE);
    joint_type& joint = joints[njoints];
    joint = {};
    joint.state = 1;
    joint.obj1 = o1;
    joint.obj2 = o2;
    joint.id = (int16_t)freejoints[njoints];
    if (rod) {
        b2DistanceJointDef def;
        def.Initialize(boxes[o1].body, boxes[o2].body, wa, wb);
        joint.kind = JOINT_ROD;
        joint.joint = Box2D_Stuff.world->CreateJoint(&def);
    } else {
        b2RevoluteJointDef def;
        def.Initialize(boxes[o1].body, boxes[o2].body, wa);
        joint.kind = JOINT_PIN;
        joint.joint = Box2D_Stuff.world->CreateJoint(&def);
    }
    boxes[o1].jointcount++;
    boxes[o2].jointcount++;
    return njoints++;
}

int AddPin(int16_t o1, int16_t o2, b2Vec2 at) { return AddJoint(o1, o2, at, at, false); }
int AddRod(int16_t o1, int16_t o2, b2Vec2 a, b2Vec2 b) { return AddJoint(o1, o2, a, b, true); }

std::vector<int16_t> Listed() { return std::vector<int16_t>(boxindex, boxindex + nboxes); }

struct Line {
    int32_t x1, y1, x2, y2;
    bool operator==(const Line&) const = default;
};

std::vector<Line> YellowLines() {
    std::vector<Line> lines;
    for (zb_vectObject* v = zb_bg[3].vecto; v; v = v->next)
        if (v->type == 0 && v->color2 == 0xFFE0) lines.push_back({v->x1, v->y1, v->x2, v->y2});
    return lines;
}

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        Test_StartWorld(&listener);
        ZB_ResetVecto(3);
        // Pin sprites of our own, so that placing and hiding them can be seen.
        for (int n = 256; n < 256 + 2 * 8; n++) {
            pins[n - 256] = {};
            pins[n - 256].visible = 1;
            zb_sprites[n] = &pins[n - 256];
        }
    }
    void TearDown() override {
        for (int n = 256; n < 256 + 2 * 8; n++) zb_sprites[n] = nullptr;
    }

    // A fresh start for the next case of a table.
    void Restart() {
        TearDown();
        SetUp();
    }

    // Fills the list up to n objects with boxes spread over the world area.
    void FillTo(int32_t n) {
        while (nboxes < n) AddBox(20 + 20 * nboxes, 100, 1);
    }

    MyDestructionListener listener;
    ZB_SpriteObject pins[16];
};

TEST_F(WorldTest, StartsWithFreshTablesAndSettings) {
    // The anchor object just off the bottom-right corner, then the ground.
    ASSERT_EQ(nboxes, 2);
    EXPECT_EQ(Listed(), std::vector<int16_t>({0, 1}));
    EXPECT_EQ(freebox[2], 2);
    EXPECT_EQ(boxes[0].state, 1);
    EXPECT_EQ(boxes[0].dynamic, 0);
    EXPECT_EQ(boxes[0].x, 241);
    EXPECT_EQ(boxes[0].y, 321);
    EXPECT_EQ(boxes[1].dynamic, 0);
    EXPECT_EQ(boxes[1].x, 120);
    EXPECT_EQ(boxes[1].y, 264);
    EXPECT_EQ(boxes[1].w, 200);
    EXPECT_EQ(boxes[1].h, 4);
    EXPECT_EQ(Box2D_Stuff.world->GetBodyCount(), 2);

    EXPECT_EQ(njoints, 0);
    for (int32_t k = nboxes; k < MAX_BOXES; k++) EXPECT_EQ(freebox[k], k);
    for (int k = 0; k < 200; k++) EXPECT_EQ(freejoints[k], k);
    for (const joint_type& joint : joints) EXPECT_EQ(joint.state, 0);
    EXPECT_EQ(move.index, -1);
    EXPECT_EQ(m_mouseJoint, nullptr);

    const box2d_stuff_type& s = Box2D_Stuff;
    EXPECT_EQ(s.playing, 1);
    EXPECT_EQ(s.tool, 10);
    EXPECT_EQ(s.newdynamic, 1);
    EXPECT_EQ(s.centrejoints, 0);
    EXPECT_EQ(s.movechoice, 0);
    EXPECT_EQ(s.plotchoice, 0);
    EXPECT_EQ(s.owner, 0);
    EXPECT_EQ(s.gravitysetting, 60);

    EXPECT_EQ(gravity, b2Vec2(0.0f, 3.0f));
    EXPECT_EQ(s.world->GetGravity(), b2Vec2(0.0f, 3.0f));
    EXPECT_TRUE(s.world->GetAllowSleeping());
    EXPECT_EQ(colors[0], 0xF800);
    EXPECT_EQ(colors[1], 0xFFFF);

    // The world area is clip window 1, and the description box's layer is clipped to it.
    EXPECT_EQ(zb_window[1].x1, 0);
    EXPECT_EQ(zb_window[1].y1, 0);
    EXPECT_EQ(zb_window[1].x2, 239);
    EXPECT_EQ(zb_window[1].y2, 271);
    EXPECT_EQ(zb_bg[2].window, 1);
}

TEST_F(WorldTest, SecondStartForgetsTheFirstScene) {
    FillTo(5);
    int16_t a = boxindex[3], b = boxindex[4];
    AddPin(a, b, b2Vec2(100, 100));
    InitWorld();
    Box2D_Stuff.world->SetDestructionListener(&listener);
    EXPECT_EQ(njoints, 0);
    EXPECT_EQ(joints[0].state, 0);
    EXPECT_EQ(joints[0].joint, nullptr);
    EXPECT_EQ(nboxes, 2);
    EXPECT_EQ(Box2D_Stuff.world->GetBodyCount(), 2);
}

// Marked objects are destroyed in one pass; each release moves the last listed
// object into the hole, which is then examined again.
TEST_F(WorldTest, UpdateReleasesMarkedSlots) {
    struct Case {
        int32_t listed;
        std::vector<int32_t> marked;     // list positions
        std::vector<int32_t> remaining;  // original positions, in list order after the pass
        std::vector<int32_t> freed;      // original positions at freebox[n..listed-1]
    };
    const Case cases[] = {
        {5, {1}, {0, 4, 2, 3}, {1}},
        {5, {3, 4}, {0, 1, 2}, {4, 3}},  // the second comes to the first one's place
        {6, {2, 3}, {0, 1, 5, 4}, {3, 2}},
        {5, {1, 2, 3, 4}, {0}, {2, 3, 4, 1}},
        {3, {}, {0, 1, 2}, {}},
    };
    for (const Case& c : cases) {
        Restart();
        FillTo(c.listed);
        std::vector<int16_t> before = Listed();
        for (int32_t p : c.marked) boxes[before[p]].state = 2;

        UpdateAll(0);

        std::vector<int16_t> remaining, freed;
        for (int32_t p : c.remaining) remaining.push_back(before[p]);
        for (int32_t p : c.freed) freed.push_back(before[p]);
        SCOPED_TRACE(testing::Message() << c.listed << " listed, " << c.marked.size() << " marked");
        EXPECT_EQ(Listed(), remaining);
        EXPECT_EQ(std::vector<int16_t>(freebox + nboxes, freebox + c.listed), freed);
        EXPECT_EQ(Box2D_Stuff.world->GetBodyCount(), nboxes);
        for (b2Body* body = Box2D_Stuff.world->GetBodyList(); body; body = body->GetNext()) {
            int16_t i = (int16_t)body->GetUserData().pointer;
            EXPECT_EQ(boxes[i].body, body);
            EXPECT_EQ(boxes[i].state, 1);
        }
    }
}

// A removed row is filled with the last row; the removed id goes back to the free list.
TEST_F(WorldTest, DeleteJointMovesTheLastRow) {
    struct Case {
        int rows, removed;
    };
    for (Case c : {Case{3, 0}, Case{3, 1}, Case{3, 2}, Case{1, 0}}) {
        Restart();
        FillTo(4);
        int16_t a = boxindex[2], b = boxindex[3];
        for (int r = 0; r < c.rows; r++) {
            if (r % 2) AddRod(a, b, b2Vec2(40, 100), b2Vec2(60, 100));
            else AddPin(a, b, b2Vec2(50, 100));
        }
        const joint_type removed = joints[c.removed];
        const joint_type last = joints[c.rows - 1];

        DeleteJoint((int16_t)c.removed);

        SCOPED_TRACE(testing::Message() << "row " << c.removed << " of " << c.rows);
        EXPECT_EQ(njoints, c.rows - 1);
        EXPECT_EQ(joints[c.rows - 1].state, 0);
        EXPECT_EQ(freejoints[c.rows - 1], removed.id);
        EXPECT_EQ(zb_sprites[256 + 2 * removed.id]->visible, 0);
        if (removed.kind == JOINT_ROD) EXPECT_EQ(zb_sprites[257 + 2 * removed.id]->visible, 0);
        if (c.removed != c.rows - 1) {
            EXPECT_EQ(joints[c.removed].state, 1);
            EXPECT_EQ(joints[c.removed].id, last.id);
            EXPECT_EQ(joints[c.removed].kind, last.kind);
            EXPECT_EQ(joints[c.removed].joint, last.joint);
            EXPECT_EQ(zb_sprites[256 + 2 * last.id]->visible, 1);
        }
        // The objects keep their joint counts.
        EXPECT_EQ(boxes[a].jointcount, c.rows);
    }
}

TEST_F(WorldTest, DeleteJointOutsideTheUsedRowsChangesNothing) {
    FillTo(4);
    AddPin(boxindex[2], boxindex[3], b2Vec2(50, 100));
    for (int16_t row : {1, 99, -1}) {
        DeleteJoint(row);
        EXPECT_EQ(njoints, 1);
        EXPECT_EQ(joints[0].state, 1);
        EXPECT_EQ(freejoints[0], 0);
    }
}

// Box2D destroys every joint of a destroyed body; the listener removes their rows
// and the joint pass that follows draws only what is left.
TEST_F(WorldTest, DestroyedObjectTakesItsJointRowsWithIt) {
    FillTo(2);
    int16_t a = AddBox(40, 100, 1), b = AddBox(80, 100, 1), c = AddBox(120, 100, 1);
    AddPin(a, b, b2Vec2(60, 100));
    AddRod(a, c, b2Vec2(40, 100), b2Vec2(120, 100));
    int kept = AddRod(b, c, b2Vec2(80, 100), b2Vec2(120, 100));
    b2Joint* kept_joint = joints[kept].joint;
    int16_t kept_id = joints[kept].id;
    Box2D_Stuff.playing = 0;

    boxes[a].state = 2;
    UpdateAll(0);

    ASSERT_EQ(njoints, 1);
    EXPECT_EQ(joints[0].joint, kept_joint);
    EXPECT_EQ(joints[0].id, kept_id);
    EXPECT_EQ(joints[1].state, 0);
    EXPECT_EQ(joints[2].state, 0);
    EXPECT_EQ(Box2D_Stuff.world->GetJointCount(), 1);
    // Ids 0 and 1 were given back; both of their pin sprites are hidden.
    EXPECT_EQ(std::set<uint16_t>({freejoints[1], freejoints[2]}), std::set<uint16_t>({0, 1}));
    EXPECT_EQ(zb_sprites[256]->visible, 0);
    EXPECT_EQ(zb_sprites[258]->visible, 0);
    EXPECT_EQ(zb_sprites[259]->visible, 0);
    EXPECT_EQ(YellowLines(), std::vector<Line>({{80, 100, 120, 100}}));
}

// The drag joint is in no row: its goodbye leaves the rows alone, but the pointer
// to it must not outlive the dragged body.
TEST_F(WorldTest, DragJointDiesWithItsBody) {
    FillTo(2);
    int16_t ground = AddBox(100, 200, 0), dragged = AddBox(100, 100, 1);
    int16_t a = AddBox(40, 100, 1), b = AddBox(60, 100, 1);
    AddPin(a, b, b2Vec2(50, 100));
    b2MouseJointDef def;
    def.bodyA = boxes[ground].body;
    def.bodyB = boxes[dragged].body;
    def.target = boxes[dragged].body->GetPosition();
    def.maxForce = 1000.0f;
    m_mouseJoint = (b2MouseJoint*)Box2D_Stuff.world->CreateJoint(&def);
    const joint_type row = joints[0];

    boxes[dragged].state = 2;
    UpdateAll(0);

    EXPECT_EQ(m_mouseJoint, nullptr);
    ASSERT_EQ(njoints, 1);
    EXPECT_EQ(joints[0].joint, row.joint);
    EXPECT_EQ(joints[0].id, row.id);
    Box2D_Stuff.world->Step(1.0f / 30.0f, 10, 10);
}

TEST_F(WorldTest, GoodbyeForAJointInNoRowChangesNothing) {
    FillTo(2);
    int16_t a = AddBox(40, 100, 1), b = AddBox(60, 100, 1);
    AddPin(a, b, b2Vec2(50, 100));
    b2DistanceJointDef def;
    def.Initialize(boxes[a].body, boxes[b].body, b2Vec2(2, 5), b2Vec2(3, 5));
    b2Joint* stranger = Box2D_Stuff.world->CreateJoint(&def);
    const joint_type row = joints[0];

    listener.SayGoodbye(stranger);

    EXPECT_EQ(njoints, 1);
    EXPECT_EQ(joints[0].joint, row.joint);
    EXPECT_EQ(freejoints[0], 0);
    EXPECT_EQ(zb_sprites[256]->visible, 1);
    EXPECT_EQ(m_mouseJoint, nullptr);

    njoints = 0;
    listener.SayGoodbye(row.joint);  // no rows at all
    EXPECT_EQ(joints[0].state, 1);
}

// Pin sprites sit on the anchors, truncated toward zero; rods are yellow lines
// between their two sprites.
TEST_F(WorldTest, JointPassPlacesPinsAndDrawsRods) {
    FillTo(2);
    int16_t a = AddBox(10, 100, 1), b = AddBox(30, 100, 1);
    AddPin(a, b, b2Vec2(-1.4f, 100.6f));
    AddRod(a, b, b2Vec2(10.9f, 99.5f), b2Vec2(30.2f, -2.7f));
    Box2D_Stuff.playing = 0;

    UpdateAll(0);

    EXPECT_EQ(zb_sprites[256]->x, -1);
    EXPECT_EQ(zb_sprites[256]->y, 100);
    EXPECT_EQ(zb_sprites[258]->x, 10);
    EXPECT_EQ(zb_sprites[258]->y, 99);
    EXPECT_EQ(zb_sprites[259]->x, 30);
    EXPECT_EQ(zb_sprites[259]->y, -2);
    EXPECT_EQ(YellowLines(), std::vector<Line>({{10, 99, 30, -2}}));
}

// Bodies with joints are woken by every pass; WakeUpAll wakes every listed body.
TEST_F(WorldTest, WakingBodies) {
    FillTo(2);
    int16_t loose = AddBox(40, 100, 1), a = AddBox(80, 100, 1), b = AddBox(120, 100, 1);
    AddPin(a, b, b2Vec2(100, 100));
    for (int16_t i : {loose, a, b}) boxes[i].body->SetAwake(false);

    UpdateAll(0);
    EXPECT_FALSE(boxes[loose].body->IsAwake());
    EXPECT_TRUE(boxes[a].body->IsAwake());
    EXPECT_TRUE(boxes[b].body->IsAwake());

    for (int16_t i : {loose, a, b}) boxes[i].body->SetAwake(false);
    WakeUpAll();
    for (int16_t i : {loose, a, b}) EXPECT_TRUE(boxes[i].body->IsAwake());
}

// Only rows 0..271 are recomposed unless asked, or the stylus was last on the menu bar.
TEST_F(WorldTest, RefreshLimits) {
    struct Case {
        uint8_t full;
        int16_t stylus_y;
        int16_t bottom;
    };
    for (Case c : {Case{0, 272, 271}, Case{0, 273, 319}, Case{0, 0, 271}, Case{1, 100, 319}, Case{1, 300, 319}}) {
        Stylus.y = c.stylus_y;
        UpdateAll(c.full);
        SCOPED_TRACE(testing::Message() << "full " << (int)c.full << ", stylus y " << c.stylus_y);
        EXPECT_EQ(zb_refreshlimits.x1, 0);
        EXPECT_EQ(zb_refreshlimits.y1, 0);
        EXPECT_EQ(zb_refreshlimits.x2, 239);
        EXPECT_EQ(zb_refreshlimits.y2, c.bottom);
    }
}

// The whole program on the headless platform: the frame-end hook plays the user.
struct LoopScript {
    int32_t refreshes;   // refreshes so far, the start-up one included
    int32_t act_after;   // the refresh after which the user acts
    bool close;          // close the window instead of pressing the exit button
};
LoopScript loop;

void OnFrameEnd() {
    loop.refreshes++;
    if (loop.refreshes == 200) {  // a loop that never ends still ends the test
        PlatformEvent close = {};
        close.type = PLATFORM_CLOSE;
        Headless_PushEvent(close);
    }
    if (loop.refreshes != loop.act_after) return;
    PlatformEvent event = {};
    event.type = loop.close ? PLATFORM_CLOSE : PLATFORM_STYLUS_DOWN;
    event.x = 227;  // the exit button in the top-right corner
    event.y = 13;
    Headless_PushEvent(event);
    boxes[boxindex[1]].state = 2;  // the ground goes in the next update pass
}

// Leaving the loop: the pass in which the press (or the close) arrives still runs
// its tools and its update, and no pass runs after it.
TEST(MainLoop, EndsAfterThePassThatSeesTheExitPressOrTheClose) {
    for (bool close : {false, true}) {
        SCOPED_TRACE(close ? "window closed" : "exit button");
        Headless_Reset();
        loop = {0, 5, close};
        Headless_SetFrameEndHook(OnFrameEnd);
        EXPECT_EQ(ZB_ShellMain(AppMain), 0);
        Headless_SetFrameEndHook(nullptr);

        EXPECT_EQ(loop.refreshes, 6);
        EXPECT_EQ(nboxes, 1);  // the ground was destroyed in the last pass
        EXPECT_EQ(Box2D_Stuff.world, nullptr);  // and the world torn down at exit
        EXPECT_EQ(zb_quit, close ? 1 : 0);
    }
}

}  // namespace

namespace {

// The whole program left alone: every pass costs one 33 ms frame slot, spent in 1 ms
// sleeps until 2 ms remain and then in polls (the headless clock moves 1 ms at each
// sleep and at each poll that finds nothing), so nothing else waits or spins.
struct IdleProbe {
    int32_t refreshes;
    uint32_t ticks, sleeps, polls;  // at the refresh that starts the measure
    uint32_t dticks, dsleeps, dpolls;
};
IdleProbe idle;

void ProbeIdleFrame() {
    idle.refreshes++;
    if (idle.refreshes == 10) {
        idle.ticks = Platform_Ticks();
        idle.sleeps = Headless_SleepCount();
        idle.polls = Headless_PollCount();
    }
    if (idle.refreshes != 70) return;
    idle.dticks = Platform_Ticks() - idle.ticks;
    idle.dsleeps = Headless_SleepCount() - idle.sleeps;
    idle.dpolls = Headless_PollCount() - idle.polls;
    PlatformEvent close = {};
    close.type = PLATFORM_CLOSE;
    Headless_PushEvent(close);
}

TEST(MainLoop, IdlePassesTakeTheirFrameSlotAndNoMore) {
    Headless_Reset();
    idle = {};
    Headless_SetFrameEndHook(ProbeIdleFrame);
    EXPECT_EQ(ZB_ShellMain(AppMain), 0);
    Headless_SetFrameEndHook(nullptr);
    EXPECT_EQ(idle.refreshes, 71);  // the pass that takes the close still ends its frame
    EXPECT_EQ(idle.dticks, 60u * 33);
    EXPECT_EQ(idle.dsleeps, 60u * 15);
    EXPECT_EQ(idle.dpolls, 60u * 18);
}

}  // namespace
