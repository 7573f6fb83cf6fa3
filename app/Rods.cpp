// Rods: two objects, or an object and the background, held at the distance their
// anchors had when the rod was made (a Box2D distance joint). The two still collide.
#include "app.h"

static const uint16_t ROD_COLOUR = 0xFFE0;  // yellow

static b2Joint* Build(b2World* world, b2Body* a, b2Body* b, const joint_anchors& at, int row) {
    b2DistanceJointDef def;
    def.Initialize(a, b, at.a, at.b);  // rest length = the anchors' distance
    def.collideConnected = true;
    def.userData.pointer = (uintptr_t)row;
    return world->CreateJoint(&def);
}

// Between two slow steps the rod's ends follow their bodies' pictures.
static void Update(const joint_type& rod) {
    b2Vec2 a1, a2;
    Joint_PlaceEnds(rod, &a1, &a2);
    ZB_VectoAddLine(3, MetresToPixels(a1.x), MetresToPixels(a1.y), MetresToPixels(a2.x), MetresToPixels(a2.y),
                    ROD_COLOUR, 32);
}

static void Anchors(const joint_type& rod, b2Vec2* a, b2Vec2* b) {
    *a = rod.joint->GetAnchorA();
    *b = rod.joint->GetAnchorB();
}

const joint_kind rod_kind = {"rod", 2, Build, Update, Anchors, nullptr, nullptr, nullptr};
