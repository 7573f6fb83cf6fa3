// The clip encoder against the 33.3 ms frame slot: a frame of the full scene playing
// (the whole screen recomposed every frame, the menu bar's description box up), and
// the worst a frame can be, every pixel changed and far more than 256 colours, which
// takes the quantiser. The figure is one frame's share of a clip of 300.
#include <vector>

#include "ZBlib.h"
#include "bench_support.h"
#include "clip.h"

namespace {

const int kFrames = 300;
const ClipArea kMenu = {0, 272, ZB_WIDTH, ZB_MAXHEIGHT};

using Frame = std::vector<uint16_t>;

std::vector<Frame> scene;  // the full scene's frames, gathered once

void GatherScene() {
    for (int i = 0; i < kFrames; i++) {
        Bench_FrameNoWait();
        scene.emplace_back(zb_truebuffer, zb_truebuffer + ZB_WIDTH * ZB_MAXHEIGHT);
    }
}

// Every pixel different from the frame before, in thousands of colours.
std::vector<Frame> Noise() {
    std::vector<Frame> frames(8, Frame(ZB_WIDTH * ZB_MAXHEIGHT));
    uint32_t seed = 12345;
    for (Frame& f : frames)
        for (uint16_t& p : f) p = (uint16_t)((seed = seed * 1103515245u + 12345u) >> 16);
    return frames;
}

void Encode(benchmark::State& state, const std::vector<Frame>& frames) {
    size_t bytes = 0;
    for (auto _ : state) {
        Clip* clip = Clip_Start(ZB_WIDTH, ZB_MAXHEIGHT, kMenu);
        for (int i = 0; i < kFrames; i++) Clip_AddFrame(clip, frames[(size_t)i % frames.size()].data(), (uint32_t)i * 33);
        bytes = Clip_Finish(clip, kFrames * 33).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["frames"] = kFrames;
    state.counters["bytes_per_frame"] = (double)bytes / kFrames;
}

void BM_ClipFullScene(benchmark::State& state) {
    if (scene.empty()) GatherScene();
    Encode(state, scene);
}
BENCHMARK(BM_ClipFullScene)->Unit(benchmark::kMillisecond);

void BM_ClipNoise(benchmark::State& state) { Encode(state, Noise()); }
BENCHMARK(BM_ClipNoise)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return Bench_Main(argc, argv, "full_scene.replay"); }
