// The SDL2 port: one window showing the device screen scaled by a whole factor
// (nearest neighbour, letterboxed), mouse and touch as the stylus, keys as Windows
// virtual-key codes, and an optional recording of the input as a replay script.
// The event queue, the repaints and the window's picture are the core's (backend.h).
#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <sys/stat.h>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "backend.h"
#include "sdl_capture.h"
#include "sdl_instance.h"
#include "sdl_platform.h"
#include "sdl_present.h"

namespace {

// Screen profile and scale, from the environment.
int32_t screenw = 240, screenh = 320;
int scale = 0;  // 0 = the largest that fits the display

SDL_Window* window = nullptr;
bool closing = false;  // a close event has been queued
int xconnection = -1;  // the X server's socket, when the window is on X11

bool mousedown = false;
bool fingerdown = false;
SDL_FingerID finger = 0;

std::string datadir;
bool datadirknown = false;

// The recording: input events with the refreshes between them.
FILE* record = nullptr;
std::string recordpath;
uint32_t frameends = 0;     // refreshes ended so far, the start-up one included
uint32_t framesrecorded = 0;  // refreshes written as "frames N" so far
bool recordedquit = false;    // the script ends with the user's close

void Message(char* message, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(message, size, format, args);
    va_end(args);
}

// Exactly "1" .. "16": no sign, blanks, leading zeros or other bases.
int ParseScale(const char* text) {
    for (int f = 1; f <= 16; f++) {
        if (std::to_string(f) == text) {
            scale = f;
            return 1;
        }
    }
    return 0;
}

// ---- Recording ----------------------------------------------------------------

const char* KeyName(int32_t key) {
    for (const BackendKeyName& k : kBackendKeyNames)
        if (k.code == key) return k.name;
    return nullptr;
}

// Writes "frames N" so that the script has run `count` refreshes.
void RecordFramesUpTo(uint32_t count) {
    if (count <= framesrecorded) return;
    fprintf(record, "frames %u\n", count - framesrecorded);
    framesrecorded = count;
}

// An event taken off the queue during refresh number frameends (0 = the start-up
// refresh, which the script does not count) is delivered by the replay in the
// first refresh after the script's preceding "frames" lines.
void RecordEvent(const PlatformEvent& e) {
    if (!record || recordedquit) return;
    RecordFramesUpTo(frameends > 0 ? frameends - 1 : 0);
    char digit[2] = {0, 0};
    const char* name = KeyName(e.key);
    if (!name && e.key >= VK_0 && e.key <= VK_9) {
        digit[0] = (char)e.key;
        name = digit;
    }
    switch (e.type) {
    case PLATFORM_STYLUS_DOWN: fprintf(record, "down %d %d\n", (int)e.x, (int)e.y); break;
    case PLATFORM_STYLUS_MOVE: fprintf(record, "move %d %d\n", (int)e.x, (int)e.y); break;
    case PLATFORM_STYLUS_UP: fprintf(record, "up\n"); break;
    case PLATFORM_KEY_DOWN:
    case PLATFORM_KEY_UP:
        if (name)
            fprintf(record, "%s %s\n", e.type == PLATFORM_KEY_DOWN ? "key" : "keyup", name);
        else
            fprintf(record, "%s 0x%02X\n", e.type == PLATFORM_KEY_DOWN ? "key" : "keyup", (unsigned)e.key);
        break;
    case PLATFORM_CLOSE:
        fprintf(record, "quit\n");
        recordedquit = true;
        break;
    default: break;
    }
}

void FinishRecording() {
    if (!record) return;
    if (!recordedquit && frameends > 1) RecordFramesUpTo(frameends - 1);
    bool failed = ferror(record) != 0;
    if (fclose(record) != 0) failed = true;
    record = nullptr;
    if (failed) fprintf(stderr, "tumble: could not write the recording %s\n", recordpath.c_str());
}

// ---- Window, scaling and input ------------------------------------------------

SdlPicture Picture() {
    SdlPicture shown;
    shown.pixels = Backend_Picture(&shown.width, &shown.height);
    return shown;
}

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Window coordinates (SDL's, which may differ from the output's pixels) to device pixels.
void ToDevice(float wx, float wy, int32_t* x, int32_t* y) {
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    SdlPresent_OutputSize(&ow, &oh);
    int factor;
    SDL_Rect dst = SdlPresent_Viewport(&factor);
    int px = (int)(wx * (float)ow / (float)(ww > 0 ? ww : 1));
    int py = (int)(wy * (float)oh / (float)(wh > 0 ? wh : 1));
    *x = FloorDiv(px - dst.x, factor);
    *y = FloorDiv(py - dst.y, factor);
}

// A touch position (a fraction of the window) to device pixels.
void FingerToDevice(const SDL_TouchFingerEvent& touch, int32_t* x, int32_t* y) {
    int ww, wh;
    SDL_GetWindowSize(window, &ww, &wh);
    ToDevice(touch.x * (float)ww, touch.y * (float)wh, x, y);
}

void Push(PlatformEventType type, int32_t x = 0, int32_t y = 0, int32_t key = 0) {
    PlatformEvent e{};
    e.type = type;
    e.x = x;
    e.y = y;
    e.key = key;
    Backend_Push(e);
}

int32_t VirtualKey(SDL_Keycode sym) {
    switch (sym) {
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_LGUI:
    case SDLK_RGUI: return VK_LWIN;
    case SDLK_F1: return VK_F1;
    case SDLK_F2: return VK_F2;
    case SDLK_F8: return VK_F8;
    case SDLK_F9: return VK_F9;
    default: break;
    }
    if (sym >= SDLK_0 && sym <= SDLK_9) return VK_0 + (sym - SDLK_0);
    return 0;
}

void StylusUp() {
    mousedown = fingerdown = false;
    Push(PLATFORM_STYLUS_UP);
}

void Translate(const SDL_Event& ev) {
    bool iskey = ev.type == SDL_KEYDOWN || ev.type == SDL_KEYUP;
    if (iskey && SdlCapture_Key(ev.key, window, Picture())) return;  // never the program's
    int32_t x, y;
    switch (ev.type) {
    case SDL_QUIT:
        if (!closing) Push(PLATFORM_CLOSE), closing = true;
        break;
    case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
            if (!closing) Push(PLATFORM_CLOSE), closing = true;
        } else if (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                   ev.window.event == SDL_WINDOWEVENT_RESTORED) {
            SdlPresent_All();
        } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST && (mousedown || fingerdown)) {
            StylusUp();  // a release outside the window would never arrive
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT || fingerdown) break;
        ToDevice((float)ev.button.x, (float)ev.button.y, &x, &y);
        mousedown = true;
        Push(PLATFORM_STYLUS_DOWN, x, y);
        break;
    case SDL_MOUSEMOTION:
        if (ev.motion.which == SDL_TOUCH_MOUSEID || !mousedown) break;  // a stylus does not hover
        ToDevice((float)ev.motion.x, (float)ev.motion.y, &x, &y);
        Push(PLATFORM_STYLUS_MOVE, x, y);
        break;
    case SDL_MOUSEBUTTONUP:
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT || !mousedown) break;
        StylusUp();
        break;
    case SDL_FINGERDOWN:
        if (fingerdown || mousedown) break;
        fingerdown = true;
        finger = ev.tfinger.fingerId;
        FingerToDevice(ev.tfinger, &x, &y);
        Push(PLATFORM_STYLUS_DOWN, x, y);
        break;
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        if (!fingerdown || ev.tfinger.fingerId != finger) break;
        if (ev.type == SDL_FINGERUP) {
            StylusUp();
        } else {
            FingerToDevice(ev.tfinger, &x, &y);
            Push(PLATFORM_STYLUS_MOVE, x, y);
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (ev.key.repeat) break;  // a held key is one press, as the handheld's buttons are
        int32_t key = VirtualKey(ev.key.keysym.sym);
        if (key) Push(ev.type == SDL_KEYDOWN ? PLATFORM_KEY_DOWN : PLATFORM_KEY_UP, 0, 0, key);
        break;
    }
    default: break;
    }
}

// mkdir -p with private permissions for what it creates.
bool MakeDirs(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        std::string part = path.substr(0, i);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The example scenes installed with the program: share/tumble/examples beside the
// bin directory of the running executable, so any install prefix works.
std::filesystem::path ExamplesDir() {
    std::error_code failed;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (failed) return {};
    return exe.parent_path().parent_path() / "share" / "tumble" / "examples";
}

// A new user's scene directory starts with the example scenes, so that the first
// load page is not empty. Only .scn files are copied; a file that fails is removed.
void CopyExamples(const std::string& datadir) {
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator(ExamplesDir(), failed)) {
        const std::filesystem::path& from = entry.path();
        if (from.extension() != ".scn" || !entry.is_regular_file(failed)) continue;
        std::filesystem::path to = std::filesystem::path(datadir) / from.filename();
        if (!std::filesystem::copy_file(from, to, failed)) std::filesystem::remove(to, failed);
    }
}

std::string FindDataDir() {
    const char* own = getenv("TUMBLE_DATA_DIR");
    if (own && *own) return own;
    const char* xdg = getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/tumble/";  // relative values are ignored
    const char* home = getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/tumble/";
    return "";
}

// Only drivers that show a real screen: SDL would otherwise fall back to its
// invisible offscreen driver when there is no display. Wayland is tried only in a
// Wayland session, since probing it elsewhere prints an error of its own. An
// explicit SDL_VIDEODRIVER is the user's choice and is left alone.
void ChooseVideoDrivers() {
    if (getenv("SDL_VIDEODRIVER")) return;
    std::string drivers;
    if (getenv("DISPLAY")) drivers += "x11,";
    if (getenv("WAYLAND_DISPLAY")) drivers += "wayland,";
    drivers += "KMSDRM";  // a console on a handheld
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

}  // namespace

SdlStartResult SdlPlatform_Start(char* message, size_t size) {
    const char* profile = getenv("TUMBLE_SCREEN");
    if (profile && *profile && !Backend_ParseScreen(profile, &screenw, &screenh)) {
        Message(message, size, "tumble: TUMBLE_SCREEN=%s is not one of 240x320, 320x240, 480x640", profile);
        return SDL_START_BADCONFIG;
    }
    const char* factor = getenv("TUMBLE_SCALE");
    if (factor && *factor && !ParseScale(factor)) {
        Message(message, size, "tumble: TUMBLE_SCALE=%s is not a whole number from 1 to 16", factor);
        return SDL_START_BADCONFIG;
    }
    ChooseVideoDrivers();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        Message(message, size,
                "tumble: no display found (%s); without one, run scripts with tumble-replay SCRIPT",
                SDL_GetError());
        return SDL_START_FAILED;
    }
    const char* path = getenv("TUMBLE_RECORD");
    if (path && *path) {
        record = fopen(path, "w");
        if (!record) {
            Message(message, size, "tumble: cannot write the recording %s: %s", path, strerror(errno));
            SDL_Quit();
            return SDL_START_FAILED;
        }
        recordpath = path;
        setvbuf(record, nullptr, _IOLBF, 0);
        fprintf(record, "# tumble session\nscreen %dx%d\n", (int)screenw, (int)screenh);
    }
    return SDL_START_OK;
}

void SdlPlatform_Stop() {
    Platform_CloseWindow();
    FinishRecording();
    SDL_Quit();
}

namespace {

uint32_t Ticks() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint32_t)((uint64_t)t.tv_sec * 1000u + (uint64_t)t.tv_nsec / 1000000u);
}

void Sleep1() { SDL_Delay(1); }

void PumpSdl() {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) Translate(ev);
}

// Nanoseconds until the tick count reaches `deadline` (negative once it has).
int64_t UntilDeadline(uint32_t deadline) {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    uint64_t ms = (uint64_t)t.tv_sec * 1000u + (uint64_t)t.tv_nsec / 1000000u;
    int32_t whole = (int32_t)(deadline - (uint32_t)ms);
    return (int64_t)whole * 1000000 - (int64_t)(t.tv_nsec % 1000000);
}

// The socket of the window's X connection, or -1 on another video driver.
int XConnection() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
    return ConnectionNumber(info.info.x11.display);
}

// Blocks until an input event is queued or the frame loop's deadline comes, in place
// of the loop's sleeps and its polling in the last milliseconds. On X11 it waits on
// the server's socket itself, to the exact tick: SDL's own wait would answer an event
// with a wake-up message sent to the window over a second connection, which can reach
// the server after the window has been closed and end the program with an X error.
// Elsewhere SDL waits, whole milliseconds at a time, and the last fraction is slept.
// Whatever arrives is pumped at once, so it is still handled in this frame.
int WaitForInput(uint32_t deadline) {
    while (Backend_QueueEmpty()) {
        int64_t left = UntilDeadline(deadline);
        if (left <= 0) {
            return 0;
        } else if (xconnection >= 0) {
            pollfd server = {xconnection, POLLIN, 0};
            timespec rest = {(time_t)(left / 1000000000), (long)(left % 1000000000)};
            ppoll(&server, 1, &rest, nullptr);
            PumpSdl();
        } else if (left >= 1000000) {
            SDL_Event ev;
            if (SDL_WaitEventTimeout(&ev, (int)(left / 1000000))) {
                Translate(ev);
                PumpSdl();
            }
        } else {
            timespec rest = {0, (long)left};
            nanosleep(&rest, nullptr);
            PumpSdl();
            return 0;
        }
    }
    return 1;
}

void ScreenSize(int32_t* width, int32_t* height) {
    *width = screenw;
    *height = screenh;
}

int Open(int32_t width, int32_t height, const char* title, const uint16_t* picture) {
    if (window) return 0;
    int f = scale;
    if (f == 0) {  // the largest whole factor that fits the display
        SDL_Rect usable;
        f = 1;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
            int fx = usable.w / width, fy = usable.h / height;
            f = fx < fy ? fx : fy;
            if (f < 1) f = 1;
        }
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SdlPresent_WindowFlags();
    window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width * f, height * f, flags);
    if (!window || !SdlPresent_Open(window, picture, width, height)) {
        fprintf(stderr, "tumble: cannot open a window: %s\n", SDL_GetError());
        if (window) SDL_DestroyWindow(window);
        window = nullptr;
        return 0;
    }
    xconnection = XConnection();
    return 1;
}

void Close() {
    SdlCapture_Stop(window);
    SdlPresent_Close();
    SDL_DestroyWindow(window);
    window = nullptr;
    xconnection = -1;
}

void Show(BackendRect area) {
    SdlPresent_Area(SDL_Rect{area.left, area.top, area.right - area.left, area.bottom - area.top});
}

void FrameEnd() {
    ++frameends;
    SdlCapture_FrameEnd(window, Picture());
    SdlInstance_FrameEnd(window);
}

const char* DataDir() {
    if (datadirknown) return datadir.empty() ? nullptr : datadir.c_str();
    datadirknown = true;
    datadir = FindDataDir();
    if (datadir.empty()) return nullptr;
    if (datadir.back() != '/') datadir += '/';
    struct stat st;
    bool existed = stat(datadir.c_str(), &st) == 0;
    if (!MakeDirs(datadir))
        fprintf(stderr, "tumble: cannot create the scene directory %s: %s\n", datadir.c_str(), strerror(errno));
    else if (!existed)
        CopyExamples(datadir);  // a directory that existed is never touched
    return datadir.c_str();
}

}  // namespace

const BackendDriver backend_driver = {
    .name = "sdl",
    .ticks = Ticks,
    .sleep1 = Sleep1,
    .screen_size = ScreenSize,
    .open = Open,
    .close = Close,
    .show = Show,
    .update = nullptr,  // the core's compare and copy
    .pump = PumpSdl,
    .wait = WaitForInput,
    .idle = nullptr,
    .delivered = RecordEvent,
    .frame_end = FrameEnd,
    .data_dir = DataDir,
    .sync_files = nullptr,  // a disk's writes last once synced
};
