// The world's step, with a bound on the work of its continuous-collision pass.
//
// After the ordinary solve, Box2D looks for the first time of impact among all
// contacts of moving bodies with static ones, moves the two bodies there, solves that
// moment on its own, and looks again: each event scans every contact, and each contact
// may be an event up to nine times a step. A body wedged among static objects that
// overlap each other (a pile of red boxes drawn over one another, with white ones
// drawn into it) is pushed out of one into the next and meets one every time: a
// hundred such bodies cost 70 ms and more a frame.
//
// Contacts tell the listener when they are updated (PreSolve). Those of the ordinary
// pass come before the first solved contact is reported (PostSolve); every update
// after that belongs to an impact event. Past PHY_STEP_IMPACTS of them in one step,
// each further contact that would make an event is switched off for the rest of the
// step: its bodies stay where the ordinary solve left them, as if continuous collision
// were off for them. Scenes that do not reach the bound step exactly as Box2D alone.
#include "app.h"

namespace {

struct StepGuard : b2ContactListener {
    bool armed = false;     // only inside Phy_Step
    bool impacts = false;   // the ordinary pass is over
    int32_t updates = 0;    // contact updates of impact events this step

    void PreSolve(b2Contact* contact, const b2Manifold*) override {
        if (!armed || !impacts) return;
        updates += 1;
        if (updates > PHY_STEP_IMPACTS) contact->SetEnabled(false);
    }
    void PostSolve(b2Contact*, const b2ContactImpulse*) override {
        if (armed) impacts = true;
    }
};

StepGuard guard;

}  // namespace

void Phy_StepSetUp(b2World* world) { world->SetContactListener(&guard); }

void Phy_Step(b2World* world) {
    guard.armed = true;
    guard.impacts = false;
    guard.updates = 0;
    world->Step(1.0f / 30.0f, 10, 10);
    guard.armed = false;
}

int32_t Phy_StepImpacts() { return guard.updates; }
