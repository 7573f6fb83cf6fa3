// Polygon objects and Polygon Plot: the body a drawn stroke makes, its outline and
// picking, strokes refused with a reason, and the polygon through undo.
#include <cmath>
#include <cstring>

#include "Polygon_Geometry.h"
#include "objects_fixture.h"

namespace {

// A U drawn clockwise on the screen, 80 wide and 60 tall, its notch 40 wide.
const offset_type kU[8] = {{-40, -30}, {-20, -30}, {-20, 10}, {20, 10}, {20, -30}, {40, -30}, {40, 30}, {-40, 30}};

int Fixtures(const b2Body* body) {
    int n = 0;
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) n++;
    return n;
}

class PolygonTest : public SceneTest {
protected:
    // With the menu bar, whose notices say why a stroke made nothing.
    void SetUp() override {
        SceneTest::SetUp();
        Gui_InitSprites();
    }

    // Draws with Polygon Plot through the given points.
    void Stroke(std::initializer_list<std::pair<int16_t, int16_t>> points) {
        auto first = *points.begin();
        Down(Gui_PlotPolygon, first.first, first.second);
        for (auto it = points.begin() + 1; it != points.end(); ++it) Drag(Gui_PlotPolygon, it->first, it->second);
        Up(Gui_PlotPolygon);
    }
};

TEST_F(PolygonTest, AConcaveShapeIsOneBodyOfConvexPieces) {
    int16_t i = Phy_CreatePolygon(Box2D_Stuff.world, 1, 120, 100, 8, kU, 0);
    ASSERT_GE(i, 0);
    const box_type& u = boxes[i];
    EXPECT_EQ(u.kind, KIND_POLYGON);
    EXPECT_EQ(u.w, 40);
    EXPECT_EQ(u.h, 30);
    EXPECT_EQ(u.bound, 61);
    EXPECT_EQ(Fixtures(u.body), 3);
    // Density 1 over the U's area of 80 x 60 less the 40 x 40 notch, in square metres.
    EXPECT_NEAR(u.body->GetMass(), (80 * 60 - 40 * 40) / 400.0f, 1e-3f);
    EXPECT_EQ(u.body->GetType(), b2_dynamicBody);

    // Drawn as its closed outline in white, a line per edge.
    Idle();
    std::vector<Drawn> white = OfColour(Layer3(), 0xFFFF);
    ASSERT_EQ(white.size(), 8u);
    EXPECT_EQ(white[0], Line(80, 70, 100, 70, 0xFFFF));
}

TEST_F(PolygonTest, PickedInsideAnyPieceButNotInItsNotch) {
    int16_t i = Phy_CreatePolygon(Box2D_Stuff.world, 0, 120, 100, 8, kU, 0);
    Idle();
    struct Case {
        int32_t x, y;
        bool inside;
    } cases[] = {
        {90, 90, true},    // the left arm
        {150, 80, true},   // the right arm
        {120, 120, true},  // the bottom
        {120, 90, false},  // the notch
        {80, 70, true},    // a corner
        {100, 100, true},  // on the notch's edge
        {79, 100, false},  // just outside the left side
    };
    for (const Case& c : cases) EXPECT_EQ(Gui_PointInObject(i, c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST_F(PolygonTest, PolygonPlotMakesTheDrawnShapeStaticOrDynamic) {
    for (uint8_t dynamic : {0, 1}) {
        SetUp();
        Box2D_Stuff.newdynamic = dynamic;
        Box2D_Stuff.playing = 0;
        Down(Gui_PlotPolygon, 40, 40);
        Drag(Gui_PlotPolygon, 200, 40);
        Drag(Gui_PlotPolygon, 200, 100);
        // The stroke so far is previewed in blue, closed back to its start.
        EXPECT_EQ(OfColour(drawn, 0x001F).size(), 3u);
        Drag(Gui_PlotPolygon, 40, 100);
        Up(Gui_PlotPolygon);
        ASSERT_EQ(nboxes, 3);
        const box_type& p = boxes[Last()];
        EXPECT_EQ(p.kind, KIND_POLYGON);
        EXPECT_EQ(p.dynamic, dynamic);
        EXPECT_EQ(p.nvertex, 4);
        EXPECT_EQ(p.x, 120);
        EXPECT_EQ(p.y, 70);
        EXPECT_EQ(p.body->GetType(), dynamic ? b2_dynamicBody : b2_staticBody);
    }
}

// A long, slow stroke (three times round a circle's worth of points, more than the
// stroke keeps) still makes the whole circle, not its last part.
TEST_F(PolygonTest, ALongStrokeKeepsItsWholeCourse) {
    Box2D_Stuff.playing = 0;
    const int n = 1500;
    for (int i = 0; i < n; i++) {
        double t = 2 * M_PI * i / n;
        int16_t x = (int16_t)std::lround(120 + 80 * std::cos(t)), y = (int16_t)std::lround(130 + 80 * std::sin(t));
        if (i == 0) Down(Gui_PlotPolygon, x, y);
        else Drag(Gui_PlotPolygon, x, y);
    }
    Up(Gui_PlotPolygon);
    ASSERT_EQ(nboxes, 3);
    const box_type& p = boxes[Last()];
    EXPECT_NEAR(p.x, 120, 2);
    EXPECT_NEAR(p.y, 130, 2);
    EXPECT_NEAR(p.w, 80, 2);
    EXPECT_NEAR(p.h, 80, 2);
    EXPECT_EQ(p.nvertex, 16);
}

TEST_F(PolygonTest, ARefusedStrokeMakesNothingAndTheBarSaysWhy) {
    Stroke({{40, 40}, {200, 200}, {200, 40}, {40, 200}});  // a bow tie
    EXPECT_EQ(nboxes, 2);
    ASSERT_NE(description_vecto, nullptr);
    EXPECT_EQ(description_vecto->alpha, 32) << "the notice is shown";
}

TEST_F(PolygonTest, AFullTableMakesNoPolygon) {
    FillTo(MAX_BOXES);
    Stroke({{40, 40}, {200, 40}, {200, 100}, {40, 100}});
    EXPECT_EQ(nboxes, MAX_BOXES);
}

TEST_F(PolygonTest, ADynamicPolygonFallsAndRestsOnTheGround) {
    int16_t i = Phy_CreatePolygon(Box2D_Stuff.world, 1, 120, 100, 8, kU, 0);
    Idle(150);
    // Its bottom edge on the ground's top at 260, less Box2D's skin of a fifth of a pixel.
    EXPECT_EQ(boxes[i].y, 229);
    EXPECT_EQ(boxes[i].angle, 0);
}

TEST_F(PolygonTest, ACloneIsTheSameShapeAtTheStylus) {
    Box2D_Stuff.playing = 0;
    int16_t i = Phy_CreatePolygon(Box2D_Stuff.world, 0, 120, 100, 8, kU, 64.0f);
    Idle();
    Down(Gui_PlotClone, 90, 90);
    Drag(Gui_PlotClone, 60, 200);
    // The preview is the outline, turned as the source is, in blue.
    EXPECT_EQ(OfColour(drawn, 0x001F).size(), 8u);
    Up(Gui_PlotClone);
    ASSERT_EQ(nboxes, 4);
    const box_type& copy = boxes[Last()];
    EXPECT_EQ(copy.kind, KIND_POLYGON);
    EXPECT_EQ(copy.dynamic, 0);
    EXPECT_EQ(copy.x, 60);
    EXPECT_EQ(copy.y, 200);
    EXPECT_EQ(copy.angle, boxes[i].angle - 1) << "read back through radians, as a cloned box's";
    ASSERT_EQ(copy.nvertex, 8);
    EXPECT_EQ(memcmp(copy.vertex, kU, sizeof kU), 0);
    EXPECT_EQ(Fixtures(copy.body), 3);
}

TEST_F(PolygonTest, UndoBringsADeletedPolygonBackWhole) {
    InitUndo();
    int16_t i = Phy_CreatePolygon(Box2D_Stuff.world, 0, 120, 100, 8, kU, 20.0f);
    Idle();
    Undo_Save();
    boxes[i].state = 2;
    Idle();
    Undo_Save();
    ASSERT_EQ(nboxes, 2);
    Undo_Undo();  // to the deletion's own snapshot, the present kept for redo
    Undo_Undo();
    Idle();
    ASSERT_EQ(nboxes, 3);
    const box_type& p = boxes[Last()];
    EXPECT_EQ(p.kind, KIND_POLYGON);
    EXPECT_EQ(p.dynamic, 0);
    EXPECT_EQ(p.x, 120);
    EXPECT_EQ(p.y, 100);
    EXPECT_EQ(p.angle, 19);
    ASSERT_EQ(p.nvertex, 8);
    EXPECT_EQ(memcmp(p.vertex, kU, sizeof kU), 0);
    Undo_Redo();
    Idle();
    EXPECT_EQ(nboxes, 2);
}

}  // namespace
