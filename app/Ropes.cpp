// Ropes: two objects, or an object and the background, kept at most as far apart as
// their anchors were when the rope was made, and free to come closer (a Box2D
// distance joint with only its upper limit). The two still collide. A slack rope is
// drawn sagging, by as much as a rope of its length would between its two ends.
#include <cmath>

#include "app.h"

static const uint16_t ROPE_COLOUR = 0xCC40;  // ochre
static const int32_t SEGMENTS = 8;

static b2Joint* Build(b2World* world, b2Body* a, b2Body* b, const joint_anchors& at, int row) {
    b2DistanceJointDef def;
    def.Initialize(a, b, at.a, at.b);  // the greatest length = the anchors' distance
    if (at.length > 0.0f) def.length = at.length;
    def.minLength = 0.0f;
    def.maxLength = def.length;
    def.collideConnected = true;
    def.userData.pointer = (uintptr_t)row;
    return world->CreateJoint(&def);
}

// The sag of a parabola of length `length` over a span `span` (both in pixels):
// length = span + 8 sag^2 / (3 span), near enough for a rope.
static float Sag(float span, float length) {
    if (length <= span) return 0.0f;
    if (span < 1.0f) return length / 2.0f;
    return std::fmin(std::sqrt(3.0f * span * (length - span) / 8.0f), length / 2.0f);
}

static void Update(const joint_type& rope) {
    const b2DistanceJoint* j = (const b2DistanceJoint*)rope.joint;
    b2Vec2 a1, a2;
    Joint_PlaceEnds(rope, &a1, &a2);
    int32_t x1 = MetresToPixels(a1.x), y1 = MetresToPixels(a1.y);
    int32_t x2 = MetresToPixels(a2.x), y2 = MetresToPixels(a2.y);
    float dx = (float)(x2 - x1), dy = (float)(y2 - y1);
    float sag = Sag(std::sqrt(dx * dx + dy * dy), j->GetMaxLength() * (float)PIXELS_PER_METRE);
    int32_t px = x1, py = y1;
    for (int32_t k = 1; k <= SEGMENTS; k++) {
        float t = (float)k / (float)SEGMENTS;
        int32_t qx = x1 + (int32_t)std::lround(dx * t);
        int32_t qy = y1 + (int32_t)std::lround(dy * t + 4.0f * sag * t * (1.0f - t));  // down: y grows
        ZB_VectoAddLine(3, px, py, qx, qy, ROPE_COLOUR, 32);
        px = qx;
        py = qy;
    }
}

static void Anchors(const joint_type& rope, b2Vec2* a, b2Vec2* b) {
    *a = rope.joint->GetAnchorA();
    *b = rope.joint->GetAnchorB();
}

static void Save(const joint_type& rope, joint_savetype& r) {
    r.length = ((const b2DistanceJoint*)rope.joint)->GetMaxLength();
}

// The greatest length in pixels.
static void Dump(const joint_type& rope, FILE* out) {
    fprintf(out, " %d", MetresToPixels(((const b2DistanceJoint*)rope.joint)->GetMaxLength()));
}

const joint_kind rope_kind = {"rope", 2, Build, Update, Anchors, Save, nullptr, Dump};
