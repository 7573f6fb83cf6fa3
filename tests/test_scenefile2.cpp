// The scene file's second version: what it holds, when it is written, and refusing a
// damaged one whole.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app.h"
#include "support/support.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Stores the low byte first, matching the file's byte order: 201 becomes C9 00. Negative values
// arrive already cast, so -1 is written as FF FF. Nothing checks the range, so at + 1 has to lie
// inside the buffer.
void SetU16(Bytes& b, size_t at, uint16_t v) {
    b[at] = (uint8_t)v;
    b[at + 1] = (uint8_t)(v >> 8);
}
// Copies the float's bit pattern instead of converting its value, so NAN and INFINITY reach the
// image intact. The shifts put the low byte first whatever the host's own order.
void SetF32(Bytes& b, size_t at, float f) {
    uint32_t v;
    memcpy(&v, &f, 4);
    for (int k = 0; k < 4; k++) b[at + k] = (uint8_t)(v >> (8 * k));
}

// An L of six vertices around its origin.
const offset_type kL[6] = {{-20, -30}, {0, -30}, {0, 10}, {30, 10}, {30, 30}, {-20, 30}};

// Base for the other object builders: Circle and Polygon start from it and override what differs.
// Material, traced and nvertex stay zero, which keeps a plain box within what version 1 can hold.
box_savetype Box(float x, float y, float w, float h) {
    box_savetype b = {};
    b.kind = KIND_BOX;
    b.dynamic = 1;
    b.x = x, b.y = y, b.w = w, b.h = h;
    // The four values all differ, so two fields swapped in writing or reading would show in
    // SameBox. Each is an exact binary fraction.
    b.angle = 0.25f, b.vx = 1.5f, b.vy = -2.0f, b.vangle = 0.5f;
    return b;
}

// The radius travels in w and h is left at 0. The circle's record is 4 bytes shorter than a box's,
// and SameBox skips h for it.
box_savetype Circle(float x, float y, float r) {
    box_savetype b = Box(x, y, r, 0.0f);
    b.kind = KIND_CIRCLE;
    return b;
}

box_savetype Polygon(float x, float y) {
    // 30 is the largest absolute x and also the largest absolute y among the vertices of kL, so w
    // and h agree with the outline copied below.
    box_savetype b = Box(x, y, 30.0f, 30.0f);
    b.kind = KIND_POLYGON;
    b.dynamic = 0;
    b.nvertex = 6;
    memcpy(b.vertex, kL, sizeof kL);
    return b;
}

// Fills only the fields its kind uses: pins and welds take one anchor, rods, springs and ropes
// take two. SameJoint compares every field whatever the kind, so a value in an unused field could
// fail the comparison after a round trip.
joint_savetype Joint(uint8_t kind, int16_t a, int16_t b) {
    joint_savetype j = {};
    j.kind = kind;
    j.object1 = a, j.object2 = b;
    j.anchor1.Set(5.0f, 6.0f);
    if (kind != JOINT_PIN && kind != JOINT_WELD) j.anchor2.Set(7.0f, 8.0f);
    if (kind == JOINT_SPRING) j.length = 2.5f, j.stiffness = 40.0f, j.damping = 1.5f;
    if (kind == JOINT_ROPE) j.length = 3.0f;
    if (kind == JOINT_WELD) j.refangle = -0.75f;
    return j;
}

// A scene of one thing of every kind: objects 1..4, joints between them.
struct Scene {
    // Position 0 is the background, left blank. It counts towards nbox, so five entries give four
    // real objects, and joints name objects by position in this vector.
    std::vector<box_savetype> boxes = {{}, Box(100, 50, 10, 5), Circle(60, 40, 8), Polygon(150, 120),
                                       Box(30, 200, 4, 4)};
    // The spring ends at object 0, so a joint to the background is covered as well. The order here
    // fixes the order of the joint records, on which the offsets kPin to kWeld rely.
    std::vector<joint_savetype> joints = {Joint(JOINT_PIN, 1, 2), Joint(JOINT_ROD, 2, 3), Joint(JOINT_SPRING, 3, 0),
                                          Joint(JOINT_ROPE, 4, 1), Joint(JOINT_WELD, 1, 3)};
    // The result borrows the vectors' storage: it is good only while this Scene lives and its
    // vectors are not resized. It owns nothing, so it should not go to Save_Free.
    save_type Record() {
        save_type s = {};
        s.gravitysetting = -120;
        for (int k = 0; k < SAVE_MINIPIXELS; k++) s.mini[k] = (uint16_t)(k * 13);
        s.nbox = (uint16_t)boxes.size();
        s.boxdata = boxes.data();
        s.njoint = (uint16_t)joints.size();
        s.jointdata = joints.data();
        // Comes last because the version is worked out from the counts and records set above. A
        // test that changes the scene has to call Record again to get the matching version.
        s.version = Save_VersionFor(s.nbox, s.boxdata, s.njoint, s.jointdata);
        return s;
    }
    Bytes Image() {
        save_type s = Record();
        // Save_Encode is given no buffer size, so the buffer must first be sized by Save_FileSize
        // from the very same record.
        Bytes out(Save_FileSize(&s));
        Save_Encode(&s, out.data());
        return out;
    }
};

// Floats are compared exactly, since a round trip should keep every bit. The nvertex test stands
// before memcmp, so both outlines are known to have the same length, and only the vertices in use
// are compared.
bool SameBox(const box_savetype& a, const box_savetype& b) {
    return a.kind == b.kind && a.dynamic == b.dynamic && a.x == b.x && a.y == b.y && a.w == b.w &&
           (a.kind != KIND_BOX || a.h == b.h) && a.angle == b.angle && a.vx == b.vx && a.vy == b.vy &&
           a.vangle == b.vangle && a.material == b.material && a.traced == b.traced && a.nvertex == b.nvertex &&
           memcmp(a.vertex, b.vertex, sizeof(offset_type) * a.nvertex) == 0;
}

// Takes in the fields a kind does not use, so a reader that left stray values in, say, a pin's
// length would be caught.
bool SameJoint(const joint_savetype& a, const joint_savetype& b) {
    return a.kind == b.kind && a.object1 == b.object1 && a.object2 == b.object2 && a.anchor1.x == b.anchor1.x &&
           a.anchor1.y == b.anchor1.y && a.anchor2.x == b.anchor2.x && a.anchor2.y == b.anchor2.y &&
           a.motor == b.motor && a.length == b.length && a.stiffness == b.stiffness && a.damping == b.damping &&
           a.refangle == b.refangle;
}

// Gives each test a started world and a private temporary directory, with ZB_Path pointing there
// so that FatSave and FatLoad work on bare file names without touching real scenes.
class SceneFile2Test : public ::testing::Test {
protected:
    void SetUp() override {
        Test_StartWorld(&listener);
        // Has to be a writable array, not a pointer to a literal, because mkdtemp replaces the six
        // X's in place.
        char pattern[] = "/tmp/test_scenefile2-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // ZB_Path is heap memory: the old string is freed here and the new one comes from strdup,
        // so the next SetUp can free it in turn. The slash is added because path::string gives
        // none at the end.
        free(ZB_Path);
        ZB_Path = strdup((dir.string() + "/").c_str());
    }
    void TearDown() override { fs::remove_all(dir); }

    // A member rather than a local of SetUp, since its address is handed to Test_StartWorld and
    // must stay valid while the test body runs.
    MyDestructionListener listener;
    fs::path dir;
};

TEST_F(SceneFile2Test, EveryKindComesBackAsWritten) {
    Scene scene;
    // The builders leave material, traced and motor at zero, so these three are set by hand.
    // Otherwise a reader that dropped them would still pass.
    scene.boxes[1].material = SAVE_RUBBER;
    scene.boxes[2].traced = 1;
    scene.joints[0].motor = -2;
    Bytes image = scene.Image();
    EXPECT_EQ(image[0], 2);
    // The tag sits at 3608, where version 1 begins its records, and pushes the version 2 records
    // on to 3612.
    EXPECT_EQ(memcmp(image.data() + 3608, "TMBL", 4), 0);

    save_type parsed = {};
    ASSERT_EQ(Save_Parse(image.data(), image.size(), &parsed), 1);
    EXPECT_EQ(parsed.version, 2);
    EXPECT_EQ(parsed.gravitysetting, -120);
    EXPECT_EQ(parsed.mini[1799], (uint16_t)(1799 * 13));
    ASSERT_EQ(parsed.nbox, scene.boxes.size());
    ASSERT_EQ(parsed.njoint, scene.joints.size());
    // Starts at 1 because version 2 writes no record for the background, though nbox counts it.
    for (size_t i = 1; i < scene.boxes.size(); i++)
        EXPECT_TRUE(SameBox(parsed.boxdata[i], scene.boxes[i])) << "object " << i;
    for (size_t k = 0; k < scene.joints.size(); k++)
        EXPECT_TRUE(SameJoint(parsed.jointdata[k], scene.joints[k])) << "joint " << k;

    // Written again, the records give the same bytes.
    Bytes again(Save_FileSize(&parsed));
    // Comparing bytes also catches what the field checks miss, such as reserved bytes or record
    // lengths.
    Save_Encode(&parsed, again.data());
    EXPECT_EQ(again, image);
    Save_Free(&parsed);
}

// Version 2 only where version 1 cannot say it: each row is one such thing in a
// scene of boxes, circles, pins and rods.
TEST_F(SceneFile2Test, OnlyWhatVersion1CannotSayMakesVersion2) {
    struct Case {
        const char* what;
        std::function<void(Scene&)> change;
        uint16_t version;
    };
    const Case cases[] = {
        {"boxes, circles, pins and rods", [](Scene&) {}, 1},
        {"a polygon", [](Scene& s) { s.boxes.push_back(Polygon(10, 10)); }, 2},
        {"a rubber box", [](Scene& s) { s.boxes[1].material = SAVE_RUBBER; }, 2},
        {"a metal circle", [](Scene& s) { s.boxes[2].material = SAVE_METAL; }, 2},
        {"a traced box", [](Scene& s) { s.boxes[1].traced = 1; }, 2},
        {"a motor", [](Scene& s) { s.joints[0].motor = 1; }, 2},
        {"a spring", [](Scene& s) { s.joints.push_back(Joint(JOINT_SPRING, 1, 2)); }, 2},
        {"a rope", [](Scene& s) { s.joints.push_back(Joint(JOINT_ROPE, 1, 2)); }, 2},
        {"a weld", [](Scene& s) { s.joints.push_back(Joint(JOINT_WELD, 1, 2)); }, 2},
        {"a material on record 0, which is never read", [](Scene& s) { s.boxes[0].material = SAVE_ICE; }, 1},
    };
    for (const Case& c : cases) {
        Scene scene;
        // Cuts the scene back to what version 1 can hold: the blank, the box and the circle stay,
        // the polygon at 3 is replaced by a box, and the joints become a pin and a rod. Any
        // version 2 then comes from the row's change alone.
        scene.boxes.resize(4);
        scene.boxes[3] = Box(1, 2, 3, 4);
        scene.joints = {Joint(JOINT_PIN, 1, 2), Joint(JOINT_ROD, 2, 0)};
        c.change(scene);
        save_type s = scene.Record();
        EXPECT_EQ(s.version, c.version) << c.what;
        Bytes image = scene.Image();
        // Version 1 has fixed record sizes and does store record 0. The unchanged scene has 4
        // objects and 2 joints: 3608 + 36 * 4 + 24 * 2 = 3800 bytes.
        EXPECT_EQ(image.size(), c.version == 1 ? 3608 + 36 * s.nbox + 24 * s.njoint : Save_FileSize2(&s)) << c.what;
    }
}

// Every scene file Tumble has written so far reads as records that are version 1 and
// give back the file's bytes exactly.
TEST_F(SceneFile2Test, ExampleScenesStayVersion1ByteForByte) {
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(std::string(TUMBLE_SOURCE_DIR) + "/examples")) {
        if (entry.path().extension() != ".scn") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        Bytes file((std::istreambuf_iterator<char>(in)), {});
        // Looks at the low byte of the version word, so examples in another version are passed
        // over and not counted in seen.
        if (file[0] != 1) continue;
        save_type s = {};
        ASSERT_EQ(Save_Parse(file.data(), file.size(), &s), 1) << entry.path();
        // Asks what version the contents need, not what the file claims: an example that had
        // picked up a version 2 feature in reading would fail here.
        EXPECT_EQ(Save_VersionFor(s.nbox, s.boxdata, s.njoint, s.jointdata), 1) << entry.path();
        Bytes again(Save_FileSize(&s));
        Save_Encode(&s, again.data());
        EXPECT_EQ(again, file) << entry.path();
        Save_Free(&s);
        seen++;
    }
    // Without this the test would pass on an empty directory, or one where every file was skipped.
    EXPECT_GE(seen, 4);
}

// The version word picks the reader: 2 the second version, 0 the oldest, any other
// the first, as it always has.
TEST_F(SceneFile2Test, TheVersionWordPicksTheReader) {
    Scene first;
    // Keeps the blank, the box and the circle, all within version 1. The joints are replaced too,
    // as the default ones include a spring, a rope and a weld.
    first.boxes.resize(3);
    first.joints = {Joint(JOINT_PIN, 1, 2)};
    Bytes v1 = first.Image();
    ASSERT_EQ(v1[0], 1);
    Bytes v2 = Scene().Image();
    ASSERT_EQ(v2[0], 2);
    struct Case {
        const char* what;
        const Bytes* image;
        uint16_t word;
        int parsed;
    } cases[] = {
        {"the first version", &v1, 1, 1},
        {"the first version under 3", &v1, 3, 1},
        {"the first version under 0xFFFF", &v1, 0xFFFF, 1},
        {"the first version under 2", &v1, 2, 0},
        {"the second version", &v2, 2, 1},
        {"the second version under 1", &v2, 1, 0},
        {"the second version under 3", &v2, 3, 0},
    };
    for (const Case& c : cases) {
        Bytes image = *c.image;
        // Only the version word changes, so the body no longer fits the reader in the mixed rows.
        // With 5 objects and 5 joints, version 1 would take 3608 + 180 + 120 = 3908 bytes, while
        // the version 2 image has 3916.
        SetU16(image, 0, c.word);
        save_type out = {};
        EXPECT_EQ(Save_Parse(image.data(), image.size(), &out), c.parsed) << c.what;
        // The record keeps the word found in the file: 3 stays 3 even though the first version's
        // reader handled it.
        if (c.parsed) EXPECT_EQ(out.version, c.word) << c.what;
        Save_Free(&out);
    }
}

// Byte offsets in the image of the default Scene: the records start at 3612.
const size_t kBox = 3612;          // box, 4 + 36 bytes
// Each offset is the one before plus that record's 4 byte header and its body. The header holds
// the kind at 0 and the body's length at 2, so a box says 36, not 40.
const size_t kCircle = kBox + 40;  // 4 + 32
const size_t kPolygon = kCircle + 36;  // 4 + 32 + 24
// 3688 + 60 for the polygon + 40 for the second box = 3788. Changing the order or kinds in Scene
// shifts every offset after the change.
const size_t kPin = kPolygon + 60 + 40;  // after the second box
const size_t kRod = kPin + 20;
const size_t kSpring = kRod + 24;
const size_t kRope = kSpring + 36;
// 3868 + 28 = 3896. The weld's own 20 bytes end the image at 3916.
const size_t kWeld = kRope + 28;

// Each row spoils a fresh copy of one good image, which must then be refused by Save_Parse,
// Save_CheckImage and FatLoad alike, with no trace left in the output record or the object count.
TEST_F(SceneFile2Test, DamagedFilesAreRefusedWhole) {
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    };
    const Case cases[] = {
        {"cut short by a byte", [](Bytes& b) { b.pop_back(); }},
        {"cut inside the tag", [](Bytes& b) { b.resize(3610); }},
        {"a byte after the last record", [](Bytes& b) { b.push_back(0); }},
        {"a wrong tag", [](Bytes& b) { b[3611] = 'X'; }},
        {"no objects at all, not even the background", [](Bytes& b) { SetU16(b, 3604, 0); }},
        {"more objects than the table holds", [](Bytes& b) { SetU16(b, 3604, 201); }},
        {"more joints than the table holds", [](Bytes& b) { SetU16(b, 3606, 101); }},
        {"one object fewer than counted", [](Bytes& b) { SetU16(b, 3604, 4); }},
        {"an unknown object kind", [](Bytes& b) { SetU16(b, kBox, 4); }},
        {"an unknown joint kind", [](Bytes& b) { SetU16(b, kWeld, 21); }},
        {"a joint record among the objects", [](Bytes& b) { SetU16(b, kBox, 16); }},
        {"an object record among the joints", [](Bytes& b) { SetU16(b, kPin, 1); }},
        {"a box's length one too long", [](Bytes& b) { SetU16(b, kBox + 2, 37); }},
        {"a circle's length one too short", [](Bytes& b) { SetU16(b, kCircle + 2, 31); }},
        {"a polygon longer than its vertices", [](Bytes& b) { SetU16(b, kPolygon + 2, 60); }},
        {"a pin with a rod's length", [](Bytes& b) { SetU16(b, kPin + 2, 20); }},
        {"a dynamic field of 2", [](Bytes& b) { b[kBox + 4] = 2; }},
        {"material 4", [](Bytes& b) { b[kBox + 5] = 4; }},
        {"an unknown flag", [](Bytes& b) { b[kBox + 6] = 2; }},
        {"a reserved byte set", [](Bytes& b) { b[kBox + 7] = 1; }},
        {"a position not a number", [](Bytes& b) { SetF32(b, kBox + 8, NAN); }},
        {"a position beyond the field", [](Bytes& b) { SetF32(b, kBox + 12, 40000.0f); }},
        {"a speed beyond any step", [](Bytes& b) { SetF32(b, kCircle + 24, 1e5f); }},
        {"a box of no width", [](Bytes& b) { SetF32(b, kBox + 32, 0.0f); }},
        {"a box wider than the field", [](Bytes& b) { SetF32(b, kBox + 32, 2000.0f); }},
        {"a circle of radius 1", [](Bytes& b) { SetF32(b, kCircle + 32, 1.0f); }},
        {"a polygon of 2 vertices", [](Bytes& b) {
             b[kPolygon + 32] = 2;
             // The length is brought in line with the new count, 32 + 4 * 2 = 40, so that length
             // and count do not contradict each other.
             SetU16(b, kPolygon + 2, 40);
         }},
        {"a polygon of 17 vertices", [](Bytes& b) { b[kPolygon + 32] = 17; }},
        // Vertex k of the polygon at kPolygon + 36 + 4 k: the closing edge through (0, 10).
        {"a polygon whose outline crosses itself", [](Bytes& b) { SetU16(b, kPolygon + 36, 40); }},
        {"a polygon vertex beyond the largest size", [](Bytes& b) { SetU16(b, kPolygon + 36, 2000); }},
        {"a polygon with three vertices in line", [](Bytes& b) {
             // Moves vertex 1 to (-10, -10), halfway between vertex 0 at (-20, -30) and vertex 2
             // at (0, 10), so the three lie on one line.
             SetU16(b, kPolygon + 40, (uint16_t)-10);
             SetU16(b, kPolygon + 42, (uint16_t)-10);
         }},
        {"a motor setting of 3", [](Bytes& b) { b[kPin + 16] = 3; }},
        {"a motor setting of -3", [](Bytes& b) { b[kPin + 16] = (uint8_t)-3; }},
        {"a pin's reserved byte set", [](Bytes& b) { b[kPin + 17] = 1; }},
        {"a joint to an object the file lacks", [](Bytes& b) { SetU16(b, kRod + 6, 5); }},
        {"a joint to a negative position", [](Bytes& b) { SetU16(b, kRod + 4, (uint16_t)-1); }},
        {"a joint of an object with itself", [](Bytes& b) { SetU16(b, kRod + 6, 2); }},
        {"an anchor not a number", [](Bytes& b) { SetF32(b, kRod + 12, INFINITY); }},
        {"a spring of no rest length", [](Bytes& b) { SetF32(b, kSpring + 24, 0.0f); }},
        {"a spring of negative stiffness", [](Bytes& b) { SetF32(b, kSpring + 28, -1.0f); }},
        {"a spring's damping not a number", [](Bytes& b) { SetF32(b, kSpring + 32, NAN); }},
        {"a rope of negative length", [](Bytes& b) { SetF32(b, kRope + 24, -3.0f); }},
        {"a rope longer than the field", [](Bytes& b) { SetF32(b, kRope + 24, 5000.0f); }},
        {"a weld's angle not a number", [](Bytes& b) { SetF32(b, kWeld + 16, NAN); }},
        {"a spring's stiffness beyond the largest", [](Bytes& b) { SetF32(b, kSpring + 28, 2e7f); }},
        {"a spring longer than the field", [](Bytes& b) { SetF32(b, kSpring + 24, 4000.0f); }},
        {"a rope of no length", [](Bytes& b) { SetF32(b, kRope + 24, 0.0f); }},
        {"a weld's angle beyond any body's", [](Bytes& b) { SetF32(b, kWeld + 16, 2e7f); }},
        {"a weld of an object with itself", [](Bytes& b) { SetU16(b, kWeld + 6, 1); }},
        {"a spring's second anchor beyond the field", [](Bytes& b) { SetF32(b, kSpring + 16, -2000.0f); }},
    };
    Scene scene;
    const Bytes good = scene.Image();
    // Ties the offsets above to what the encoder really writes. If the layout moved, the rows
    // would damage other bytes than they name, so the test stops here.
    ASSERT_EQ(good.size(), kWeld + 20);
    save_type parsed = {};
    // The undamaged image must parse first; otherwise every refusal below would prove nothing
    // about the damage.
    ASSERT_EQ(Save_Parse(good.data(), good.size(), &parsed), 1);
    Save_Free(&parsed);

    const int32_t objects = nboxes;
    for (const Case& c : cases) {
        Bytes bad = good;
        c.damage(bad);
        save_type out = {};
        // A marker value: a parser that filled in the header before finding the fault would
        // overwrite it.
        out.gravitysetting = 77;
        EXPECT_EQ(Save_Parse(bad.data(), bad.size(), &out), 0) << c.what;
        EXPECT_EQ(out.gravitysetting, 77) << c.what << ": the record was changed";
        EXPECT_EQ(out.boxdata, nullptr) << c.what;
        EXPECT_NE(Save_CheckImage(bad.data(), bad.size()), SAVE_IMAGE_OK) << c.what;

        // Through the load path: the file on disk and the scene stay as they were.
        std::ofstream((dir / "Scene000.scn").string(), std::ios::binary)
            .write((const char*)bad.data(), (std::streamsize)bad.size());
        // The ofstream above is a temporary, closed at the end of its statement, so the whole file
        // is on disk before this reads it. Each row overwrites the previous row's file.
        EXPECT_EQ(FatLoad("Scene000.scn"), 0) << c.what;
        EXPECT_EQ(nboxes, objects) << c.what;
    }
}

// A polygon drawn in the live world goes through a file and comes back the same:
// its outline, its place, its nature.
TEST_F(SceneFile2Test, PolygonRoundTripThroughAFile) {
    int16_t i = Phy_CreatePolygon(Box2D_Stuff.world, 1, 120.0f, 100.0f, 6, kL, 0.0f);
    ASSERT_GE(i, 0);
    UpdateAll(0);
    // Releases whatever the global record still holds before the capture fills it again.
    Save_Free(&save);
    ASSERT_EQ(Save_CaptureScene(), 1);
    EXPECT_EQ(save.version, 2);
    ASSERT_EQ(FatSave("Scene000.scn"), 1);
    // Emptied after saving, so that what is restored further down can only have come from the
    // file.
    Save_Free(&save);

    ClearAll();
    UpdateAll(0);
    ASSERT_EQ(FatLoad("Scene000.scn"), 1);
    // FatLoad only fills the global record. The live scene changes here, which is why the record
    // is freed after this call and not before.
    ASSERT_EQ(Save_RestoreScene(save.gravitysetting, save.nbox, save.boxdata, save.njoint, save.jointdata), 1);
    Save_Free(&save);
    UpdateAll(0);
    ASSERT_EQ(nboxes, 3);  // the anchor, the ground, the polygon
    // boxindex turns a position in the object list into a slot in boxes, so position 2, the third
    // object, is the polygon.
    const box_type& p = boxes[boxindex[2]];
    EXPECT_EQ(p.kind, KIND_POLYGON);
    EXPECT_EQ(p.dynamic, 1);
    EXPECT_EQ(p.x, 120);
    EXPECT_EQ(p.y, 100);
    ASSERT_EQ(p.nvertex, 6);
    EXPECT_EQ(memcmp(p.vertex, kL, sizeof kL), 0);
    // No width or height was passed to Phy_CreatePolygon. Both come out as 30, the largest
    // absolute x and y in kL.
    EXPECT_EQ(p.w, 30);
    EXPECT_EQ(p.h, 30);
}

}  // namespace
