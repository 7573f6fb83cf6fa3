// A long session through tumble-replay: the tables filled to their limits, joints,
// drags and flings, turns, clones, deletions, gravity at both ends, saves, loads,
// undo and redo, clearing, 16 times over 20,720 frames (tests/replay/soak.replay,
// written by tests/make_soak.py). The run must end normally, every dump must be
// consistent and every saved file must load.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app.h"

namespace fs = std::filesystem;

namespace {

struct Dump {
    int objects = -1, joints = -1;
    std::vector<std::vector<int>> obj;    // POS INDEX STATE KIND DYNAMIC X Y W H ANGLE JOINTCOUNT
    std::vector<std::vector<std::string>> joint;  // ROW TYPE OBJ1 OBJ2 ID AX AY BX BY
    int undopos = -1, undotop = -1;
};

std::vector<Dump> ParseDumps(std::istream& in) {
    std::vector<Dump> dumps;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "frame") dumps.emplace_back();
        if (dumps.empty()) continue;
        Dump& d = dumps.back();
        if (kind == "objects") words >> d.objects;
        if (kind == "joints") words >> d.joints;
        if (kind == "undo") words >> d.undopos >> d.undotop;
        if (kind == "obj") {
            std::vector<int> v;
            for (int x; words >> x;) v.push_back(x);
            d.obj.push_back(v);
        }
        if (kind == "joint") {
            std::vector<std::string> v;
            for (std::string x; words >> x;) v.push_back(x);
            d.joint.push_back(v);
        }
    }
    return dumps;
}

// Every listed object is live and listed once at its position; every joint joins
// two different listed objects; the history's positions are within it.
void ExpectConsistent(const Dump& d, size_t n) {
    SCOPED_TRACE("dump " + std::to_string(n));
    ASSERT_EQ((int)d.obj.size(), d.objects);
    ASSERT_EQ((int)d.joint.size(), d.joints);
    EXPECT_LE(d.objects, MAX_BOXES);
    EXPECT_LE(d.joints, MAX_JOINTS);
    std::set<int> listed;
    for (size_t p = 0; p < d.obj.size(); p++) {
        const std::vector<int>& o = d.obj[p];
        ASSERT_EQ(o.size(), 11u);
        EXPECT_EQ(o[0], (int)p);
        EXPECT_EQ(o[2], 1) << "object " << o[1] << " is listed but not live";
        EXPECT_TRUE(o[1] >= 0 && o[1] < MAX_BOXES);
        EXPECT_TRUE(listed.insert(o[1]).second) << "object " << o[1] << " listed twice";
    }
    ASSERT_FALSE(d.obj.empty());
    EXPECT_EQ(d.obj[0][1], 0) << "the anchor leads the list";
    for (const std::vector<std::string>& j : d.joint) {
        ASSERT_EQ(j.size(), 9u);
        EXPECT_TRUE(j[1] == "pin" || j[1] == "rod") << "joint row " << j[0] << " is " << j[1];
        int a = std::stoi(j[2]), b = std::stoi(j[3]);
        EXPECT_TRUE(listed.count(a) && listed.count(b)) << "joint row " << j[0] << " joins " << a << " and " << b;
        EXPECT_NE(a, b);
    }
    EXPECT_TRUE(d.undopos >= 0 && d.undopos <= d.undotop && d.undotop < UNDO_SIZE);
}

TEST(Soak, LongSessionStaysConsistentAndKeepsItsFiles) {
    char pattern[] = "/tmp/test_soak-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fs::path dir = pattern;
    fs::create_directories(dir / "scenes");
    {
        std::ofstream script(dir / "script.replay");
        script << "dir " << (dir / "scenes").string() << "\n";
        script << std::ifstream(TUMBLE_SOURCE_DIR "/tests/replay/soak.replay").rdbuf();
    }
    std::string command = "cd '" + dir.string() + "' && '" TUMBLE_REPLAY "' script.replay > out.txt 2> err.txt";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << std::ifstream(dir / "err.txt").rdbuf();

    std::ifstream out(dir / "out.txt");
    std::vector<Dump> dumps = ParseDumps(out);
    ASSERT_EQ(dumps.size(), 32u) << "two dumps a cycle, 16 cycles: the script ran to its end";
    for (size_t n = 0; n < dumps.size(); n++) ExpectConsistent(dumps[n], n);
    // After each filling the tables are at their limits.
    for (size_t n = 0; n < dumps.size(); n += 2) {
        EXPECT_EQ(dumps[n].objects, MAX_BOXES) << "dump " << n;
        EXPECT_EQ(dumps[n].joints, MAX_JOINTS) << "dump " << n;
    }
    // Each cycle ends with a cleared world: the anchor and a new ground.
    for (size_t n = 1; n < dumps.size(); n += 2) EXPECT_EQ(dumps[n].objects, 2) << "dump " << n;

    // Every scene written during the session reads back whole.
    static char path[SAVE_NAMELEN];
    snprintf(path, sizeof path, "%s/", (dir / "scenes").c_str());
    ZB_Path = path;
    int files = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(dir / "scenes")) {
        std::string name = e.path().filename().string();
        EXPECT_EQ(e.path().extension(), ".scn") << name << " left behind";
        EXPECT_EQ(FatLoad(name.c_str()), 1) << name;
        Save_Free(&save);
        files++;
    }
    EXPECT_EQ(files, 16) << "one save a cycle";
    fs::remove_all(dir);
}

}  // namespace
