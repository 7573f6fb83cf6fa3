// The full scene as the user sees it: 200 objects (boxes and circles of mixed sizes,
// a fifth of them static), 100 joints (50 rods, 50 pins), the menu bar and a held
// description box, built by bench/full_scene.replay. Composing it, the same outlines
// drawn by Cairo as a peer (antialiased and not), and whole frames while it plays.
#include <cairo.h>

#include <cmath>
#include <vector>

#include "app.h"
#include "bench_support.h"

namespace {

void SceneCounters(benchmark::State& state) {
    state.counters["objects"] = (double)nboxes;
    state.counters["joints"] = (double)njoints;
    int32_t drawn = 0;
    for (const zb_vectObject* v = zb_bg[3].vecto; v; v = v->next) drawn++;
    state.counters["vectors"] = drawn;
}

void BM_ComposeFullScene(benchmark::State& state) {
    SceneCounters(state);
    for (auto _ : state) {
        zb_whenrefresh(0, 1023);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ComposeFullScene);

// What vector layer 3 holds: the outlines, crosses and rods of the frame.
struct Stroke {
    uint8_t circle;
    int32_t x1, y1, x2, y2, r;
    uint16_t colour;
};

std::vector<Stroke> LayerStrokes() {
    std::vector<Stroke> out;
    for (const zb_vectObject* v = zb_bg[3].vecto; v; v = v->next) {
        if (v->type == 3)
            out.push_back({1, v->x1, v->y1, 0, 0, v->size, v->color1});
        else if (v->type == 0)
            out.push_back({0, v->x1, v->y1, v->x2, v->y2, 0, v->color2});
    }
    return out;
}

void SetColour(cairo_t* cr, uint16_t c) {
    cairo_set_source_rgb(cr, ((c >> 11) & 31) / 31.0, ((c >> 5) & 63) / 63.0, (c & 31) / 31.0);
}

// Clears the surface and strokes every outline, one path per run of one colour
// (the cheapest way to give Cairo the same drawing), through pixel centres.
void CairoFrame(cairo_t* cr, const std::vector<Stroke>& strokes) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    size_t i = 0;
    while (i < strokes.size()) {
        uint16_t colour = strokes[i].colour;
        for (; i < strokes.size() && strokes[i].colour == colour; i++) {
            const Stroke& s = strokes[i];
            if (s.circle) {
                cairo_new_sub_path(cr);
                cairo_arc(cr, s.x1 + 0.5, s.y1 + 0.5, s.r, 0, 2 * M_PI);
            } else {
                cairo_move_to(cr, s.x1 + 0.5, s.y1 + 0.5);
                cairo_line_to(cr, s.x2 + 0.5, s.y2 + 0.5);
            }
        }
        SetColour(cr, colour);
        cairo_stroke(cr);
    }
}

void BM_CairoOutlines(benchmark::State& state, cairo_antialias_t antialias) {
    std::vector<Stroke> strokes = LayerStrokes();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB16_565, ZB_WIDTH, ZB_MAXHEIGHT);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, antialias);
    cairo_set_line_width(cr, 1.0);
    for (auto _ : state) {
        CairoFrame(cr, strokes);
        cairo_surface_flush(surface);
        benchmark::ClobberMemory();
    }
    state.counters["strokes"] = (double)strokes.size();
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK_CAPTURE(BM_CairoOutlines, antialiased, CAIRO_ANTIALIAS_DEFAULT);
BENCHMARK_CAPTURE(BM_CairoOutlines, aliased, CAIRO_ANTIALIAS_NONE);

// Tools, physics step, UpdateAll and composition, 300 frames from the built scene
// (the frames the instruction count measures); runs last, as it moves the scene on.
void BM_FrameFullScene(benchmark::State& state) {
    SceneCounters(state);
    for (auto _ : state) {
        Bench_FrameNoWait();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameFullScene)->Iterations(300)->Repetitions(1);

}  // namespace

int main(int argc, char** argv) { return Bench_Main(argc, argv, "full_scene.replay"); }
