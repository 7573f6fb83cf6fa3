// One tumble window per user and display. The running window holds a lock file and
// listens on a unix socket beside it, in a folder only the user can reach
// ($XDG_RUNTIME_DIR/tumble, else /tmp/tumble-UID). A later start that cannot take
// the lock connects, sends "TMB1", the scene's length (4 bytes, little-endian) and
// its bytes, and waits up to a second for the window's one-byte answer. A window that
// crashed leaves its socket but not its lock: the next start takes the lock and
// replaces the socket.
#include "sdl_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

const char kMagic[4] = {'T', 'M', 'B', '1'};
const size_t kMaxScene = 1 << 20;  // far beyond any scene; the opener checks the rest
const int kAnswerMs = 1000;        // a window that takes longer is taken for hung

int listener = -1;  // the running window's socket
int lockfd = -1;    // held while this process is the display's window
std::string socketpath;
SdlInstanceOpener opener = nullptr;
std::deque<std::vector<uint8_t>> scenes;  // handed over, waiting for the opener

int64_t NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

// A folder of the user's own that no one else can enter: made when missing, and
// refused when it is a link, another user's, or open to others.
bool PrivateFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

std::string RuntimeFolder() {
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    struct stat st;
    if (runtime && runtime[0] == '/' && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
        (st.st_mode & 077) == 0) {
        std::string folder = std::string(runtime) + "/tumble";
        if (PrivateFolder(folder)) return folder;
    }
    std::string folder = "/tmp/tumble-" + std::to_string(getuid());
    return PrivateFolder(folder) ? folder : "";
}

// The display as a file name: ":0" and ":0.0" are one display.
std::string DisplayKey() {
    std::string kind = "x11-", name;
    if (const char* x = getenv("DISPLAY"); x && x[0]) {
        name = x;
        size_t colon = name.rfind(':'), dot = name.rfind('.');
        if (colon != std::string::npos && dot != std::string::npos && dot > colon) name.resize(dot);
    } else if (const char* w = getenv("WAYLAND_DISPLAY"); w && w[0]) {
        kind = "wayland-";
        name = w;
    } else {
        return "";
    }
    for (char& c : name)
        if (!isalnum((unsigned char)c) && c != '-' && c != '_' && c != '.') c = '_';
    return kind + name;
}

bool SocketAddress(sockaddr_un* address) {
    memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (socketpath.size() >= sizeof address->sun_path) return false;
    memcpy(address->sun_path, socketpath.c_str(), socketpath.size() + 1);
    return true;
}

// This process is the display's window: a socket left by a crashed one is replaced.
void Listen() {
    sockaddr_un address;
    if (!SocketAddress(&address)) return;
    unlink(socketpath.c_str());
    listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener < 0) return;
    if (bind(listener, (sockaddr*)&address, sizeof address) != 0 || listen(listener, 8) != 0) {
        close(listener);
        listener = -1;
        return;
    }
    chmod(socketpath.c_str(), 0600);  // the folder keeps others out already; the socket too
}

bool WaitFor(int fd, short events, int64_t deadline) {
    for (;;) {
        int64_t left = deadline - NowMs();
        if (left <= 0) return false;
        pollfd p = {fd, events, 0};
        int n = poll(&p, 1, (int)left);
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return false;
    }
}

bool SendAll(int fd, const uint8_t* data, size_t size, int64_t deadline) {
    while (size > 0) {
        ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!WaitFor(fd, POLLOUT, deadline)) return false;
            continue;
        }
        if (n <= 0) return false;
        data += n;
        size -= (size_t)n;
    }
    return true;
}

enum { HANDED, NO_WINDOW, NO_ANSWER };

int SendScene(const uint8_t* scene, size_t size, int64_t deadline) {
    sockaddr_un address;
    if (!SocketAddress(&address)) return NO_ANSWER;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return NO_ANSWER;
    if (connect(fd, (sockaddr*)&address, sizeof address) != 0) {
        int error = errno;
        close(fd);
        return error == ENOENT || error == ECONNREFUSED ? NO_WINDOW : NO_ANSWER;
    }
    uint8_t head[8];
    memcpy(head, kMagic, 4);
    for (int k = 0; k < 4; k++) head[4 + k] = (uint8_t)(size >> (8 * k));
    bool sent = SendAll(fd, head, sizeof head, deadline) && SendAll(fd, scene, size, deadline);
    shutdown(fd, SHUT_WR);
    uint8_t answer = 0;
    bool taken = sent && WaitFor(fd, POLLIN, deadline) && read(fd, &answer, 1) == 1 && answer == 'k';
    close(fd);
    return taken ? HANDED : NO_ANSWER;
}

bool TakeLock() { return lockfd >= 0 && flock(lockfd, LOCK_EX | LOCK_NB) == 0; }

// Reads one start's message: the scene's bytes, empty for none; false when it is no
// message of ours.
bool ReadMessage(int fd, std::vector<uint8_t>* scene) {
    timeval wait = {0, 200000};  // a start sends all at once; a stuck one is not waited on
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
        if (bytes.size() > 8 + kMaxScene) return false;
    }
    if (bytes.size() < 8 || memcmp(bytes.data(), kMagic, 4) != 0) return false;
    size_t size = (size_t)bytes[4] | (size_t)bytes[5] << 8 | (size_t)bytes[6] << 16 | (size_t)bytes[7] << 24;
    if (size != bytes.size() - 8) return false;
    scene->assign(bytes.begin() + 8, bytes.end());
    return true;
}

// Only the user's own processes may hand over (the folder lets no one else in, too).
bool FromThisUser(int fd) {
    ucred peer;
    socklen_t length = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == getuid();
}

}  // namespace

int SdlInstance_HandOver(const uint8_t* scene, size_t size, SdlInstanceOpener open) {
    opener = open;
    std::string folder = RuntimeFolder(), key = DisplayKey();
    if (folder.empty() || key.empty()) return 0;
    socketpath = folder + "/" + key + ".sock";
    lockfd = ::open((folder + "/" + key + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lockfd < 0) return 0;
    int64_t deadline = NowMs() + kAnswerMs;
    for (;;) {
        if (TakeLock()) {
            Listen();
            return 0;
        }
        // A window holds the lock; while it is still starting, its socket may not be there yet.
        int sent = SendScene(scene, size, deadline);
        if (sent == HANDED) return 1;
        if (sent == NO_ANSWER || NowMs() >= deadline) break;
        timespec pause = {0, 20000000};
        nanosleep(&pause, nullptr);
    }
    close(lockfd);  // a window of its own, beside the one that did not answer
    lockfd = -1;
    return 0;
}

void SdlInstance_FrameEnd(SDL_Window* window) {
    if (listener < 0) return;
    bool raise = false;
    for (;;) {
        int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) break;
        std::vector<uint8_t> scene;
        if (FromThisUser(fd) && ReadMessage(fd, &scene)) {
            if (!scene.empty()) scenes.push_back(std::move(scene));
            raise = true;
            send(fd, "k", 1, MSG_NOSIGNAL);
        }
        close(fd);
    }
    if (raise && window) {
        if (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window);
        SDL_RaiseWindow(window);
    }
    while (!scenes.empty() && opener && opener(scenes.front().data(), scenes.front().size())) scenes.pop_front();
}

void SdlInstance_Stop() {
    if (listener >= 0) {
        close(listener);
        unlink(socketpath.c_str());  // before the lock goes, so no new window's socket is removed
        listener = -1;
    }
    if (lockfd >= 0) close(lockfd);
    lockfd = -1;
    scenes.clear();
}
