// Runs benchmarks inside the real program: AppMain starts on the headless platform and
// a frame-end hook feeds it the script's events, then hands over to the benchmarks.
#include "bench_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app.h"
#include "headless/headless.h"
#include "replay.h"

static ReplayScript script;
static size_t next_command;
static int64_t frames_left;
static bool started;
static bool finished;
static void (*bench_body)();

std::string Bench_File(const char* name) { return std::string(TUMBLE_BENCH_DIR) + "/" + name; }

// The script's text up to its "# built" line: the set-up, without the measured frames.
static bool ReadSetUp(const char* name, std::string* text) {
    std::ifstream in(Bench_File(name));
    if (!in) return false;
    std::string line;
    std::ostringstream kept;
    while (std::getline(in, line)) {
        if (line == "# built") break;
        kept << line << '\n';
    }
    *text = kept.str();
    return true;
}

static bool ParseSetUp(const char* name) {
    script = ReplayScript();
    if (!name) return true;
    std::string text;
    if (!ReadSetUp(name, &text)) {
        fprintf(stderr, "cannot read %s\n", Bench_File(name).c_str());
        return false;
    }
    FILE* in = fmemopen(text.data(), text.size(), "r");
    std::string error;
    bool ok = in && Replay_ParseScript(in, &script, &error);
    if (in) fclose(in);
    if (!ok) fprintf(stderr, "%s: %s\n", name, error.c_str());
    return ok;
}

static void CloseWindow() {
    PlatformEvent event = {};
    event.type = PLATFORM_CLOSE;
    Headless_PushEvent(event);
}

// Feeds the script like tumble-replay does; at its end the benchmarks run, between
// two refreshes, and the window is closed behind them.
static void OnFrameEnd() {
    if (finished) return;
    if (started && --frames_left > 0) return;
    started = true;
    while (next_command < script.commands.size()) {
        const ReplayCommand& command = script.commands[next_command++];
        if (command.op == REPLAY_EVENT) Headless_PushEvent(command.event);
        if (command.op == REPLAY_FRAMES) {
            frames_left = command.frames;
            return;
        }
    }
    finished = true;
    bench_body();
    CloseWindow();
}

int Bench_InProgram(const char* name, void (*body)()) {
    if (!ParseSetUp(name)) return 1;
    next_command = 0;
    frames_left = 0;
    started = finished = false;
    bench_body = body;

    char dir[] = "/tmp/tumble-bench-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    Headless_Reset();
    Headless_SetScreenSize(script.width, script.height);
    Headless_SetDataDir(dir);
    Headless_SetFrameEndHook(OnFrameEnd);
    ZB_ShellMain(AppMain);
    Headless_SetFrameEndHook(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return 0;
}

void Bench_FrameNoWait() {
    AppPass();
    zb_whenrefresh(0, 1023);
}

int Bench_Main(int argc, char** argv, const char* name) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    int status = Bench_InProgram(name, [] { benchmark::RunSpecifiedBenchmarks(); });
    benchmark::Shutdown();
    return status;
}
