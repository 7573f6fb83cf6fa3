// The process entry of tumble, the sandbox in a real window.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ZBlib.h"
#include "app.h"
#include "sdl_instance.h"
#include "sdl_platform.h"
#include "tumble_version.h"

// Reads the command line, offers the start to a window already running, and otherwise starts the
// platform and runs the app until it ends. The scene file is read and checked before the
// hand-over, because its bytes and not its path go to the other window. SdlInstance_HandOver must
// come before SdlPlatform_Start, so that a start which is taken over ends without opening a
// window. When this process becomes the window, scenes from later starts come back through
// OpenHandedScene.
static const char kUsage[] =
    "usage: tumble [--new-window] [FILE.scn]\n"
    "       tumble --help | --version\n"
    "\n"
    "Tumble, a two-dimensional rigid-body physics sandbox. Draw boxes and circles with\n"
    "the mouse (the stylus), pin and link them, and press Enter to play or pause.\n"
    "\n"
    "With FILE.scn, Tumble starts with that scene loaded, checked as the load page\n"
    "checks a scene; a file it cannot load is reported and the world starts empty.\n"
    "The file is only read: saves go to the scene directory as always.\n"
    "\n"
    "One window per user and display: when Tumble already runs there, a second start\n"
    "brings that window to the front, opens FILE.scn in it (the scene before stays an\n"
    "undo step) and ends. A window that does not answer within a second gets one of\n"
    "its own beside it. --new-window always opens a window of its own.\n"
    "\n"
    "environment:\n"
    "  TUMBLE_SCREEN    screen profile: 240x320 (default), 320x240 (rotated), 480x640 (doubled)\n"
    "  TUMBLE_SCALE     whole display scale factor, 1 to 16 (default: the largest that fits)\n"
    "  TUMBLE_DATA_DIR  scene directory (default: $XDG_DATA_HOME/tumble/ or ~/.local/share/tumble/)\n"
    "  TUMBLE_RECORD    write the session's input to this file as a tumble-replay script\n"
    "                   (in a window of its own)\n"
    "  XDG_RUNTIME_DIR  where the running window listens (else /tmp/tumble-UID)\n"
    "\n"
    "keys: Enter plays or pauses; Up and Down make the world faster and slower (1/4,\n"
    "1/2, normal, 2x); Right pauses it, then moves it on one step a press; Print Screen\n"
    "saves a picture of the screen, and F12 or Shift+Print Screen starts and stops a\n"
    "clip, both into the pictures folder.\n"
    "\n"
    "Without a display, run scripted sessions with tumble-replay SCRIPT.\n";

// A scene handed over by a later start: opened between two passes of the main loop,
// never under a save or load page.
static int OpenHandedScene(const uint8_t* data, size_t size) {
    // With 0 the scene stays at the front of the queue in SdlInstance_FrameEnd and is offered
    // again next frame; scenes behind it wait, so they open in order of arrival.
    if (Save_PageOpen()) return 0;
    if (!Save_OpenWhileRunning(data, size)) fprintf(stderr, "tumble: a scene handed over could not be loaded\n");
    // Also 1 after a failed load: 0 would have the same bytes offered every frame and block the
    // scenes behind them.
    return 1;
}

// The scene file named on the command line, read and checked; refused in one line.
static bool ReadStartFile(const char* path, std::vector<uint8_t>* scene, char* why, size_t whyroom) {
    // The reader gets a bare pointer and no capacity, so the room must exist before the call.
    scene->assign(SAVE_READROOM, 0);
    size_t size = 0;
    bool read = Save_ReadSceneFile(path, scene->data(), &size, why, whyroom);
    // Empty after a failure, which a running window takes as a request to come to the front
    // without a scene.
    scene->resize(read ? size : 0);
    return read;
}

int main(int argc, char** argv) {
    // Recognised as the first argument only: "tumble a.scn --help" ends below as an unexpected
    // argument.
    bool help = argc > 1 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0);
    bool version = argc > 1 && strcmp(argv[1], "--version") == 0;
    if ((help || version) && argc > 2) {
        fprintf(stderr, "tumble: unexpected argument '%s' (see tumble --help)\n", argv[2]);
        return 2;
    }
    if (help) {
        fputs(kUsage, stdout);
        return 0;
    }
    if (version) {
        printf("tumble %s\n", TUMBLE_VERSION);
        return 0;
    }
    bool newwindow = false;
    const char* file = nullptr;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        // A repeated --new-window falls through to the errors below. It may follow the file, and a
        // file name starting with '-' has to be given as "./-a.scn".
        if (strcmp(arg, "--new-window") == 0 && !newwindow) {
            newwindow = true;
        } else if (arg[0] == '-' && !file) {
            fprintf(stderr, "tumble: unknown argument '%s' (see tumble --help)\n", arg);
            return 2;
        } else if (!file) {
            file = arg;
        } else {
            fprintf(stderr, "tumble: unexpected argument '%s' (see tumble --help)\n", arg);
            return 2;
        }
    }

    char why[640] = "";
    std::vector<uint8_t> scene;
    bool readable = file && ReadStartFile(file, &scene, why, sizeof why);
    // A recording is of a session of its own, so it never hands over.
    const char* record = getenv("TUMBLE_RECORD");
    // When the first two tests skip the call, no lock is taken and no socket made, so later starts
    // cannot find this window. An empty TUMBLE_RECORD counts as unset.
    if (!newwindow && !(record && record[0]) && SdlInstance_HandOver(scene.data(), scene.size(), OpenHandedScene)) {
        if (file && !readable) fprintf(stderr, "tumble: %s\n", why);
        return 0;
    }
    if (file && !(readable && Save_SetStartScene(scene.data(), scene.size())))
        fprintf(stderr, "tumble: %s; starting with an empty world\n", why);

    char message[512];
    SdlStartResult started = SdlPlatform_Start(message, sizeof message);
    if (started != SDL_START_OK) {
        // The hand-over may already have made the socket, which would otherwise outlive this
        // process.
        SdlInstance_Stop();
        fprintf(stderr, "%s\n", message);
        // The enum's values serve as exit statuses: 1 for a failed start, 2 for bad settings, as
        // for bad arguments.
        return started;
    }
    int status = ZB_ShellMain(AppMain);
    // Before the window closes, so a start arriving during shutdown opens its own window instead
    // of handing its scene to a loop that has ended.
    SdlInstance_Stop();
    SdlPlatform_Stop();
    return status;
}
