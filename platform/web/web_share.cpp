// The calls share.js makes into the program for scenes that travel in links: the live
// scene as the bytes of a scene file, and a scene from a link opened at start or into
// the running program. Each is made at the end of a frame (share.js waits for one), so
// the scene is between two passes of the main loop, as at a menu action.
#include <emscripten.h>

#include <cstdlib>

#include "app.h"

extern "C" {

// The largest number of bytes a link's scene is decoded to: one more than any scene
// file, so that a longer one shows itself as too long.
EMSCRIPTEN_KEEPALIVE int32_t Web_SceneRoom() { return SAVE_READROOM; }

// Whether a save or load page is open: its scene is not the one the world shows.
EMSCRIPTEN_KEEPALIVE int32_t Web_PageOpen() { return Save_PageOpen(); }

// The live scene as the save page would write it; the caller frees the bytes. Null
// (and *size 0) when memory cannot be had.
EMSCRIPTEN_KEEPALIVE uint8_t* Web_ShareScene(int32_t* size) {
    *size = 0;
    Save_Free(&save);
    if (!Save_CaptureScene()) return nullptr;
    size_t bytes = Save_FileSize(&save);
    uint8_t* out = (uint8_t*)malloc(bytes);
    if (out) {
        Save_Encode(&save, out);
        *size = (int32_t)bytes;
    }
    Save_Free(&save);
    return out;
}

// The scene a page opened from a link starts with: 1 when kept, 0 when refused.
EMSCRIPTEN_KEEPALIVE int32_t Web_StartScene(const uint8_t* data, int32_t size) {
    return size >= 0 && Save_SetStartScene(data, (size_t)size);
}

// A link opened while the program runs: loaded as the load page loads a scene, the
// states before and after it undo steps, the whole screen redrawn. 1 when loaded; 0,
// with the scene and the history as they were, when refused.
EMSCRIPTEN_KEEPALIVE int32_t Web_OpenScene(const uint8_t* data, int32_t size) {
    if (size < 0 || Save_CheckImage(data, (size_t)size) != SAVE_IMAGE_OK) return 0;
    Undo_Save();
    int opened = Save_OpenScene(data, (size_t)size);
    Undo_Save();
    load_used = 1;
    return opened;
}

}  // extern "C"
