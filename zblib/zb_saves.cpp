// Settings file: one application record kept as its raw bytes in ZB_Path + name +
// ".sav". A save writes a new file of its own beside the old one, syncs it and renames
// it over the old one only once every byte is written, so an interrupted or failed
// save leaves the last good file in place, and two programs saving at once never
// write into one temporary file. The new file takes the old one's permissions (and its owner where
// that is allowed), so a file the user made private stays private.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ZBlib.h"
#include "platform.h"

ZB_SaveFile zb_save;

int ZB_InitSave(const char* name, void* buffer, uint32_t size) {
    zb_save.ready = 0;
    zb_save.path[0] = 0;
    // No data directory, or a path that does not fit: nothing is registered, so the
    // later loads and saves report 0 instead of using a cut or stale path.
    if (!ZB_Path || !name) return 0;
    int len = std::snprintf(zb_save.path, sizeof zb_save.path, "%s%s.sav", ZB_Path, name);
    if (len < 0 || len >= (int)sizeof zb_save.path) {
        zb_save.path[0] = 0;
        return 0;
    }
    zb_save.buffer = buffer;
    zb_save.size = size;
    zb_save.ready = 1;
    return ZB_LoadData();
}

int ZB_LoadData() {
    if (!zb_save.ready) return 0;
    // Never blocks: a fifo or a device at the settings' name is refused, left as it is.
    int fd = ZB_OpenRegular(zb_save.path);
    if (fd < 0) return 0;
    // Read into a scratch copy first: a read that fails halfway (an I/O error) leaves
    // the record as it was. A short file fills only the start.
    uint8_t* scratch = (uint8_t*)std::malloc(zb_save.size ? zb_save.size : 1);
    size_t got = 0;
    int ok = scratch != nullptr;
    while (ok && got < zb_save.size) {
        ssize_t n = read(fd, scratch + got, zb_save.size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        got += (size_t)n;
    }
    close(fd);
    if (ok && got) std::memcpy(zb_save.buffer, scratch, got);
    std::free(scratch);
    return ok;
}

// Gives the file being written the mode, and where allowed the owner, of the file it
// replaces. The owner goes first: changing it may clear the set-id bits.
static void KeepAccess(int fd, const char* old) {
    struct stat st;
    if (stat(old, &st) != 0) return;  // a first save: the usual mode for new files
    if (fchown(fd, st.st_uid, st.st_gid) != 0) {
        // Not allowed (another user's file): the mode still carries over.
    }
    fchmod(fd, st.st_mode & 07777);
}

static bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= (size_t)n;
    }
    return true;
}

// The folder (with its '/') and the file name of the registered path.
static void SplitPath(char* dir, size_t room, const char** name) {
    const char* slash = std::strrchr(zb_save.path, '/');
    size_t len = slash ? (size_t)(slash - zb_save.path + 1) : 0;
    std::snprintf(dir, room, "%.*s", (int)len, zb_save.path);
    *name = zb_save.path + len;
}

int ZB_SaveData() {
    if (!zb_save.ready) return 0;
    char dir[ZB_SAVEPATH], tmp[ZB_SAVEPATH + 32];
    const char* name;
    SplitPath(dir, sizeof dir, &name);
    ZB_ClearLeftovers(dir[0] ? dir : "./", ".sav.");
    std::snprintf(tmp, sizeof tmp, "%s.tmp", zb_save.path);  // the one name earlier saves used
    ZB_RemoveLeftover(tmp);

    // A temporary name of this save's own, created afresh (so never written through a
    // link left in its place), locked while in flight so that no process clears it.
    int fd = -1, hold = ZB_TEMP_GONE;
    for (int attempt = 0; attempt < 16 && hold == ZB_TEMP_GONE; attempt++) {
        if (!ZB_TempName(tmp, sizeof tmp, dir, name)) return 0;
        fd = open(tmp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return 0;
        hold = ZB_HoldTemp(fd);
        if (hold == ZB_TEMP_GONE) close(fd);
    }
    if (hold == ZB_TEMP_GONE) return 0;
    KeepAccess(fd, zb_save.path);
    int ok = WriteAll(fd, (const uint8_t*)zb_save.buffer, zb_save.size);
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (ok) ok = std::rename(tmp, zb_save.path) == 0;
    if (!ok) unlink(tmp);
    ZB_ReleaseTemp(hold);
    // Done only once the rename is on disk too, and in a web page once the browser's
    // storage has taken it.
    return ok && ZB_SyncFolder(dir[0] ? dir : "./") && Platform_SyncFiles();
}
