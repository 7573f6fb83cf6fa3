// Boxes and circles: creation rules, the per-frame read-back and drawing, the field
// test and the refusals.
#include <cmath>
#include <limits>

#include "objects_fixture.h"

namespace {

using BoxTest = SceneTest;

// Reads the head of the body's fixture list, which is enough while an object has a single fixture.
// The slot must hold a live body: after the pass that destroys the object, its pointer may not be
// followed.
const b2Shape* ShapeOf(int16_t i) { return boxes[i].body->GetFixtureList()->GetShape(); }

// Half-extents in metres of a box's polygon (SetAsBox puts (hx, hy) at vertex 2).
b2Vec2 HalfExtents(int16_t i) {
    return static_cast<const b2PolygonShape*>(ShapeOf(i))->m_vertices[2];
}

// ---------------------------------------------------------------------------------
// Box creation
// ---------------------------------------------------------------------------------

TEST_F(BoxTest, BoxSizesAndBounds) {
    // w and h are half-sizes in pixels. The record gets them as whole numbers while the body keeps
    // the fraction at 20 pixels to the metre: 10.7 is stored as 10 but gives 10.7 / 20 = 0.535 m.
    // The bound is (larger half-size + 1) * 1.5, truncated, taken after the sign, minimum and
    // maximum rules: 5000 becomes 1600, and 1601 * 1.5 = 2401.5 gives 2401.
    struct Case {
        float w, h;
        int32_t rw, rh, bound;
        float hx, hy;  // body half-extents, metres
    } cases[] = {
        {-5, 0, 5, 1, 9, 0.25f, 0.05f},            // sign cleared, zero made a pixel
        {10.7f, 3.2f, 10, 3, 17, 0.535f, 0.16f},   // (10.7 + 1) * 1.5 = 17.55
        {3, 8, 3, 8, 13, 0.15f, 0.4f},             // the larger is h: 13.5
        {0, -0.0f, 1, 1, 3, 0.05f, 0.05f},
        {0.25f, 4, 1, 4, 7, 0.05f, 0.2f},          // below a pixel: no sliver reaches Box2D
        {5000, 2, 1600, 2, 2401, 80.0f, 0.1f},     // clamped to the field
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "w " << c.w << " h " << c.h);
        // A fresh scene for each case leaves only the anchor and the ground in slots 0 and 1, so
        // the new box has to land in slot 2.
        Restart();
        int16_t i = Phy_CreateBox(Box2D_Stuff.world, 1, 100, 100, c.w, c.h);
        ASSERT_EQ(i, 2);
        EXPECT_EQ(boxes[i].w, c.rw);
        EXPECT_EQ(boxes[i].h, c.rh);
        EXPECT_EQ(boxes[i].bound, c.bound);
        EXPECT_FLOAT_EQ(HalfExtents(i).x, c.hx);
        EXPECT_FLOAT_EQ(HalfExtents(i).y, c.hy);
    }
}

// Fractional and negative inputs separate the two copies of the position: the record holds whole
// pixels, the body the unrounded metres. Flooring instead of truncating would show here as y = -4
// and angle = -4.
TEST_F(BoxTest, BoxRecordAndBody) {
    int16_t i = Phy_CreateBoxEx(Box2D_Stuff.world, 1, 100.9f, -3.5f, 10, 5, -3.7f);
    ASSERT_EQ(i, 2);
    EXPECT_EQ(nboxes, 3);
    EXPECT_EQ(boxindex[2], 2);
    const box_type& box = boxes[i];
    EXPECT_EQ(box.state, 1);
    EXPECT_EQ(box.kind, 0);
    EXPECT_EQ(box.dynamic, 1);
    EXPECT_EQ(box.jointcount, 0);
    EXPECT_EQ(box.x, 100);  // truncated toward zero
    EXPECT_EQ(box.y, -3);
    EXPECT_EQ(box.angle, -3);

    b2Body* body = box.body;
    EXPECT_EQ(body->GetType(), b2_dynamicBody);
    // The user data carries the slot number itself, not an address, so a body found through Box2D
    // leads back to its record by indexing boxes.
    EXPECT_EQ(body->GetUserData().pointer, (uintptr_t)i);
    EXPECT_FLOAT_EQ(body->GetPosition().x, 100.9f / 20);
    EXPECT_FLOAT_EQ(body->GetPosition().y, -3.5f / 20);
    // Angles count 512 to a full turn, so one unit is about 2 * pi / 512 radians.
    EXPECT_FLOAT_EQ(body->GetAngle(), -3.7f * 0.0122714844f);
    EXPECT_TRUE(body->IsAwake());
    EXPECT_FALSE(body->IsBullet());
    EXPECT_FALSE(body->IsFixedRotation());
    const b2Fixture* f = body->GetFixtureList();
    EXPECT_FLOAT_EQ(f->GetFriction(), 0.3f);
    EXPECT_FLOAT_EQ(f->GetRestitution(), 0.3f);
    EXPECT_FLOAT_EQ(f->GetDensity(), 1.0f);
    EXPECT_FALSE(f->IsSensor());
    // Half-sizes of 10 and 5 pixels are 0.5 and 0.25 m, hence full sides of 1 and 0.5 m.
    EXPECT_FLOAT_EQ(body->GetMass(), 0.5f);  // 1 m x 0.5 m at density 1
}

TEST_F(BoxTest, OnlyDynamicOneMakesADynamicBody) {
    // A scene file could carry any value: all but 1 give a static, red object.
    for (uint8_t dynamic : {0, 1, 2, 255}) {
        // The cast makes the trace print a number; a uint8_t would be streamed as a character.
        SCOPED_TRACE((int)dynamic);
        Restart();
        int16_t b = Phy_CreateBox(Box2D_Stuff.world, dynamic, 100, 100, 5, 5);
        int16_t c = Phy_CreateCircle(Box2D_Stuff.world, dynamic, 150, 100, 5);
        b2BodyType type = dynamic == 1 ? b2_dynamicBody : b2_staticBody;
        EXPECT_EQ(boxes[b].body->GetType(), type);
        EXPECT_EQ(boxes[c].body->GetType(), type);
        // The record is normalised as well as the body: 2 and 255 are stored as 0, so later code
        // can rely on the field being 0 or 1.
        EXPECT_EQ(boxes[b].dynamic, dynamic == 1 ? 1 : 0);
        EXPECT_EQ(boxes[c].dynamic, dynamic == 1 ? 1 : 0);
        Box2D_Stuff.playing = 0;
        ZB_ResetVecto(3);
        UpdateAll(0);
        // After the anchor's and the ground's outlines: the box, then the circle.
        std::vector<Drawn> all = Layer3();
        // Anchor and ground take four lines each, the box four more, and the circle three shapes:
        // its outline and the two lines of its cross.
        ASSERT_EQ(all.size(), 8u + 4u + 3u);
        // Starting at 8 skips the anchor and the ground, whose colour does not depend on the case.
        // 0xFFFF is white and 0xF800 pure red in RGB565.
        for (size_t k = 8; k < all.size(); k++) EXPECT_EQ(all[k].colour, dynamic == 1 ? 0xFFFF : 0xF800) << all[k];
    }
}

// The factor to radians is slightly below 2 * pi / 512, so a whole angle comes back a little short
// and truncation drops a unit: 128 returns as about 127.996 and is stored as 127. Zero is the one
// case that survives unchanged. A static body is used so that no motion can add to the difference.
TEST_F(BoxTest, AnglesLoseTowardZeroThroughTheBody) {
    struct Case {
        float angle;
        int32_t after;
    } cases[] = {{128, 127}, {1, 0}, {-128, -127}, {0, 0}, {100, 99}, {-1, 0}, {256, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        Restart();
        int16_t i = Phy_CreateBoxEx(Box2D_Stuff.world, 0, 100, 100, 10, 5, c.angle);
        // Creation stores the angle as it was passed; the first UpdateAll overwrites it with the
        // value read back from the body.
        EXPECT_EQ(boxes[i].angle, (int32_t)c.angle);  // until the first update
        UpdateAll(0);
        EXPECT_EQ(boxes[i].angle, c.after);
    }
}

// ---------------------------------------------------------------------------------
// Refusals
// ---------------------------------------------------------------------------------

struct TablesSnapshot {
    int32_t n;
    std::vector<int16_t> index;
    std::vector<uint16_t> free;
    // Catches a creation that is refused only after its body was made, which would leave the
    // tables equal but a stray body in the world.
    int32_t bodies;
    // Copies both tables in full, beyond the entries in use, so that a refused creation that wrote
    // to a spare entry also shows up as a difference.
    static TablesSnapshot Take() {
        return {nboxes, std::vector<int16_t>(boxindex, boxindex + MAX_BOXES),
                std::vector<uint16_t>(freebox, freebox + MAX_BOXES), Box2D_Stuff.world->GetBodyCount()};
    }
    // The defaulted comparison goes through the members in order, so a field added to the snapshot
    // is compared without further work here.
    bool operator==(const TablesSnapshot&) const = default;
};

// Each of the three creation functions has to return -1 and leave the count, both tables and the
// world's body count as they were. The last record's body is compared too, since an overrun would
// most likely land there.
TEST_F(BoxTest, AFullTableRefusesEveryCreation) {
    FillTo(MAX_BOXES);
    TablesSnapshot before = TablesSnapshot::Take();
    box_type last = boxes[Last()];
    EXPECT_EQ(Phy_CreateBox(Box2D_Stuff.world, 1, 100, 100, 5, 5), -1);
    EXPECT_EQ(Phy_CreateBoxEx(Box2D_Stuff.world, 1, 100, 100, 5, 5, 10), -1);
    EXPECT_EQ(Phy_CreateCircle(Box2D_Stuff.world, 1, 100, 100, 5), -1);
    EXPECT_EQ(TablesSnapshot::Take(), before);
    EXPECT_EQ(boxes[Last()].body, last.body);

    // One slot freed is one slot usable again.
    boxes[Last()].state = 2;
    // State 2 marks an object for removal, and this pass destroys it and gives its slot back. The
    // next creation may return any valid slot; only the count has to be full again.
    UpdateAll(0);
    EXPECT_GE(Phy_CreateCircle(Box2D_Stuff.world, 1, 100, 100, 5), 0);
    EXPECT_EQ(nboxes, MAX_BOXES);
}

// NaN compares false with every number, so a range check written with < and > can let it through
// to the physics. Each of the five box parameters therefore gets a non-finite value of its own,
// and the circle's three get NaN and both infinities.
TEST_F(BoxTest, NonFiniteValuesNeverReachBox2D) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float x, y, w, h, angle;
    } cases[] = {
        {nan, 100, 5, 5, 0}, {100, inf, 5, 5, 0}, {100, 100, nan, 5, 0},
        {100, 100, 5, -inf, 0}, {100, 100, 5, 5, nan}, {-inf, 100, 5, 5, inf},
    };
    TablesSnapshot before = TablesSnapshot::Take();
    for (const Case& c : cases) {
        EXPECT_EQ(Phy_CreateBoxEx(Box2D_Stuff.world, 1, c.x, c.y, c.w, c.h, c.angle), -1);
        // Compared after every refusal, so that a leak is reported at the case that caused it.
        EXPECT_EQ(TablesSnapshot::Take(), before);
    }
    for (float r : {nan, inf, -inf}) {
        EXPECT_EQ(Phy_CreateCircle(Box2D_Stuff.world, 1, 100, 100, r), -1);
        EXPECT_EQ(Phy_CreateCircle(Box2D_Stuff.world, 1, r, 100, 5), -1);
        EXPECT_EQ(Phy_CreateCircle(Box2D_Stuff.world, 1, 100, r, 5), -1);
    }
    EXPECT_EQ(TablesSnapshot::Take(), before);
}

TEST_F(BoxTest, FarValuesAreClampedNotUndefined) {
    // Far beyond any field: made (a scene may hold it) but removed by the next passes.
    int16_t i = Phy_CreateBoxEx(Box2D_Stuff.world, 0, 1e30f, -1e30f, 5, 5, 1e30f);
    ASSERT_GE(i, 0);
    EXPECT_EQ(boxes[i].x, 32000);
    EXPECT_EQ(boxes[i].y, -32000);
    // 16777216 is 2 to the 24th, the point up to which a float holds every whole number exactly.
    EXPECT_EQ(boxes[i].angle, 16777216);
    // The body is static and cannot drift back, so this pass finds it outside the field and marks
    // it; the second pass destroys it, leaving the anchor and the ground.
    UpdateAll(0);
    EXPECT_EQ(boxes[i].state, 2);
    UpdateAll(0);
    EXPECT_EQ(nboxes, 2);
}

// ---------------------------------------------------------------------------------
// Update and outline
// ---------------------------------------------------------------------------------

TEST_F(BoxTest, UpdateReadsTheBodyAndDrawsTheOutline) {
    Box2D_Stuff.playing = 0;
    int16_t i = Phy_CreateBox(Box2D_Stuff.world, 1, 100, 100, 10, 5);
    // Layer 3 is emptied before the pass, so what Layer3() returns afterwards was drawn by this
    // UpdateAll alone.
    ZB_ResetVecto(3);
    UpdateAll(0);
    // Screen y grows downward, so the corners run bottom left, bottom right, top right, top left:
    // 100 - 10 = 90 across and 100 + 5 = 105 down for the first.
    const point_type want[4] = {{90, 105}, {110, 105}, {110, 95}, {90, 95}};
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(boxes[i].corner[k].x, want[k].x) << k;
        EXPECT_EQ(boxes[i].corner[k].y, want[k].y) << k;
    }
    // Corner 1 to 2, 2 to 3, 3 to 4, 4 to 1, white for a dynamic box.
    std::vector<Drawn> lines = OfColour(Layer3(), 0xFFFF);
    // Filtering by white drops the static objects' red outlines. The comparison also fixes the
    // order of the lines and the direction each is drawn in.
    EXPECT_EQ(lines, std::vector<Drawn>({Line(90, 105, 110, 105, 0xFFFF), Line(110, 105, 110, 95, 0xFFFF),
                                         Line(110, 95, 90, 95, 0xFFFF), Line(90, 95, 90, 105, 0xFFFF)}));

    // The record follows the body, truncated toward zero.
    boxes[i].body->SetTransform(b2Vec2(5.03f, -0.07f), -1.0f);
    UpdateAll(0);
    // 5.03 * 20 = 100.6 gives 100, and -0.07 * 20 = -1.4 gives -1, where flooring would give -2.
    EXPECT_EQ(boxes[i].x, 100);
    EXPECT_EQ(boxes[i].y, -1);
    EXPECT_EQ(boxes[i].angle, -81);  // -1 rad: -81.487 toward zero
}

TEST_F(BoxTest, CornersOfTurnedBoxes) {
    struct Case {
        int32_t x, y, w, h, angle;
        point_type want[4];
    } cases[] = {
        // A quarter turn swaps the roles of w and h.
        {100, 100, 10, 5, 128, {{95, 90}, {95, 110}, {105, 110}, {105, 90}}},
        {100, 100, 10, 5, -128, {{105, 110}, {105, 90}, {95, 90}, {95, 110}}},
        // An eighth of a turn: 181/256 of each half-size, rounded by the added half.
        {100, 100, 10, 5, 64, {{89, 96}, {104, 111}, {111, 104}, {96, 89}}},
        // Left of the screen the shift floors: -5 - 2 = -7 exactly, -5 + 2 = -3.
        {-5, 100, 2, 1, 0, {{-7, 101}, {-3, 101}, {-3, 99}, {-7, 99}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        point_type k[4];
        // The centre is passed in 256ths of a pixel with half a pixel added. For the turn of 64,
        // the first corner's x is 100 * 256 + 128 - (10 + 5) * 181 = 23013, and shifted right by 8
        // that is 89. The shift matters left of the screen: -1664 / 256 = -6.5 must become -7,
        // while a division would give -6.
        Phy_BoxCorners(c.x * 256 + 128, c.y * 256 + 128, c.w, c.h, c.angle, k);
        for (int n = 0; n < 4; n++) {
            EXPECT_EQ(k[n].x, c.want[n].x) << n;
            EXPECT_EQ(k[n].y, c.want[n].y) << n;
        }
    }
}

// ---------------------------------------------------------------------------------
// Field test
// ---------------------------------------------------------------------------------

TEST_F(BoxTest, FieldLimits) {
    // (10 + 1) * 1.5 = 16.5, truncated to 16. The limits below come in pairs, the last coordinate
    // that stays and the first that is out.
    int16_t i = Phy_CreateBox(Box2D_Stuff.world, 0, 100, 100, 10, 5);  // bound 16
    struct Case {
        int32_t x, y;
        bool out;
    } cases[] = {
        {100, 356, false}, {100, 357, true},     // bound + 340
        {1360, 100, false}, {1361, 100, true},
        {-1360, 100, false}, {-1361, 100, true},
        {100, -8680, false}, {100, -8681, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // CheckBoxOut leaves 2 behind for an object that is out, so the state is set back for each
        // case. The coordinates go straight into the record, with no update between that would
        // replace them by the body's.
        boxes[i].state = 1;
        boxes[i].x = c.x;
        boxes[i].y = c.y;
        CheckBoxOut(i);
        EXPECT_EQ(boxes[i].state, c.out ? 2 : 1);
    }
}

TEST_F(BoxTest, LeavingTheFieldRemovesTheObjectOnTheNextPass) {
    Box2D_Stuff.playing = 0;
    // The bound is 16, so the lowest y that stays is 16 + 340 = 356.
    int16_t box = Phy_CreateBox(Box2D_Stuff.world, 1, 100, 357, 10, 5);  // one pixel too low
    int16_t circle = Phy_CreateCircle(Box2D_Stuff.world, 1, 1361, 100, 8);
    // A circle's bound is its radius plus 3, here 11, which puts this one exactly on the limit.
    int16_t stays = Phy_CreateCircle(Box2D_Stuff.world, 1, 100, 11 + 340, 8);  // y = bound + 340
    UpdateAll(0);
    EXPECT_EQ(boxes[box].state, 2);
    EXPECT_EQ(boxes[circle].state, 2);
    EXPECT_EQ(boxes[stays].state, 1);
    EXPECT_EQ(nboxes, 5);  // marked in this pass, destroyed in the next
    UpdateAll(0);
    EXPECT_EQ(nboxes, 3);
    // Removal closes the gaps in boxindex: the survivor moves up to position 2 in the order but
    // keeps its slot number, so slots held elsewhere stay valid.
    EXPECT_EQ(boxindex[2], stays);
    EXPECT_EQ(Box2D_Stuff.world->GetBodyCount(), 3);
}

// ---------------------------------------------------------------------------------
// Circles
// ---------------------------------------------------------------------------------

TEST_F(BoxTest, CircleRadiiAndBounds) {
    // Radii below 2 pixels are raised to 2. Negative ones are too: -7 gives 2, unlike a box's
    // sizes, whose sign is cleared. The bound is the whole radius plus 3, and the body keeps the
    // fraction, 10.7 / 20 = 0.535 m.
    struct Case {
        float r;
        int32_t w, bound;
        float radius;
    } cases[] = {
        {1.5f, 2, 5, 0.1f}, {0, 2, 5, 0.1f}, {-7, 2, 5, 0.1f},
        {2.0f, 2, 5, 0.1f}, {10.7f, 10, 13, 0.535f}, {5000, 1600, 1603, 80.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        Restart();
        int16_t i = Phy_CreateCircle(Box2D_Stuff.world, 1, 50.5f, 60.9f, c.r);
        ASSERT_EQ(i, 2);
        const box_type& circle = boxes[i];
        EXPECT_EQ(circle.kind, 1);
        EXPECT_EQ(circle.state, 1);
        EXPECT_EQ(circle.angle, 0);
        EXPECT_EQ(circle.x, 50);
        EXPECT_EQ(circle.y, 60);
        EXPECT_EQ(circle.w, c.w);
        EXPECT_EQ(circle.bound, c.bound);
        const b2Shape* shape = ShapeOf(i);
        ASSERT_EQ(shape->GetType(), b2Shape::e_circle);
        EXPECT_FLOAT_EQ(shape->m_radius, c.radius);
        EXPECT_EQ(static_cast<const b2CircleShape*>(shape)->m_p, b2Vec2(0, 0));
        const b2Fixture* f = circle.body->GetFixtureList();
        // Circles are lighter than boxes, which have density 1.
        EXPECT_FLOAT_EQ(f->GetDensity(), 0.125f);
        EXPECT_FLOAT_EQ(f->GetFriction(), 0.3f);
        EXPECT_FLOAT_EQ(f->GetRestitution(), 0.3f);
        EXPECT_EQ(circle.body->GetUserData().pointer, (uintptr_t)i);
    }
}

TEST_F(BoxTest, CircleCrossTurnsWithTheAngle) {
    // The cross reaches a quarter of the radius from the centre, in whole pixels: 20 gives 5, and
    // 3 gives 0, so both lines shrink to a point. At angle 128 the first line points down the
    // screen instead of right. The angle is unsigned: -128 arrives as 65408, which is 384 within
    // one turn of 512.
    struct Case {
        int16_t r;
        uint16_t angle;
        Drawn spoke, across;
    } cases[] = {
        {20, 0, Line(95, 100, 105, 100, 0xFFFF), Line(100, 105, 100, 95, 0xFFFF)},
        {20, 128, Line(100, 95, 100, 105, 0xFFFF), Line(95, 100, 105, 100, 0xFFFF)},
        {20, (uint16_t)-128, Line(100, 105, 100, 95, 0xFFFF), Line(105, 100, 95, 100, 0xFFFF)},
        {3, 77, Line(100, 100, 100, 100, 0xFFFF), Line(100, 100, 100, 100, 0xFFFF)},  // q = 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        ZB_ResetVecto(3);
        ShowCircle(100, 100, c.r, c.angle, 0xFFFF);
        // The outline comes first, then the two lines at right angles to each other.
        EXPECT_EQ(Layer3(), std::vector<Drawn>({Circle(100, 100, (uint8_t)c.r, 0xFFFF), c.spoke, c.across}));
    }
}

TEST_F(BoxTest, RolledCircleReportsItsBodyAngle) {
    Box2D_Stuff.playing = 0;
    int16_t i = Phy_CreateCircle(Box2D_Stuff.world, 1, 100, 100, 20);
    boxes[i].body->SetTransform(b2Vec2(5, 5), -1.0f);
    ZB_ResetVecto(3);
    UpdateAll(0);
    EXPECT_EQ(boxes[i].angle, -81);
    // The spokes use that angle: -81 is 431 in 512ths.
    int32_t c = ZB_SIN[(431 + 128) & 511], s = ZB_SIN[431];
    // The table is scaled by 256, so the shift by 8 returns to pixels, with 5 as a quarter of the
    // radius. It floors: a sine of about -215 gives o = -5, not -4, and the expected lines depend
    // on that.
    int32_t m = (c * 5) >> 8, o = (5 * s) >> 8;
    std::vector<Drawn> white = OfColour(Layer3(), 0xFFFF);
    EXPECT_EQ(white, std::vector<Drawn>({Circle(100, 100, 20, 0xFFFF), Line(100 - m, 100 - o, 100 + m, 100 + o, 0xFFFF),
                                         Line(100 - o, 100 + m, 100 + o, 100 - m, 0xFFFF)}));
}

TEST_F(BoxTest, GroundIsRecreatedByInitGround) {
    // Slot 1 is the ground. Once the pass has destroyed it only the anchor is left, so InitGround
    // has to build a new one from nothing.
    boxes[1].state = 2;
    UpdateAll(0);
    ASSERT_EQ(nboxes, 1);
    InitGround();
    const box_type& ground = boxes[Last()];
    EXPECT_EQ(ground.dynamic, 0);
    EXPECT_EQ(ground.x, 120);
    EXPECT_EQ(ground.y, 264);
    EXPECT_EQ(ground.w, 200);
    // Half-height 4 around y = 264 puts the ground's top edge at 260.
    EXPECT_EQ(ground.h, 4);
    EXPECT_EQ(ground.body->GetType(), b2_staticBody);
}

TEST_F(BoxTest, ADynamicBoxFallsAndRestsOnTheGround) {
    int16_t i = Phy_CreateBox(Box2D_Stuff.world, 1, 120, 200, 10, 10);
    // 150 steps of 1/30 s make five seconds, for a gap of 50 pixels, or 2.5 m, between the box's
    // lower edge and the ground. UpdateAll follows each step because the record changes only when
    // it reads the body.
    for (int f = 0; f < 150; f++) {
        Box2D_Stuff.world->Step(1.0f / 30.0f, 10, 10);
        UpdateAll(0);
    }
    // The ground's top is y = 260: the box's centre rests about 10 pixels above.
    EXPECT_NEAR(boxes[i].y, 250, 1);
    // The box drops flat and without sideways speed, so x and angle have to come back exactly.
    // Only y has a tolerance, for truncation and the small margin Box2D leaves at a contact.
    EXPECT_EQ(boxes[i].x, 120);
    EXPECT_EQ(boxes[i].angle, 0);
}

}  // namespace
