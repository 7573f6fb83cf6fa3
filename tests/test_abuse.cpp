// Physics pushed to its limits with the user's own tools: 200 dynamic objects made
// on top of one another, objects flung across the screen every frame, pins joining
// everything to everything. Every frame the world is composed into the back buffer
// (a sanitizer build catches any write outside it), the bodies and tables must hold
// finite values within the field, and a capture of the scene must be one that a
// scene file can hold and load again.
#include <cmath>
#include <cstring>
#include <filesystem>

#include "app.h"
#include "objects_fixture.h"

namespace fs = std::filesystem;

namespace {

class AbuseTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Gui_InitSprites();  // joint pins need their image
    }

    // One pass with the tool, the whole picture composed, and the checks.
    void Pass(Tool tool) {
        Frame(tool);
        zb_whenrefresh(0, 1023);
        ExpectSound();
    }
    void Play(int frames) {
        Stylus.held = Stylus.newpress = Stylus.released = 0;
        for (int f = 0; f < frames && !HasFailure(); f++) Pass([] {});
    }

    void ExpectSound() {
        for (int32_t p = 0; p < nboxes; p++) {
            const box_type& b = boxes[boxindex[p]];
            ASSERT_NE(b.body, nullptr);
            b2Vec2 at = b.body->GetPosition(), v = b.body->GetLinearVelocity();
            ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(b.body->GetAngle()))
                << "object " << boxindex[p];
            ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(b.body->GetAngularVelocity()))
                << "object " << boxindex[p];
            // The field test removes what leaves the field, so the tables stay within it.
            ASSERT_TRUE(std::abs(b.x) <= 32000 && std::abs(b.y) <= 32000) << b.x << " " << b.y;
        }
        for (int r = 0; r < njoints; r++) {
            const joint_type& j = joints[r];
            b2Joint* joint = j.joint;
            ASSERT_NE(joint, nullptr) << "row " << r;
            b2Vec2 a = joint->GetAnchorA(), b = joint->GetAnchorB();
            ASSERT_TRUE(std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y));
            ASSERT_TRUE(Phy_IsListed(j.obj1) && Phy_IsListed(j.obj2));
        }
        // What a save would write passes the check every load makes.
        std::vector<box_savetype> boxdata(nboxes);
        std::vector<joint_savetype> jointdata(njoints + 1);
        SaveBoxes(boxdata.data());
        SaveJoints(jointdata.data());
        ASSERT_EQ(Save_CheckScene(nboxes, boxdata.data(), njoints, jointdata.data()), 1);
    }

    // Saves the live scene to a file and loads it back; the same counts return.
    void ExpectSaveRoundTrip() {
        char pattern[] = "/tmp/test_abuse-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        std::string dir = std::string(pattern) + "/";
        free(ZB_Path);
        ZB_Path = strdup(dir.c_str());
        Save_Free(&save);
        save = {};
        save.version = 1;
        save.gravitysetting = Box2D_Stuff.gravitysetting;
        save.boxdata = (box_savetype*)calloc(nboxes, sizeof(box_savetype));
        save.jointdata = (joint_savetype*)calloc(njoints + 1, sizeof(joint_savetype));
        SaveBoxes(save.boxdata);
        SaveJoints(save.jointdata);
        save.nbox = (uint16_t)nboxes;
        save.njoint = njoints;
        int32_t objects = nboxes, rows = njoints;
        ASSERT_EQ(FatSave("Abuse.scn"), 1);
        Save_Free(&save);
        ASSERT_EQ(FatLoad("Abuse.scn"), 1);
        ASSERT_EQ(Save_RestoreScene(save.gravitysetting, save.nbox, save.boxdata, save.njoint, save.jointdata), 1);
        Save_Free(&save);
        UpdateAll(0);
        EXPECT_EQ(nboxes, objects);
        EXPECT_EQ(njoints, rows);
        fs::remove_all(pattern);
    }

    // Fills the list with dynamic objects drawn at one place: boxes and circles in turn.
    void Stack(int16_t x, int16_t y) {
        for (int k = 0; nboxes < MAX_BOXES; k++) {
            if (k % 2)
                Gesture(Gui_PlotCircle, x, y, {{(int16_t)(x + 6), y}});
            else
                Gesture(Gui_PlotBox, (int16_t)(x - 6), (int16_t)(y - 6), {{(int16_t)(x + 6), (int16_t)(y + 6)}});
            ASSERT_LT(k, 400) << "the plot tools stopped making objects";
        }
    }
};

TEST_F(AbuseTest, TwoHundredObjectsOnTopOfOneAnother) {
    for (int8_t gravity : {1, -1}) {
        SCOPED_TRACE(gravity > 0 ? "gravity down" : "gravity up");
        Restart();
        Box2D_Stuff.newdynamic = 1;
        Box2D_Stuff.playing = 0;  // made while paused, so they lie exactly on one another
        Stack(120, 200);
        ASSERT_EQ(nboxes, MAX_BOXES);
        Box2D_Stuff.playing = 1;
        Gui_SetGravity((int16_t)(280 * gravity));
        Play(240);
        ExpectSaveRoundTrip();
        Play(30);
    }
}

TEST_F(AbuseTest, ObjectsFlungAtTheHighestSpeedsTheMoveToolAllows) {
    // A column of boxes and circles; each is grabbed and thrown from corner to corner,
    // the stylus jumping the whole screen every frame, then let go mid-flight.
    for (int16_t y = 20; y < 240; y += 24) {
        Phy_CreateBox(Box2D_Stuff.world, 1, 60, y, 8, 8);
        Phy_CreateCircle(Box2D_Stuff.world, 1, 180, y, 8);
    }
    Box2D_Stuff.playing = 1;
    const int16_t corners[4][2] = {{0, 0}, {239, 271}, {239, 0}, {0, 271}};
    for (int round = 0; round < 3; round++) {
        for (int32_t p = 2; p < nboxes && !HasFailure(); p++) {
            const box_type& b = boxes[boxindex[p]];
            Down(Gui_CheckMove, (int16_t)b.x, (int16_t)b.y);
            for (int f = 0; f < 8 && !HasFailure(); f++) {
                Drag(Gui_CheckMove, corners[(f + p) % 4][0], corners[(f + p) % 4][1]);
                zb_whenrefresh(0, 1023);
                ExpectSound();
            }
            Up(Gui_CheckMove);
            ExpectSound();
        }
        Play(60);
    }
    ExpectSaveRoundTrip();
}

TEST_F(AbuseTest, PinsJoiningEverythingToEverything) {
    for (uint8_t centre : {0, 1}) {
        SCOPED_TRACE(centre ? "centre joints" : "joints where tapped");
        Restart();
        Box2D_Stuff.playing = 0;
        Stack(120, 150);
        Box2D_Stuff.centrejoints = centre;
        // Taps on the pile pin two of its objects each; slides make rods, some of
        // length zero in centre mode, between objects that lie on one another.
        for (int k = 0; njoints < MAX_JOINTS && k < 400; k++) {
            int16_t dx = (int16_t)(k % 7 - 3), dy = (int16_t)(k % 5 - 2);
            if (k % 3 == 2)
                Gesture(Gui_PlotJoint, (int16_t)(120 + dx), (int16_t)(150 + dy), {{(int16_t)(126 - dx), 150}});
            else
                Tap(Gui_PlotJoint, (int16_t)(120 + dx), (int16_t)(150 + dy));
            ExpectSound();
            ASSERT_FALSE(HasFailure());
        }
        ASSERT_EQ(njoints, MAX_JOINTS);
        Box2D_Stuff.playing = 1;
        Play(150);
        // Flinging the whole knot about.
        Down(Gui_CheckMove, 120, 150);
        for (int f = 0; f < 30 && !HasFailure(); f++) Drag(Gui_CheckMove, (int16_t)(f % 2 ? 0 : 239), (int16_t)(f % 3 ? 0 : 271));
        Up(Gui_CheckMove);
        Play(90);
        ExpectSaveRoundTrip();
    }
}

}  // namespace
