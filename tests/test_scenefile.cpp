// Scene records and scene files: the byte layouts, capture and restore, the two file
// versions, the free-name search, safe saving, refusing damaged files, the listing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app.h"
#include "headless/headless.h"
#include "support/support.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened gives an empty result, so a missing file shows up in the size
// checks of the callers.
Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Replaces whatever the file held. The stream is a temporary and closes at the end of the
// statement, so the bytes are there for the next call.
void WriteBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

// Words in scene files are little-endian: bytes 0x3C 0x00 read as 60. The caller makes sure that
// at + 1 is inside the buffer.
uint16_t U16(const Bytes& b, size_t at) { return (uint16_t)(b[at] | b[at + 1] << 8); }
void SetU16(Bytes& b, size_t at, uint16_t v) {
    b[at] = (uint8_t)v;
    b[at + 1] = (uint8_t)(v >> 8);
}
float F32(const Bytes& b, size_t at) {
    // Puts the bytes together by value, so the result does not depend on the machine's byte order.
    // The top byte is widened to unsigned first, as shifting it by 24 in an int could reach the
    // sign bit.
    uint32_t v = b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
    float f;
    memcpy(&f, &v, 4);
    return f;
}
void SetF32(Bytes& b, size_t at, float f) {
    uint32_t v;
    // Copies the bit pattern without converting the number, so NaN and infinity reach the file
    // exactly as the damage tests need them.
    memcpy(&v, &f, 4);
    for (int k = 0; k < 4; k++) b[at + k] = (uint8_t)(v >> (8 * k));
}
// Writes the whole numbers that version 0 records use where version 1 has floats.
void SetI32(Bytes& b, size_t at, int32_t v) {
    for (int k = 0; k < 4; k++) b[at + k] = (uint8_t)((uint32_t)v >> (8 * k));
}

// One listed object as the tests compare it.
struct Obj {
    // Holds whole numbers only, so a comparison is exact. Angle and velocity are left out, and
    // tests that care read them from the body.
    int kind, dynamic, x, y, w, h;
    bool operator==(const Obj&) const = default;
};
// Lets the test framework print readable objects when two lists differ.
std::ostream& operator<<(std::ostream& os, const Obj& o) {
    return os << "{" << o.kind << " " << o.dynamic << " " << o.x << "," << o.y << " " << o.w << "x" << o.h << "}";
}

// Walks boxindex, so the result is in list order whatever rows the objects occupy. That keeps it
// comparable across a load, which may place them in other rows.
std::vector<Obj> Objects() {
    std::vector<Obj> out;
    for (int32_t p = 0; p < nboxes; p++) {
        const box_type& b = boxes[boxindex[p]];
        out.push_back({b.kind, b.dynamic, b.x, b.y, b.w, b.h});
    }
    return out;
}

// Fixture for scene files: a started world and a directory of its own. SaveAs takes the live scene
// through Capture and FatSave to bytes, and Load goes back through FatLoad and Save_RestoreScene.
// The global save carries the records between the steps.
class SceneFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        Test_StartWorld(&listener);
        fat_files = fat_systemfiles;
        char pattern[] = "/tmp/test_scenefile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        free(ZB_Path);
        ZB_Path = strdup((dir.string() + "/").c_str());
        // The records are released before the struct is cleared, as clearing it first would lose
        // the pointers.
        Save_Free(&save);
        save = {};
    }
    void TearDown() override {
        // A test that stops early may leave its own file layer installed, so the real one is put
        // back for the next test.
        fat_files = fat_systemfiles;
        fs::remove_all(dir);
    }

    // The live scene into `save`, as the save page captures it.
    void Capture() {
        // Frees the capture before, so this can be called repeatedly. The arrays are sized by the
        // live counts, which must not change before SaveBoxes and SaveJoints have filled them.
        Save_Free(&save);
        save.version = 1;
        save.gravitysetting = Box2D_Stuff.gravitysetting;
        save.boxdata = (box_savetype*)calloc(nboxes, sizeof(box_savetype));
        save.jointdata = njoints ? (joint_savetype*)calloc(njoints, sizeof(joint_savetype)) : nullptr;
        SaveBoxes(save.boxdata);
        SaveJoints(save.jointdata);
        save.nbox = (uint16_t)nboxes;
        save.njoint = njoints;
        // A pattern in place of a real miniature, so each pixel can be recognised by its position:
        // pixel 5 is 35.
        for (int k = 0; k < SAVE_MINIPIXELS; k++) save.mini[k] = (uint16_t)(k * 7);
    }

    // Saves the live scene under `name` and returns the file's bytes.
    Bytes SaveAs(const char* name) {
        Capture();
        EXPECT_EQ(FatSave(name), 1);
        return ReadBytes(dir / name);
    }

    // FatLoad and the restore of the load page.
    bool Load(const char* name) {
        if (!FatLoad(name)) return false;
        // The restore reads the arrays in save, so they are released after it whether it succeeded
        // or not.
        int ok = Save_RestoreScene(save.gravitysetting, save.nbox, save.boxdata, save.njoint, save.jointdata);
        Save_Free(&save);
        UpdateAll(0);
        return ok;
    }

    void Step(int frames) {
        for (int f = 0; f < frames; f++) {
            Box2D_Stuff.world->Step(1.0f / 30.0f, 10, 10);
            UpdateAll(0);
        }
    }

    int16_t Box(uint8_t dynamic, float x, float y, float w, float h) {
        return Phy_CreateBox(Box2D_Stuff.world, dynamic, x, y, w, h);
    }

    // A joint row made as the joint tool makes it, anchors in pixels.
    void Join(bool pin, int16_t a, int16_t b, b2Vec2 p1, b2Vec2 p2 = b2Vec2(0, 0)) {
        // Fills the first unused row. njoints goes up last because both the row and its entry in
        // freejoints are looked up with the old count.
        joint_type& row = joints[njoints];
        row = {};
        // The physics world uses 20 pixels to a unit, so a pin at (52, 100) is placed at (2.6, 5).
        b2Vec2 m1(p1.x / 20, p1.y / 20), m2(p2.x / 20, p2.y / 20);
        if (pin) {
            b2RevoluteJointDef def;
            // Initialize takes the anchor in world coordinates and works out each body's local
            // anchor from its present position, so the bodies must already be in place. A pin has
            // one shared anchor and ignores p2.
            def.Initialize(boxes[a].body, boxes[b].body, m1);
            row.kind = JOINT_PIN;
            row.joint = Box2D_Stuff.world->CreateJoint(&def);
        } else {
            b2DistanceJointDef def;
            def.Initialize(boxes[a].body, boxes[b].body, m1, m2);
            // The library's default is false and the pin keeps it. The difference matters because
            // a load has to bring back both settings.
            def.collideConnected = true;
            row.kind = JOINT_ROD;
            row.joint = Box2D_Stuff.world->CreateJoint(&def);
        }
        row.state = 1;
        row.obj1 = a;
        row.obj2 = b;
        row.id = (int16_t)freejoints[njoints];
        // Both ends count the joint, so a box held by a pin and a rod ends up with 2.
        boxes[a].jointcount++;
        boxes[b].jointcount++;
        njoints++;
    }

    // A scene with each kind of thing: a dynamic box pinned off-centre to the
    // background, a dynamic circle hanging from it by a rod, a static circle, odd
    // gravity. List positions: 2 box, 3 circle, 4 static circle.
    void Populate() {
        a = Box(1, 60, 100, 10, 6);
        c = Phy_CreateCircle(Box2D_Stuff.world, 1, 150, 120, 12);
        Phy_CreateCircle(Box2D_Stuff.world, 0, 200, 200, 8);
        // The pin sits 8 pixels left of the box's centre, so gravity makes the box turn as well as
        // move. Join takes row numbers, while the file stores list positions.
        Join(true, 0, a, b2Vec2(52, 100));
        Join(false, a, c, b2Vec2(68, 100), b2Vec2(150, 120));
        // Differs from the 60 of the start scene, so a load that forgot the gravity would be
        // noticed.
        Gui_SetGravity(100);
    }

    MyDestructionListener listener;
    fs::path dir;
    int16_t a = -1, c = -1;
};

// ---------------------------------------------------------------------------------
// Byte layouts
// ---------------------------------------------------------------------------------

TEST_F(SceneFileTest, StartSceneAndSceneWithoutGroundHaveTheirSizes) {
    struct Case {
        bool ground;
        size_t size;
        uint16_t n;
    };
    // The fixed parts take 3608 bytes and each object 36: 3608 + 72 = 3680 with the ground and
    // 3608 + 36 = 3644 without it.
    for (Case k : {Case{true, 3680, 2}, Case{false, 3644, 1}}) {
        TearDown();
        SetUp();
        if (!k.ground) {
            // State 2 marks the ground for removal, and the UpdateAll that follows takes it off
            // the list.
            boxes[boxindex[1]].state = 2;
            UpdateAll(0);
        }
        Bytes file = SaveAs("Scene000.scn");
        ASSERT_EQ(file.size(), k.size);
        // The version is at 0, the miniature from 2, gravity at 3602, the object count at 3604 and
        // the records from 3606. The joint count follows the last record, so with two objects it
        // is the word at 3678, the last of the file.
        EXPECT_EQ(U16(file, 0), 1);
        EXPECT_EQ(U16(file, 3602), 60);
        EXPECT_EQ(U16(file, 3604), k.n);
        EXPECT_EQ(U16(file, 3606 + 36 * k.n), 0);  // M
        EXPECT_EQ(U16(file, 2 + 2 * 5), 35);       // miniature pixel 5
        EXPECT_EQ(Bytes(file.begin() + 3606, file.begin() + 3642), Bytes(36, 0)) << "record 0 is zero bytes";
        if (k.ground) {
            const size_t g = 3642;  // record 1, the ground
            EXPECT_EQ(file[g], 0);
            EXPECT_EQ(file[g + 1], 0);
            // Position is the centre and size is half the extent: a centre of 264 and a
            // half-height of 4 put the ground's top edge at 260.
            EXPECT_EQ((std::vector<float>{F32(file, g + 4), F32(file, g + 8), F32(file, g + 12), F32(file, g + 16)}),
                      (std::vector<float>{120, 264, 200, 4}));
        }
        // Loading the scene without ground leaves only the anchor.
        if (!k.ground) {
            // The ground is put back first, so the load has something to remove and the count of 1
            // proves that it did.
            InitGround();
            ASSERT_TRUE(Load("Scene000.scn"));
            EXPECT_EQ(nboxes, 1);
        }
    }
}

TEST_F(SceneFileTest, RecordsAreWrittenFieldByField) {
    box_savetype box = {1, 1, 1.5f, -2.0f, 3.0f, 4.0f, 0.5f, -6.0f, 7.0f, 8.0f};
    uint8_t out[SAVE_BOXSIZE];
    // Filled with a non-zero pattern, so a padding byte that Save_PutBox skips would stay 0xAA and
    // fail the check below. Stray memory must not get into the file.
    memset(out, 0xAA, sizeof out);
    Save_PutBox(out, box);
    Bytes b(out, out + SAVE_BOXSIZE);
    EXPECT_EQ((Bytes{b[0], b[1], b[2], b[3]}), (Bytes{1, 1, 0, 0}));
    const float want[8] = {1.5f, -2.0f, 3.0f, 4.0f, 0.5f, -6.0f, 7.0f, 8.0f};
    // Eight floats follow the four leading bytes without a gap, the last one at 32, which ends the
    // record at 36.
    for (int k = 0; k < 8; k++) EXPECT_EQ(F32(b, 4 + 4 * k), want[k]) << k;

    joint_savetype pin = {0, 0, 3, b2Vec2(1.25f, 2.5f), b2Vec2(0, 0)};
    uint8_t j[SAVE_JOINTSIZE];
    memset(j, 0xAA, sizeof j);
    Save_PutJoint(j, pin);
    Bytes jb(j, j + SAVE_JOINTSIZE);
    // The kind is byte 0, the two object positions are the words at 2 and 4, and the bytes between
    // and after them are zero. The anchors start at 8, two floats each, for 24 bytes in all.
    EXPECT_EQ((Bytes{jb[0], jb[1], jb[2], jb[3], jb[4], jb[5], jb[6], jb[7]}), (Bytes{0, 0, 0, 0, 3, 0, 0, 0}));
    EXPECT_EQ(F32(jb, 8), 1.25f);
    EXPECT_EQ(F32(jb, 12), 2.5f);
    EXPECT_EQ(Bytes(jb.begin() + 16, jb.end()), Bytes(8, 0)) << "a pin has no second anchor";

    joint_savetype back = Save_GetJoint(j);
    EXPECT_EQ(back.object2, 3);
    EXPECT_EQ(back.anchor1.y, 2.5f);
}

// ---------------------------------------------------------------------------------
// Capture and restore
// ---------------------------------------------------------------------------------

// Box2D never reduces an angle: a wheel that has turned for hours holds a large one,
// and its scene must still save and load.
TEST_F(SceneFileTest, LongSpunBodySavesAndLoads) {
    Populate();
    const float spun = 5.0e6f;
    // Sets the angle directly, as reaching it by steps would take far too long. 5.0e6 is large but
    // has to stay within what the loader accepts, while the damage tests expect 1e9 to be refused.
    boxes[a].body->SetTransform(boxes[a].body->GetPosition(), spun);
    SaveAs("Scene000.scn");
    ClearAll();
    UpdateAll(0);
    InitGround();
    ASSERT_TRUE(Load("Scene000.scn"));
    // The body is looked up by list position again because the load created new bodies, possibly
    // in other rows.
    EXPECT_FLOAT_EQ(boxes[boxindex[2]].body->GetAngle(), spun);
}

TEST_F(SceneFileTest, SavedSceneComesBackWithItsMotionAndJoints) {
    Populate();
    Step(3);  // the box is moving
    b2Vec2 v = boxes[a].body->GetLinearVelocity();
    float angle = boxes[a].body->GetAngle();
    // A body at rest would make the later comparison of velocities pass without showing anything.
    ASSERT_NE(v.y, 0.0f);
    std::vector<Obj> before = Objects();
    Bytes file = SaveAs("Scene000.scn");

    // The pin to the background is saved with object 0, the rod with both positions.
    const size_t j0 = 3606 + 36 * 5 + 2;
    ASSERT_EQ(U16(file, j0 - 2), 2);
    EXPECT_EQ((std::vector<int>{file[j0], U16(file, j0 + 2), U16(file, j0 + 4)}), (std::vector<int>{0, 0, 2}));
    EXPECT_EQ(Bytes(file.begin() + j0 + 16, file.begin() + j0 + 24), Bytes(8, 0));
    // The second joint record starts 24 bytes on. Its kind is 1 for a rod, and it links list
    // positions 2 and 3, the box and the circle.
    EXPECT_EQ((std::vector<int>{file[j0 + 24], U16(file, j0 + 26), U16(file, j0 + 28)}),
              (std::vector<int>{1, 2, 3}));

    // Leaves a plain start scene, so what is found after the load must come from the file and not
    // from the objects saved a moment ago.
    ClearAll();
    UpdateAll(0);
    InitGround();
    ASSERT_TRUE(Load("Scene000.scn"));

    EXPECT_EQ(Objects(), before);
    EXPECT_EQ(Box2D_Stuff.gravitysetting, 100);
    int16_t box = boxindex[2], circle = boxindex[3];
    // No step has run since the load, so the stored float must come back unchanged and an exact
    // comparison is right.
    EXPECT_EQ(boxes[box].body->GetLinearVelocity(), v);
    EXPECT_FLOAT_EQ(boxes[box].body->GetAngle(), angle);
    ASSERT_EQ(njoints, 2);
    EXPECT_EQ(joints[0].kind, JOINT_PIN);
    EXPECT_NE(joints[0].joint, nullptr);
    EXPECT_EQ(joints[0].obj1, boxindex[0]) << "pinned to the anchor object";
    EXPECT_EQ(joints[0].obj2, box);
    EXPECT_FALSE(joints[0].joint->GetCollideConnected()) << "pinned objects pass through each other";
    EXPECT_EQ(joints[1].kind, JOINT_ROD);
    ASSERT_NE(joints[1].joint, nullptr);
    EXPECT_EQ(joints[1].obj2, circle);
    EXPECT_TRUE(joints[1].joint->GetCollideConnected()) << "rodded objects still collide";
    EXPECT_EQ((std::vector<int>{joints[0].id, joints[1].id}), (std::vector<int>{0, 1}));
    EXPECT_EQ(boxes[box].jointcount, 2);
    // The library works out the world anchor from a local one through the body's transform, so a
    // small rounding difference is allowed.
    b2Vec2 anchor = joints[1].joint->GetAnchorB();
    b2Vec2 saved = boxes[circle].body->GetWorldPoint(b2Vec2(0, 0));
    EXPECT_NEAR(anchor.x, saved.x, 1e-4) << "the rod's end sits on the circle's centre";
    EXPECT_NEAR(anchor.y, saved.y, 1e-4);
}

TEST_F(SceneFileTest, VersionZeroFileIsConverted) {
    // Version 0 has no gravity word, so its object count is at 3602 and its records start at 3604,
    // both 2 bytes earlier than in version 1. The size is 3604 + 72 + 2.
    Bytes file(3606 + 36 * 2, 0);  // version 0, N = 2, M = 0
    SetU16(file, 3602, 2);
    const size_t r = 3604 + 36;
    file[r] = 0;
    file[r + 1] = 1;
    // Position, size and angle are whole numbers in this version, and the velocities are already
    // floats.
    SetI32(file, r + 4, 100);
    SetI32(file, r + 8, 150);
    SetI32(file, r + 12, 10);
    SetI32(file, r + 16, 5);
    SetI32(file, r + 20, 128);
    SetF32(file, r + 24, 0.5f);
    SetU16(file, 3604 + 72, 0);
    WriteBytes(dir / "Old.scn", file);

    ASSERT_EQ(FatLoad("Old.scn"), 1);
    EXPECT_EQ(save.version, 0);
    // The file gives no gravity, so the loader has to supply 50, which differs from the 60 of a
    // fresh scene.
    EXPECT_EQ(save.gravitysetting, 50);
    ASSERT_EQ(save.nbox, 2);
    const box_savetype& b = save.boxdata[1];
    EXPECT_EQ((std::vector<float>{b.x, b.y, b.w, b.h, b.vx}), (std::vector<float>{100, 150, 10, 5, 0.5f}));
    // The stored angle 128 comes back as 1.57075, about a quarter turn. The whole-number angle is
    // turned into radians during loading, before the restore sees it.
    EXPECT_EQ(b.angle, 1.57075f);
    ASSERT_TRUE(Save_RestoreScene(save.gravitysetting, save.nbox, save.boxdata, save.njoint, save.jointdata));
    EXPECT_EQ(Box2D_Stuff.gravitysetting, 50);
    EXPECT_FLOAT_EQ(boxes[boxindex[1]].body->GetAngle(), 1.57075f);
}

// ---------------------------------------------------------------------------------
// Refusing damaged files
// ---------------------------------------------------------------------------------

class DamagedFileTest : public SceneFileTest {
protected:
    // Adds to the base fixture a populated live scene, the bytes of its valid file and a list of
    // its objects. The damage tests then change copies of those bytes.
    void SetUp() override {
        SceneFileTest::SetUp();
        Populate();
        good = SaveAs("Good.scn");
        before = Objects();
        Save_Free(&save);
        save = {};
        save.nbox = 77;  // a marker: a refused load leaves save as it was
    }

    // The file is refused, and save and the scene are as they were.
    void ExpectRefused(const Bytes& file, const std::string& what) {
        WriteBytes(dir / "Bad.scn", file);
        // The loader must check the whole file before it stores anything: the marker, the null
        // records and the object list would each show a partial load.
        EXPECT_EQ(FatLoad("Bad.scn"), 0) << what;
        EXPECT_EQ(save.nbox, 77) << what;
        EXPECT_EQ(save.boxdata, nullptr) << what;
        EXPECT_EQ(Objects(), before) << what;
        EXPECT_EQ(njoints, 2) << what;
    }

    Bytes good;
    std::vector<Obj> before;
    // Offsets in the good file: 5 box records, then 2 joint records.
    static constexpr size_t kBox2 = 3606 + 36 * 2, kM = 3606 + 36 * 5, kJoint0 = kM + 2, kJoint1 = kM + 26;
};

TEST_F(DamagedFileTest, EveryPrefixOfAGoodFileIsRefused) {
    ASSERT_EQ(good.size(), kM + 2 + 48);
    // Goes through all lengths from 0 up, including cuts that fall exactly between two records,
    // such as 3786 bytes, where the joint count is missing.
    for (size_t n = 0; n < good.size(); n++) ExpectRefused(Bytes(good.begin(), good.begin() + n), "prefix " + std::to_string(n));
    Bytes longer = good;
    longer.push_back(0);
    ExpectRefused(longer, "one byte too many");
}

TEST_F(DamagedFileTest, BadCountsPositionsAndValuesAreRefused) {
    const float nan = std::nanf(""), inf = INFINITY;
    struct Case {
        const char* what;
        void (*damage)(Bytes&);
    };
    // The table holds plain function pointers, so its lambdas can capture nothing. Being static,
    // this variable is reachable without a capture.
    static float bad;
    // The good file has positions 0 to 4, so 5 is the first one out of range, and 0xFFFF reads as
    // -1. The rod already names 2 as its first object, so writing 2 as the second joins the box to
    // itself.
    const Case cases[] = {
        {"201 objects", [](Bytes& f) { SetU16(f, 3604, 201); }},
        {"101 joints", [](Bytes& f) { SetU16(f, kM, 101); }},
        {"joint names position N", [](Bytes& f) { SetU16(f, kJoint1 + 4, 5); }},
        {"joint names a negative position", [](Bytes& f) { SetU16(f, kJoint0 + 2, 0xFFFF); }},
        {"object joined to itself", [](Bytes& f) { SetU16(f, kJoint1 + 4, 2); }},
        {"x", [](Bytes& f) { SetF32(f, kBox2 + 4, bad); }},
        {"y", [](Bytes& f) { SetF32(f, kBox2 + 8, bad); }},
        {"w", [](Bytes& f) { SetF32(f, kBox2 + 12, bad); }},
        {"h", [](Bytes& f) { SetF32(f, kBox2 + 16, bad); }},
        {"angle", [](Bytes& f) { SetF32(f, kBox2 + 20, bad); }},
        {"vx", [](Bytes& f) { SetF32(f, kBox2 + 24, bad); }},
        {"vy", [](Bytes& f) { SetF32(f, kBox2 + 28, bad); }},
        {"vangle", [](Bytes& f) { SetF32(f, kBox2 + 32, bad); }},
        {"circle radius", [](Bytes& f) { SetF32(f, kBox2 + 36 + 12, bad); }},
        {"anchor", [](Bytes& f) { SetF32(f, kJoint0 + 12, bad); }},
        {"second anchor", [](Bytes& f) { SetF32(f, kJoint1 + 20, bad); }},
    };
    // 1e9 is an ordinary finite number, so a check for NaN and infinity alone would let it
    // through. The loader needs a range for each field.
    for (float value : {nan, inf, -inf, 1e9f}) {
        bad = value;
        for (const Case& k : cases) {
            Bytes file = good;
            k.damage(file);
            ExpectRefused(file, std::string(k.what) + " = " + std::to_string(value));
        }
    }
    // A box half-size beyond the largest the creators make.
    Bytes huge = good;
    SetF32(huge, kBox2 + 12, 1601.0f);
    ExpectRefused(huge, "half-width 1601");

    // Version 1 data under a version word of 0.
    Bytes relabelled = good;
    // With version 0 the object count is read at 3602, where this file has its gravity of 100. A
    // hundred records would need far more than the 3836 bytes present.
    SetU16(relabelled, 0, 0);
    ExpectRefused(relabelled, "version 0 with version 1 data");
}

TEST_F(DamagedFileTest, RefusedRecordsLeaveTheLiveSceneAlone) {
    box_savetype boxes2[2] = {};
    boxes2[1] = {0, 1, 10, 10, 5, 5, NAN, 0, 0, 0};
    // Calls the restore directly, without FatLoad's checks in front. It has to look at all records
    // before it clears anything, as the bad angle sits in the last one, and the gravity of 60
    // passed in must not be set either.
    EXPECT_EQ(Save_RestoreScene(60, 2, boxes2, 0, nullptr), 0);
    EXPECT_EQ(Objects(), before);
    EXPECT_EQ(Box2D_Stuff.gravitysetting, 100);
}

// ---------------------------------------------------------------------------------
// Choosing the name of a new file
// ---------------------------------------------------------------------------------

TEST_F(SceneFileTest, NewSaveTakesTheFirstFreeNumberAndNeverReplacesAFile) {
    struct Case {
        const char* what;
        std::vector<std::string> present;
        const char* expected;  // null: nothing is written
    };
    std::vector<std::string> all, many;
    // Pads the number to three digits, as the saved names do: 7 becomes Scene007.scn and 42
    // becomes Scene042.scn.
    for (int n = 0; n < 999; n++) all.push_back("Scene" + std::string(n < 10 ? "00" : n < 100 ? "0" : "") + std::to_string(n) + ".scn");
    many.assign(all.begin(), all.begin() + 200);
    std::vector<std::string> gap = many;
    // A listing stops at 128 names, so a gap at 150 can be found only by asking for the names
    // themselves.
    gap.erase(gap.begin() + 150);
    const Case cases[] = {
        {"empty directory", {}, "Scene000.scn"},
        {"a gap", {"Scene000.scn", "Scene002.scn"}, "Scene001.scn"},
        {"lower case does not occupy 000", {"scene000.scn"}, "Scene000.scn"},
        {"200 files, more than a listing holds", many, "Scene200.scn"},
        {"a gap beyond what the listing holds", gap, "Scene150.scn"},
        {"000 to 998 all present", all, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TearDown();
        SetUp();
        for (const std::string& name : k.present) WriteBytes(dir / name, Bytes{'o', 'l', 'd'});
        auto before = Test_Snapshot(dir);
        Capture();
        // A null name tells FatSave to pick the first free one.
        EXPECT_EQ(FatSave(nullptr), k.expected ? 1 : 0);
        auto after = Test_Snapshot(dir);
        if (k.expected) {
            EXPECT_EQ(after.size(), before.size() + 1);
            EXPECT_EQ(after.count(k.expected), 1u);
            EXPECT_EQ(after[k.expected].size(), 3680u);
            EXPECT_STREQ(tempfilename, k.expected);
            // With the new file taken out, the snapshots must be equal. This shows at once that
            // old files are unchanged and no temporary file is left.
            after.erase(k.expected);
        }
        EXPECT_EQ(after, before) << "every old file unchanged, nothing else left";
    }
}

TEST_F(SceneFileTest, ChosenNameIsReplacedWholeAndBadNamesWriteNothing) {
    WriteBytes(dir / "Mine.scn", Bytes{'o', 'l', 'd'});
    Capture();
    EXPECT_EQ(FatSave("Mine.scn"), 1);
    EXPECT_EQ(ReadBytes(dir / "Mine.scn").size(), 3680u);
    auto before = Test_Snapshot(dir);
    // An empty name, the parent directory and names with a slash would all lead away from a plain
    // file in the scene directory. Saving, loading and previewing must each refuse them.
    for (const char* name : {"", "..", "sub/Scene000.scn", "/etc/Scene000.scn"}) {
        EXPECT_EQ(FatSave(name), 0) << name;
        EXPECT_EQ(FatLoad(name), 0) << name;
        EXPECT_EQ(FatPreview(name), 0) << name;
    }
    EXPECT_EQ(Test_Snapshot(dir), before);
}

// ---------------------------------------------------------------------------------
// Failed saves
// ---------------------------------------------------------------------------------

// A file layer that fails one chosen call; counts how often each call was made.
struct Faults {
    std::string op;  // "open", "write", "sync", "close", "rename"
    int at = 0;      // the failing call of that kind, 0-based
    std::map<std::string, int> seen;
    bool Fail(const std::string& name) {
        // Counts the call whether or not it is the chosen kind, so seen also tells afterwards how
        // many writes a save needed.
        int n = seen[name]++;
        if (name == op && n == at) {
            errno = EIO;
            return true;
        }
        return false;
    }
};
// Global because the table below consists of captureless lambdas, which have no other way to reach
// their state.
Faults faults;

// Passes each call on to the real layer unless its turn to fail has come. Opens count only in mode
// 1, the one used for writing, so lookups do not shift the numbering.
const fat_fileops kFaultyFiles = {
    [](const char* p, int mode) { return mode == 1 && faults.Fail("open") ? -1 : fat_systemfiles.open(p, mode); },
    [](int fd, void* b, size_t n) { return fat_systemfiles.read(fd, b, n); },
    // Short writes of at most 1000 bytes, so a save takes several.
    [](int fd, const void* b, size_t n) {
        return faults.Fail("write") ? -1L : fat_systemfiles.write(fd, b, n < 1000 ? n : 1000);
    },
    [](int fd) { return faults.Fail("sync") ? -1 : fat_systemfiles.sync(fd); },
    [](int fd) {
        // The file is really closed before the failure is reported, so no descriptor stays open
        // over the many rounds.
        int r = fat_systemfiles.close(fd);
        return faults.Fail("close") ? -1 : r;
    },
    [](const char* f, const char* t, int nr) { return faults.Fail("rename") ? -1 : fat_systemfiles.rename(f, t, nr); },
    [](const char* p) { return fat_systemfiles.remove(p); },
};

TEST_F(SceneFileTest, FailedSaveLeavesTheOldFileAndNoPartialFile) {
    Populate();
    Capture();
    const size_t size = Save_FileSize(&save);
    ASSERT_GT(size, 3000u);
    // Rounds up to pieces of 1000 bytes: five objects and two joints make 3836 bytes, so 4 writes,
    // and each of them gets a turn to fail.
    const int writes = (int)((size + 999) / 1000);
    std::vector<std::pair<std::string, int>> failures = {{"open", 0}, {"sync", 0}, {"close", 0}, {"rename", 0}};
    for (int w = 0; w < writes; w++) failures.push_back({"write", w});

    for (auto [op, at] : failures) {
        // An overwrite must keep the old Scene000, and a new save must not leave a file under the
        // next free name. The same capture serves all rounds, so a failed save has to leave save
        // usable.
        for (const char* name : {"Scene000.scn", (const char*)nullptr}) {
            SCOPED_TRACE(op + " " + std::to_string(at) + (name ? " overwrite" : " new"));
            WriteBytes(dir / "Scene000.scn", Bytes{'o', 'l', 'd'});
            auto before = Test_Snapshot(dir);
            faults = {op, at, {}};
            fat_files = kFaultyFiles;
            EXPECT_EQ(FatSave(name), 0);
            // The real layer comes back before the snapshot is compared and before the next round
            // writes its files.
            fat_files = fat_systemfiles;
            EXPECT_EQ(Test_Snapshot(dir), before);
        }
    }
    // And without a fault the same layer writes the file in short pieces.
    faults = {"none", 0, {}};
    fat_files = kFaultyFiles;
    EXPECT_EQ(FatSave("Scene000.scn"), 1);
    fat_files = fat_systemfiles;
    // Four writes show that the saver went on after each short write. The size check then shows
    // that no piece was lost.
    EXPECT_EQ(faults.seen["write"], writes);
    EXPECT_EQ(ReadBytes(dir / "Scene000.scn").size(), size);
}

// The final rename never replaces a file, even when the name looked free: here the
// layer cannot see which files exist (as when another program creates one at that
// moment), and the save still finds the first name not taken.
TEST_F(SceneFileTest, NewSaveNeverReplacesAFileItCouldNotSee) {
    for (int n = 0; n < 200; n++) {
        char name[32];
        snprintf(name, sizeof name, "Scene%03d.scn", n);
        WriteBytes(dir / name, Bytes{'o', 'l', 'd'});
    }
    auto before = Test_Snapshot(dir);
    // Opens in mode 0 fail, so every name looks free. The saver can find out that a name is taken
    // only when the rename refuses to replace it, and must then go on, here up to Scene200.
    fat_files.open = [](const char* p, int mode) { return mode == 0 ? -1 : fat_systemfiles.open(p, mode); };
    Capture();
    EXPECT_EQ(FatSave(nullptr), 1);
    fat_files = fat_systemfiles;
    auto after = Test_Snapshot(dir);
    EXPECT_EQ(after["Scene200.scn"].size(), 3680u);
    after.erase("Scene200.scn");
    EXPECT_EQ(after, before);
}

// A save that was killed leaves its temporary file; the next save is not stopped by it.
TEST_F(SceneFileTest, TemporaryFileOfAKilledSaveIsReplaced) {
    for (const char* name : {"Scene000.scn", (const char*)nullptr}) {
        SCOPED_TRACE(name ? "overwrite" : "new");
        TearDown();
        SetUp();
        WriteBytes(dir / "Scene000.scn", Bytes{'o', 'l', 'd'});
        // The temporary name is a dot, the scene name and .tmp. With Scene000 taken, the new save
        // goes to Scene001, so the leftover is put where that save will write.
        WriteBytes(dir / (name ? ".Scene000.scn.tmp" : ".Scene001.scn.tmp"), Bytes{'h', 'a', 'l', 'f'});
        Capture();
        EXPECT_EQ(FatSave(name), 1);
        auto files = Test_Snapshot(dir);
        // The counts leave no room for the leftover: one file after an overwrite, the old and the
        // new one otherwise.
        EXPECT_EQ(files.size(), name ? 1u : 2u);
        EXPECT_EQ(files[name ? "Scene000.scn" : "Scene001.scn"].size(), 3680u);
    }
}

TEST_F(SceneFileTest, SaveIntoAMissingOrUnwritableDirectoryWritesNothing) {
    Capture();
    free(ZB_Path);
    ZB_Path = strdup((dir.string() + "/missing/").c_str());
    EXPECT_EQ(FatSave(nullptr), 0);
    EXPECT_EQ(FatSave("Scene000.scn"), 0);
    free(ZB_Path);
    // A null path stands for having no directory at all. SetUp can still free it later, as freeing
    // null does nothing.
    ZB_Path = nullptr;
    EXPECT_EQ(FatSave(nullptr), 0);
    EXPECT_EQ(FatLoad("Scene000.scn"), 0);
    EXPECT_TRUE(fs::is_empty(dir));
}

// ---------------------------------------------------------------------------------
// Previews and the listing
// ---------------------------------------------------------------------------------

TEST_F(SceneFileTest, PreviewReadsTheMiniatureOfEitherVersion) {
    // The version word and 1800 pixels are enough for a preview, which must not ask for the
    // records behind them. Both versions keep the miniature at offset 2.
    Bytes file(3602, 0);
    for (int k = 0; k < SAVE_MINIPIXELS; k++) SetU16(file, 2 + 2 * k, (uint16_t)(0xF000 + k));
    WriteBytes(dir / "A.scn", file);
    ASSERT_EQ(FatPreview("A.scn"), 1);
    EXPECT_EQ(miniview[0], 0xF000);
    EXPECT_EQ(miniview[1799], 0xF000 + 1799);

    // One byte short of the last pixel. The preview has to notice that before it changes miniview.
    WriteBytes(dir / "Short.scn", Bytes(file.begin(), file.end() - 1));
    EXPECT_EQ(FatPreview("Short.scn"), 0);
    EXPECT_EQ(FatPreview("None.scn"), 0);
    EXPECT_EQ(miniview[1799], 0xF000 + 1799) << "a failed preview keeps the miniature";
}

TEST_F(SceneFileTest, ListingIsSortedCappedAndClearsWhatItDoesNotFill) {
    // Neither x.scnx nor y.SCN may match: the extension is compared whole and with its case. A
    // name that is nothing but the extension does match.
    for (const char* name : {"Scene002.scn", "Scene000.scn", "b.scn", "Scene001.scn", "x.scnx", "y.SCN", ".scn"})
        WriteBytes(dir / name, Bytes{1});
    fs::create_directory(dir / "folder.scn");
    fs::create_symlink("Scene000.scn", dir / "c_link.scn");     // to a file: listed
    fs::create_symlink("folder.scn", dir / "d_folderlink.scn");  // to a folder: not
    fs::create_symlink("missing", dir / "e_dangling.scn");
    ZB_ListDirectoryExt(ZB_Path, "scn");
    std::vector<std::string> names(filenames, filenames + nfiles);
    // The order is by byte value, so the dot comes before capitals and capitals before small
    // letters.
    EXPECT_EQ(names, (std::vector<std::string>{".scn", "Scene000.scn", "Scene001.scn", "Scene002.scn", "b.scn",
                                               "c_link.scn"}));
    for (const char* link : {"c_link.scn", "d_folderlink.scn", "e_dangling.scn"}) fs::remove(dir / link);

    for (int n = 0; n < 140; n++) WriteBytes(dir / ("T" + std::to_string(1000 + n) + ".scn"), Bytes{1});
    ZB_ListDirectoryExt(ZB_Path, "scn");
    // 145 names match and 128 are kept. The dot file and three scenes come first, so index 127 is
    // the 124th T name, T1123. The cut has to follow the sorting, or the names kept would depend
    // on the directory's own order.
    ASSERT_EQ(nfiles, 128);
    EXPECT_STREQ(filenames[127], "T1123.scn");

    // A shorter listing after a longer one leaves no stale names behind.
    for (int n = 0; n < 140; n++) fs::remove(dir / ("T" + std::to_string(1000 + n) + ".scn"));
    ZB_ListDirectoryExt(ZB_Path, "scn");
    ASSERT_EQ(nfiles, 5);
    // Entries past the count must be empty strings, so code that looks beyond nfiles finds no name
    // of a deleted file.
    for (int i = nfiles; i < SAVE_NFILES; i++) EXPECT_STREQ(filenames[i], "") << i;

    ZB_ListDirectory(ZB_Path);
    // The five from before plus x.scnx and y.SCN. The folder is left out although its name ends in
    // scn.
    EXPECT_EQ(nfiles, 7) << "every regular file";
    ZB_ListDirectoryExt((dir.string() + "/missing/").c_str(), "scn");
    EXPECT_EQ(nfiles, 0);
    EXPECT_STREQ(filenames[0], "");
}

// The result is 1 for equal and 0 otherwise, the reverse of what strcmp suggests. A difference in
// case or a missing last letter makes the strings unequal.
TEST(CompareString, ComparesByteForByte) {
    EXPECT_EQ(ZB_CompareString("Scene000.scn", "Scene000.scn"), 1);
    EXPECT_EQ(ZB_CompareString("scene000.scn", "Scene000.scn"), 0);
    EXPECT_EQ(ZB_CompareString("Scene000.scn", "Scene000.sc"), 0);
    EXPECT_EQ(ZB_CompareString("", ""), 1);
}

}  // namespace
