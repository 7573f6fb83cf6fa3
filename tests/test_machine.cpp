// Motors, springs, ropes and welds: each made by its tool on every object kind and on
// the ground or the background, through undo, files and deletion of either end; a
// motor's settings, a rope's slack and taut lengths, a spring's bounce.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "objects_fixture.h"

namespace {

// The dump's joint lines and the census, as text.
std::string Capture(void (*write)(FILE*)) {
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    write(out);
    fclose(out);
    std::string s(text, size);
    free(text);
    return s;
}

// The dump's joint lines with the objects named by list position, as a rebuilt scene
// names them (it gives its objects new indices).
std::string JointLines() {
    std::string all = Capture([](FILE* out) { Dump_Write(out, 0); });
    std::string text = all.substr(all.find("joints "));
    text = text.substr(0, text.find("undo "));
    std::string out;
    size_t at = 0;
    for (int r = -1; r < njoints; r++) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (r >= 0) {
            char kind[16];
            int row, a, b, n = 0;
            sscanf(line.c_str(), "joint %d %15s %d %d %n", &row, kind, &a, &b, &n);
            int pa = -1, pb = -1;
            for (int p = 0; p < nboxes; p++) {
                if (boxindex[p] == a) pa = p;
                if (boxindex[p] == b) pb = p;
            }
            line = "joint " + std::to_string(row) + " " + kind + " @" + std::to_string(pa) + " @" +
                   std::to_string(pb) + " " + line.substr((size_t)n);
        }
        out += line + "\n";
    }
    return out;
}

std::string Census() { return Capture(Dump_Census); }

class MachineTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        InitUndo();
        Box2D_Stuff.playing = 0;
    }

    // One object of each kind, dynamic, centred at (x, y), about 30 pixels across.
    int16_t Make(uint8_t kind, int16_t x, int16_t y) {
        static const offset_type square[4] = {{-15, -15}, {15, -15}, {15, 15}, {-15, 15}};
        b2World* world = Box2D_Stuff.world;
        int16_t i = kind == KIND_BOX      ? Phy_CreateBox(world, 1, x, y, 15, 15)
                    : kind == KIND_CIRCLE ? Phy_CreateCircle(world, 1, x, y, 15)
                                          : Phy_CreatePolygon(world, 1, x, y, 4, square, 0.0f);
        EXPECT_GE(i, 0);
        UpdateAll(0);
        return i;
    }

    // The file image of the live scene, and the scene rebuilt from it.
    std::vector<uint8_t> Image() {
        EXPECT_EQ(Save_CaptureScene(), 1);
        std::vector<uint8_t> image(Save_FileSize(&save));
        Save_Encode(&save, image.data());
        Save_Free(&save);
        return image;
    }
};

const uint8_t kObjectKinds[] = {KIND_BOX, KIND_CIRCLE, KIND_POLYGON};
const char* const kObjectNames[] = {"box", "circle", "polygon"};

// Every joint kind on every object kind, to the ground and to the background: made by
// its tool, counted, saved as version 2 and loaded the same, undone and redone, and
// gone with either end.
TEST_F(MachineTest, EveryKindJoinsEveryObjectToTheGroundOrTheBackground) {
    struct Case {
        const char* name;
        uint8_t kind;       // the joint made
        bool slide;         // drawn from the object (else tapped)
        bool ground;        // its other end the ground (else the background)
        const char* census; // its census line
    };
    const Case cases[] = {
        {"spring to the ground", JOINT_SPRING, true, true, "spring 1\n"},
        {"spring to the background", JOINT_SPRING, true, false, "spring 1\n"},
        {"rope to the ground", JOINT_ROPE, true, true, "rope 1\n"},
        {"rope to the background", JOINT_ROPE, true, false, "rope 1\n"},
        {"weld to the ground", JOINT_WELD, false, true, "weld 1\n"},
        {"weld to the background", JOINT_WELD, false, false, "weld 1\n"},
    };
    for (const Case& c : cases) {
        for (int k = 0; k < 3; k++) {
            SCOPED_TRACE(std::string(c.name) + " on a " + kObjectNames[k]);
            Restart();
            InitUndo();
            Box2D_Stuff.playing = 0;
            int16_t ground = boxindex[1];
            // The object overlaps the ground's top (y 260) between y 248 and 262.
            int16_t object = Make(kObjectKinds[k], 100, 247);
            Undo_Save();
            if (c.kind == JOINT_WELD)
                Tap(Gui_PlotWeld, 100, c.ground ? 261 : 240);
            else
                Gesture(c.kind == JOINT_SPRING ? Gui_PlotSpring : Gui_PlotRope, 100, 240,
                        {{100, 250}, c.ground ? std::pair<int16_t, int16_t>{100, 266} : std::pair<int16_t, int16_t>{100, 150}});
            ASSERT_EQ(njoints, 1);
            const joint_type& j = joints[0];
            EXPECT_EQ(j.kind, c.kind);
            int16_t other = c.ground ? ground : boxindex[0];
            EXPECT_TRUE((j.obj1 == object && j.obj2 == other) || (j.obj1 == other && j.obj2 == object));
            EXPECT_EQ(Census(), std::string("box ") + (k == 0 ? "2" : "1") + "\n" +
                                    (k == 1 ? "circle 1\n" : k == 2 ? "polygon 1\n" : "") + c.census);
            Undo_Save();
            const std::string made = JointLines();

            // Undone, the joint goes; redone, it comes back as it was. (The first undo
            // keeps the present as the redo target and restores the same scene.)
            Undo_Undo();
            Undo_Undo();
            EXPECT_EQ(njoints, 0);
            Undo_Redo();
            UpdateAll(0);
            EXPECT_EQ(JointLines(), made);

            // Saved as version 2, and loaded back as it was.
            std::vector<uint8_t> image = Image();
            EXPECT_EQ(image[0], 2);
            ClearAll();
            UpdateAll(1);
            ASSERT_EQ(njoints, 0);
            ASSERT_EQ(Save_OpenScene(image.data(), image.size()), 1);
            UpdateAll(0);
            EXPECT_EQ(JointLines(), made);

            // Either end deleted takes the joint with it (the background stays).
            for (bool object_end : {true, false}) {
                if (!object_end && !c.ground) continue;
                ASSERT_EQ(Save_OpenScene(image.data(), image.size()), 1);
                UpdateAll(0);
                ASSERT_EQ(njoints, 1);
                boxes[object_end ? boxindex[nboxes - 1] : boxindex[1]].state = 2;
                UpdateAll(0);
                EXPECT_EQ(njoints, 0) << (object_end ? "the object" : "the ground");
            }
        }
    }
}

// The motor tool cycles a pin off, slow, fast, slow backwards, fast backwards, off; each
// tap an undo step, undone and redone setting by setting, on every object kind and on
// a pin to the background.
TEST_F(MachineTest, MotorCyclesItsSettingsAndUndoStepsThroughThem) {
    const int8_t cycle[] = {1, 2, -1, -2, 0, 1};
    const float speed[] = {MOTOR_SLOW, MOTOR_FAST, -MOTOR_SLOW, -MOTOR_FAST, 0.0f, MOTOR_SLOW};
    for (int k = 0; k < 3; k++) {
        for (bool background : {false, true}) {
            SCOPED_TRACE(std::string(kObjectNames[k]) + (background ? " on the background" : " on the ground"));
            Restart();
            Box2D_Stuff.playing = 0;
            Make(kObjectKinds[k], 100, 247);
            int16_t y = background ? 240 : 261;
            Tap(Gui_PlotJoint, 100, y);
            ASSERT_EQ(njoints, 1);
            EXPECT_EQ(Census().find("pin 1\n") != std::string::npos, true);
            Undo_Save();
            b2RevoluteJoint* pin = (b2RevoluteJoint*)joints[0].joint;
            for (size_t s = 0; s < sizeof cycle; s++) {
                Tap(Gui_PlotMotor, 100, y);
                Undo_Save();
                pin = (b2RevoluteJoint*)joints[0].joint;
                EXPECT_EQ(joints[0].motor, cycle[s]) << s;
                EXPECT_EQ(pin->IsMotorEnabled(), cycle[s] != 0) << s;
                if (cycle[s] != 0) EXPECT_EQ(pin->GetMotorSpeed(), speed[s]) << s;
                EXPECT_EQ(Census().find(cycle[s] != 0 ? "motor 1\n" : "pin 1\n") != std::string::npos, true) << s;
            }
            // Back through every setting to the pin without a motor, and forward again.
            // (The first undo keeps the present as the redo target: the same setting.)
            const int last = (int)sizeof cycle - 1;
            for (int s = last; s >= -1; s--) {
                Undo_Undo();
                if (s == last) Undo_Undo();
                UpdateAll(0);
                ASSERT_EQ(njoints, 1);
                int8_t want = s > 0 ? cycle[s - 1] : 0;
                EXPECT_EQ(joints[0].motor, want) << s;
                EXPECT_EQ(((b2RevoluteJoint*)joints[0].joint)->IsMotorEnabled(), want != 0) << s;
                if (s == 0) break;
            }
            for (size_t s = 0; s < sizeof cycle; s++) {
                Undo_Redo();
                EXPECT_EQ(joints[0].motor, cycle[s]) << s;
                EXPECT_EQ(Census().find(cycle[s] != 0 ? "motor 1\n" : "pin 1\n") != std::string::npos, true) << s;
            }
        }
    }
}

// A motor drives its object and shows which way: clockwise on the screen for 1 and 2.
TEST_F(MachineTest, MotorTurnsTheWheelTheWayItsArrowShows) {
    for (int8_t setting : {1, 2, -1, -2}) {
        SCOPED_TRACE(setting);
        Restart();
        int16_t wheel = Make(KIND_CIRCLE, 120, 150);
        Tap(Gui_PlotJoint, 120, 150);  // to the background at its centre
        ASSERT_EQ(njoints, 1);
        joints[0].motor = setting;
        Motor_Apply((b2RevoluteJoint*)joints[0].joint, setting);
        Box2D_Stuff.playing = 1;
        Idle(30);
        float turn = boxes[wheel].body->GetAngularVelocity();
        float want = setting == 1 || setting == -1 ? MOTOR_SLOW : MOTOR_FAST;
        EXPECT_NEAR(turn, setting > 0 ? want : -want, 0.05f);
        // The arrow: green lines around the pin, its heads one or two.
        std::vector<Drawn> green = OfColour(Layer3(), 0x07E0);
        EXPECT_EQ(green.size(), setting == 2 || setting == -2 ? 12u : 10u);
        for (const Drawn& d : green) EXPECT_LE(std::hypot(d.x1 - 120, d.y1 - 150), 12.0);
    }
}

// A rope is taut at its drawn length at most, and slack, drawn sagging, when shorter.
TEST_F(MachineTest, RopeHoldsAtMostItsLengthAndSagsWhenSlack) {
    int16_t ball = Make(KIND_CIRCLE, 120, 160);
    Gesture(Gui_PlotRope, 120, 160, {{120, 140}, {120, 100}});  // 60 px up to the background
    ASSERT_EQ(njoints, 1);
    b2DistanceJoint* rope = (b2DistanceJoint*)joints[0].joint;
    EXPECT_NEAR(rope->GetMaxLength() * 20.0f, 60.0f, 0.01f);

    // Pulled down by gravity and swung sideways, it never stretches.
    Box2D_Stuff.playing = 1;
    boxes[ball].body->SetLinearVelocity(b2Vec2(4.0f, 0.0f));
    for (int f = 0; f < 60; f++) {
        Idle();
        EXPECT_LE(rope->GetCurrentLength() * 20.0f, 60.5f) << f;
    }
    // Taut, it is drawn straight: every ochre line on the line through the ends.
    Box2D_Stuff.playing = 0;
    SetObjectPos((uint16_t)ball, 120, 160);
    Idle();
    for (const Drawn& d : OfColour(Layer3(), 0xCC40)) {
        EXPECT_NEAR(d.x1, 120, 1);
        EXPECT_NEAR(d.x2, 120, 1);
    }
    // Lifted to 20 px under its anchor, it is slack: it sags below both ends.
    SetObjectPos((uint16_t)ball, 140, 100);
    Idle();
    int lowest = 0;
    for (const Drawn& d : OfColour(Layer3(), 0xCC40)) lowest = std::max({lowest, d.y1, d.y2});
    EXPECT_GT(lowest, 100 + 10);
    // Playing, the ball falls freely until the rope is taut again.
    Box2D_Stuff.playing = 1;
    Idle(3);
    EXPECT_GT(boxes[ball].body->GetLinearVelocity().y, 0.25f);  // 3 frames of 3 m/s^2
    EXPECT_LT(rope->GetCurrentLength() * 20.0f, 59.0f);
}

// A weight hanging on a spring, pulled 20 pixels down and let go, bounces: its period
// is near the spring's 1 Hz (30 frames) and it bounces visibly for a few periods.
TEST_F(MachineTest, SpringBouncesWithItsPeriod) {
    for (int k = 0; k < 3; k++) {
        SCOPED_TRACE(kObjectNames[k]);
        Restart();
        int16_t weight = Make(kObjectKinds[k], 120, 150);
        Gesture(Gui_PlotSpring, 120, 150, {{120, 130}, {120, 100}});
        ASSERT_EQ(njoints, 1);
        SetObjectPos((uint16_t)weight, 120, 170);
        Box2D_Stuff.playing = 1;
        std::vector<float> y;
        for (int f = 0; f < 120; f++) {
            Idle();
            y.push_back(boxes[weight].body->GetPosition().y * 20.0f);
        }
        std::vector<int> peaks;  // the lowest points of its bounces
        for (int f = 1; f + 1 < (int)y.size(); f++)
            if (y[f] > y[f - 1] && y[f] >= y[f + 1]) peaks.push_back(f);
        ASSERT_GE(peaks.size(), 3u);
        for (size_t p = 1; p < 3; p++) {
            EXPECT_GE(peaks[p] - peaks[p - 1], 27);
            EXPECT_LE(peaks[p] - peaks[p - 1], 33);
        }
        EXPECT_GT(y[peaks[1]] - *std::min_element(y.begin() + peaks[0], y.begin() + peaks[1]), 5.0f);  // visible
    }
}

// A weld holds two objects at their angle and distance however they are thrown.
TEST_F(MachineTest, WeldHoldsBothRigidly) {
    int16_t a = Make(KIND_BOX, 100, 100);
    int16_t b = Make(KIND_POLYGON, 125, 110);
    Tap(Gui_PlotWeld, 112, 105);
    ASSERT_EQ(njoints, 1);
    EXPECT_EQ(joints[0].kind, JOINT_WELD);
    float angle = boxes[b].body->GetAngle() - boxes[a].body->GetAngle();
    float distance = b2Distance(boxes[a].body->GetPosition(), boxes[b].body->GetPosition());
    boxes[a].body->SetAngularVelocity(6.0f);
    Box2D_Stuff.playing = 1;
    for (int f = 0; f < 40; f++) {
        Idle();
        EXPECT_NEAR(boxes[b].body->GetAngle() - boxes[a].body->GetAngle(), angle, 0.02f) << f;
        EXPECT_NEAR(b2Distance(boxes[a].body->GetPosition(), boxes[b].body->GetPosition()), distance, 0.02f) << f;
    }
}

// The machine tools make nothing from a tap on empty space or a tap of a spring or a
// rope, and the motor tool changes nothing but pins.
TEST_F(MachineTest, ToolsMakeNothingWhereThereIsNothingToJoin) {
    Make(KIND_BOX, 100, 100);
    Tap(Gui_PlotWeld, 200, 50);
    Tap(Gui_PlotSpring, 100, 100);
    Tap(Gui_PlotRope, 100, 100);
    Gesture(Gui_PlotSpring, 200, 50, {{200, 100}});
    EXPECT_EQ(njoints, 0);
    Gesture(Gui_PlotRope, 100, 100, {{100, 130}, {100, 160}});
    ASSERT_EQ(njoints, 1);
    const std::string before = JointLines();
    Tap(Gui_PlotMotor, 100, 100);  // the rope's first end
    Tap(Gui_PlotMotor, 100, 160);
    EXPECT_EQ(JointLines(), before);
}

// A joined object moved (paused) takes its joints along; its clone comes without them.
TEST_F(MachineTest, JointsMoveWithTheirObjectAndStayBehindWhenItIsCloned) {
    int16_t a = Make(KIND_POLYGON, 100, 150);
    Gesture(Gui_PlotSpring, 100, 150, {{100, 130}, {100, 100}});
    Tap(Gui_PlotWeld, 100, 160);
    ASSERT_EQ(njoints, 2);
    Gesture(Gui_CheckMove, 100, 150, {{120, 150}, {140, 170}});
    Idle();
    EXPECT_NEAR(joints[0].joint->GetAnchorA().x * 20.0f, 140.0f, 0.5f);  // the spring's end on the object
    EXPECT_NEAR(joints[0].joint->GetAnchorA().y * 20.0f, 170.0f, 0.5f);
    EXPECT_NEAR(joints[0].joint->GetAnchorB().y * 20.0f, 100.0f, 0.5f);  // its end on the background
    EXPECT_NEAR(joints[1].joint->GetAnchorB().x * 20.0f, 140.0f, 0.5f);  // the weld on the object
    EXPECT_NEAR(joints[1].joint->GetAnchorB().y * 20.0f, 180.0f, 0.5f);
    int32_t before = nboxes;
    Gesture(Gui_PlotClone, 140, 170, {{180, 120}, {200, 100}});
    EXPECT_EQ(nboxes, before + 1);
    EXPECT_EQ(njoints, 2);
    EXPECT_EQ(boxes[Last()].jointcount, 0);
    EXPECT_NEAR(boxes[a].x, 140, 1);
}

// A damaged file refused while a machine stands leaves every joint as it was.
TEST_F(MachineTest, RefusedFileLeavesTheJointsAsTheyWere) {
    Make(KIND_CIRCLE, 60, 150);
    Tap(Gui_PlotJoint, 60, 150);
    Tap(Gui_PlotMotor, 60, 150);
    Make(KIND_BOX, 150, 150);
    Gesture(Gui_PlotSpring, 150, 150, {{150, 120}, {150, 80}});
    std::vector<uint8_t> image = Image();
    ASSERT_EQ(image[0], 2);
    const std::string before = JointLines();
    ASSERT_EQ(njoints, 2);
    // The last record is the spring's: its stiffness at 4 + 12 + 16 + 4 from its start.
    size_t spring = image.size() - 36;
    std::vector<uint8_t> bad = image;
    float negative = -5.0f;
    memcpy(&bad[spring + 4 + 24], &negative, 4);
    EXPECT_EQ(Save_OpenScene(bad.data(), bad.size()), 0);
    EXPECT_EQ(JointLines(), before);
    EXPECT_EQ(Save_OpenScene(image.data(), image.size()), 1);
}

}  // namespace
