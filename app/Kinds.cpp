// The kind tables: which row each object and joint kind number stands for.
#include "app.h"

// The position in each table is the kind number itself, so reordering rows changes what existing
// numbers mean.
const object_kind* const object_kinds[KIND_COUNT] = {&box_kind, &circle_kind, &polygon_kind};
const joint_kind* const joint_kinds[JOINT_KIND_COUNT] = {&pin_kind, &rod_kind, &spring_kind, &rope_kind,
                                                          &weld_kind};

const object_kind* Obj_Kind(uint8_t kind) {
    return kind < KIND_COUNT ? object_kinds[kind] : nullptr;
}

// Unlike Obj_Kind this never returns null: a number that is neither box nor polygon, even one out
// of range, gets the circle's row.
const object_kind* Obj_RecordKind(uint8_t kind) {
    return kind == KIND_BOX ? &box_kind : kind == KIND_POLYGON ? &polygon_kind : &circle_kind;
}

const joint_kind* Joint_Kind(uint8_t kind) {
    return kind < JOINT_KIND_COUNT ? joint_kinds[kind] : nullptr;
}

// Numbers in range pass through unchanged; anything from JOINT_KIND_COUNT up becomes a rod, so the
// result can index joint_kinds.
uint8_t Joint_RecordKind(uint8_t kind) {
    return kind < JOINT_KIND_COUNT ? kind : (uint8_t)JOINT_ROD;
}

void Joint_PlacePin(int32_t n, b2Vec2 anchor) {
    ZB_SpriteObject* sprite = zb_sprites[n];
    if (!sprite) return;
    sprite->x = MetresToPixels(anchor.x);
    sprite->y = MetresToPixels(anchor.y);
}

void Joint_PlaceEnds(const joint_type& joint, b2Vec2* a, b2Vec2* b) {
    // Between two slow steps the ends follow their bodies' pictures.
    *a = Time_PosePoint(joint.joint->GetBodyA(), joint.joint->GetAnchorA());
    *b = Time_PosePoint(joint.joint->GetBodyB(), joint.joint->GetAnchorB());
    // Each joint id owns two neighbouring sprite slots: id 3 has 262 for end a and 263 for end b.
    Joint_PlacePin(256 + 2 * joint.id, *a);
    Joint_PlacePin(257 + 2 * joint.id, *b);
}
