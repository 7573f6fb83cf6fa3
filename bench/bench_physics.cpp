// The physics step alone: b2World::Step as the main loop calls it, 300 times from the
// built full scene (200 objects, 100 joints). bench/run measures it twice, with
// Debian's libbox2d and with Box2D built from Debian's source in the same build
// (TUMBLE_BOX2D_SOURCE), since the two builds step the same scene the same way.
#include "app.h"
#include "bench_support.h"

namespace {

void BM_PhysicsStepFullScene(benchmark::State& state) {
    state.counters["objects"] = (double)nboxes;
    state.counters["joints"] = (double)njoints;
    for (auto _ : state) {
        Box2D_Stuff.world->Step(1.0f / 30.0f, 10, 10);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PhysicsStepFullScene)->Iterations(300)->Repetitions(1);

}  // namespace

int main(int argc, char** argv) { return Bench_Main(argc, argv, "full_scene.replay"); }
