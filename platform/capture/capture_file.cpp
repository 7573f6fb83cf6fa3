// Writing a shot or a clip in one piece: a temporary file in the same folder (so the
// rename cannot cross file systems), renamed over the final name once it is on disk.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "capture.h"

static bool WriteAll(int fd, const uint8_t* bytes, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= (size_t)n;
    }
    return true;
}

// The permissions an ordinary new file gets (mkstemp's are the owner's only).
static mode_t NewFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool Capture_WriteFile(const char* path, const uint8_t* bytes, size_t size, std::string* error) {
    std::string temp = std::string(path) + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        *error = strerror(errno);
        return false;
    }
    bool ok = WriteAll(fd, bytes, size) && fchmod(fd, NewFileMode()) == 0 && fsync(fd) == 0;
    int failure = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && rename(temp.c_str(), path) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        *error = strerror(failure);
    }
    return ok;
}
