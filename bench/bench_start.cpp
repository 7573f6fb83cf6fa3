// Composing the start screen: the empty world, the ground and the menu bar.
#include "app.h"
#include "bench_support.h"

namespace {

void BM_ComposeStartScreen(benchmark::State& state) {
    ZB_SetRefreshLimits(0, 0, ZB_WIDTH - 1, ZB_MAXHEIGHT - 1);  // as the start-up refresh
    for (auto _ : state) {
        zb_whenrefresh(0, 1023);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ComposeStartScreen);

}  // namespace

int main(int argc, char** argv) { return Bench_Main(argc, argv, nullptr); }
