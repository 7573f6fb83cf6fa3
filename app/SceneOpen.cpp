// Scenes from outside the scene directory: a file named on the command line or by a
// file manager, or the bytes of a scene handed over whole (a shared link). They get
// the same check as a load from the load page; the file itself is only read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app.h"

static std::vector<uint8_t> start_scene;  // checked bytes waiting for AppStartUp

int Save_OpenScene(const uint8_t* data, size_t size) {
    save_type scene;
    if (!Save_Parse(data, size, &scene)) return 0;
    int opened = Save_RestoreScene(scene.gravitysetting, scene.nbox, scene.boxdata, scene.njoint, scene.jointdata);
    Save_Free(&scene);
    return opened;
}

int Save_OpenWhileRunning(const uint8_t* data, size_t size) {
    if (Save_CheckImage(data, size) != SAVE_IMAGE_OK) return 0;
    Undo_Save();
    int opened = Save_OpenScene(data, size);
    Undo_Save();
    load_used = 1;
    return opened;
}

// The path as a message shows it: a control character in a name from outside could
// otherwise drive the terminal, so each one is shown as '?'.
static std::string Shown(const char* path) {
    std::string shown(path);
    for (char& c : shown)
        if ((unsigned char)c < 0x20 || c == 0x7F) c = '?';
    return shown;
}

// Reads the whole descriptor into buf; -1 on a read error.
static long ReadAll(int fd, uint8_t* buf, size_t room) {
    size_t got = 0;
    while (got < room) {
        long n = (long)read(fd, buf + got, room - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += (size_t)n;
    }
    return (long)got;
}

// Reads a file named from outside: a regular file only, at most `room` bytes of it.
static int ReadOutside(const char* path, uint8_t* buf, size_t room, size_t* size, char* why, size_t whyroom) {
    // Non-blocking, so that a fifo or a device named here cannot hold the program up
    // before it is refused; a regular file reads the same either way.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        snprintf(why, whyroom, "cannot open %s: %s", Shown(path).c_str(), strerror(errno));
        return 0;
    }
    struct stat st;
    const char* wrong = nullptr;
    long got = -1;
    if (fstat(fd, &st) != 0)
        wrong = strerror(errno);
    else if (S_ISDIR(st.st_mode))
        wrong = "it is a directory";
    else if (!S_ISREG(st.st_mode))
        wrong = "it is not a regular file";
    else if ((got = ReadAll(fd, buf, room)) < 0)
        wrong = strerror(errno);
    close(fd);
    if (wrong) {
        snprintf(why, whyroom, "cannot read %s: %s", Shown(path).c_str(), wrong);
        return 0;
    }
    *size = (size_t)got;
    return 1;
}

int Save_ReadSceneFile(const char* path, uint8_t buf[SAVE_READROOM], size_t* size, char* why, size_t whyroom) {
    if (!ReadOutside(path, buf, SAVE_READROOM, size, why, whyroom)) return 0;
    save_type scene;
    if (!Save_Parse(buf, *size, &scene)) {
        size_t got = *size;
        const char* what = got == 0 ? "the file is empty"
                         : got > SAVE_MAXFILE ? "the file is larger than any scene"
                                               : "it is not a scene file, or it is damaged";
        snprintf(why, whyroom, "cannot load %s: %s", Shown(path).c_str(), what);
        return 0;
    }
    Save_Free(&scene);
    return 1;
}

int Save_SetStartScene(const uint8_t* data, size_t size) {
    start_scene.clear();
    save_type scene;
    if (!Save_Parse(data, size, &scene)) return 0;
    Save_Free(&scene);
    start_scene.assign(data, data + size);
    return 1;
}

int Save_StartFromFile(const char* path, char* why, size_t whyroom) {
    std::vector<uint8_t> bytes(SAVE_READROOM);
    size_t size = 0;
    start_scene.clear();
    return Save_ReadSceneFile(path, bytes.data(), &size, why, whyroom) && Save_SetStartScene(bytes.data(), size);
}

int Save_OpenStartScene() {
    if (start_scene.empty()) return 0;
    int opened = Save_OpenScene(start_scene.data(), start_scene.size());
    start_scene.clear();
    start_scene.shrink_to_fit();
    return opened;
}
