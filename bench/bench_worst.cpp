// The costliest kind of scene a user can draw (bench/worst_scene.replay): dynamic
// objects wedged among static boxes that overlap each other. 300 whole frames from the
// built scene, as bench_scene's full-scene frames, with the slowest one kept (in the
// thread's processor time, so that other work on the machine does not count).
#include <time.h>

#include <algorithm>

#include "bench_support.h"

namespace {

double ThreadMs() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void BM_FrameWorstScene(benchmark::State& state) {
    double slowest = 0.0;
    for (auto _ : state) {
        double start = ThreadMs();
        Bench_FrameNoWait();
        benchmark::ClobberMemory();
        slowest = std::max(slowest, ThreadMs() - start);
    }
    state.counters["slowest_ms"] = slowest;
}
BENCHMARK(BM_FrameWorstScene)->Iterations(300)->Repetitions(1);

}  // namespace

int main(int argc, char** argv) { return Bench_Main(argc, argv, "worst_scene.replay"); }
