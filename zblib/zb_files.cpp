// Writing a user's files safely when several processes share a folder: temporary
// names no two writers share, a lock that marks a temporary file in flight, the
// clearing of leftovers that no process holds, folder syncs, and opening a file to
// read without ever blocking on a fifo or a device.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "ZBlib.h"

// A token from the process id, a count of this process's names and the clock, mixed:
// the id and the count keep this machine's writers apart, the clock those of other
// machines or process-id spaces sharing the folder. Creating the file with O_EXCL
// settles any clash that is left.
static uint64_t NextToken() {
    static uint32_t count;
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t z = ((uint64_t)(uint32_t)getpid() << 32 | ++count) ^ ((uint64_t)now.tv_sec * 1000000007u + (uint64_t)now.tv_nsec);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int ZB_TempName(char* out, size_t room, const char* dir, const char* name) {
    if (!dir || !name) return 0;
    // A name near the system's longest keeps its end (the extension that marks whose
    // leftover it is), so that the temporary name is no longer than the longest either.
    const size_t keep = 255 - 18;
    size_t len = strlen(name);
    if (len > keep) name += len - keep;
    int n = snprintf(out, room, "%s.%s.%012llx.tmp", dir, name, (unsigned long long)(NextToken() & 0xFFFFFFFFFFFFull));
    return n >= 0 && (size_t)n < room;
}

// The lock lives on a descriptor of its own, so that the writer may close the file
// (and see the close's result) before the rename while the lock still holds.
int ZB_HoldTemp(int fd) {
    int hold = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (hold < 0) return ZB_TEMP_UNLOCKED;
    int locked;
    while ((locked = flock(hold, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
        close(hold);
        return ZB_TEMP_UNLOCKED;
    }
    // A clearer that opened the file between its creation and this lock has removed it.
    struct stat st;
    if (fstat(hold, &st) == 0 && st.st_nlink == 0) {
        close(hold);
        return ZB_TEMP_GONE;
    }
    return hold;
}

void ZB_ReleaseTemp(int hold) {
    if (hold >= 0) close(hold);
}

// Removes one leftover when no process holds it: the lock is taken without waiting,
// and the name must still be the file that was locked. A link is removed as it is
// (never followed): writers create their files afresh, so none is ever in flight.
static void RemoveIfIdle(int dirfd, const char* name) {
    struct stat named;
    if (fstatat(dirfd, name, &named, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (S_ISLNK(named.st_mode)) {
        unlinkat(dirfd, name, 0);
        return;
    }
    int fd = openat(dirfd, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat held;
    if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(dirfd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino)
        unlinkat(dirfd, name, 0);
    close(fd);
}

void ZB_RemoveLeftover(const char* path) {
    if (path) RemoveIfIdle(AT_FDCWD, path);
}

static bool IsLeftover(const char* name, const char* mark) {
    size_t len = strlen(name);
    return name[0] == '.' && len > 5 && strcmp(name + len - 4, ".tmp") == 0 && strstr(name + 1, mark) != nullptr;
}

void ZB_ClearLeftovers(const char* dir, const char* mark) {
    if (!dir || !mark) return;
    int dirfd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0) return;
    DIR* listing = fdopendir(dirfd);
    if (!listing) {
        close(dirfd);
        return;
    }
    while (const dirent* entry = readdir(listing))
        if (IsLeftover(entry->d_name, mark)) RemoveIfIdle(dirfd, entry->d_name);
    closedir(listing);
}

int ZB_SyncFolder(const char* dir) {
    int fd = dir ? open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (fd < 0) return 1;  // a folder that cannot be opened cannot be synced either
    int synced = fsync(fd);
    int error = errno;
    close(fd);
    // Some file systems have no sync for folders; there the rename is as safe as it gets.
    return synced == 0 || error == EINVAL || error == ENOTSUP || error == EROFS || error == EBADF;
}

int ZB_NameTaken(const char* path) {
    struct stat st;
    return path && lstat(path, &st) == 0;
}

int ZB_OpenRegular(const char* path) {
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    int error = fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (error) {
        close(fd);
        errno = error;
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}
