// Shots and clips of the window, written into the pictures folder. The handheld's
// picture is never drawn on: what recording has to say goes into the window title.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "backend_common.h"
#include "clip.h"
#include "platform.h"
#include "sdl_capture.h"
#include "shot.h"

extern char** environ;

namespace {

const uint32_t kLongestClip = 60000;  // ms
const uint32_t kNoticeTime = 5000;    // how long the title tells of a saved or failed file

Clip* clip = nullptr;
std::string clippath;
std::string title;            // the window's own title, restored after a notice
uint32_t shownsecond = ~0u;   // the clip's second the title last showed
uint32_t noticeuntil = 0;     // 0 = no notice in the title
std::string picturesdir;

// The first line xdg-user-dir prints, read without a shell. The program run is the one
// the user's PATH finds; its answer is given at most a second.
std::string AskXdgUserDir() {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char name[] = "xdg-user-dir", what[] = "PICTURES";
    char* argv[] = {name, what, nullptr};
    pid_t pid;
    bool spawned = posix_spawnp(&pid, name, &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string answer;
    char buffer[512];
    pollfd wait = {out[0], POLLIN, 0};
    while (spawned && answer.size() < 4096 && poll(&wait, 1, 1000) > 0) {
        ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        answer.append(buffer, (size_t)n);
    }
    close(out[0]);
    if (spawned) {
        kill(pid, SIGKILL);  // ended already, or taking too long
        waitpid(pid, nullptr, 0);
    }
    return answer.substr(0, answer.find('\n'));
}

// The pictures folder: xdg-user-dir's answer when it is an absolute path other than the
// home folder (its answer when no pictures folder is set), else ~/Pictures.
std::string FindPicturesDir() {
    const char* home = getenv("HOME");
    std::string own = home && home[0] == '/' ? home : "";
    std::string xdg = AskXdgUserDir();
    while (xdg.size() > 1 && xdg.back() == '/') xdg.pop_back();
    if (!xdg.empty() && xdg[0] == '/' && xdg != own) return xdg;
    return own.empty() ? "" : own + "/Pictures";
}

// A new file's name, tumble-YYYYMMDD-HHMMSS.EXT, numbered when that second has one.
std::string NewFile(const char* extension, std::string* error) {
    if (picturesdir.empty()) picturesdir = FindPicturesDir();
    std::error_code failed;
    if (picturesdir.empty()) failed = std::make_error_code(std::errc::no_such_file_or_directory);
    else std::filesystem::create_directories(picturesdir, failed);
    if (failed) {
        *error = "no pictures folder " + picturesdir + ": " + failed.message();
        return "";
    }
    time_t now = time(nullptr);
    tm local;
    localtime_r(&now, &local);
    char stamp[32];
    strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string path = picturesdir + "/tumble-" + stamp + extension;
    for (int n = 2; std::filesystem::exists(path, failed) && n < 100; n++)
        path = picturesdir + "/tumble-" + stamp + "-" + std::to_string(n) + extension;
    return path;
}

void SetTitle(SDL_Window* window, const std::string& what) {
    if (title.empty()) title = SDL_GetWindowTitle(window);
    SDL_SetWindowTitle(window, what.empty() ? title.c_str() : (title + " - " + what).c_str());
}

// A saved or failed file: on the terminal, and in the title for a few seconds.
void Notice(SDL_Window* window, bool ok, const std::string& path, const std::string& error) {
    if (ok) {
        fprintf(stderr, "tumble: saved %s\n", path.c_str());
        SetTitle(window, "saved " + std::filesystem::path(path).filename().string());
    } else {
        fprintf(stderr, "tumble: could not save %s: %s\n", path.empty() ? "the picture" : path.c_str(), error.c_str());
        SetTitle(window, "could not save: " + error);
    }
    noticeuntil = Platform_Ticks() + kNoticeTime;
    if (noticeuntil == 0) noticeuntil = 1;
}

void WriteShot(SDL_Window* window, SdlPicture picture) {
    std::string error;
    std::string path = NewFile(".png", &error);
    bool ok = !path.empty() && Shot_WritePng(path.c_str(), picture.pixels, picture.width, picture.height, &error);
    Notice(window, ok, path, error);
}

void StartClip(SDL_Window* window, SdlPicture picture) {
    std::string error;
    clippath = NewFile(".gif", &error);
    if (clippath.empty()) {
        Notice(window, false, "", error);
        return;
    }
    BackendRect menu = Backend_MenuBarArea(picture.width, picture.height);
    clip = Clip_Start(picture.width, picture.height, ClipArea{menu.left, menu.top, menu.right, menu.bottom});
    Clip_AddFrame(clip, picture.pixels, Platform_Ticks());
    shownsecond = ~0u;
    noticeuntil = 0;
}

void StopClip(SDL_Window* window) {
    std::string error;
    bool ok = Clip_FinishFile(clip, Platform_Ticks(), clippath.c_str(), &error);
    clip = nullptr;
    Notice(window, ok, clippath, error);
}

// The title while recording, once a second: how long, and how to stop.
void ShowRecording(SDL_Window* window) {
    uint32_t second = Clip_Elapsed(clip) / 1000;
    if (second == shownsecond) return;
    shownsecond = second;
    SetTitle(window, "recording a clip, " + std::to_string(second) + " s: F12 or Shift+Print Screen stops");
}

}  // namespace

bool SdlCapture_Key(const SDL_KeyboardEvent& key, SDL_Window* window, SdlPicture picture) {
    SDL_Keycode sym = key.keysym.sym;
    if (sym != SDLK_PRINTSCREEN && sym != SDLK_F12) return false;
    if (key.type != SDL_KEYDOWN || key.repeat || !window) return true;
    bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    if (sym == SDLK_PRINTSCREEN && !shift) {
        WriteShot(window, picture);
    } else if (clip) {
        StopClip(window);
    } else {
        StartClip(window, picture);
        if (clip) ShowRecording(window);
    }
    return true;
}

void SdlCapture_FrameEnd(SDL_Window* window, SdlPicture picture) {
    if (!window) return;
    if (noticeuntil && (int32_t)(Platform_Ticks() - noticeuntil) >= 0) {
        noticeuntil = 0;
        SetTitle(window, "");
    }
    if (!clip) return;
    Clip_AddFrame(clip, picture.pixels, Platform_Ticks());
    if (Clip_Elapsed(clip) >= kLongestClip) StopClip(window);
    else ShowRecording(window);
}

void SdlCapture_Stop(SDL_Window* window) {
    if (clip) StopClip(window);
}
