// Tracers: a traced object leaves a trail of where the picture showed it over the
// last three seconds of play, fading with age, in vector layer 4 of its own (behind
// the objects, clipped to the world). The trail is the picture's only: a scene keeps
// which objects are traced, and their trails start afresh when it is loaded.
#include "app.h"

#define TRAIL_POINTS 90      // frames of play a trail reaches back
#define TRAIL_LAYER 4
#define TRAIL_COLOUR 0x67FC  // mint green

struct trail_type {
    int16_t x[TRAIL_POINTS], y[TRAIL_POINTS];
    int32_t count;  // points kept, newest at (newest)
    int32_t newest;
};
static trail_type trails[MAX_BOXES];

void Tracer_Init() {
    ZB_LoadVectoBg(TRAIL_LAYER);
    zb_bg[TRAIL_LAYER].window = 1;  // the world area
    for (trail_type& t : trails) t.count = 0;
}

void Tracer_Set(int16_t index, uint8_t traced) {
    if (index < 0) return;
    boxes[index].traced = traced ? 1 : 0;
    trails[index].count = 0;
}

// A new point while the world plays and the object has moved since the last one.
static void Sample(int16_t index) {
    const box_type& object = boxes[index];
    trail_type& t = trails[index];
    if (t.count > 0 && t.x[t.newest] == object.x && t.y[t.newest] == object.y) return;
    if (t.count > 0 && !Box2D_Stuff.playing) return;
    t.newest = (t.newest + 1) % TRAIL_POINTS;
    t.x[t.newest] = (int16_t)object.x;
    t.y[t.newest] = (int16_t)object.y;
    if (t.count < TRAIL_POINTS) t.count++;
}

// Newest segment opaque, the oldest nearly gone.
static void Draw(const trail_type& t) {
    for (int32_t k = 1; k < t.count; k++) {
        int32_t a = (t.newest - k + 1 + TRAIL_POINTS) % TRAIL_POINTS;
        int32_t b = (a - 1 + TRAIL_POINTS) % TRAIL_POINTS;
        uint8_t alpha = (uint8_t)(32 - (k - 1) * 31 / (TRAIL_POINTS - 1));
        ZB_VectoAddLine(TRAIL_LAYER, t.x[a], t.y[a], t.x[b], t.y[b], TRAIL_COLOUR, alpha);
    }
}

void Tracer_Update() {
    if (zb_bg[TRAIL_LAYER].vecto) ZB_ResetVecto(TRAIL_LAYER);
    for (int32_t p = 1; p < nboxes; p++) {
        int16_t i = boxindex[p];
        if (boxes[i].state != 1 || !boxes[i].traced) continue;
        Sample(i);
        Draw(trails[i]);
    }
}

int32_t Tracer_Points(int16_t index) {
    return index < 0 || !boxes[index].traced ? 0 : trails[index].count;
}
