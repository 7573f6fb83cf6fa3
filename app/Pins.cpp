// Pins: two objects, or an object and the background, turning about one point
// (a Box2D revolute joint). The pinned objects pass through each other. A pin may
// drive: its motor turns the second object against the first (Motors.cpp).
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
    b2RevoluteJoint* pin = (b2RevoluteJoint*)world->CreateJoint(&def);
    if (at.motor != 0) Motor_Apply(pin, at.motor);
    return pin;
}

// Between two slow steps the pin follows its body's picture.
static void Update(const joint_type& pin) {
    b2Vec2 at = Time_PosePoint(pin.joint->GetBodyA(), pin.joint->GetAnchorA());
    Joint_PlacePin(256 + 2 * pin.id, at);
    if (pin.motor != 0) Motor_Show(MetresToPixels(at.x), MetresToPixels(at.y), pin.motor);
}

static void Anchors(const joint_type& pin, b2Vec2* a, b2Vec2* b) {
    *a = pin.joint->GetAnchorA();
    *b = b2Vec2(0.0f, 0.0f);
}

static void Save(const joint_type& pin, joint_savetype& r) {
    r.motor = pin.motor;
}

static const char* Census(const joint_type& pin) {
    return pin.motor != 0 ? "motor" : "pin";
}

// A pin without a motor keeps its line as it always was.
static void Dump(const joint_type& pin, FILE* out) {
    if (pin.motor != 0) fprintf(out, " %d", pin.motor);
}

const joint_kind pin_kind = {"pin", 1, Build, Update, Anchors, Save, Census, Dump};
