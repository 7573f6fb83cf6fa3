// Clips of the page: an animated GIF of the pictures the canvas shows, through the
// clip encoder the window and tumble-replay use. capture.js starts a clip, adds the
// picture at the end of every frame and ends it, and gets the GIF's bytes for the
// download. Recording only reads the picture, as the canvas shows it then: the frame
// just composed, presented in that frame's wait.
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "backend_common.h"
#include "clip.h"
#include "platform.h"
#include "web_platform.h"

namespace {

const uint32_t kLongestClip = 60000;  // ms

Clip* clip = nullptr;
uint32_t startms = 0;

}  // namespace

extern "C" {

// Starts a clip with the picture shown now: 1, or 0 when one is recording already or
// there is no canvas.
EMSCRIPTEN_KEEPALIVE int32_t Web_ClipStart() {
    int32_t width, height;
    const uint16_t* picture = Web_ShownPicture(&width, &height);
    if (clip || !picture) return 0;
    BackendRect menu = Backend_MenuBarArea(width, height);
    clip = Clip_Start(width, height, ClipArea{menu.left, menu.top, menu.right, menu.bottom});
    startms = Platform_Ticks();
    Clip_AddFrame(clip, picture, startms);
    return 1;
}

// Adds the picture shown now: 1 while the clip goes on; 0, with nothing added, once
// it has lasted its 60 s (or there is none).
EMSCRIPTEN_KEEPALIVE int32_t Web_ClipFrame() {
    uint32_t now = Platform_Ticks();
    int32_t width, height;
    const uint16_t* picture = Web_ShownPicture(&width, &height);
    if (!clip || !picture || now - startms >= kLongestClip) return 0;
    Clip_AddFrame(clip, picture, now);
    return 1;
}

// Ends the clip, its last picture shown until now: the GIF file's bytes, which the
// caller frees, and their number in *size; null when there is no clip.
EMSCRIPTEN_KEEPALIVE uint8_t* Web_ClipStop(int32_t* size) {
    *size = 0;
    if (!clip) return nullptr;
    std::vector<uint8_t> bytes = Clip_Finish(clip, Platform_Ticks());
    clip = nullptr;
    uint8_t* out = (uint8_t*)malloc(bytes.size());
    if (!out) return nullptr;
    memcpy(out, bytes.data(), bytes.size());
    *size = (int32_t)bytes.size();
    return out;
}

}  // extern "C"
