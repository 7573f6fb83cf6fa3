// The pin and rod tool, its centre mode, the pins on screen, and the delete tool on
// joints.
#include "objects_fixture.h"

namespace {

// Drives the joint tool and the delete tool with simulated touches, then checks four views of the
// outcome against each other: the joints table, the per-object joint counts, the Box2D world and
// the pin sprites. Boxes are placed first, a touch sequence runs through the tool, and the checks
// read row 0 upwards of the table. Positions are in screen pixels while Box2D works in metres, so
// anchors are scaled by 20 before comparing. The helpers index the table directly, so a case
// asserts njoints before it relies on a row.
class JointTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Box2D_Stuff.playing = 0;  // nothing moves unless a case plays
    }
    // Here w and h are half extents: a box at x 100 with w 20 covers x 80 to 120. The touch points
    // in the cases below depend on this.
    int16_t Box(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t dynamic = 1) {
        int16_t i = Phy_CreateBox(Box2D_Stuff.world, dynamic, x, y, w, h);
        Phy_UpdateBox((uint8_t)i);
        return i;
    }
    // The cast is unchecked, so the row must hold a live JOINT_PIN; on a rod the result would be
    // undefined. Rod() has the same condition the other way round.
    b2RevoluteJoint* Pin(int r) { return static_cast<b2RevoluteJoint*>(joints[r].joint); }
    b2DistanceJoint* Rod(int r) { return static_cast<b2DistanceJoint*>(joints[r].joint); }
    // Each joint owns two neighbouring sprite slots from 256 on, so id 3 has 262 and 263. The slot
    // follows the joint's id, not its row, because rows shift when an earlier joint is deleted.
    // Fetch the pointer before a deletion, since afterwards row r may name another joint.
    ZB_SpriteObject* Sprite(int r, int second = 0) { return zb_sprites[256 + 2 * joints[r].id + second]; }
};

// 20 pixels make one metre.
b2Vec2 Pixels(b2Vec2 metres) { return b2Vec2(metres.x * 20, metres.y * 20); }

void ExpectNear(b2Vec2 got, float x, float y) {
    EXPECT_NEAR(got.x, x, 1e-3f);
    EXPECT_NEAR(got.y, y, 1e-3f);
}

// ---------------------------------------------------------------------------------
// Pins
// ---------------------------------------------------------------------------------

TEST_F(JointTest, TapOnTwoOverlappingObjectsPinsThemTogether) {
    // The boxes cover x 80 to 120 and 105 to 145, so the tap at x 110 lies in their shared strip.
    int16_t x = Box(100, 100, 20, 20);
    int16_t y = Box(125, 100, 20, 20);
    Tap(Gui_PlotJoint, 110, 100);
    // Fatal on purpose: with no joint made, the reads of joints[0] below would be meaningless.
    ASSERT_EQ(njoints, 1);
    const joint_type& j = joints[0];
    EXPECT_EQ(j.state, 1);
    EXPECT_EQ(j.obj1, x);
    EXPECT_EQ(j.obj2, y);
    EXPECT_EQ(j.id, 0);
    EXPECT_EQ(j.kind, JOINT_PIN);
    ASSERT_NE(j.joint, nullptr);
    EXPECT_EQ(Pin(0)->GetBodyA(), boxes[x].body);
    EXPECT_EQ(Pin(0)->GetBodyB(), boxes[y].body);
    // The pinned boxes overlap; if they still collided, the contact would push them apart against
    // the pin.
    EXPECT_FALSE(Pin(0)->GetCollideConnected());
    EXPECT_FALSE(Pin(0)->IsLimitEnabled());
    EXPECT_FALSE(Pin(0)->IsMotorEnabled());
    EXPECT_EQ(Pin(0)->GetUserData().pointer, 0u);
    ExpectNear(Pixels(Pin(0)->GetAnchorA()), 110, 100);
    ExpectNear(Pixels(Pin(0)->GetAnchorB()), 110, 100);
    EXPECT_EQ(boxes[x].jointcount, 1);
    EXPECT_EQ(boxes[y].jointcount, 1);
    // The pin picture at the tap, the tool leaving the press to the menu bar's say.
    ASSERT_NE(Sprite(0), nullptr);
    EXPECT_EQ(Sprite(0)->visible, 1);
    EXPECT_EQ(Sprite(0)->x, 110);
    EXPECT_EQ(Sprite(0)->y, 100);
    EXPECT_EQ(Sprite(0)->w, 8);
    EXPECT_EQ(Box2D_Stuff.owner, 0);
}

TEST_F(JointTest, TapOnOneObjectPinsItToTheBackground) {
    // Undoes the pause from SetUp, as this case needs gravity to act.
    Box2D_Stuff.playing = 1;
    int16_t x = Box(100, 100, 20, 10);
    // 15 pixels right of the centre, so the weight has a lever arm and the box must swing; pinned
    // at its centre it could hang still and the angle check would prove nothing.
    Tap(Gui_PlotJoint, 115, 100);
    ASSERT_EQ(njoints, 1);
    // boxindex[0] is the background. For a pin it is the first object and body A, which makes
    // anchor B the one on the moving box.
    EXPECT_EQ(joints[0].obj1, boxindex[0]);
    EXPECT_EQ(joints[0].obj2, x);
    EXPECT_EQ(Pin(0)->GetBodyA(), boxes[boxindex[0]].body);
    // It can only turn about the pin: after falling a while the pin is where it was.
    Idle(60);
    ExpectNear(Pixels(Pin(0)->GetAnchorB()), 115, 100);
    EXPECT_NE(boxes[x].angle, 0);
    EXPECT_EQ(Sprite(0)->x, 115);
    EXPECT_EQ(Sprite(0)->y, 100);
}

TEST_F(JointTest, PressesThatMakeNoJointOrAPinAtTheRelease) {
    int16_t x = Box(100, 100, 20, 20);
    Tap(Gui_PlotJoint, 200, 30);  // empty space
    EXPECT_EQ(njoints, 0);
    // The path and its end both miss the box, which covers 80 to 120 each way.
    Gesture(Gui_PlotJoint, 200, 30, {{150, 30}, {200, 200}});  // from and to empty space
    EXPECT_EQ(njoints, 0);
    // A slide from empty space of any length is a tap at the release.
    Gesture(Gui_PlotJoint, 200, 30, {{150, 60}, {90, 95}});
    // The start on empty space counts for nothing here: the pin belongs at the release point (90,
    // 95), which is inside the box.
    ASSERT_EQ(njoints, 1);
    ASSERT_EQ(joints[0].kind, JOINT_PIN);
    ASSERT_NE(joints[0].joint, nullptr);
    EXPECT_EQ(joints[0].obj1, boxindex[0]);
    EXPECT_EQ(joints[0].obj2, x);
    ExpectNear(Pixels(Pin(0)->GetAnchorA()), 90, 95);
}

// What decides is the squared distance between press and release: (3, 2) gives 13 and stays a pin,
// (4, 0) gives 16 and makes a rod, (3, 3) gives 18. Neither axis alone reaches 4 in that last
// case, so a per-axis test would fail it. The releases stay inside the pressed box, and a joint is
// still made.
TEST_F(JointTest, PinOrRodBySlideLength) {
    struct Case {
        int16_t dx, dy;
        bool rod;
    } cases[] = {{3, 2, false}, {4, 0, true}, {0, -4, true}, {-2, 3, false}, {3, 3, true}, {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        Restart();
        // SetUp runs once per test, not once per table row, so the pause is set again after each
        // Restart.
        Box2D_Stuff.playing = 0;
        Box(100, 100, 20, 20);
        Gesture(Gui_PlotJoint, 100, 100, {{(int16_t)(100 + c.dx), (int16_t)(100 + c.dy)}});
        ASSERT_EQ(njoints, 1);
        EXPECT_EQ(joints[0].kind, c.rod ? JOINT_ROD : JOINT_PIN);
        EXPECT_NE(joints[0].joint, nullptr);
    }
}

// ---------------------------------------------------------------------------------
// Rods
// ---------------------------------------------------------------------------------

TEST_F(JointTest, SlideFromOneObjectToAnotherMakesARod) {
    int16_t x = Box(50, 100, 20, 20);
    int16_t y = Box(150, 100, 20, 20);
    Down(Gui_PlotJoint, 55, 95);
    Drag(Gui_PlotJoint, 100, 60);
    Drag(Gui_PlotJoint, 145, 108);
    Up(Gui_PlotJoint);
    ASSERT_EQ(njoints, 1);
    const joint_type& j = joints[0];
    EXPECT_EQ(j.obj1, x);
    EXPECT_EQ(j.obj2, y);
    EXPECT_EQ(j.kind, JOINT_ROD);
    ASSERT_NE(j.joint, nullptr);
    EXPECT_TRUE(Rod(0)->GetCollideConnected());  // the two still collide
    // Press and release give the order: the object pressed first is body A, the one under the
    // release is body B.
    EXPECT_EQ(Rod(0)->GetBodyA(), boxes[x].body);
    EXPECT_EQ(Rod(0)->GetBodyB(), boxes[y].body);
    ExpectNear(Pixels(Rod(0)->GetAnchorA()), 55, 95);
    ExpectNear(Pixels(Rod(0)->GetAnchorB()), 145, 108);
    // The rest length is the straight distance between the two touch points, 90 across and 13
    // down, about 90.9 pixels; the detour through (100, 60) adds nothing.
    EXPECT_NEAR(Rod(0)->GetLength() * 20, std::hypot(90.0f, 13.0f), 1e-3f);
    EXPECT_EQ(boxes[x].jointcount, 1);
    EXPECT_EQ(boxes[y].jointcount, 1);
    // Both pins, and the rod drawn by the update between them.
    EXPECT_EQ(Sprite(0, 0)->x, 55);
    EXPECT_EQ(Sprite(0, 0)->y, 95);
    EXPECT_EQ(Sprite(0, 1)->x, 145);
    EXPECT_EQ(Sprite(0, 1)->y, 108);
    EXPECT_EQ(Sprite(0, 1)->visible, 1);
    std::vector<Drawn> rods = OfColour(Layer3(), 0xFFE0);
    ASSERT_EQ(rods.size(), 1u);
    // The line must run between the sprites' own positions, so rod and pins cannot drift apart on
    // the screen.
    EXPECT_EQ(rods[0], Line(Sprite(0, 0)->x, Sprite(0, 0)->y, Sprite(0, 1)->x, Sprite(0, 1)->y, 0xFFE0));
}

TEST_F(JointTest, SlideOffIntoEmptySpaceTiesTheRodToTheBackground) {
    int16_t x = Box(50, 100, 20, 20);
    Gesture(Gui_PlotJoint, 50, 100, {{50, 30}});
    ASSERT_EQ(njoints, 1);
    EXPECT_EQ(joints[0].obj1, x);
    // The background comes second here, unlike with a pin, because the rod's order follows the
    // slide.
    EXPECT_EQ(joints[0].obj2, boxindex[0]);
    ExpectNear(Pixels(Rod(0)->GetAnchorB()), 50, 30);
    // 70 pixels up at 20 to the metre is 3.5.
    EXPECT_NEAR(Rod(0)->GetLength(), 3.5f, 1e-5f);
}

TEST_F(JointTest, RubberBandWhileSliding) {
    Box(50, 100, 20, 20);
    Down(Gui_PlotJoint, 55, 95);
    Drag(Gui_PlotJoint, 58, 97);  // d^2 = 13: a tap so far
    EXPECT_TRUE(OfColour(drawn, 0xFFE0).empty());
    Drag(Gui_PlotJoint, 120, 40);
    // The band runs from the finger back to the press point. Comparing whole vectors also proves
    // that it is the single line of this colour.
    EXPECT_EQ(OfColour(drawn, 0xFFE0), std::vector<Drawn>({Line(120, 40, 55, 95, 0xFFE0)}));
    Up(Gui_PlotJoint);
    EXPECT_TRUE(OfColour(drawn, 0xFFE0).empty());

    // In centre mode it reaches the pressed object's centre.
    Box2D_Stuff.centrejoints = 1;
    Down(Gui_PlotJoint, 55, 95);
    Drag(Gui_PlotJoint, 120, 40);
    // Still exactly one line although the first slide left a rod behind: drawn does not list
    // finished rods, which are read through Layer3() instead.
    EXPECT_EQ(OfColour(drawn, 0xFFE0), std::vector<Drawn>({Line(120, 40, 50, 100, 0xFFE0)}));
    Up(Gui_PlotJoint);

    // A press on empty space has none.
    Down(Gui_PlotJoint, 200, 20);
    Drag(Gui_PlotJoint, 120, 40);
    EXPECT_TRUE(OfColour(drawn, 0xFFE0).empty());
    Up(Gui_PlotJoint);
}

// ---------------------------------------------------------------------------------
// Centre mode
// ---------------------------------------------------------------------------------

TEST_F(JointTest, CentreModePins) {
    struct Case {
        const char* name;
        uint8_t dynamicX, dynamicY;
        bool single;
    } cases[] = {
        {"both dynamic", 1, 1, false},
        {"first static", 0, 1, false},
        {"second static", 1, 0, false},
        {"single object", 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Box2D_Stuff.playing = 0;
        Box2D_Stuff.centrejoints = 1;
        int16_t x = Box(100, 100, 20, 20, c.dynamicX);
        // The -1 is never used as an index, as the single case leaves the loop body early.
        int16_t y = c.single ? -1 : Box(125, 105, 20, 20, c.dynamicY);
        Tap(Gui_PlotJoint, 112, 103);
        ASSERT_EQ(njoints, 1);
        const joint_type& j = joints[0];
        b2RevoluteJoint* pin = Pin(0);
        EXPECT_FLOAT_EQ(pin->GetReferenceAngle(), 0);
        if (c.single) {
            // Pinned at its own centre; it does not move.
            const box_type& anchor = boxes[boxindex[0]];
            EXPECT_EQ(j.obj1, boxindex[0]);
            EXPECT_EQ(boxes[x].x, 100);
            EXPECT_EQ(boxes[x].y, 100);
            // The box centre seen from the background's own position, in metres: 100 / 20 = 5,
            // less the background's position on the same scale.
            ExpectNear(pin->GetLocalAnchorA(), 5.0f - anchor.x / 20.0f, 5.0f - anchor.y / 20.0f);
            EXPECT_EQ(j.offset1.x, 100 - anchor.x);
            EXPECT_EQ(j.offset1.y, 100 - anchor.y);
            EXPECT_EQ(Sprite(0)->x, 100);
            EXPECT_EQ(Sprite(0)->y, 100);
            continue;
        }
        EXPECT_EQ(j.obj1, x);
        EXPECT_EQ(j.obj2, y);
        EXPECT_EQ(Sprite(0)->x, 112);
        EXPECT_EQ(Sprite(0)->y, 103);
        // The dynamic objects' centres are moved onto the pin.
        if (c.dynamicX == 0) {
            // (112 - 100) / 20 = 0.6 and (103 - 100) / 20 = 0.15; the offsets below hold the same
            // distances in whole pixels.
            ExpectNear(pin->GetLocalAnchorA(), 0.6f, 0.15f);
            EXPECT_EQ(j.offset1.x, 12);
            EXPECT_EQ(j.offset1.y, 3);
            EXPECT_EQ(boxes[x].x, 100);
            EXPECT_EQ(boxes[y].x, 112);
            EXPECT_EQ(boxes[y].y, 103);
        } else if (c.dynamicY == 0) {
            // Measured from the second box at (125, 105): -13 / 20 = -0.65 and -2 / 20 = -0.1.
            ExpectNear(pin->GetLocalAnchorB(), -0.65f, -0.1f);
            EXPECT_EQ(j.offset2.x, -13);
            EXPECT_EQ(j.offset2.y, -2);
            EXPECT_EQ(boxes[x].x, 112);
            EXPECT_EQ(boxes[x].y, 103);
            EXPECT_EQ(boxes[y].x, 125);
        } else {
            ExpectNear(pin->GetLocalAnchorA(), 0, 0);
            ExpectNear(pin->GetLocalAnchorB(), 0, 0);
            for (int16_t i : {x, y}) {
                EXPECT_EQ(boxes[i].x, 112);
                EXPECT_EQ(boxes[i].y, 103);
            }
        }
    }
}

// Unlike pins, rods in this mode leave the objects where they are and move the rod's ends to the
// centres instead.
TEST_F(JointTest, CentreModeRods) {
    Box2D_Stuff.centrejoints = 1;
    int16_t x = Box(50, 100, 20, 20);
    int16_t y = Box(150, 110, 20, 20);
    Gesture(Gui_PlotJoint, 60, 95, {{140, 100}});
    ASSERT_EQ(njoints, 1);
    ExpectNear(Pixels(Rod(0)->GetAnchorA()), 50, 100);
    ExpectNear(Pixels(Rod(0)->GetAnchorB()), 150, 110);
    // The update puts the pins onto the centres.
    EXPECT_EQ(Sprite(0, 0)->x, 50);
    EXPECT_EQ(Sprite(0, 1)->x, 150);
    EXPECT_EQ(Sprite(0, 1)->y, 110);
    // To the background, the far end is the release point.
    Gesture(Gui_PlotJoint, 60, 95, {{200, 30}});
    ASSERT_EQ(njoints, 2);
    // The background has no centre worth snapping to, so this end keeps the touch position.
    EXPECT_EQ(joints[1].obj2, boxindex[0]);
    ExpectNear(Pixels(Rod(1)->GetAnchorA()), 50, 100);
    ExpectNear(Pixels(Rod(1)->GetAnchorB()), 200, 30);
    EXPECT_EQ(boxes[x].jointcount, 2);
    EXPECT_EQ(boxes[y].jointcount, 1);
}

// ---------------------------------------------------------------------------------
// Refusals
// ---------------------------------------------------------------------------------

TEST_F(JointTest, AFullJointTableRefusesMore) {
    int16_t x = Box(100, 100, 20, 20);
    // Repeated taps on one spot stack separate pins on the same box, so one object is enough to
    // fill the table.
    for (int n = 0; n < MAX_JOINTS; n++) Tap(Gui_PlotJoint, 100, 100);
    ASSERT_EQ(njoints, MAX_JOINTS);
    ASSERT_EQ(Box2D_Stuff.world->GetJointCount(), MAX_JOINTS);
    Tap(Gui_PlotJoint, 105, 100);
    Down(Gui_PlotJoint, 100, 100);
    Drag(Gui_PlotJoint, 200, 100);
    EXPECT_TRUE(OfColour(drawn, 0xFFE0).empty());  // no rubber band: the rod cannot be made
    Up(Gui_PlotJoint);
    EXPECT_EQ(njoints, MAX_JOINTS);
    // Checked beside njoints to show that a refused press leaves no Box2D joint without a table
    // row.
    EXPECT_EQ(Box2D_Stuff.world->GetJointCount(), MAX_JOINTS);
    EXPECT_EQ(boxes[x].jointcount, MAX_JOINTS);

    // Deleting the object frees them all, and a joint can be made again.
    Tap(Gui_CheckDelete, 90, 110);
    // That tap is 10 pixels from the pins on both axes, so it hits the box and not a pin.
    EXPECT_EQ(njoints, 0);
    x = Box(100, 100, 20, 20);
    Tap(Gui_PlotJoint, 100, 100);
    EXPECT_EQ(njoints, 1);
}

TEST_F(JointTest, APressedObjectGoneBeforeTheReleaseMakesNothing) {
    int16_t x = Box(50, 100, 20, 20);
    Box(150, 100, 20, 20);
    Down(Gui_PlotJoint, 50, 100);
    // Set directly, with no call into the tool, so the tool has to notice at the release that the
    // object it remembered is gone. The release is over the second box, where a rod would
    // otherwise be made.
    boxes[x].state = 2;  // destroyed during the press
    Drag(Gui_PlotJoint, 150, 100);
    Up(Gui_PlotJoint);
    EXPECT_EQ(njoints, 0);
    EXPECT_EQ(Box2D_Stuff.world->GetJointCount(), 0);
}

// ---------------------------------------------------------------------------------
// Deleting joints
// ---------------------------------------------------------------------------------

TEST_F(JointTest, DeleteTakesJointsFirstByTheirPins) {
    int16_t x = Box(50, 100, 30, 30);
    int16_t y = Box(150, 100, 30, 30);
    Tap(Gui_PlotJoint, 50, 100);                       // pin of x on the background
    Gesture(Gui_PlotJoint, 40, 90, {{160, 110}});      // rod from x to y
    ASSERT_EQ(njoints, 2);
    // Kept from before the deletion, to recognise the rod by address once its row has changed.
    b2Joint* rod = joints[1].joint;
    ZB_SpriteObject* pin = Sprite(0);

    // A touch on the pin, over the object, removes only the pin.
    Tap(Gui_CheckDelete, 52, 102);
    ASSERT_EQ(njoints, 1);
    EXPECT_EQ(pin->visible, 0);
    EXPECT_EQ(joints[0].joint, rod);  // the rod moved into row 0
    EXPECT_EQ(boxes[x].state, 1);
    EXPECT_EQ(Box2D_Stuff.world->GetJointCount(), 1);

    // The rod's second pin removes the rod and keeps both objects.
    ZB_SpriteObject* first = Sprite(0, 0);
    ZB_SpriteObject* second = Sprite(0, 1);
    // This pin lies over y at (160, 110), so the touch could take either; the joint must win.
    Tap(Gui_CheckDelete, second->x, second->y);
    EXPECT_EQ(njoints, 0);
    EXPECT_EQ(first->visible, 0);
    EXPECT_EQ(second->visible, 0);
    EXPECT_EQ(Box2D_Stuff.world->GetJointCount(), 0);
    EXPECT_TRUE(Phy_IsListed(x));
    EXPECT_TRUE(Phy_IsListed(y));
}

TEST_F(JointTest, DeletingAnObjectTakesItsPinsInTheSameFrame) {
    int16_t x = Box(50, 100, 30, 30);
    int16_t y = Box(150, 100, 30, 30);
    Tap(Gui_PlotJoint, 60, 100);
    Gesture(Gui_PlotJoint, 40, 90, {{160, 110}});
    ZB_SpriteObject* pin = Sprite(0);
    // The rod's pin on y, the object that survives. It must vanish too, or a pin without a joint
    // would stay on the screen.
    ZB_SpriteObject* far = Sprite(1, 1);
    Tap(Gui_CheckDelete, 40, 120);  // on x, away from the pins
    EXPECT_FALSE(Phy_IsListed(x));
    // No Idle comes between the tap and this check. Box2D destroys a body's joints along with the
    // body, so a table row that outlived it would hold a dangling pointer.
    EXPECT_EQ(njoints, 0);
    EXPECT_EQ(pin->visible, 0);
    EXPECT_EQ(far->visible, 0);
    EXPECT_TRUE(Phy_IsListed(y));
    EXPECT_EQ(Box2D_Stuff.world->GetJointCount(), 0);
}

}  // namespace
