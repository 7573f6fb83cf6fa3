// The undo history: snapshots at releases and around loads, undo that first records
// the present, redo, the full list of 100, snapshots that cannot be restored or whose
// memory cannot be had, and restores that leave Box2D nothing to pair.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <tuple>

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
    EXPECT_EQ(joints[0].kind, JOINT_PIN);
    EXPECT_NE(joints[0].joint, nullptr);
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

// ---------------------------------------------------------------------------------
// Snapshots without memory
// ---------------------------------------------------------------------------------

// An allocator for the record arrays that refuses its call number fail_at.
int alloc_calls, alloc_fail_at = -1;
void* FailingAlloc(size_t n, size_t size) { return alloc_calls++ == alloc_fail_at ? nullptr : calloc(n, size); }

using EntryView = std::tuple<int, int, const void*, int, const void*>;

// pos, top and every entry's fields and arrays, as a comparable picture.
std::vector<EntryView> History() {
    std::vector<EntryView> out = {{undo.pos, undo.top, nullptr, 0, nullptr}};
    for (const undo_entry_type& e : undo.entry)
        out.push_back({e.gravitysetting, e.nbox, e.boxdata, e.njoint, e.jointdata});
    return out;
}

// 0 <= pos <= top <= 99; entries up to top hold whole snapshots, the rest none.
void ExpectConsistent() {
    ASSERT_LE(0, undo.pos);
    ASSERT_LE(undo.pos, undo.top);
    ASSERT_LE(undo.top, UNDO_SIZE - 1);
    for (int i = 0; i < UNDO_SIZE; i++) {
        const undo_entry_type& e = undo.entry[i];
        if (i > undo.top) {
            EXPECT_EQ(e.boxdata, nullptr) << i;
            EXPECT_EQ(e.jointdata, nullptr) << i;
            continue;
        }
        EXPECT_NE(e.boxdata, nullptr) << i;
        EXPECT_EQ(e.jointdata != nullptr, e.njoint > 0) << i;
    }
}

class UndoMemoryTest : public UndoTest {
protected:
    void TearDown() override { save_alloc = calloc; }

    // Makes the next allocations fail from the given one on (0 = the box records,
    // 1 = the joint records of a scene with joints).
    void FailFrom(int call) {
        alloc_calls = 0;
        alloc_fail_at = call;
        save_alloc = FailingAlloc;
    }

    // A scene with a joint, recorded as entry 1.
    void PinnedBox() {
        DrawBox(100, 50, 120, 70);
        Box2D_Stuff.tool = 13;
        Tap(Gui_PlotJoint, 110, 60);
        ASSERT_EQ(njoints, 1);
        Undo_Save();
    }
};

TEST_F(UndoMemoryTest, SnapshotWithoutMemoryLeavesTheHistoryAsItWas) {
    struct Case {
        const char* what;
        int fill;  // marks pushed first; 150 fills the list
        int fail;  // the failing allocation
        void (*action)();
    };
    const Case cases[] = {
        {"push, box records", 0, 0, [] { Undo_Save(); }},
        {"push, joint records", 0, 1, [] { Undo_Save(); }},
        {"push into a full list drops nothing", 150, 0, [] { Undo_Save(); }},
        {"push into a full list, joint records", 150, 1, [] { Undo_Save(); }},
        {"push after undos", 5, 0, [] { Undo_Save(); }},
        {"recording over an entry keeps it", 0, 1, [] { EXPECT_EQ(SaveUndo((uint16_t)undo.pos), 0); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        save_alloc = calloc;
        Restart();
        InitUndo();
        for (int16_t g = 1; g <= k.fill; g++) Mark(g);
        if (k.fill == 5) {
            Undo_Undo();
            Undo_Undo();
        }
        PinnedBox();
        Gui_SetGravity(77);  // the live scene differs from the current snapshot
        auto before = History();
        FailFrom(k.fail);
        k.action();
        EXPECT_EQ(History(), before);
        ExpectConsistent();
        EXPECT_EQ(nboxes, 3);
        EXPECT_EQ(Box2D_Stuff.gravitysetting, 77);

        // With memory again the same push works.
        save_alloc = calloc;
        Undo_Save();
        ExpectConsistent();
        EXPECT_EQ(undo.entry[undo.pos].gravitysetting, 77);
    }
}

TEST_F(UndoMemoryTest, UndoWithoutMemoryForThePresentStillStepsBack) {
    Mark(10);  // 1
    Mark(20);  // 2
    Gui_SetGravity(33);  // the present, never recorded
    FailFrom(0);
    Undo_Undo();
    save_alloc = calloc;
    ExpectConsistent();
    EXPECT_EQ(undo.pos, 1);
    EXPECT_EQ(undo.top, 2);
    EXPECT_EQ(Box2D_Stuff.gravitysetting, 10);
    Undo_Redo();
    EXPECT_EQ(undo.pos, 2);
    EXPECT_EQ(Box2D_Stuff.gravitysetting, 20) << "the latest recorded snapshot";
}

// ---------------------------------------------------------------------------------
// Restores and Box2D's move buffer
// ---------------------------------------------------------------------------------

// Counts the pairs Box2D's broad phase still has to make from its buffer of new and
// moved proxies; the call empties the buffer, as a step does.
struct PairProbe {
    int pairs = 0;
    void AddPair(void*, void*) { pairs++; }
};

int BufferedPairs() {
    PairProbe probe;
    auto& broadphase = const_cast<b2BroadPhase&>(Box2D_Stuff.world->GetContactManager().m_broadPhase);
    broadphase.UpdatePairs(&probe);
    return probe.pairs;
}

// Every body's full state (position, angle, speeds, sleep) and the composed frame.
struct WorldPicture {
    std::vector<float> bodies;
    std::vector<uint16_t> screen;
    bool operator==(const WorldPicture&) const = default;
};

WorldPicture Picture() {
    WorldPicture out;
    for (int32_t p = 0; p < nboxes; p++) {
        const b2Body* b = boxes[boxindex[p]].body;
        out.bodies.insert(out.bodies.end(), {b->GetPosition().x, b->GetPosition().y, b->GetAngle(),
                                             b->GetLinearVelocity().x, b->GetLinearVelocity().y,
                                             b->GetAngularVelocity(), (float)b->IsAwake()});
    }
    zb_whenrefresh(0, 1023);  // the frame composed into the back buffer
    out.screen.assign(zb_buffer, zb_buffer + ZB_WIDTH * ZB_MAXHEIGHT);
    return out;
}

class RestorePairingTest : public UndoTest {
protected:
    // A stack of touching boxes, a circle on a rod and a pin: many overlapping pairs.
    void Stack() {
        for (int i = 0; i < 6; i++) Phy_CreateBox(Box2D_Stuff.world, 1, 60 + 3 * i, 250 - 12 * i, 10, 6);
        DrawBox(150, 150, 170, 170);
        Box2D_Stuff.tool = 13;
        Tap(Gui_PlotJoint, 160, 160);
        Undo_Save();
    }
};

TEST_F(RestorePairingTest, RestoresLeaveBox2DNothingToPair) {
    Stack();
    Idle(10);
    ASSERT_GT(undo.pos, 1);
    Undo_Undo();
    EXPECT_EQ(BufferedPairs(), 0) << "after an undo";
    Undo_Undo();
    Undo_Redo();
    Undo_Redo();
    EXPECT_EQ(BufferedPairs(), 0) << "after restores with no step between";

    box_savetype records[3] = {};
    records[1] = {0, 0, 120, 264, 200, 4, 0, 0, 0, 0};
    records[2] = {0, 1, 120, 255, 10, 6, 0, 0, 0, 0};  // resting on the ground
    ASSERT_TRUE(Save_RestoreScene(60, 3, records, 0, nullptr));
    EXPECT_EQ(BufferedPairs(), 0) << "after a load";

    // The probe does see what a bare rebuild leaves behind.
    LoadBoxes(3, records);
    EXPECT_GT(BufferedPairs(), 0);
}

TEST_F(RestorePairingTest, PairingAfterARestoreChangesNoBodyAndNoPixel) {
    struct Case {
        const char* what;
        bool playing;
        int restores;  // of the same snapshot, with no step between
        int frames;    // run afterwards, paused ones restart playing first
    };
    const Case cases[] = {
        {"one restore while playing", true, 1, 150},
        {"restores in a row while paused", false, 4, 150},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<WorldPicture> runs[2];
        for (int pair = 0; pair < 2; pair++) {
            Restart();
            InitUndo();
            Stack();
            const int16_t entry = undo.pos;
            Idle(20);  // let it move away from the snapshot
            Box2D_Stuff.playing = k.playing;
            for (int r = 0; r < k.restores; r++) {
                if (pair) {
                    Undo_Load(entry);
                } else {
                    const undo_entry_type& e = undo.entry[entry];
                    LoadBoxes(e.nbox, e.boxdata);
                    LoadJoints(e.njoint, e.jointdata);
                    Gui_SetGravity(e.gravitysetting);
                }
            }
            UpdateAll(1);
            runs[pair].push_back(Picture());
            Box2D_Stuff.playing = 1;
            for (int f = 0; f < k.frames; f += 15) {
                Idle(15);
                runs[pair].push_back(Picture());
            }
        }
        ASSERT_FALSE(runs[0].front().screen.empty());
        ASSERT_EQ(runs[0].size(), runs[1].size());
        for (size_t i = 0; i < runs[0].size(); i++) EXPECT_TRUE(runs[0][i] == runs[1][i]) << "picture " << i;
        EXPECT_NE(runs[0].front().bodies, runs[0].back().bodies) << "the scene did move";
        bool asleep = false;
        const std::vector<float>& last = runs[0].back().bodies;
        for (size_t i = 6; i < last.size(); i += 7) asleep = asleep || last[i] == 0.0f;
        EXPECT_TRUE(asleep) << "and bodies fell asleep in the same frame";
    }
}

}  // namespace
