// The pixel work under every frame: the blend, a full-screen opaque layer against the
// floor (memcpy of the back buffer), a run-length sprite, an 8-bit palettised copy
// and a text slot. Run inside the started program, on its start screen.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app.h"
#include "bench_support.h"

namespace {

const int32_t kPixels = ZB_WIDTH * ZB_MAXHEIGHT;
const size_t kBufferBytes = sizeof zb_truebuffer;  // 153,600
const uint8_t kLayer = 8;  // a layer the program does not use

// A picture with every colour bit in play, so that no value takes a shortcut.
std::vector<uint16_t> TestPicture() {
    std::vector<uint16_t> p(kPixels);
    uint32_t seed = 12345;
    for (uint16_t& v : p) v = (uint16_t)((seed = seed * 1103515245u + 12345u) >> 16);
    return p;
}

// Composition draws with the clip windows of the refresh; here the whole buffer.
void WholeWindows() {
    for (ZB_Rect& w : zb_truewindow) w = {0, 0, ZB_WIDTH - 1, ZB_MAXHEIGHT - 1};
    zb_curwindow = 0;
    zb_cursprite = -1;
}

void BM_Blend(benchmark::State& state) {
    std::vector<uint16_t> src = TestPicture();
    std::vector<uint16_t> dst(kPixels, 0x1234);
    for (auto _ : state) {
        for (int32_t i = 0; i < kPixels; i++) dst[i] = ZB_Blend(dst[i], src[i], 17);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_Blend);

// The floor: copying the whole back buffer.
void BM_MemcpyBuffer(benchmark::State& state) {
    std::vector<uint16_t> src = TestPicture();
    for (auto _ : state) {
        memcpy(zb_truebuffer, src.data(), kBufferBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)kBufferBytes);
}
BENCHMARK(BM_MemcpyBuffer);

void BM_OpaqueLayer16(benchmark::State& state) {
    std::vector<uint16_t> src = TestPicture();
    uint16_t* pixels = (uint16_t*)malloc(kBufferBytes);
    memcpy(pixels, src.data(), kBufferBytes);
    ZB_BgLoadBitmapEx(kLayer, pixels, ZB_WIDTH, ZB_MAXHEIGHT, 1, 0);  // 16-bit; the layer owns it now
    WholeWindows();
    memset(zb_truebuffer, 0, kBufferBytes);  // so that the check below sees the layer's work
    for (auto _ : state) {
        ZB_ShowBg(kLayer);
        benchmark::ClobberMemory();
    }
    if (memcmp(zb_truebuffer, src.data(), kBufferBytes) != 0) state.SkipWithError("the layer was not copied");
    state.SetBytesProcessed(state.iterations() * (int64_t)kBufferBytes);
    ZB_BgDelete(kLayer);
}
BENCHMARK(BM_OpaqueLayer16);

// The exit button: a 24 x 24 picture with transparent corners, drawn from its runs.
void BM_SpriteRLE24(benchmark::State& state) {
    const ZB_SpriteObject* s = zb_sprites[1024];
    if (!s || !s->runs || s->framew != 24 || s->frameh != 24) {
        state.SkipWithError("sprite 1024 is not a 24 x 24 run-length sprite");
        return;
    }
    WholeWindows();
    for (auto _ : state) {
        ZB_ShowSprite(1024);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 24 * 24);
}
BENCHMARK(BM_SpriteRLE24);

// A full-screen 8-bit picture through its palette.
void BM_Copy8bitPalettised(benchmark::State& state) {
    std::vector<uint8_t> src(kPixels);
    for (int32_t i = 0; i < kPixels; i++) src[i] = (uint8_t)(i * 7 + i / ZB_WIDTH);
    std::vector<uint16_t> palette = TestPicture();
    WholeWindows();
    for (auto _ : state) {
        ZB_Copy8bitFastCopy(src.data(), palette.data(), ZB_WIDTH, ZB_MAXHEIGHT, 0, 0, 32);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)kBufferBytes);
}
BENCHMARK(BM_Copy8bitPalettised);

// One text slot of 100 letters in the description font, laid out in a box.
void BM_TextSlot100(benchmark::State& state) {
    uint8_t program_layer = zb_textinfo.layer;
    ZB_LoadTextBg(kLayer);
    const char* text =
        "Draws a box: press where a corner goes, slide to the opposite corner and lift the stylus there.";
    char letters[101];
    for (int i = 0; i < 100; i++) letters[i] = text[i % strlen(text)];
    letters[100] = 0;
    int16_t kept = ZB_CreateTextEx(kLayer, 0, 4, 4, 236, 268, letters, 0xFFFF, 1, 32, 0, 0, 0, 0, 1000);
    if (kept != 100) {
        state.SkipWithError("the slot did not keep 100 letters");
        return;
    }
    WholeWindows();
    for (auto _ : state) {
        ZB_ShowTextBg(kLayer);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 100);
    ZB_BgDelete(kLayer);
    zb_textinfo.layer = program_layer;
}
BENCHMARK(BM_TextSlot100);

}  // namespace

int main(int argc, char** argv) { return Bench_Main(argc, argv, nullptr); }
