// The process entry of tumble, the sandbox in a real window.
#include <cstdio>
#include <cstring>

#include "ZBlib.h"
#include "app.h"
#include "sdl_platform.h"
#include "tumble_version.h"

static const char kUsage[] =
    "usage: tumble [--help | --version | FILE.scn]\n"
    "\n"
    "Tumble, a two-dimensional rigid-body physics sandbox. Draw boxes and circles with\n"
    "the mouse (the stylus), pin and link them, and press Enter to play or pause.\n"
    "\n"
    "With FILE.scn, Tumble starts with that scene loaded, checked as the load page\n"
    "checks a scene; a file it cannot load is reported and the world starts empty.\n"
    "The file is only read: saves go to the scene directory as always.\n"
    "\n"
    "environment:\n"
    "  TUMBLE_SCREEN    screen profile: 240x320 (default), 320x240 (rotated), 480x640 (doubled)\n"
    "  TUMBLE_SCALE     whole display scale factor, 1 to 16 (default: the largest that fits)\n"
    "  TUMBLE_DATA_DIR  scene directory (default: $XDG_DATA_HOME/tumble/ or ~/.local/share/tumble/)\n"
    "  TUMBLE_RECORD    write the session's input to this file as a tumble-replay script\n"
    "\n"
    "keys: Enter plays or pauses; Up and Down make the world faster and slower (1/4,\n"
    "1/2, normal, 2x); Right pauses it, then moves it on one step a press; Print Screen\n"
    "saves a picture of the screen, and F12 or Shift+Print Screen starts and stops a\n"
    "clip, both into the pictures folder.\n"
    "\n"
    "Without a display, run scripted sessions with tumble-replay SCRIPT.\n";

// A scene file named on the command line: kept for the start, or refused in one line
// and the world starts empty.
static void StartFrom(const char* path) {
    char why[640];
    if (!Save_StartFromFile(path, why, sizeof why)) fprintf(stderr, "tumble: %s; starting with an empty world\n", why);
}

int main(int argc, char** argv) {
    if (argc > 2) {
        fprintf(stderr, "tumble: unexpected argument '%s' (see tumble --help)\n", argv[2]);
        return 2;
    }
    if (argc == 2) {
        if (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0) {
            fputs(kUsage, stdout);
            return 0;
        }
        if (strcmp(argv[1], "--version") == 0) {
            printf("tumble %s\n", TUMBLE_VERSION);
            return 0;
        }
        if (argv[1][0] == '-') {
            fprintf(stderr, "tumble: unknown argument '%s' (see tumble --help)\n", argv[1]);
            return 2;
        }
        StartFrom(argv[1]);
    }

    char message[512];
    SdlStartResult started = SdlPlatform_Start(message, sizeof message);
    if (started != SDL_START_OK) {
        fprintf(stderr, "%s\n", message);
        return started;
    }
    int status = ZB_ShellMain(AppMain);
    SdlPlatform_Stop();
    return status;
}
