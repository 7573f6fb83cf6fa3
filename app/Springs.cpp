// Springs: two objects, or an object and the background, pulled toward the distance
// their anchors had when the spring was made, softly (a Box2D distance joint with a
// stiffness and a damping and no hard limits), so that what hangs on one bounces. The
// two still collide. Drawn as a zigzag whose teeth spread as it stretches.
#include <cmath>

#include "app.h"

static const uint16_t SPRING_COLOUR = 0x07FF;  // cyan
static const float SPRING_HERTZ = 1.0f;         // a new spring's bounce, for the masses it joins
static const float SPRING_RATIO = 0.05f;       // its damping ratio: a few bounces before it settles
static const int32_t TEETH = 8;
static const float TOOTH = 3.0f;               // pixels to either side of the line

static b2Joint* Build(b2World* world, b2Body* a, b2Body* b, const joint_anchors& at, int row) {
    b2DistanceJointDef def;
    def.Initialize(a, b, at.a, at.b);  // rest length = the anchors' distance
    def.minLength = 0.0f;
    def.maxLength = FLT_MAX;
    if (at.length > 0.0f) {
        def.length = at.length;
        def.stiffness = at.stiffness;
        def.damping = at.damping;
    } else {
        b2LinearStiffness(def.stiffness, def.damping, SPRING_HERTZ, SPRING_RATIO, a, b);
    }
    def.collideConnected = true;
    def.userData.pointer = (uintptr_t)row;
    return world->CreateJoint(&def);
}

// A zigzag of TEETH teeth from (x1, y1) to (x2, y2), its teeth across the line.
static void ShowZigzag(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    float dx = (float)(x2 - x1), dy = (float)(y2 - y1);
    float d = std::sqrt(dx * dx + dy * dy);
    float nx = d > 0.0f ? -dy / d * TOOTH : 0.0f, ny = d > 0.0f ? dx / d * TOOTH : 0.0f;
    int32_t px = x1, py = y1;
    for (int32_t k = 1; k <= 2 * TEETH; k++) {
        float t = (float)k / (float)(2 * TEETH);
        float side = k == 2 * TEETH ? 0.0f : (k & 1 ? 1.0f : -1.0f);
        int32_t qx = x1 + (int32_t)std::lround(dx * t + nx * side);
        int32_t qy = y1 + (int32_t)std::lround(dy * t + ny * side);
        ZB_VectoAddLine(3, px, py, qx, qy, SPRING_COLOUR, 32);
        px = qx;
        py = qy;
    }
}

static void Update(const joint_type& spring) {
    b2Vec2 a1, a2;
    Joint_PlaceEnds(spring, &a1, &a2);
    ShowZigzag(MetresToPixels(a1.x), MetresToPixels(a1.y), MetresToPixels(a2.x), MetresToPixels(a2.y));
}

static void Anchors(const joint_type& spring, b2Vec2* a, b2Vec2* b) {
    *a = spring.joint->GetAnchorA();
    *b = spring.joint->GetAnchorB();
}

static void Save(const joint_type& spring, joint_savetype& r) {
    const b2DistanceJoint* j = (const b2DistanceJoint*)spring.joint;
    r.length = j->GetLength();
    r.stiffness = j->GetStiffness();
    r.damping = j->GetDamping();
}

// The rest length in pixels.
static void Dump(const joint_type& spring, FILE* out) {
    fprintf(out, " %d", MetresToPixels(((const b2DistanceJoint*)spring.joint)->GetLength()));
}

const joint_kind spring_kind = {"spring", 2, Build, Update, Anchors, Save, nullptr, Dump};
