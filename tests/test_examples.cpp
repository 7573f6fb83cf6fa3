// The example scenes that come with tumble: the committed files are what their
// scripts make, each loads through the load page exactly as it was built, and each
// plays as its script says (the pendulum swings on its pin, the bridge holds the ball,
// the seesaw tips, the stack stands, the car drives up its ramp, the catapult throws,
// the swing swings).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <zlib.h>

#include "support/support.h"

namespace fs = std::filesystem;

namespace {

const std::string kExamples = std::string(TUMBLE_SOURCE_DIR) + "/examples";

std::string TempDir() {
    char pattern[] = "/tmp/tumble-examples-XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? dir : "";
}

struct Obj {
    int x, y, w, h, angle;
};

// One dump: its obj and joint lines as they stand, and the objects by list position.
struct Dump {
    std::vector<std::string> lines;
    std::vector<Obj> objs;
};

std::vector<Dump> Dumps(const std::string& out) {
    std::vector<Dump> dumps;
    std::stringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("frame ", 0) == 0) dumps.emplace_back();
        if (dumps.empty()) continue;
        if (line.rfind("obj ", 0) == 0 || line.rfind("joint", 0) == 0 || line.rfind("objects", 0) == 0)
            dumps.back().lines.push_back(line);
        Obj o;
        int pos, index, state, kind, dynamic, joints;
        if (sscanf(line.c_str(), "obj %d %d %d %d %d %d %d %d %d %d %d", &pos, &index, &state, &kind, &dynamic, &o.x,
                   &o.y, &o.w, &o.h, &o.angle, &joints) == 11)
            dumps.back().objs.push_back(o);
    }
    return dumps;
}

double Distance(const Obj& o, int x, int y) { return std::hypot(o.x - x, o.y - y); }

struct Example {
    std::string script;  // builds the scene that is saved as `file`, cell `cell` of the load page
    std::string file;
    int cell;
    // Looks at the scene as loaded and at one dump every 15 frames of play.
    std::function<void(const Dump& loaded, const std::vector<Dump>& played)> plays;
};

const Example kExamplesTable[] = {
    {"pendulum", "Scene000.scn", 0,
     [](const Dump&, const std::vector<Dump>& played) {
         // The ball stays 86 px from the pivot at (120, 60) and swings to the far side.
         bool crossed = false;
         for (const Dump& d : played) {
             ASSERT_GE(d.objs.size(), 4u);
             EXPECT_NEAR(Distance(d.objs[3], 120, 60), 86, 3);
             crossed = crossed || d.objs[3].x < 60;
         }
         EXPECT_TRUE(crossed);
     }},
    {"bridge", "Scene001.scn", 1,
     [](const Dump&, const std::vector<Dump>& played) {
         // The ball comes to rest on the sagging chain, well above the ground.
         const Dump& last = played.back();
         ASSERT_EQ(last.objs.size(), 10u);
         EXPECT_GT(last.objs[9].y, 140);
         EXPECT_LT(last.objs[9].y, 175);
         for (int plank = 4; plank <= 8; plank++) EXPECT_LT(last.objs[plank].y, 190) << plank;
     }},
    {"seesaw", "Scene002.scn", 2,
     [](const Dump& loaded, const std::vector<Dump>& played) {
         // The plank tips clockwise (right end down) about the pin on the post.
         const Dump& last = played.back();
         ASSERT_EQ(last.objs.size(), 5u);
         EXPECT_EQ(loaded.objs[3].angle, 0);
         EXPECT_GT(last.objs[3].angle, 10);
         EXPECT_NEAR(last.objs[3].x, 120, 2);
     }},
    {"stack", "Scene003.scn", 3,
     [](const Dump& loaded, const std::vector<Dump>& played) {
         // Saved settled, the pyramid stands: every box where it was, upright.
         const Dump& last = played.back();
         ASSERT_EQ(last.objs.size(), loaded.objs.size());
         for (size_t i = 2; i < last.objs.size(); i++) {
             EXPECT_NEAR(last.objs[i].x, loaded.objs[i].x, 1) << i;
             EXPECT_NEAR(last.objs[i].y, loaded.objs[i].y, 1) << i;
             EXPECT_EQ(last.objs[i].angle, 0) << i;
         }
     }},
    // Listed after the four, by name (car, catapult, ramp, swing): scenes of the second
    // file version.
    {"car", "car.scn", 4,
     [](const Dump& loaded, const std::vector<Dump>& played) {
         // The motors drive the car (body 3, wheels 4 and 5) to the right and up the
         // ramp; five seconds after the start it is still gaining ground.
         ASSERT_EQ(loaded.objs.size(), 6u);
         for (const Dump& d : played) ASSERT_EQ(d.objs.size(), 6u);
         const Dump& last = played.back();
         const Dump& before = played[played.size() - 2];
         EXPECT_GT(last.objs[3].x, loaded.objs[3].x + 80);
         EXPECT_LT(last.objs[3].y, loaded.objs[3].y - 5);   // climbed
         EXPECT_LT(last.objs[3].angle, 0);                  // nose up
         EXPECT_GT(last.objs[3].x, before.objs[3].x + 5);   // still driving at 5 s
         for (int wheel = 4; wheel <= 5; wheel++) {
             EXPECT_GT(last.objs[wheel].angle, before.objs[wheel].angle + 60) << wheel;  // turning clockwise
             EXPECT_LT(Distance(last.objs[wheel], last.objs[3].x, last.objs[3].y), 60) << wheel;
         }
     }},
    {"catapult", "catapult.scn", 5,
     [](const Dump& loaded, const std::vector<Dump>& played) {
         // The stretched spring swings the arm (3) about its pin; the ball (4) is
         // thrown high and comes down far to the left of where it lay.
         ASSERT_EQ(loaded.objs.size(), 5u);
         int highest = loaded.objs[4].y;
         for (const Dump& d : played) highest = std::min(highest, d.objs[4].y);
         EXPECT_LT(highest, loaded.objs[4].y - 120);
         const Dump& last = played.back();
         EXPECT_LT(last.objs[4].x, loaded.objs[4].x - 90);
         EXPECT_GT(last.objs[4].y, 180);
         EXPECT_LT(last.objs[3].angle, -20);  // the short end down
     }},
    {"ramp", "ramp.scn", 6,
     [](const Dump& loaded, const std::vector<Dump>& played) {
         // The ramp and the funnel's walls stay; the wedge, the box and the balls go
         // down the ramp, and the balls through the funnel's spout (x 166..186).
         ASSERT_EQ(loaded.objs.size(), 9u);
         bool spout = false;
         for (const Dump& d : played) {
             ASSERT_EQ(d.objs.size(), 9u);
             for (int fixed = 2; fixed <= 4; fixed++) {
                 EXPECT_EQ(d.objs[fixed].x, loaded.objs[fixed].x) << fixed;
                 EXPECT_EQ(d.objs[fixed].y, loaded.objs[fixed].y) << fixed;
             }
             for (int ball = 7; ball <= 8; ball++)
                 spout = spout || (d.objs[ball].x > 166 && d.objs[ball].x < 186 && d.objs[ball].y > 215);
         }
         EXPECT_TRUE(spout);
         const Dump& last = played.back();
         for (int moving = 5; moving <= 6; moving++) {
             EXPECT_GT(last.objs[moving].x, loaded.objs[moving].x + 40) << moving;
             EXPECT_GT(last.objs[moving].y, loaded.objs[moving].y + 20) << moving;
         }
     }},
    {"swing", "swing.scn", 7,
     [](const Dump& loaded, const std::vector<Dump>& played) {
         // The ball (7) rolls down the slope into the seat's back: the seat (4) swings
         // out to the right, hanging on its ropes from the beam (2), its back
         // (5) and rail (6) welded to it.
         ASSERT_EQ(loaded.objs.size(), 8u);
         int farthest = loaded.objs[4].x;
         for (const Dump& d : played) {
             ASSERT_EQ(d.objs.size(), 8u);
             farthest = std::max(farthest, d.objs[4].x);
             EXPECT_LT(d.objs[4].y, loaded.objs[4].y + 2);  // held up by the ropes
             for (int part = 5; part <= 6; part++)
                 EXPECT_NEAR(Distance(d.objs[part], d.objs[4].x, d.objs[4].y),
                             Distance(loaded.objs[part], loaded.objs[4].x, loaded.objs[4].y), 2.0)
                     << part;
         }
         EXPECT_GT(farthest, loaded.objs[4].x + 12);
     }},
};

// Pauses, opens the load page of `dir`, loads `cell`, dumps, plays 150 frames and
// dumps every 15 of them.
std::string LoadAndPlayScript(const std::string& dir, int cell) {
    std::string s = "dir " + dir + "\n";
    s += "down 179 284\nframes 1\nup\nframes 1\n";                         // pause
    s += "down 60 308\nframes 1\nup\nframes 1\n";                          // the save tab
    s += "down 60 284\nframes 1\nup\nframes 3\n";                          // Load State
    s += "down " + std::to_string(28 + 46 * (cell % 5)) + " " + std::to_string(62 + 51 * (cell / 5)) +
         "\nframes 1\nup\nframes 2\ndump -\n";  // five cells a row
    s += "down 179 284\nframes 1\nup\n";                                   // play
    for (int i = 0; i < 10; i++) s += "frames 15\ndump -\n";
    return s;
}

TEST(Examples, CommittedScenesAreWhatTheScriptsMake) {
    std::string out = TempDir();
    int status = -1;
    Test_Shell("'" + kExamples + "/make-examples' '" + TUMBLE_REPLAY + "' '" + out + "' 2>&1", &status);
    ASSERT_EQ(status, 0);
    for (const Example& e : kExamplesTable) {
        const std::string& name = e.file;
        std::string made = Test_ReadFile(out + "/" + name);
        EXPECT_FALSE(made.empty()) << name;
        EXPECT_TRUE(made == Test_ReadFile(kExamples + "/" + name))
            << "examples/" << name << " is not what " << e.script << ".replay makes: run examples/make-examples";
        std::string clip = e.script + ".gif";
        std::string recorded = Test_ReadFile(out + "/" + clip);
        EXPECT_FALSE(recorded.empty()) << clip;
        EXPECT_TRUE(recorded == Test_ReadFile(kExamples + "/" + clip))
            << "examples/" << clip << " is not the clip make-examples records: run examples/make-examples";
    }
    for (const char* name : {"drop", "slopes", "tracer"}) {
        for (const char* ext : {".scn", ".gif", ".png"}) {
            std::string file = std::string(name) + ext;
            std::string made = Test_ReadFile(out + "/" + file);
            EXPECT_FALSE(made.empty()) << file;
            EXPECT_TRUE(made == Test_ReadFile(kExamples + "/" + file))
                << "examples/" << file << " is not what make-examples makes: run examples/make-examples";
        }
    }
    fs::remove_all(out);
}

// The examples of materials and tracers, opened as `tumble FILE` opens them and played:
// each shows what it is there for, and each fits in a share link of the page (the
// scene file deflated, in URL-safe base64, after the page's address) of at most 2,000
// characters.
TEST(Examples, MaterialsAndTracerExamplesPlayAsTheySay) {
    struct Case {
        const char* name;
        std::function<void(const std::vector<Dump>& played)> plays;
    };
    const Case cases[] = {
        {"drop",
         [](const std::vector<Dump>& played) {
             // Wood, rubber, metal: after landing (by frame 45) the rubber ball climbs
             // highest, the metal one least.
             int top[3] = {1000, 1000, 1000};
             for (size_t d = 3; d < played.size(); d++)
                 for (int b = 0; b < 3; b++) top[b] = std::min(top[b], played[d].objs[2 + b].y);
             EXPECT_LT(top[1], top[0]);
             EXPECT_LE(top[0], top[2]);
         }},
        {"slopes",
         [](const std::vector<Dump>& played) {
             // The box on wood rests on its slope; the one on ice is gone down and off it.
             const Dump& last = played.back();
             ASSERT_EQ(last.objs.size(), 6u);
             EXPECT_LT(last.objs[4].x, 60);
             EXPECT_GT(last.objs[5].x, 240);
         }},
        {"tracer",
         [](const std::vector<Dump>& played) {
             // The traced ball swings across under the pivot.
             bool crossed = false;
             for (const Dump& d : played) crossed = crossed || d.objs[3].x < 60;
             EXPECT_TRUE(crossed);
             for (const std::string& line : played.back().lines)
                 if (line.rfind("obj 3 ", 0) == 0) EXPECT_NE(line.find(" traced"), std::string::npos) << line;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = kExamples + "/" + c.name + ".scn";
        std::string script = "scene " + file + "\n";  // it plays from the start
        for (int i = 0; i < 10; i++) script += "frames 15\ndump -\n";
        int status = -1;
        std::string out = Test_Shell("printf '" + script + "' | '" + TUMBLE_REPLAY + "' -", &status);
        ASSERT_EQ(status, 0);
        std::vector<Dump> played = Dumps(out);
        ASSERT_EQ(played.size(), 10u);
        c.plays(played);

        std::string bytes = Test_ReadFile(file);
        ASSERT_GT(bytes.size(), 3608u);
        EXPECT_EQ(bytes[0], 2) << "a scene of materials or tracers is a version 2 file";
        uLongf room = compressBound((uLong)bytes.size());
        std::vector<Bytef> deflated(room);
        z_stream z = {};
        ASSERT_EQ(deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
        z.next_in = (Bytef*)bytes.data();
        z.avail_in = (uInt)bytes.size();
        z.next_out = deflated.data();
        z.avail_out = (uInt)room;
        ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
        size_t base64 = (z.total_out * 4 + 2) / 3;
        deflateEnd(&z);
        // A generous page address: https, a long host and path, and "#scene=".
        EXPECT_LE(120 + base64, 2000u);
    }
}

TEST(Examples, EachLoadsAsBuiltAndPlaysAsItShould) {
    std::string work = TempDir();
    fs::copy(kExamples, work + "/examples");
    // The load page lists only the scenes of the table, so that each is at its cell.
    for (const auto& entry : fs::directory_iterator(work + "/examples")) {
        std::string name = entry.path().filename().string();
        bool listed = false;
        for (const Example& e : kExamplesTable) listed = listed || name == e.file;
        if (entry.path().extension() == ".scn" && !listed) fs::remove(entry.path());
    }
    for (const Example& e : kExamplesTable) {
        SCOPED_TRACE(e.script);
        // The scene as its script left it just before saving.
        int status = -1;
        std::string built = Test_Shell("cd '" + work + "' && '" + TUMBLE_REPLAY + "' '" + kExamples + "/" + e.script +
                                      ".replay'",
                                  &status);
        ASSERT_EQ(status, 0);
        std::vector<Dump> builtdumps = Dumps(built);
        ASSERT_EQ(builtdumps.size(), 1u);

        std::string script = work + "/load.replay";
        std::ofstream(script) << LoadAndPlayScript(work + "/examples", e.cell);
        std::vector<Dump> dumps = Dumps(Test_Shell("'" + std::string(TUMBLE_REPLAY) + "' '" + script + "'", &status));
        ASSERT_EQ(status, 0);
        ASSERT_EQ(dumps.size(), 11u);
        EXPECT_EQ(dumps[0].lines, builtdumps[0].lines);
        e.plays(dumps[0], std::vector<Dump>(dumps.begin() + 1, dumps.end()));
    }
    fs::remove_all(work);
}

}  // namespace
