// Time: a scene takes the same path at every speed and by single steps, slow motion
// draws objects between their last two states without touching the bodies, and the
// speed and step buttons and keys do what they say.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app.h"
#include "headless/headless.h"
#include "objects_fixture.h"
#include "support/support.h"

namespace {

struct Point {
    int16_t x, y;
};
const Point kSpeed = {210, 308}, kStep = {230, 308}, kAway = {100, 100};

// One body's whole state, compared bit for bit.
struct BodyState {
    float x, y, angle, vx, vy, w;
    bool operator==(const BodyState& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};

std::ostream& operator<<(std::ostream& os, const BodyState& s) {
    return os << "(" << s.x << ", " << s.y << ", " << s.angle << " | " << s.vx << ", " << s.vy << ", " << s.w << ")";
}

struct WorldState {
    std::vector<BodyState> bodies;
    int32_t objects;
    int joints;
    bool operator==(const WorldState&) const = default;
};

WorldState Capture() {
    WorldState s{{}, nboxes, njoints};
    for (int32_t p = 0; p < nboxes; p++) {
        const b2Body* b = boxes[boxindex[p]].body;
        s.bodies.push_back({b->GetPosition().x, b->GetPosition().y, b->GetAngle(), b->GetLinearVelocity().x,
                            b->GetLinearVelocity().y, b->GetAngularVelocity()});
    }
    return s;
}

std::ostream& operator<<(std::ostream& os, const WorldState& s) {
    os << s.objects << " objects, " << s.joints << " joints:";
    for (const BodyState& b : s.bodies) os << " " << b;
    return os;
}

box_savetype Box(float x, float y, float w, float h, float vx = 0.0f) {
    return {0, 1, x, y, w, h, 0.0f, vx, 0.0f, 0.0f};
}
box_savetype Ball(float x, float y, float r) {
    return {1, 1, x, y, r, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
}
joint_savetype Rod(int16_t a, int16_t b, b2Vec2 at1, b2Vec2 at2) {
    return {1, a, b, at1, at2};
}
joint_savetype Pin(int16_t a, int16_t b, b2Vec2 at) {
    return {0, a, b, at, b2Vec2(0.0f, 0.0f)};
}

// Scenes that play for a while. Record 0 stands for the anchor; 1 is the ground.
struct Scene {
    const char* name;
    std::vector<box_savetype> boxes;
    std::vector<joint_savetype> joints;
};

const box_savetype kGround = {0, 0, 120.0f, 264.0f, 200.0f, 4.0f, 0, 0, 0, 0};

std::vector<Scene> Scenes() {
    return {
        // Boxes falling onto each other and the ground, a ball bouncing off them.
        {"pile", {{}, kGround, Box(100, 100, 20, 10), Box(110, 40, 12, 12), Ball(130, 10, 9), Box(60, 200, 30, 8)}, {}},
        // A pendulum on a pin and a chain of rods.
        {"pendulum",
         {{}, kGround, Box(160, 60, 40, 4), Ball(40, 120, 10), Ball(80, 120, 10)},
         {Pin(0, 2, {6.0f, 3.0f}), Rod(0, 3, {2.0f, 3.0f}, {2.0f, 6.0f}), Rod(3, 4, {2.0f, 6.0f}, {4.0f, 6.0f})}},
        // A box flies out of the field sideways, pulling at a second one that hangs from
        // the background by a rod: their rod goes with the first box after the same
        // number of steps at every speed, and from then on the second one swings back.
        {"leaving",
         {{}, kGround, Box(1300, 100, 5, 5, 10.0f), Box(1240, 100, 5, 5)},
         {Rod(2, 3, {65.0f, 5.0f}, {62.0f, 5.0f}), Rod(0, 3, {64.0f, 2.0f}, {62.0f, 5.0f})}},
    };
}

class TimeTest : public ::testing::Test {
protected:
    void SetUp() override { Start(); }

    // A fresh world each time: Box2D's own tables keep traces of earlier scenes, so
    // paths are compared only between worlds with the same past.
    void Start() {
        Test_StartWorld(&listener);
        Gui_InitSprites();
        InitUndo();
        stylusheld = 0;
        load_used = 0;
        PadInfo = {};
        ZB_UpdateInput();
        ASSERT_NE(zb_sprites[44], nullptr) << "the time buttons did not decode";
    }

    void Load(const Scene& scene) {
        ASSERT_EQ(Save_RestoreScene(60, (int32_t)scene.boxes.size(), scene.boxes.data(),
                                    (int32_t)scene.joints.size(), scene.joints.data()),
                  1);
    }

    // One pass of the main loop after the input update of the refresh before it.
    void Pass(bool held = false, Point at = kAway) {
        stylusheld = held;
        stylusx = at.x;
        stylusy = at.y;
        stylusmove = 1;
        ZB_UpdateInput();
        AppPass();
    }
    void Tap(Point at) {
        Pass(true, at);
        Pass(false, at);
    }
    void Key(uint8_t ZB_PadKeys::*key) {
        PadInfo.*key = 1;
        Pass();
        PadInfo.*key = 0;
        Pass();
    }

    MyDestructionListener listener;
};

// ---------------------------------------------------------------------------------
// The same path at every speed
// ---------------------------------------------------------------------------------

TEST_F(TimeTest, StatesAfterNStepsAreEqualAtEverySpeedAndBySingleSteps) {
    const int kSteps = 40;
    struct Way {
        const char* name;
        uint8_t speed;
        int passes;  // passes of the main loop for kSteps steps
        bool single; // paused, one step request a pass
    };
    const Way ways[] = {
        {"1/2", TIME_HALF, 2 * kSteps, false},
        {"1/4", TIME_QUARTER, 4 * kSteps, false},
        {"2x", TIME_DOUBLE, kSteps / 2, false},
        {"single steps", TIME_NORMAL, kSteps, true},
    };
    for (const Scene& scene : Scenes()) {
        SCOPED_TRACE(scene.name);
        Start();
        Load(scene);
        for (int k = 0; k < kSteps; k++) Pass();
        const WorldState normal = Capture();
        ASSERT_GT(normal.objects, 2);

        for (const Way& way : ways) {
            SCOPED_TRACE(way.name);
            Start();
            Load(scene);
            Time_SetSpeed(way.speed);
            if (way.single) Gui_SetPlaying(0);
            for (int k = 0; k < way.passes; k++) {
                if (way.single) Time_Step();
                Pass();
            }
            EXPECT_EQ(Capture(), normal);
        }
    }
}

TEST_F(TimeTest, TheLeavingBoxGoesAndTakesItsRodAlong) {
    Load(Scenes()[2]);
    Time_SetSpeed(TIME_QUARTER);
    for (int k = 0; k < 4 * 40; k++) Pass();
    EXPECT_EQ(nboxes, 3) << "the towing box has left the field";
    EXPECT_EQ(njoints, 1);
}

// ---------------------------------------------------------------------------------
// The picture between two slow steps
// ---------------------------------------------------------------------------------

TEST_F(TimeTest, SlowMotionDrawsBetweenTheLastTwoStatesAndLeavesTheBodies) {
    Load(Scenes()[1]);
    for (int k = 0; k < 10; k++) Pass();
    Time_SetSpeed(TIME_QUARTER);
    const int16_t ball = boxindex[4];  // hangs from the other ball by a rod
    const int32_t rodend = 257 + 2 * joints[2].id;
    ASSERT_EQ(joints[2].kind, JOINT_ROD);

    Pass();  // the step
    b2Body* body = boxes[ball].body;
    const b2Vec2 after = body->GetPosition();
    std::vector<int32_t> drawn;
    for (int k = 0; k < 4; k++) {
        if (k > 0) Pass();
        EXPECT_EQ(body->GetPosition().x, after.x) << "no pass but the step moves the body";
        EXPECT_EQ(body->GetPosition().y, after.y);
        drawn.push_back(boxes[ball].y);
        // The rod stays on the ball as the picture shows it.
        EXPECT_NEAR(zb_sprites[rodend]->x, boxes[ball].x, 1);
        EXPECT_NEAR(zb_sprites[rodend]->y, boxes[ball].y, 1);
    }
    // The ball falls: the picture goes down towards the state after the step, which it
    // shows in the last pass before the next step.
    EXPECT_LT(drawn[0], drawn[3]);
    for (int k = 1; k < 4; k++) EXPECT_LE(drawn[k - 1], drawn[k]);
    EXPECT_EQ(drawn[3], MetresToPixels(after.y));
}

TEST_F(TimeTest, TwiceTheSpeedDrawsEachObjectOnce) {
    Load(Scenes()[1]);
    Pass();
    const size_t normal = Layer3().size();
    Time_SetSpeed(TIME_DOUBLE);
    Pass();
    EXPECT_EQ(Layer3().size(), normal);
}

TEST_F(TimeTest, AnObjectDrawnBetweenStepsIsShownWhereItIs) {
    Load(Scenes()[0]);
    Time_SetSpeed(TIME_QUARTER);
    Pass();  // a step; the next passes draw between states
    const int16_t box = boxindex[2];
    SetObjectPos((uint16_t)box, 50, 50);  // a tool puts it elsewhere
    Pass();
    EXPECT_EQ(boxes[box].x, 50);
    EXPECT_EQ(boxes[box].y, 50);
}

// ---------------------------------------------------------------------------------
// Buttons and keys
// ---------------------------------------------------------------------------------

TEST_F(TimeTest, TheSpeedButtonCyclesAndShowsTheSpeedWhileNotNormal) {
    struct Expected {
        uint8_t speed;
        int16_t frame;  // of the speed button; the step button's is 8 at normal speed, else 10
    };
    const Expected cycle[] = {{TIME_HALF, 2}, {TIME_QUARTER, 4}, {TIME_DOUBLE, 6}, {TIME_NORMAL, 0}};
    EXPECT_EQ(zb_sprites[44]->frame, 0);
    EXPECT_EQ(zb_sprites[45]->frame, 8);
    for (const Expected& e : cycle) {
        Pass(true, kSpeed);
        EXPECT_EQ(zb_sprites[44]->frame, e.frame + 1) << "pressed while held";
        Pass(false, kSpeed);
        EXPECT_EQ(time_speed, e.speed);
        EXPECT_EQ(zb_sprites[44]->frame, e.frame);
        EXPECT_EQ(zb_sprites[45]->frame, e.speed == TIME_NORMAL ? 8 : 10);
    }
    EXPECT_EQ(undo.pos, 0) << "a tap on the bar is no edit";
}

TEST_F(TimeTest, TheStepButtonPausesThenStepsOnceATap) {
    Load(Scenes()[0]);
    Tap(kStep);
    EXPECT_EQ(Box2D_Stuff.playing, 0);
    const WorldState paused = Capture();
    for (int k = 0; k < 5; k++) Pass();
    EXPECT_EQ(Capture(), paused);

    // One tap, one step: the world one normal pass makes from the same start.
    Tap(kStep);
    const WorldState stepped = Capture();
    EXPECT_NE(stepped, paused);
    Start();
    Load(Scenes()[0]);
    Pass();
    EXPECT_EQ(Capture(), stepped);
}

TEST_F(TimeTest, KeysShiftTheSpeedWithinItsRangeAndStep) {
    struct Case {
        uint8_t ZB_PadKeys::*key;
        uint8_t from, to;
    };
    const Case cases[] = {
        {&ZB_PadKeys::up, TIME_NORMAL, TIME_DOUBLE},   {&ZB_PadKeys::up, TIME_DOUBLE, TIME_DOUBLE},
        {&ZB_PadKeys::up, TIME_QUARTER, TIME_HALF},    {&ZB_PadKeys::down, TIME_NORMAL, TIME_HALF},
        {&ZB_PadKeys::down, TIME_HALF, TIME_QUARTER},  {&ZB_PadKeys::down, TIME_QUARTER, TIME_QUARTER},
        {&ZB_PadKeys::down, TIME_DOUBLE, TIME_NORMAL},
    };
    for (const Case& c : cases) {
        Time_SetSpeed(c.from);
        Key(c.key);
        EXPECT_EQ(time_speed, c.to) << (int)c.from;
    }
    Key(&ZB_PadKeys::right);
    EXPECT_EQ(Box2D_Stuff.playing, 0) << "Right pauses a playing world first";
}

TEST_F(TimeTest, HeldButtonsAreDescribed) {
    struct Case {
        Point at;
        const char* title;
    };
    for (const Case& c : {Case{kSpeed, "Speed"}, Case{kStep, "Single Step"}}) {
        for (int k = 0; k < 17; k++) Pass(true, c.at);
        const ZB_Text& title = ZB_TextSlot[1][0];
        std::string shown;
        for (int32_t k = 0; k < title.count; k++) shown += (char)title.letters[k].c;
        EXPECT_EQ(shown, c.title);
        EXPECT_EQ(description_vecto->alpha, 32);
        Pass(false, c.at);
    }
}

}  // namespace
