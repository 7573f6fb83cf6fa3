// Materials and tracers: what each material does to a scene, wood exactly as every
// object has always been, materials and traces through files, undo and clones, and
// damaged material and trace fields refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app.h"
#include "headless/headless.h"
#include "support/support.h"

namespace fs = std::filesystem;

namespace {

box_savetype Box(float x, float y, float w, float h, uint8_t material = SAVE_WOOD, uint8_t dynamic = 1) {
    box_savetype r = {};
    r.kind = KIND_BOX;
    r.dynamic = dynamic;
    r.x = x, r.y = y, r.w = w, r.h = h;
    r.material = material;
    return r;
}

box_savetype Ball(float x, float y, float radius, uint8_t material = SAVE_WOOD) {
    box_savetype r = Box(x, y, radius, 0.0f, material);
    r.kind = KIND_CIRCLE;
    return r;
}

const box_savetype kGround = Box(120, 264, 200, 4, SAVE_WOOD, 0);

class MaterialTest : public ::testing::Test {
protected:
    void SetUp() override {
        Test_StartWorld(&listener);
        Gui_InitSprites();
        InitUndo();
        stylusheld = 0;
        ZB_UpdateInput();
        char pattern[] = "/tmp/tumble-materials-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        free(ZB_Path);
        ZB_Path = strdup((dir.string() + "/").c_str());
    }
    void TearDown() override { fs::remove_all(dir); }

    void Load(std::vector<box_savetype> objects, std::vector<joint_savetype> joints = {}) {
        objects.insert(objects.begin(), {box_savetype{}, kGround});
        ASSERT_EQ(Save_RestoreScene(60, (int32_t)objects.size(), objects.data(), (int32_t)joints.size(),
                                    joints.data()),
                  1);
    }
    void Pass(bool held = false, int16_t x = 0, int16_t y = 0) {
        stylusheld = held;
        stylusx = x;
        stylusy = y;
        stylusmove = 1;
        ZB_UpdateInput();
        AppPass();
    }
    void Tap(int16_t x, int16_t y) {
        Pass(true, x, y);
        Pass(false, x, y);
    }
    box_type& Listed(int p) { return boxes[boxindex[p]]; }
    // Saves the live scene as Scene000.scn and loads it back as the load page does.
    void SaveAndLoad() {
        ASSERT_EQ(Save_CaptureScene(), 1);
        ASSERT_EQ(FatSave("Scene000.scn"), 1);
        Save_Free(&save);
        ASSERT_EQ(FatLoad("Scene000.scn"), 1);
        ASSERT_EQ(Save_RestoreScene(save.gravitysetting, save.nbox, save.boxdata, save.njoint, save.jointdata), 1);
        Save_Free(&save);
    }

    MyDestructionListener listener;
    fs::path dir;
};

// ---------------------------------------------------------------------------------
// What the materials do
// ---------------------------------------------------------------------------------

TEST_F(MaterialTest, EachMaterialDoesWhatItSays) {
    struct Case {
        const char* what;
        std::vector<box_savetype> objects;
        std::vector<joint_savetype> joints;
        int frames;
        // From the scene after `frames` passes, the number that must be greater with
        // the material than with wood in its place.
        double (*measure)(const std::vector<double>& samples);
        int sampled;  // the list position whose y (or x, or angle) is sampled each pass
        char what_is_sampled;
    };
    auto highest_after_bounce = [](const std::vector<double>& y) {
        // The lowest point is the first impact; after it, how high the ball climbs back.
        size_t impact = 0;
        for (size_t k = 1; k < y.size() / 2; k++)
            if (y[k] > y[impact]) impact = k;
        double top = y[impact];
        for (size_t k = impact; k < y.size(); k++) top = std::min(top, y[k]);
        return y[impact] - top;
    };
    auto last = [](const std::vector<double>& v) { return v.back(); };
    const Case cases[] = {
        // A ball dropped onto the ground climbs back higher made of rubber.
        {"rubber bounces", {Ball(120, 200, 10, SAVE_RUBBER)}, {}, 100, highest_after_bounce, 2, 'y'},
        // A box pushed along the ground slides further made of ice.
        {"ice slides", {[] { box_savetype b = Box(40, 249, 10, 10, SAVE_ICE); b.vx = 4.0f; return b; }()}, {}, 60,
         last, 2, 'x'},
        // A seesaw with a metal box on its right end and a wood one on its left turns
        // clockwise (its right end down).
        {"metal outweighs wood",
         {Box(120, 200, 80, 3, SAVE_WOOD), Box(190, 187, 10, 10, SAVE_METAL), Box(50, 187, 10, 10, SAVE_WOOD)},
         {{JOINT_PIN, 0, 2, b2Vec2(6.0f, 10.0f), b2Vec2(0.0f, 0.0f)}}, 30, last, 2, 'a'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double with[2];
        for (int material = 0; material < 2; material++) {
            SetUp();
            std::vector<box_savetype> objects = c.objects;
            if (material == 0)
                for (box_savetype& o : objects) o.material = SAVE_WOOD;
            Load(objects, c.joints);
            std::vector<double> samples;
            for (int k = 0; k < c.frames; k++) {
                Pass();
                const b2Body* body = Listed(c.sampled).body;
                samples.push_back(c.what_is_sampled == 'x'   ? body->GetPosition().x
                                  : c.what_is_sampled == 'y' ? body->GetPosition().y
                                                             : body->GetAngle());
            }
            with[material] = c.measure(samples);
            TearDown();
        }
        EXPECT_GT(with[1], with[0] + 0.05) << "wood " << with[0] << ", the material " << with[1];
    }
    SetUp();
}

// Wood is what every object has always been made of, to the bit: an object made wood
// again after another material weighs and touches as one never changed.
TEST_F(MaterialTest, WoodIsEveryShapesOwnValuesExactly) {
    for (uint8_t kind : {KIND_BOX, KIND_CIRCLE}) {
        SCOPED_TRACE((int)kind);
        int16_t fresh = kind == KIND_BOX ? Phy_CreateBox(Box2D_Stuff.world, 1, 60, 60, 12, 7)
                                         : Phy_CreateCircle(Box2D_Stuff.world, 1, 60, 60, 9);
        int16_t changed = kind == KIND_BOX ? Phy_CreateBox(Box2D_Stuff.world, 1, 160, 60, 12, 7)
                                           : Phy_CreateCircle(Box2D_Stuff.world, 1, 160, 60, 9);
        for (uint8_t m : {SAVE_METAL, SAVE_ICE, SAVE_RUBBER, SAVE_WOOD}) Phy_SetMaterial(changed, m);
        const b2Body* a = boxes[fresh].body;
        const b2Body* b = boxes[changed].body;
        EXPECT_EQ(a->GetMass(), b->GetMass());
        EXPECT_EQ(a->GetInertia(), b->GetInertia());
        const b2Fixture* f = b->GetFixtureList();
        EXPECT_EQ(f->GetDensity(), kind == KIND_BOX ? 1.0f : 0.125f);
        EXPECT_EQ(f->GetFriction(), 0.3f);
        EXPECT_EQ(f->GetRestitution(), 0.3f);
        EXPECT_EQ(boxes[changed].material, SAVE_WOOD);
    }
}

// ---------------------------------------------------------------------------------
// Files, undo, clones and the tools
// ---------------------------------------------------------------------------------

TEST_F(MaterialTest, MaterialsAndTracesComeBackFromAFileOfTheSecondVersionOnly) {
    Load({Box(60, 100, 10, 10), Ball(160, 100, 10)});
    ASSERT_EQ(Save_CaptureScene(), 1);
    EXPECT_EQ(save.version, 1) << "a wood scene stays a version 1 file";
    Save_Free(&save);

    Phy_SetMaterial(boxindex[3], SAVE_METAL);
    Tracer_Set(boxindex[2], 1);
    ASSERT_EQ(Save_CaptureScene(), 1);
    EXPECT_EQ(save.version, 2);
    Save_Free(&save);
    SaveAndLoad();
    UpdateAll(0);
    ASSERT_EQ(nboxes, 4);
    EXPECT_EQ(Listed(2).material, SAVE_WOOD);
    EXPECT_EQ(Listed(2).traced, 1);
    EXPECT_EQ(Listed(3).material, SAVE_METAL);
    EXPECT_EQ(Listed(3).traced, 0);
    EXPECT_EQ(Listed(3).body->GetFixtureList()->GetDensity(), 0.125f * 5.0f);
}

TEST_F(MaterialTest, TheMaterialToolGoesRoundTheMaterialsAndIsUndone) {
    Load({Box(60, 100, 20, 20)});
    Gui_SelectTool(TOOL_MATERIAL);
    Gui_SetPlaying(0);
    Undo_Save();
    const uint8_t round[] = {SAVE_RUBBER, SAVE_ICE, SAVE_METAL, SAVE_WOOD, SAVE_RUBBER};
    for (uint8_t m : round) {
        Tap(60, 100);
        EXPECT_EQ(Listed(2).material, m);
    }
    // Each tap's release is a step (the first undo comes back to the last of them).
    Undo_Undo();
    Undo_Undo();
    UpdateAll(0);
    EXPECT_EQ(Listed(2).material, SAVE_WOOD);
    Undo_Redo();
    UpdateAll(0);
    EXPECT_EQ(Listed(2).material, SAVE_RUBBER);
}

TEST_F(MaterialTest, PlottedObjectsTakeTheChosenMaterialAndClonesTheirSources) {
    Gui_SetPlaying(0);
    Gui_ChooseMaterial(SAVE_ICE);
    Gui_SelectTool(TOOL_BOX);
    Pass(true, 40, 40);
    Pass(true, 80, 70);
    Pass(false, 80, 70);
    Pass();
    ASSERT_EQ(nboxes, 3);
    EXPECT_EQ(Listed(2).material, SAVE_ICE);

    Gui_ChooseMaterial(SAVE_WOOD);
    Gui_SelectTool(TOOL_CLONE);
    Pass(true, 60, 55);
    Pass(true, 150, 100);
    Pass(false, 150, 100);
    Pass();
    ASSERT_EQ(nboxes, 4);
    EXPECT_EQ(Listed(3).material, SAVE_ICE);
}

TEST_F(MaterialTest, DamagedMaterialAndTraceFieldsAreRefused) {
    struct Case {
        const char* what;
        uint8_t material, traced;
    };
    const Case cases[] = {{"material 4", 4, 0}, {"material 255", 255, 0}, {"traced 2", SAVE_WOOD, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box_savetype records[3] = {{}, kGround, Box(60, 100, 10, 10)};
        records[2].material = c.material;
        records[2].traced = c.traced;
        EXPECT_EQ(Save_CheckScene(3, records, 0, nullptr), 0);
        EXPECT_EQ(Save_RestoreScene(60, 3, records, 0, nullptr), 0);
        EXPECT_EQ(nboxes, 2) << "the scene is left as it was";
    }
}

// ---------------------------------------------------------------------------------
// Tracers
// ---------------------------------------------------------------------------------

TEST_F(MaterialTest, ATrailFollowsATracedObjectAcrossSaveLoadAndUndo) {
    Load({Ball(60, 40, 8), Ball(160, 40, 8)});
    Gui_SelectTool(TOOL_TRACER);
    Tap(60, 40);
    ASSERT_EQ(Listed(2).traced, 1);
    for (int k = 0; k < 20; k++) Pass();
    EXPECT_GT(Tracer_Points(boxindex[2]), 10) << "the falling ball leaves a trail";
    EXPECT_EQ(Tracer_Points(boxindex[3]), 0);
    int trail = 0;
    for (zb_vectObject* v = zb_bg[4].vecto; v; v = v->next) trail++;
    EXPECT_EQ(trail, Tracer_Points(boxindex[2]) - 1) << "drawn in its own layer";

    // A paused world keeps its trail.
    Gui_SetPlaying(0);
    int32_t kept = Tracer_Points(boxindex[2]);
    for (int k = 0; k < 5; k++) Pass();
    EXPECT_EQ(Tracer_Points(boxindex[2]), kept);

    // Saved and loaded, the ball is still traced and lays a new trail.
    SaveAndLoad();
    Gui_SetPlaying(1);
    Pass();
    EXPECT_EQ(Listed(2).traced, 1);
    EXPECT_EQ(Tracer_Points(boxindex[2]), 1) << "a loaded trail starts afresh";

    // The tap that traced it is undone like any edit.
    Undo_Load(0);
    UpdateAll(0);
    EXPECT_EQ(Listed(2).traced, 0);
    EXPECT_EQ(Tracer_Points(boxindex[2]), 0);
}

}  // namespace
