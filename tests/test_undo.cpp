// The undo history: snapshots at releases and around loads, undo that first records
// the present, redo, the full list of 100, and snapshots that cannot be restored.
#include <cmath>
#include <cstring>

#include "app.h"
#include "objects_fixture.h"

namespace {

class UndoTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        InitUndo();
    }

    // Draws a box with the Box Plot tool; its release is an undo step, as the dispatch makes it.
    void DrawBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
        Gesture(Gui_PlotBox, x1, y1, {{x2, y2}});
        Undo_Save();
    }

    // A marker for a scene state: the gravity setting.
    void Mark(int16_t g) {
        Gui_SetGravity(g);
        Undo_Save();
    }

    std::vector<int> BoxAt(int32_t p) {
        const box_type& b = boxes[boxindex[p]];
        return {b.x, b.y, b.w, b.h};
    }
};

TEST_F(UndoTest, RightAfterStartUndoAndRedoDoNothing) {
    EXPECT_EQ(undo.pos, 0);
    EXPECT_EQ(undo.top, 0);
    ASSERT_NE(undo.entry[0].boxdata, nullptr);
    EXPECT_EQ(undo.entry[0].nbox, 2);
    EXPECT_EQ(undo.entry[0].jointdata, nullptr);
    b2Body* ground = boxes[boxindex[1]].body;
    Undo_Undo();
    Undo_Redo();
    EXPECT_EQ(undo.pos, 0);
    EXPECT_EQ(undo.top, 0);
    EXPECT_EQ(boxes[boxindex[1]].body, ground) << "nothing was rebuilt";
}

TEST_F(UndoTest, UndoAfterAFallReturnsToTheDrawnBoxAndRedoToTheFallenOne) {
    DrawBox(100, 50, 120, 70);
    ASSERT_EQ(nboxes, 3);
    std::vector<int> drawn = BoxAt(2);
    b2Vec2 drawnspeed = boxes[boxindex[2]].body->GetLinearVelocity();
    Idle(20);
    std::vector<int> fallen = BoxAt(2);
    b2Vec2 fallenspeed = boxes[boxindex[2]].body->GetLinearVelocity();
    ASSERT_NE(fallen, drawn);

    Undo_Undo();
    EXPECT_EQ(undo.pos, 1);
    EXPECT_EQ(undo.top, 2);
    UpdateAll(0);
    EXPECT_EQ(BoxAt(2), drawn);
    EXPECT_EQ(boxes[boxindex[2]].body->GetLinearVelocity(), drawnspeed);

    Undo_Redo();
    EXPECT_EQ(undo.pos, 2);
    UpdateAll(0);
    EXPECT_EQ(BoxAt(2), fallen);
    EXPECT_EQ(boxes[boxindex[2]].body->GetLinearVelocity(), fallenspeed);

    b2Body* body = boxes[boxindex[2]].body;
    Undo_Redo();
    EXPECT_EQ(undo.pos, 2);
    EXPECT_EQ(boxes[boxindex[2]].body, body) << "a second redo does nothing";
}

TEST_F(UndoTest, FullListKeepsTheLatest100) {
    for (int16_t g = 1; g <= 150; g++) Mark(g);
    EXPECT_EQ(undo.pos, 99);
    EXPECT_EQ(undo.top, 99);
    for (int i = 0; i < 100; i++) {
        ASSERT_NE(undo.entry[i].boxdata, nullptr) << i;
        EXPECT_EQ(undo.entry[i].gravitysetting, 51 + i) << i;
        for (int j = 0; j < i; j++) ASSERT_NE(undo.entry[i].boxdata, undo.entry[j].boxdata);
    }
    // The first undo pushes the present (the same state, g = 150) and drops g = 51.
    int steps = 0;
    for (; undo.pos > 0; steps++) Undo_Undo();
    EXPECT_EQ(steps, 99);
    EXPECT_EQ(Box2D_Stuff.gravitysetting, 52);
    Undo_Undo();
    EXPECT_EQ(undo.pos, 0);
    while (undo.pos < undo.top) Undo_Redo();
    EXPECT_EQ(undo.pos, 99);
    EXPECT_EQ(Box2D_Stuff.gravitysetting, 150);
    Undo_Redo();
    EXPECT_EQ(undo.pos, 99);
}

TEST_F(UndoTest, EditAfterTwoUndosReplacesOnlyTheNextEntry) {
    Mark(10);  // 1
    Mark(20);  // 2
    Mark(30);  // 3
    Undo_Undo();  // pushes the present as 4, restores 3
    Undo_Undo();  // back to 2
    EXPECT_EQ(undo.pos, 2);
    EXPECT_EQ(undo.top, 4);
    Mark(-40);  // replaces entry 3
    EXPECT_EQ(undo.pos, 3);
    EXPECT_EQ(undo.top, 4);
    EXPECT_EQ(undo.entry[3].gravitysetting, -40);
    EXPECT_EQ(undo.entry[2].gravitysetting, 20);
    Undo_Redo();
    EXPECT_EQ(undo.pos, 4);
    EXPECT_EQ(Box2D_Stuff.gravitysetting, 30) << "the snapshot newest before the undos";
}

TEST_F(UndoTest, UndoAcrossALoadReturnsToTheLoadedThenTheEarlierScene) {
    DrawBox(100, 50, 120, 70);  // 1: three objects
    // A loaded scene: the anchor and one circle, restored as the load page does.
    box_savetype loaded[2] = {};
    loaded[1] = {1, 1, 60, 60, 10, 0, 0, 0, 0, 0};
    Undo_Save();  // before the load
    ASSERT_TRUE(Save_RestoreScene(-60, 2, loaded, 0, nullptr));
    Undo_Save();  // after it
    ASSERT_EQ(nboxes, 2);
    Idle(10);  // the circle falls
    Undo_Undo();
    UpdateAll(0);
    EXPECT_EQ(nboxes, 2);
    EXPECT_EQ(BoxAt(1), (std::vector<int>{60, 60, 10, 0})) << "the scene as loaded";
    EXPECT_EQ(Box2D_Stuff.gravitysetting, -60);
    Undo_Undo();
    UpdateAll(0);
    EXPECT_EQ(nboxes, 3) << "the scene before the load";
    EXPECT_EQ(Box2D_Stuff.gravitysetting, 60);
}

TEST_F(UndoTest, JointsComeBackWithTheirSnapshot) {
    DrawBox(100, 50, 120, 70);
    Box2D_Stuff.tool = 13;
    Tap(Gui_PlotJoint, 110, 60);  // a pin to the background
    ASSERT_EQ(njoints, 1);
    Undo_Save();
    ASSERT_EQ(undo.entry[2].njoint, 1);
    EXPECT_EQ(undo.entry[2].jointdata[0].object1, 0);
    Undo_Undo();  // pushes the present as 3, restores 2
    Undo_Undo();  // back to the box without its pin
    UpdateAll(0);
    EXPECT_EQ(njoints, 0);
    Undo_Redo();
    EXPECT_EQ(njoints, 1);
    EXPECT_NE(joints[0].revolute, nullptr);
    EXPECT_EQ(joints[0].obj1, boxindex[0]);
}

TEST_F(UndoTest, SnapshotThatFailsTheCheckIsNotRestored) {
    Mark(10);  // 1
    Mark(20);  // 2
    Undo_Undo();  // pushes 3, restores 2
    ASSERT_EQ(undo.pos, 2);
    // A damaged entry 1: the next undo stays at 2 and the scene is untouched.
    undo.entry[1].boxdata[1].x = NAN;
    b2Body* ground = boxes[boxindex[1]].body;
    Undo_Undo();
    EXPECT_EQ(undo.pos, 2);
    EXPECT_EQ(undo.top, 3);
    EXPECT_EQ(Box2D_Stuff.gravitysetting, 20);
    EXPECT_EQ(boxes[boxindex[1]].body, ground);
    // An empty entry is never restored either.
    Undo_Clear(3);
    Undo_Redo();
    EXPECT_EQ(undo.pos, 2);
    EXPECT_EQ(boxes[boxindex[1]].body, ground);
}

}  // namespace
