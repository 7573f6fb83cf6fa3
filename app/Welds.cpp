// Welds: two objects, or an object and the background, glued rigidly at a point
// (a Box2D weld joint): neither moves nor turns against the other. The two pass
// through each other. Drawn as the pin with a small square about it.
#include "app.h"

static const uint16_t WELD_COLOUR = 0xFD20;  // orange
static const int32_t MARK = 5;               // half the square's side, pixels

static b2Joint* Build(b2World* world, b2Body* a, b2Body* b, const joint_anchors& at, int row) {
    b2WeldJointDef def;
    def.Initialize(a, b, at.a);  // holds the two at the angle they have now
    if (at.keepangle) def.referenceAngle = at.refangle;
    def.collideConnected = false;
    def.userData.pointer = (uintptr_t)row;
    return world->CreateJoint(&def);
}

static void Update(const joint_type& weld) {
    b2Vec2 at = Time_PosePoint(weld.joint->GetBodyA(), weld.joint->GetAnchorA());
    Joint_PlacePin(256 + 2 * weld.id, at);
    int32_t x = MetresToPixels(at.x), y = MetresToPixels(at.y);
    ShowBox((int16_t)(x - MARK), (int16_t)(y - MARK), (int16_t)(x + MARK), (int16_t)(y - MARK), (int16_t)(x + MARK),
            (int16_t)(y + MARK), (int16_t)(x - MARK), (int16_t)(y + MARK), WELD_COLOUR);
}

static void Anchors(const joint_type& weld, b2Vec2* a, b2Vec2* b) {
    *a = weld.joint->GetAnchorA();
    *b = b2Vec2(0.0f, 0.0f);
}

static void Save(const joint_type& weld, joint_savetype& r) {
    r.refangle = ((const b2WeldJoint*)weld.joint)->GetReferenceAngle();
}

const joint_kind weld_kind = {"weld", 1, Build, Update, Anchors, Save, nullptr, nullptr};
