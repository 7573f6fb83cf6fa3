// The geometry of a drawn shape, at the release of Polygon Plot: a stroke's
// simplification and split, for a hand-drawn blob of 90 points (three seconds of
// stylus) and for the longest stroke kept, 512 points round a circle; and the check
// every polygon of a loaded scene file or undo step gets.
#include <cmath>
#include <vector>

#include "Polygon_Geometry.h"
#include "bench_support.h"

namespace {

std::vector<poly_point> Blob(int n, double wobble) {
    std::vector<poly_point> s;
    for (int i = 0; i < n; i++) {
        double t = 2 * M_PI * i / n;
        double r = 80 + wobble * std::sin(7 * t);
        s.push_back({120 + (int)std::lround(r * std::cos(t)), 130 + (int)std::lround(r * std::sin(t))});
    }
    return s;
}

void FromStroke(benchmark::State& state, const std::vector<poly_point>& stroke) {
    poly_point out[POLY_MAXVERTICES];
    int32_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Poly_FromStroke(stroke.data(), (int32_t)stroke.size(), out, &n));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)stroke.size());
}

void BM_StrokeBlob90(benchmark::State& state) { FromStroke(state, Blob(90, 5)); }
BENCHMARK(BM_StrokeBlob90);

void BM_StrokeCircle512(benchmark::State& state) { FromStroke(state, Blob(512, 0)); }
BENCHMARK(BM_StrokeCircle512);

// A U of 8 vertices, as a scene file holds it.
void BM_CheckOutline(benchmark::State& state) {
    const poly_point u[8] = {{-40, -30}, {-20, -30}, {-20, 10}, {20, 10}, {20, -30}, {40, -30}, {40, 30}, {-40, 30}};
    for (auto _ : state) benchmark::DoNotOptimize(Poly_Check(u, 8));
}
BENCHMARK(BM_CheckOutline);

}  // namespace

int main(int argc, char** argv) { return Bench_Main(argc, argv, nullptr); }
