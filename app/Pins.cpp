// Pins: two objects, or an object and the background, turning about one point
// (a Box2D revolute joint). The pinned objects pass through each other.
#include "app.h"

static b2Joint* Build(b2World* world, b2Body* a, b2Body* b, const joint_anchors& at, int row) {
    b2RevoluteJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.collideConnected = false;
    def.userData.pointer = (uintptr_t)row;
    if (at.local) {
        def.localAnchorA = at.a;
        def.localAnchorB = at.b;
    } else {
        def.Initialize(a, b, at.a);
    }
    return world->CreateJoint(&def);
}

// Between two slow steps the pin follows its body's picture.
static void Update(const joint_type& pin) {
    Joint_PlacePin(256 + 2 * pin.id, Time_PosePoint(pin.joint->GetBodyA(), pin.joint->GetAnchorA()));
}

static void Anchors(const joint_type& pin, b2Vec2* a, b2Vec2* b) {
    *a = pin.joint->GetAnchorA();
    *b = b2Vec2(0.0f, 0.0f);
}

const joint_kind pin_kind = {"pin", 1, Build, Update, Anchors};
