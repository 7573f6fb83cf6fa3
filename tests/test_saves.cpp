// Settings file: first and later runs, the exact file image, reading again, short and
// long files, calls before registration, over-long paths, and saves that fail or meet
// leftovers: the last good file always survives.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ZBlib.h"
#include "support/support.h"

namespace {

struct Record {
    int32_t score;
    float volume;
    char player[8];
};

const Record kDefaults = {0, 0.5f, "nobody"};

std::string Bytes(const Record& r) { return std::string((const char*)&r, sizeof r); }

struct Saves : ::testing::Test {
    std::string dir;
    char* oldpath = nullptr;
    void SetUp() override {
        char tmpl[] = "/tmp/test_saves-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = std::string(tmpl) + "/";
        oldpath = ZB_Path;
        ZB_Path = strdup(dir.c_str());
        zb_save = {};
    }
    void TearDown() override {
        free(ZB_Path);
        ZB_Path = oldpath;
        zb_save = {};
        std::string cmd = "rm -rf '" + dir + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
    }
    std::vector<std::string> Files() {
        std::vector<std::string> names;
        DIR* d = opendir(dir.c_str());
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
        return names;
    }
};

TEST_F(Saves, FirstRunKeepsTheDefaultsAndTheNextRunReadsTheSave) {
    Record rec = kDefaults;
    EXPECT_EQ(ZB_InitSave("hiscore", &rec, sizeof rec), 0);
    EXPECT_EQ(Bytes(rec), Bytes(kDefaults));
    EXPECT_EQ(std::string(zb_save.path), dir + "hiscore.sav");
    EXPECT_TRUE(Files().empty());

    rec.score = 4711;
    strcpy(rec.player, "ada");
    EXPECT_EQ(ZB_SaveData(), 1);
    EXPECT_EQ(Test_ReadFile(dir + "hiscore.sav"), Bytes(rec));  // exactly the record, nothing else
    EXPECT_EQ(Files(), std::vector<std::string>{"hiscore.sav"});

    // The next run starts from the defaults again.
    zb_save = {};
    Record next = kDefaults;
    EXPECT_EQ(ZB_InitSave("hiscore", &next, sizeof next), 1);
    EXPECT_EQ(Bytes(next), Bytes(rec));

    // Reading again brings back what the file holds.
    next.score = -1;
    EXPECT_EQ(ZB_LoadData(), 1);
    EXPECT_EQ(next.score, 4711);
}

TEST_F(Saves, NothingHappensBeforeRegistration) {
    EXPECT_EQ(ZB_LoadData(), 0);
    EXPECT_EQ(ZB_SaveData(), 0);
    EXPECT_TRUE(Files().empty());
}

TEST_F(Saves, ShortFilesFillTheStartAndLongFilesTheRecord) {
    Record rec = kDefaults;
    Test_WriteFile(dir + "s.sav", std::string("\x07\x00", 2));
    rec.score = 0x01020304;
    EXPECT_EQ(ZB_InitSave("s", &rec, sizeof rec), 1);
    EXPECT_EQ(rec.score, 0x01020007);
    EXPECT_EQ(rec.volume, 0.5f);

    Record big = {9, 2.0f, "long"};
    Test_WriteFile(dir + "s.sav", Bytes(big) + "trailing bytes");
    Record guard[2] = {kDefaults, kDefaults};
    EXPECT_EQ(ZB_InitSave("s", &guard[0], sizeof guard[0]), 1);
    EXPECT_EQ(Bytes(guard[0]), Bytes(big));
    EXPECT_EQ(Bytes(guard[1]), Bytes(kDefaults));
}

TEST_F(Saves, AFileThatCannotBeReadLeavesTheRecord) {
    mkdir((dir + "d.sav").c_str(), 0755);
    Record rec = kDefaults;
    EXPECT_EQ(ZB_InitSave("d", &rec, sizeof rec), 0);
    EXPECT_EQ(Bytes(rec), Bytes(kDefaults));
    // Nor can it be replaced: the save fails and leaves no temporary file.
    EXPECT_EQ(ZB_SaveData(), 0);
    EXPECT_EQ(Files(), std::vector<std::string>{"d.sav"});
}

TEST_F(Saves, OverLongPathsRegisterNothing) {
    Record rec = kDefaults, other = kDefaults;
    ASSERT_EQ(ZB_InitSave("first", &other, sizeof other), 0);
    // The path holds 262 characters: directory + name + ".sav".
    size_t room = 262 - dir.size() - 4;
    struct {
        size_t namelen;
        int ready;
    } cases[] = {{room, 1}, {room + 1, 0}, {1000, 0}};
    for (const auto& c : cases) {
        std::string name(c.namelen, 'n');
        EXPECT_EQ(ZB_InitSave(name.c_str(), &rec, sizeof rec), 0) << c.namelen;
        EXPECT_EQ(zb_save.ready, c.ready) << c.namelen;
        EXPECT_EQ(ZB_SaveData(), c.ready) << c.namelen;
        EXPECT_EQ(strlen(zb_save.path), c.ready ? 262u : 0u) << c.namelen;
    }
    // Only the file of the fitting name was written; "first" is no longer registered.
    EXPECT_EQ(Files(), std::vector<std::string>{std::string(room, 'n') + ".sav"});

    free(ZB_Path);
    ZB_Path = nullptr;  // no data directory
    EXPECT_EQ(ZB_InitSave("x", &rec, sizeof rec), 0);
    EXPECT_EQ(zb_save.ready, 0);
}

TEST_F(Saves, ASecondRegistrationReplacesTheFirst) {
    Record a = kDefaults, b = kDefaults;
    ZB_InitSave("a", &a, sizeof a);
    ZB_InitSave("b", &b, 4);
    b.score = 12;
    EXPECT_EQ(ZB_SaveData(), 1);
    EXPECT_EQ(Files(), std::vector<std::string>{"b.sav"});
    EXPECT_EQ(Test_ReadFile(dir + "b.sav").size(), 4u);
}

TEST_F(Saves, AFailedWriteKeepsTheLastGoodFile) {
    std::vector<char> rec(1000, 'a');
    ZB_InitSave("big", rec.data(), (uint32_t)rec.size());
    ASSERT_EQ(ZB_SaveData(), 1);

    // Files may grow to 100 bytes only: the new file cannot be completed.
    rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = {100, old.rlim_max};
    auto oldsignal = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::fill(rec.begin(), rec.end(), 'b');
    int saved = ZB_SaveData();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldsignal);

    EXPECT_EQ(saved, 0);
    EXPECT_EQ(Test_ReadFile(dir + "big.sav"), std::string(1000, 'a'));
    EXPECT_EQ(Files(), std::vector<std::string>{"big.sav"});
    EXPECT_EQ(ZB_SaveData(), 1);
    EXPECT_EQ(Test_ReadFile(dir + "big.sav"), std::string(1000, 'b'));
}

TEST_F(Saves, LeftoversOfAnInterruptedSaveAreReplacedNotFollowed) {
    Record rec = {5, 1.0f, "x"};
    ZB_InitSave("s", &rec, sizeof rec);
    // A temporary file left as a link to another file: the save must not write into it.
    Test_WriteFile(dir + "victim", "keep");
    ASSERT_EQ(symlink((dir + "victim").c_str(), (dir + "s.sav.tmp").c_str()), 0);
    EXPECT_EQ(ZB_SaveData(), 1);
    EXPECT_EQ(Test_ReadFile(dir + "victim"), "keep");
    EXPECT_EQ(Test_ReadFile(dir + "s.sav"), Bytes(rec));
    struct stat st;
    EXPECT_NE(lstat((dir + "s.sav.tmp").c_str(), &st), 0);
}

// A fifo at the settings' name is refused at once, not waited on; two programs saving
// at once each write a temporary file of their own, and the last rename wins whole.
TEST_F(Saves, AFifoIsNeverWaitedOnAndSavesAtOnceStayWhole) {
    ASSERT_EQ(mkfifo((dir + "f.sav").c_str(), 0644), 0);
    Record rec = kDefaults;
    EXPECT_EQ(ZB_InitSave("f", &rec, sizeof rec), 0);
    EXPECT_EQ(Bytes(rec), Bytes(kDefaults));
    unlink((dir + "f.sav").c_str());

    std::vector<char> big(200000, 'a');
    ZB_InitSave("big", big.data(), (uint32_t)big.size());
    pid_t child = fork();
    ASSERT_GE(child, 0);
    std::fill(big.begin(), big.end(), child == 0 ? 'c' : 'p');
    int saved = 0;
    for (int i = 0; i < 20; i++) saved += ZB_SaveData();
    if (child == 0) _exit(saved);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(saved, 20);
    EXPECT_EQ(WEXITSTATUS(status), 20);
    std::string file = Test_ReadFile(dir + "big.sav");
    ASSERT_EQ(file.size(), big.size());
    EXPECT_TRUE(file == std::string(big.size(), 'c') || file == std::string(big.size(), 'p'));
    int entries = 0;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = readdir(d)) entries += strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0;
    closedir(d);
    EXPECT_EQ(entries, 1) << "no temporary file left";
}

// A save replaces the file with a new one: it must come back with the old file's
// permission bits (a private file stays private) and, where allowed, its owner.
TEST_F(Saves, ASaveKeepsTheFilesPermissionsAndOwner) {
    auto mode = [&](const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? (int)(st.st_mode & 07777) : -1;
    };
    Record rec = kDefaults;
    ZB_InitSave("private", &rec, sizeof rec);
    mode_t oldmask = umask(022);
    ASSERT_EQ(ZB_SaveData(), 1);
    EXPECT_EQ(mode(dir + "private.sav"), 0644) << "a first save gets the usual mode";
    for (int bits : {0600, 0640, 0604, 0444, 0660}) {
        ASSERT_EQ(chmod((dir + "private.sav").c_str(), (mode_t)bits), 0);
        rec.score = bits;
        ASSERT_EQ(ZB_SaveData(), 1) << std::oct << bits;
        EXPECT_EQ(mode(dir + "private.sav"), bits) << std::oct << bits;
        EXPECT_EQ(Test_ReadFile(dir + "private.sav"), Bytes(rec)) << std::oct << bits;
    }
    umask(oldmask);

    if (geteuid() != 0) return;  // only root may hand a file to another owner
    ASSERT_EQ(chown((dir + "private.sav").c_str(), 4242, 4343), 0);
    ASSERT_EQ(chmod((dir + "private.sav").c_str(), 0600), 0);
    ASSERT_EQ(ZB_SaveData(), 1);
    struct stat st;
    ASSERT_EQ(stat((dir + "private.sav").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4242u);
    EXPECT_EQ(st.st_gid, 4343u);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

}  // namespace
