// The frame's world step: the same as Box2D's own below its bound on impact events,
// and bounded in a scene of bodies wedged among overlapping static objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "app.h"
#include "support/support.h"

namespace {

// Counts the contact updates of Box2D's impact events in a plain step, the way the
// frame's step does: every update after the first solved contact is reported.
struct ImpactCounter : b2ContactListener {
    bool impacts = false;
    int32_t updates = 0;
    void PreSolve(b2Contact*, const b2Manifold*) override { updates += impacts ? 1 : 0; }
    void PostSolve(b2Contact*, const b2ContactImpulse*) override { impacts = true; }
};

box_savetype Record(uint8_t kind, uint8_t dynamic, float x, float y, float w, float h) {
    box_savetype r = {};
    r.kind = kind;
    r.dynamic = dynamic;
    r.x = x, r.y = y, r.w = w, r.h = h;
    return r;
}

// What bench/make_worst.py draws with the stylus: 99 static boxes over one another,
// 49 dynamic boxes and 50 dynamic circles over them, from the same fixed sequence.
std::vector<box_savetype> WedgedScene() {
    uint32_t state = 2;
    auto between = [&](int lo, int hi) {
        state = (uint32_t)(((uint64_t)state * 1103515245u + 12345u) % (1u << 31));
        return lo + (int)((state >> 8) % (uint32_t)(hi - lo + 1));
    };
    std::vector<box_savetype> records = {Record(0, 0, 241, 321, 1, 1), Record(0, 0, 120, 264, 200, 4)};
    auto box = [&](uint8_t dynamic, int lo_h, int hi_h) {
        int w = between(10, 50), h = between(lo_h, hi_h);
        int x = between(w, 239 - w), y = between(30 + h, 268 - h);
        records.push_back(Record(0, dynamic, (float)x, (float)y, (float)w, (float)h));
    };
    for (int i = 0; i < 99; i++) box(0, 3, 40);
    for (int i = 0; i < 49; i++) box(1, 10, 50);
    for (int i = 0; i < 50; i++) {
        int r = between(10, 50);
        int x = between(r, 239 - r), y = between(30 + r, 268 - r);
        records.push_back(Record(1, 1, (float)x, (float)y, (float)r, 0));
    }
    return records;
}

// Boxes dropped from different heights onto static ones: a few impact events a step.
std::vector<box_savetype> FallingScene() {
    std::vector<box_savetype> records = {Record(0, 0, 241, 321, 1, 1), Record(0, 0, 120, 264, 200, 4)};
    for (int i = 0; i < 6; i++) records.push_back(Record(0, 0, 20.0f + 40 * i, 200.0f, 12, 3));
    for (int i = 0; i < 24; i++)
        records.push_back(Record(i % 3 == 0, 1, 10.0f + 9 * i, 20.0f + 7 * (i % 5), 4, 3 + i % 4));
    return records;
}

class Step : public ::testing::Test {
protected:
    MyDestructionListener listener;
    void Load(const std::vector<box_savetype>& records) {
        Test_StartWorld(&listener);
        ASSERT_EQ(Save_RestoreScene(280, (int32_t)records.size(), records.data(), 0, nullptr), 1);
    }
    // Steps the loaded scene with Box2D alone: the most impact updates of one step.
    int32_t PlainBusiest(int steps) {
        ImpactCounter counter;
        Box2D_Stuff.world->SetContactListener(&counter);
        int32_t busiest = 0;
        for (int s = 0; s < steps; s++) {
            counter.impacts = false;
            counter.updates = 0;
            Box2D_Stuff.world->Step(1.0f / 30.0f, 10, 10);
            busiest = std::max(busiest, counter.updates);
        }
        Box2D_Stuff.world->SetContactListener(nullptr);
        return busiest;
    }
    std::vector<box_savetype> Bodies() {
        std::vector<box_savetype> out(nboxes);
        SaveBoxes(out.data());
        return out;
    }
};

TEST_F(Step, BelowTheBoundStepsAsBox2DAlone) {
    const int kSteps = 120;
    Load(FallingScene());
    int32_t busiest = PlainBusiest(kSteps);
    ASSERT_GT(busiest, 0) << "the scene must have impact events";
    ASSERT_LE(busiest, PHY_STEP_IMPACTS);
    std::vector<box_savetype> plain = Bodies();

    Load(FallingScene());
    for (int s = 0; s < kSteps; s++) Phy_Step(Box2D_Stuff.world);
    std::vector<box_savetype> guarded = Bodies();
    ASSERT_EQ(guarded.size(), plain.size());
    for (size_t i = 1; i < plain.size(); i++)
        EXPECT_EQ(std::memcmp(&guarded[i], &plain[i], sizeof plain[i]), 0) << "object " << i;
}

// Past the bound each further contact can cost one update more and is then off for
// the step, so a step's updates stay under the bound plus the number of contacts;
// Box2D alone goes far beyond.
TEST_F(Step, WedgedBodiesAreBounded) {
    const int kSteps = 10;
    Load(WedgedScene());
    EXPECT_GT(PlainBusiest(kSteps), 4 * PHY_STEP_IMPACTS);

    Load(WedgedScene());
    for (int s = 0; s < kSteps; s++) {
        Phy_Step(Box2D_Stuff.world);
        EXPECT_LE(Phy_StepImpacts(), PHY_STEP_IMPACTS + Box2D_Stuff.world->GetContactCount()) << "step " << s;
        UpdateAll(0);
    }
    for (int32_t p = 1; p < nboxes; p++) {
        const b2Body* body = boxes[boxindex[p]].body;
        EXPECT_TRUE(std::isfinite(body->GetPosition().x) && std::isfinite(body->GetPosition().y)) << p;
    }
}

}  // namespace
