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
// every contact of a moving body is switched off for the rest of the step, which ends
// the pass: the bodies it has not reached stay where the ordinary solve left them, as
// if continuous collision were off for them in this step. Box2D's contact update at
// the start of the next step switches them on again. Scenes that do not reach the
// bound step exactly as Box2D alone.
#include "app.h"

namespace {

// The bodies whose contacts the pass looks at; none of them falls asleep before the
// next step's contact update, so every contact switched off here is switched on there.
bool Moving(const b2Body* body) { return body->IsAwake() && body->GetType() != b2_staticBody; }

struct StepGuard : b2ContactListener {
    bool armed = false;     // only inside Phy_Step
    bool impacts = false;   // the ordinary pass is over
    int32_t updates = 0;    // contact updates of impact events this step

    void PreSolve(b2Contact* contact, const b2Manifold*) override {
        if (!armed || !impacts) return;
        updates += 1;
        if (updates <= PHY_STEP_IMPACTS) return;
        // Every contact the pass could take off at once, so that its next search
        // finds no event and ends.
        if (updates == PHY_STEP_IMPACTS + 1) {
            b2World* world = contact->GetFixtureA()->GetBody()->GetWorld();
            for (b2Contact* c = world->GetContactList(); c; c = c->GetNext())
                if (Moving(c->GetFixtureA()->GetBody()) || Moving(c->GetFixtureB()->GetBody())) c->SetEnabled(false);
        }
        contact->SetEnabled(false);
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
