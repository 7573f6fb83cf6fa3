// A started program for the fuzz targets that need the scene: the framework, the
// world with its anchor and ground, the menu sprites, the pages and the history, as
// the application's start-up makes them, plus the checks every played frame must pass.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "ZBlib.h"
#include "app.h"
#include "assets.h"
#include "headless/headless.h"

// Aborts (a finding) when the condition does not hold.
#define FUZZ_CHECK(cond)                                      \
    do {                                                      \
        if (!(cond)) {                                        \
            fprintf(stderr, "check failed: %s\n", #cond);     \
            abort();                                          \
        }                                                     \
    } while (0)

static MyDestructionListener fuzz_listener;

// Every input starts from the start-up scene (a new world with the anchor and the
// ground, a history of one snapshot), so that a finding replays from its input alone.
inline void Fuzz_StartProgram() {
    static bool started;
    if (started) {
        ClearAll();
        UpdateAll(0);
        InitWorld();
        Box2D_Stuff.world->SetDestructionListener(&fuzz_listener);
        InitUndo();
        return;
    }
    started = true;
    Headless_Reset();
    AppStartUp(&fuzz_listener);
}

// The tables agree with the world: every listed object has a body at a finite place,
// every joint row names two listed objects and has its Box2D joint.
inline void Fuzz_CheckScene() {
    FUZZ_CHECK(nboxes >= 1 && nboxes <= MAX_BOXES);  // the ground may be deleted, never the anchor
    FUZZ_CHECK(njoints >= 0 && njoints <= MAX_JOINTS);
    for (int32_t p = 0; p < nboxes; p++) {
        const box_type& b = boxes[boxindex[p]];
        FUZZ_CHECK(b.body != nullptr);
        b2Vec2 at = b.body->GetPosition();
        FUZZ_CHECK(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(b.body->GetAngle()));
    }
    for (int32_t r = 0; r < njoints; r++) {
        const joint_type& j = joints[r];
        FUZZ_CHECK(j.joint != nullptr && Joint_Kind(j.kind) != nullptr);
        FUZZ_CHECK(Phy_IsListed(j.obj1) && Phy_IsListed(j.obj2) && j.obj1 != j.obj2);
    }
}

// Passes of the main loop without input: step, update, compose.
inline void Fuzz_Play(int32_t frames) {
    Stylus = {};
    for (int32_t f = 0; f < frames; f++) {
        ZB_ResetVecto(3);
        Box2D_Stuff.world->Step(1.0f / 30.0f, 10, 10);
        UpdateAll(0);
        zb_whenrefresh(0, 1023);
        Fuzz_CheckScene();
    }
}
