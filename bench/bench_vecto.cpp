// Each vector drawer on its own, and the cost of filling one layer's list.
#include "app.h"
#include "bench_support.h"

namespace {

const uint16_t kWhite = 0xFFFF;

void WholeWindow() {
    zb_truewindow[0] = {0, 0, ZB_WIDTH - 1, ZB_MAXHEIGHT - 1};
    zb_curwindow = 0;
}

// 100 pixels along the major axis, a gentle slope so that Wu weights vary.
void BM_WuLine100(benchmark::State& state) {
    WholeWindow();
    for (auto _ : state) {
        DrawWuLine(20, 40, 120, 77, kWhite);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_WuLine100);

void BM_PlainLine100(benchmark::State& state) {
    WholeWindow();
    for (auto _ : state) {
        zb_vectline(20, 40, 120, 77, kWhite);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_PlainLine100);

// An outline wholly inside the window takes the fast path.
void BM_Circle20Fast(benchmark::State& state) {
    WholeWindow();
    for (auto _ : state) {
        zb_vectcircle(120, 160, 20, kWhite, zb_transpcolor, 32);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Circle20Fast);

// The same outline touching the window's left edge by one column: the general path.
void BM_Circle20General(benchmark::State& state) {
    WholeWindow();
    for (auto _ : state) {
        zb_vectcircle(19, 160, 20, kWhite, zb_transpcolor, 32);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Circle20General);

// The description box: a 161 x 41 rectangle, one-pixel white border, dark fill.
void BM_Rectangle(benchmark::State& state) {
    WholeWindow();
    for (auto _ : state) {
        zb_vectrectangle(40, 100, 200, 140, 1, kWhite, 0x2104, 32);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 161 * 41);
}
BENCHMARK(BM_Rectangle);

void BM_Gradient(benchmark::State& state) {
    WholeWindow();
    for (auto _ : state) {
        zb_vectgradient(0, 0, 239, 271, 0x001F, 0xF800, 32);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 240 * 272);
}
BENCHMARK(BM_Gradient);

// Appending N objects to one layer (emptied between runs, outside the timing).
void BM_VectoAdd(benchmark::State& state) {
    const uint8_t layer = 9;  // not used by the program
    const int64_t n = state.range(0);
    for (auto _ : state) {
        for (int64_t i = 0; i < n; i++) ZB_VectoAddLine(layer, (int32_t)(i % 240), 0, 0, 100, kWhite, 32);
        state.PauseTiming();
        ZB_ResetVecto(layer);
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_VectoAdd)->RangeMultiplier(2)->Range(1250, 10000)->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) { return Bench_Main(argc, argv, nullptr); }
