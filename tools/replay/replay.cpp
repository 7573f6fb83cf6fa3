// tumble-replay SCRIPT: runs the program headless, driven by a script ("-" = stdin).
//
// Exit status: 0 when the script ran, 2 when it could not be read or parsed (then
// nothing runs), 1 when a shot, clip or dump could not be written or was never reached.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "ZBlib.h"
#include "app.h"
#include "backend_common.h"
#include "clip.h"
#include "headless/headless.h"
#include "replay.h"
#include "shot.h"

static const char usage[] =
    "usage: tumble-replay SCRIPT   (SCRIPT '-' reads standard input)\n"
    "Runs Tumble on a virtual screen and clock, driven by a script of commands:\n"
    "  screen WxH     240x320, 320x240 or 480x640 (before the first event)\n"
    "  dir PATH       scene directory (default: a fresh temporary one)\n"
    "  scene FILE     start with this scene file loaded, as tumble FILE does\n"
    "  down X Y, move X Y, up       stylus events\n"
    "  key K, keyup K               enter escape up down left right f1 f2 f8 f9 lwin 0..9 or 0x0D\n"
    "  frames N       run N refreshes\n"
    "  shot FILE      write the screen as a PNG\n"
    "  gif FILE N     record the next N refreshes as an animated GIF\n"
    "  dump FILE      write the scene state ('-' = standard output)\n"
    "  speed X        the world's speed: 1, 1/2, 1/4 or 2\n"
    "  step           one step of a paused world (pauses a playing one)\n"
    "  census FILE    write what the world holds: one line NAME COUNT a kind\n"
    "  tool NAME      choose a tool as a tap on its button does (move, box, pin, ...)\n"
    "  material NAME  the material of the objects plotted next: wood, rubber, ice, metal\n"
    "  quit           close the window\n";

static ReplayScript script;
static size_t next_command;   // the next command to run
static int64_t frames_left;   // refreshes still to run for the current 'frames'
static int64_t frames_run;    // refreshes run by the script so far
static bool started;          // the start-up refresh has happened
static bool closed;           // the window close has been sent
static int exit_status;

// Clips being recorded: each takes the screen at the end of every refresh.
struct ReplayClip {
    const ReplayCommand* command;
    Clip* clip;
    uint32_t last_ms;  // when its last frame was taken
};
static std::vector<ReplayClip> clips;

static void CloseWindow() {
    PlatformEvent event = {};
    event.type = PLATFORM_CLOSE;
    Headless_PushEvent(event);
    closed = true;
}

static void Fail(const ReplayCommand& command, const std::string& why) {
    fprintf(stderr, "%d: cannot write %s: %s\n", command.line, command.file.c_str(), why.c_str());
    exit_status = 1;
}

// The screen as the user sees it: the pending repaints delivered.
static const uint16_t* Screen(int32_t* width, int32_t* height) {
    Headless_DeliverRepaint();
    return Headless_Screen(width, height);
}

static void WriteShot(const ReplayCommand& command) {
    int32_t width, height;
    const uint16_t* picture = Screen(&width, &height);
    std::string why = "no screen";
    if (!picture || !Shot_WritePng(command.file.c_str(), picture, width, height, &why)) Fail(command, why);
}

static void StartClip(const ReplayCommand& command) {
    int32_t width, height;
    Screen(&width, &height);
    BackendRect menu = Backend_MenuBarArea(width, height);
    clips.push_back({&command, Clip_Start(width, height, ClipArea{menu.left, menu.top, menu.right, menu.bottom}), 0});
}

// A clip's last frame lasts one frame slot.
static void FinishClip(const ReplayClip& active) {
    std::string why;
    if (!Clip_FinishFile(active.clip, active.last_ms + zb_FPSms, active.command->file.c_str(), &why))
        Fail(*active.command, why);
}

// Adds the screen to every clip being recorded, and writes those that are complete.
static void RecordClips() {
    if (clips.empty()) return;
    int32_t width, height;
    const uint16_t* picture = Screen(&width, &height);
    for (size_t i = 0; i < clips.size();) {
        clips[i].last_ms = Platform_Ticks();
        Clip_AddFrame(clips[i].clip, picture, clips[i].last_ms);
        if (Clip_Frames(clips[i].clip) < clips[i].command->frames) {
            i++;
            continue;
        }
        FinishClip(clips[i]);
        clips.erase(clips.begin() + (long)i);
    }
}

// A dump or a census, to its file or standard output.
static void WriteReport(const ReplayCommand& command) {
    bool to_stdout = command.file == "-";
    FILE* out = to_stdout ? stdout : fopen(command.file.c_str(), "w");
    if (!out) {
        Fail(command, strerror(errno));
        return;
    }
    if (command.op == REPLAY_DUMP)
        Dump_Write(out, frames_run);
    else
        Dump_Census(out);
    if (to_stdout ? fflush(out) != 0 : fclose(out) != 0) Fail(command, strerror(errno));
}

// Runs commands up to the next 'frames' (which the following refreshes then
// serve) or to the end of the script, which closes the window like 'quit'.
static void RunCommands() {
    while (next_command < script.commands.size()) {
        const ReplayCommand& command = script.commands[next_command++];
        switch (command.op) {
        case REPLAY_EVENT: Headless_PushEvent(command.event); break;
        case REPLAY_FRAMES: frames_left = command.frames; return;
        case REPLAY_SHOT: WriteShot(command); break;
        case REPLAY_GIF: StartClip(command); break;
        case REPLAY_DUMP: WriteReport(command); break;
        case REPLAY_CENSUS: WriteReport(command); break;
        case REPLAY_TOOL: Gui_SelectTool(command.tool); break;
        case REPLAY_QUIT: CloseWindow(); return;
        case REPLAY_SPEED: Time_SetSpeed(command.speed); break;
        case REPLAY_STEP: Time_Step(); break;
        case REPLAY_MATERIAL: Gui_ChooseMaterial(command.material); break;
        }
    }
    CloseWindow();
}

// Called at the end of every refresh, input update included.
static void OnFrameEnd() {
    if (closed) return;
    if (started) {
        frames_run++;
        RecordClips();
        if (--frames_left > 0) return;
    }
    started = true;  // the start-up refresh is not the script's
    RunCommands();
}

// Clips the program's end cut short are written as far as they got, and reported.
static void FinishCutClips() {
    for (const ReplayClip& active : clips) {
        fprintf(stderr, "%d: the clip %s has %d of %lld frames: the program ended first\n", active.command->line,
                active.command->file.c_str(), (int)Clip_Frames(active.clip), (long long)active.command->frames);
        exit_status = 1;
        FinishClip(active);
    }
    clips.clear();
}

// Shots, clips and dumps that never ran because the program ended first (its exit button).
static void ReportUnreached() {
    FinishCutClips();
    if (closed) return;
    for (size_t i = next_command; i < script.commands.size(); i++) {
        const ReplayCommand& command = script.commands[i];
        if (command.op == REPLAY_SHOT || command.op == REPLAY_GIF || command.op == REPLAY_DUMP ||
            command.op == REPLAY_CENSUS) {
            fprintf(stderr, "%d: not run: the program ended before this line\n", command.line);
            exit_status = 1;
        }
    }
}

static bool ReadScript(const char* path) {
    bool from_stdin = strcmp(path, "-") == 0;
    FILE* in = from_stdin ? stdin : fopen(path, "r");
    if (!in) {
        fprintf(stderr, "0: cannot read the script %s: %s\n", path, strerror(errno));
        return false;
    }
    std::string error;
    bool ok = Replay_ParseScript(in, &script, &error);
    if (!from_stdin) fclose(in);
    if (!ok) fprintf(stderr, "%s\n", error.c_str());
    return ok;
}

// The scene directory: the script's (created if missing) or a fresh temporary one.
static bool PrepareDir(std::string* made) {
    if (!script.dir.empty()) {
        std::error_code failed;
        std::filesystem::create_directories(script.dir, failed);
        if (failed) {
            fprintf(stderr, "0: cannot create the directory %s: %s\n", script.dir.c_str(), failed.message().c_str());
            return false;
        }
        return true;
    }
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tumble-replay-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        fprintf(stderr, "0: cannot create a temporary directory: %s\n", strerror(errno));
        return false;
    }
    *made = pattern;
    script.dir = pattern + "/";
    return true;
}

int main(int argc, char** argv) {
    if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
        fputs(usage, stdout);
        return 0;
    }
    if (argc != 2) {
        fputs(usage, stderr);
        return 2;
    }
    if (!ReadScript(argv[1])) return 2;
    std::string made_dir;
    if (!PrepareDir(&made_dir)) return 2;

    // As in tumble FILE: a refused scene is reported and the world starts empty.
    char why[640];
    if (!script.scene.empty() && !Save_StartFromFile(script.scene.c_str(), why, sizeof why))
        fprintf(stderr, "%d: %s; starting with an empty world\n", script.scene_line, why);

    Headless_SetScreenSize(script.width, script.height);
    Headless_SetDataDir(script.dir.c_str());
    Headless_SetFrameEndHook(OnFrameEnd);
    ZB_ShellMain(AppMain);
    Headless_SetFrameEndHook(nullptr);
    ReportUnreached();

    if (!made_dir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(made_dir, ignored);
    }
    return exit_status;
}
