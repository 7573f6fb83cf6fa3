// Composing what changed, over whole sessions: every replay of the tests, the
// benchmarks and the examples, and every example scene played, runs the program with
// each frame composed by its changes checked against a whole composition, pixel for
// pixel. Each run is a process of its own, as tumble-replay is.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ZBlib.h"
#include "app.h"
#include "headless.h"
#include "replay.h"

namespace fs = std::filesystem;

namespace {

// ---- The program driven by a script, in the child ---------------------------------

ReplayScript script;
size_t next_command;
int64_t frames_left;
bool started, closed;

struct Tally {
    int32_t frames, bydamage, wrong;
};
Tally tally;

void Check(int bydamage) {
    static std::vector<uint16_t> whole(ZB_WIDTH * ZB_MAXHEIGHT);
    tally.frames++;
    if (!bydamage) return;
    tally.bydamage++;
    zb_composewhole(whole.data());
    for (int i = 0; i < ZB_WIDTH * ZB_MAXHEIGHT; i++) {
        if (whole[i] == zb_buffer[i]) continue;
        tally.wrong++;
        return;
    }
}

void CloseWindow() {
    PlatformEvent event = {};
    event.type = PLATFORM_CLOSE;
    Headless_PushEvent(event);
    closed = true;
}

// As tumble-replay runs a script; shots, clips, dumps and censuses write nothing here.
void RunCommands() {
    while (next_command < script.commands.size()) {
        const ReplayCommand& command = script.commands[next_command++];
        switch (command.op) {
        case REPLAY_EVENT: Headless_PushEvent(command.event); break;
        case REPLAY_FRAMES: frames_left = command.frames; return;
        case REPLAY_TOOL: Gui_SelectTool(command.tool); break;
        case REPLAY_QUIT: CloseWindow(); return;
        case REPLAY_SPEED: Time_SetSpeed(command.speed); break;
        case REPLAY_STEP: Time_Step(); break;
        case REPLAY_MATERIAL: Gui_ChooseMaterial(command.material); break;
        default: break;
        }
    }
    CloseWindow();
}

void OnFrameEnd() {
    if (closed) return;
    if (started && --frames_left > 0) return;
    started = true;
    RunCommands();
}

// Runs the script in a child process in `dir`; its tally, or frames -1 when it failed.
Tally RunChecked(const std::string& text, const fs::path& dir) {
    int pipefd[2];
    if (pipe(pipefd) != 0) return {-1, 0, 0};
    pid_t child = fork();
    if (child == 0) {
        close(pipefd[0]);
        Tally result = {-1, 0, 0};
        FILE* in = fmemopen((void*)text.data(), text.size(), "r");
        std::string error;
        fs::current_path(dir);
        if (in && Replay_ParseScript(in, &script, &error)) {
            char why[640];
            if (!script.scene.empty()) Save_StartFromFile(script.scene.c_str(), why, sizeof why);
            Headless_SetScreenSize(script.width, script.height);
            fs::create_directories(dir / "data");
            Headless_SetDataDir((dir / "data/").c_str());
            Headless_SetFrameEndHook(OnFrameEnd);
            zb_aftercompose = Check;
            ZB_ShellMain(AppMain);
            result = tally;
        }
        if (write(pipefd[1], &result, sizeof result) != (ssize_t)sizeof result) _exit(1);
        _exit(0);
    }
    close(pipefd[1]);
    Tally result = {-1, 0, 0};
    if (read(pipefd[0], &result, sizeof result) != (ssize_t)sizeof result) result = {-1, 0, 0};
    close(pipefd[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return result;
}

std::string ReadText(const fs::path& path) {
    FILE* f = fopen(path.c_str(), "rb");
    std::string text;
    if (!f) return text;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    fclose(f);
    return text;
}

class DamageReplays : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/test_damage_replays-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // The session's frames composed by their changes all equal a whole composition.
    void Expect(const std::string& name, const std::string& text) {
        SCOPED_TRACE(name);
        fs::path work = dir / name;
        fs::create_directories(work);
        Tally t = RunChecked(text, work);
        ASSERT_GE(t.frames, 0) << "the run failed";
        EXPECT_EQ(t.wrong, 0) << "of " << t.bydamage << " frames composed by their changes (" << t.frames
                              << " frames)";
        checked += t.bydamage;
    }

    fs::path dir;
    int64_t checked = 0;
};

std::vector<fs::path> Files(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == extension) out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(DamageReplays, EveryReplayComposesItsChangesExactly) {
    const fs::path source = TUMBLE_SOURCE_DIR;
    for (const char* folder : {"tests/replay", "bench", "examples"}) {
        for (const fs::path& path : Files(source / folder, ".replay")) {
            // The long soak is the short one's session, a hundred times over.
            if (path.filename() == "soak.replay") continue;
            Expect(std::string(folder) + "/" + path.stem().string(), ReadText(path));
        }
    }
    EXPECT_GT(checked, 1000) << "frames composed by their changes";
}

// Each example scene opened as `tumble FILE` opens it: 150 frames, then a tap on the
// play button and 150 more.
TEST_F(DamageReplays, EveryExampleSceneComposesItsChangesExactly) {
    const fs::path source = TUMBLE_SOURCE_DIR;
    for (const fs::path& path : Files(source / "examples", ".scn"))
        Expect(path.stem().string(),
               "scene " + path.string() + "\nframes 150\ndown 179 284\nframes 1\nup\nframes 150\n");
    EXPECT_GT(checked, 1000) << "frames composed by their changes";
}

}  // namespace
