// Settings file: one application record kept as its raw bytes in ZB_Path + name +
// ".sav". A save writes a new file beside the old one and renames it over the old one
// only once every byte is written, so an interrupted or failed save leaves the last
// good file in place. The new file takes the old one's permissions (and its owner where
// that is allowed), so a file the user made private stays private.
#include <sys/stat.h>
#include <unistd.h>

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
    FILE* f = std::fopen(zb_save.path, "rb");
    if (!f) return 0;
    // Read into a scratch copy first: a read that fails halfway (a directory, an I/O
    // error) leaves the record as it was. A short file fills only the start.
    uint8_t* scratch = (uint8_t*)std::malloc(zb_save.size ? zb_save.size : 1);
    size_t got = scratch ? std::fread(scratch, 1, zb_save.size, f) : 0;
    int ok = scratch && !std::ferror(f);
    std::fclose(f);
    if (ok && got) std::memcpy(zb_save.buffer, scratch, got);
    std::free(scratch);
    return ok;
}

// Gives the file being written the mode, and where allowed the owner, of the file it
// replaces. The owner goes first: changing it may clear the set-id bits.
static void KeepAccess(FILE* f, const char* old) {
    struct stat st;
    if (stat(old, &st) != 0) return;  // a first save: the usual mode for new files
    if (fchown(fileno(f), st.st_uid, st.st_gid) != 0) {
        // Not allowed (another user's file): the mode still carries over.
    }
    fchmod(fileno(f), st.st_mode & 07777);
}

int ZB_SaveData() {
    if (!zb_save.ready) return 0;
    char tmp[ZB_SAVEPATH + 8];
    std::snprintf(tmp, sizeof tmp, "%s.tmp", zb_save.path);
    // A stale temporary file from an interrupted save is replaced; "x" creates the file
    // afresh and never writes through a link left in its place.
    std::remove(tmp);
    FILE* f = std::fopen(tmp, "wbx");
    if (!f) return 0;
    KeepAccess(f, zb_save.path);
    int ok = std::fwrite(zb_save.buffer, 1, zb_save.size, f) == zb_save.size;
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(tmp, zb_save.path) == 0;
    if (!ok) std::remove(tmp);
    // In a web page the file is kept only once the browser's storage has taken it.
    return ok && Platform_SyncFiles();
}
