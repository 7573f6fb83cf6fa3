// A scene file loaded into the live world the way the load page loads it, then 30
// frames played. The file comes through the file layer from memory.
#include <cstring>

#include "fuzz_world.h"

static const uint8_t* file_data;
static size_t file_size, file_at;

static int MemOpen(const char*, int mode) {
    if (mode != 0) return -1;
    file_at = 0;
    return 3;
}
static long MemRead(int, void* buf, size_t n) {
    size_t left = file_size - file_at;
    if (n > left) n = left;
    memcpy(buf, file_data + file_at, n);
    file_at += n;
    return (long)n;
}
static long MemWrite(int, const void*, size_t) { return -1; }
static int MemSync(int) { return 0; }
static int MemClose(int) { return 0; }
static int MemRename(const char*, const char*, int) { return -1; }
static int MemRemove(const char*) { return -1; }

static const fat_fileops memory_files = {MemOpen, MemRead, MemWrite, MemSync, MemClose, MemRename, MemRemove};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz_StartProgram();
    fat_files = memory_files;
    static char dir[] = "/fuzz/";
    ZB_Path = dir;
    file_data = data;
    file_size = size;

    // The load page's own steps: the whole file checked, then the scene rebuilt.
    if (FatLoad("Scene000.scn")) {
        Save_RestoreScene(save.gravitysetting, save.nbox, save.boxdata, save.njoint, save.jointdata);
        Save_Free(&save);
    }
    FatPreview("Scene000.scn");
    Fuzz_CheckScene();
    Fuzz_Play(30);
    return 0;
}
