// Writing the thumbnail to OUTPUT. A file manager either names a file that is not
// there yet, or (tumbler) makes OUTPUT itself, empty, and reads that same file back
// once the thumbnailer ends: so a regular file that exists is written in place, and
// anything else that exists (a device, a fifo, a folder, a socket, a link) is left
// alone, never even opened.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "capture.h"
#include "thumbnailer.h"

static bool Fail(std::string* error, const char* why) {
    *error = why;
    return false;
}

// Writes `png` into the open regular file `fd` of `size` bytes. The room is taken
// first, so that a full disk leaves the file as it was (a file system that cannot
// reserve room is written all the same); then the picture goes over the start, the
// rest is cut off and it is synced to the disk.
static bool WriteInPlace(int fd, off_t size, const std::vector<uint8_t>& png, std::string* error) {
    int reserved = posix_fallocate(fd, 0, (off_t)png.size());
    if (reserved == ENOSPC || reserved == EDQUOT || reserved == EFBIG) {
        if (ftruncate(fd, size) != 0) {}  // undo a partial extension; the old bytes are intact
        return Fail(error, strerror(reserved));
    }
    size_t done = 0;
    int failure = 0;
    while (done < png.size() && failure == 0) {
        ssize_t n = pwrite(fd, png.data() + done, png.size() - done, (off_t)done);
        if (n > 0) done += (size_t)n;
        else if (n == 0) failure = ENOSPC;
        else if (errno != EINTR) failure = errno;
    }
    if (failure == 0 && (ftruncate(fd, (off_t)png.size()) != 0 || fsync(fd) != 0)) failure = errno;
    if (failure == 0) return true;
    // No half picture is left for the file manager to show: an empty file is none.
    if (ftruncate(fd, 0) != 0) {}
    return Fail(error, strerror(failure));
}

// `path`, which lstat found to be the regular file `seen`: opened without following a
// link and without waiting on a fifo, in case it has been swapped meanwhile, and
// written only when it is still that file.
static bool WriteExisting(const std::string& path, const struct stat& seen, const std::vector<uint8_t>& png,
                          std::string* error) {
    int fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Fail(error, strerror(errno));
    struct stat now;
    bool same = fstat(fd, &now) == 0 && S_ISREG(now.st_mode) && now.st_dev == seen.st_dev && now.st_ino == seen.st_ino;
    bool ok = same ? WriteInPlace(fd, now.st_size, png, error) : Fail(error, "not a regular file");
    if (close(fd) != 0 && ok) ok = Fail(error, strerror(errno));
    return ok;
}

bool Thumb_WriteOutput(const std::string& path, const std::vector<uint8_t>& png, std::string* error) {
    struct stat seen;
    if (lstat(path.c_str(), &seen) == 0) {
        if (!S_ISREG(seen.st_mode)) return Fail(error, "not a regular file");
        return WriteExisting(path, seen, png, error);
    }
    if (errno != ENOENT) return Fail(error, strerror(errno));
    // A new file: written beside OUTPUT and renamed to it once complete.
    return Capture_WriteFile(path.c_str(), png.data(), png.size(), error);
}
