// The entry of the web page, and the calls page.js makes into the program: the check
// of an imported scene file and its smallest size, and (for browser tests only) the
// scene dump.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>

#include "ZBlib.h"
#include "app.h"

int main() { return ZB_ShellMain(AppMain); }

extern "C" {

// Whether an imported file image would load: one of SAVE_IMAGE_*. page.js writes an
// accepted file itself, so that the program's own listing and names stay untouched.
EMSCRIPTEN_KEEPALIVE int Web_CheckScene(const uint8_t* data, int32_t size) {
    return size < 0 ? SAVE_IMAGE_DAMAGED : Save_CheckImage(data, (size_t)size);
}

// The size of the smallest scene file: the version word and the miniature, then no
// box records and no joint records (an old file, without the gravity field). The
// import refuses anything smaller without reading it.
EMSCRIPTEN_KEEPALIVE int32_t Web_SceneSmallest() { return SAVE_HEADERSIZE + 2 + 2; }

// The scene state as tumble-replay's dump prints it; the caller frees the text.
EMSCRIPTEN_KEEPALIVE char* Web_Dump(int32_t frame) {
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    if (!out) return nullptr;
    Dump_Write(out, frame);
    fclose(out);
    return text;
}

}  // extern "C"
