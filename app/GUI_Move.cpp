// Picking, moving, turning and deleting objects: the tools of the move tab.
#include "app.h"

// ---------------------------------------------------------------------------------
// Picking
// ---------------------------------------------------------------------------------

bool Gui_PointInObject(int16_t index, int32_t sx, int32_t sy) {
    const box_type& object = boxes[index];
    const object_kind* kind = Obj_Kind(object.kind);
    return kind && kind->hit(object, sx, sy);
}

// The anchor object at list position 0 is never picked.
int16_t GetTouched() {
    for (int32_t p = 1; p < nboxes; p++) {
        int16_t i = boxindex[p];
        if (Gui_PointInObject(i, Stylus.x, Stylus.y)) return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------------
// Teleporting
// ---------------------------------------------------------------------------------

static void PlaceBody(b2Body* body, int16_t x, int16_t y, float angle) {
    body->SetTransform(b2Vec2(x / (float)PIXELS_PER_METRE, y / (float)PIXELS_PER_METRE), angle);
    body->SetAwake(true);
    body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
}

void SetObjectPos(uint16_t index, int16_t x, int16_t y) {
    b2Body* body = boxes[index].body;
    PlaceBody(body, x, y, body->GetAngle());
}

// A grab outlives its object when the object is destroyed during the press (it fell
// off the field, or the scene changed): the tool then lets go.
static bool GrabbedObjectGone() {
    return !Phy_IsListed(move.index);
}

// ---------------------------------------------------------------------------------
// Move
// ---------------------------------------------------------------------------------

static void DestroyDrag() {
    Box2D_Stuff.world->DestroyJoint(m_mouseJoint);
    m_mouseJoint = nullptr;
}

void Gui_EndStaleDrag() {
    if (m_mouseJoint && move.index == -1) DestroyDrag();
}

// A mouse joint pulling the grabbed point of a dynamic body toward the stylus; its
// first body is the anchor object, the fixed background.
static void CreateDrag(b2Body* body) {
    if (m_mouseJoint) DestroyDrag();  // never two drags at once
    b2MouseJointDef def;
    def.bodyA = boxes[boxindex[0]].body;
    def.bodyB = body;
    def.collideConnected = false;
    def.target.Set(Stylus.x / (float)PIXELS_PER_METRE, Stylus.y / (float)PIXELS_PER_METRE);
    def.maxForce = 200.0f * body->GetMass();
    b2LinearStiffness(def.stiffness, def.damping, 5.0f, 0.7f, def.bodyA, def.bodyB);
    m_mouseJoint = (b2MouseJoint*)Box2D_Stuff.world->CreateJoint(&def);
}

static bool Dragged(const box_type& object) {
    return object.dynamic == 1 && Box2D_Stuff.playing != 0;
}

void Gui_CheckMove() {
    if (Stylus.held == 0) {
        // A flung object keeps half of its speed.
        if (Stylus.released && move.index != -1 && m_mouseJoint && Dragged(boxes[move.index])) {
            DestroyDrag();
            b2Body* body = boxes[move.index].body;
            body->SetLinearVelocity(0.5f * body->GetLinearVelocity());
        }
        move.index = -1;
        Gui_EndStaleDrag();
        return;
    }
    if (move.index != -1 && GrabbedObjectGone()) {
        move.index = -1;
        Gui_EndStaleDrag();
    }
    if (move.index == -1) {
        int16_t i = GetTouched();
        move.index = i;
        if (i == -1) return;
        Box2D_Stuff.owner = 2;
        move.objx = (int16_t)boxes[i].x;
        move.objy = (int16_t)boxes[i].y;
        move.grabx = Stylus.x;
        move.graby = Stylus.y;
        if (Dragged(boxes[i])) CreateDrag(boxes[i].body);
    }
    WakeUpAll();

    box_type& object = boxes[move.index];
    if (Dragged(object)) {
        if (m_mouseJoint)
            m_mouseJoint->SetTarget(b2Vec2(Stylus.x / (float)PIXELS_PER_METRE, Stylus.y / (float)PIXELS_PER_METRE));
        return;
    }
    int16_t x = (int16_t)(Stylus.x + move.objx - move.grabx);
    int16_t y = (int16_t)(Stylus.y + move.objy - move.graby);
    PlaceBody(object.body, x, y, object.body->GetAngle());
}

// ---------------------------------------------------------------------------------
// Angle Change
// ---------------------------------------------------------------------------------

void Gui_CheckAngle() {
    if (Stylus.held == 0) {
        move.index = -1;
        return;
    }
    if (move.index != -1 && GrabbedObjectGone()) move.index = -1;
    if (move.index == -1) {
        int16_t i = GetTouched();
        move.index = i;
        if (i == -1) return;
        Box2D_Stuff.owner = 2;
        const box_type& object = boxes[i];
        // The grab offset, so that the object does not jump on the grab frame.
        move.angle = (int16_t)(-object.angle - ZB_GetAngle(object.x, object.y, Stylus.x, Stylus.y));
    }
    WakeUpAll();

    // The record's angle counts counter-clockwise on the screen like ZB_GetAngle's;
    // the body's angle grows clockwise, hence the minus.
    box_type& object = boxes[move.index];
    object.angle = move.angle + ZB_GetAngle(object.x, object.y, Stylus.x, Stylus.y);
    float radians = (float)(-(object.angle * 3.1415 / 256.0));
    PlaceBody(object.body, (int16_t)object.x, (int16_t)object.y, radians);
}

// ---------------------------------------------------------------------------------
// Delete
// ---------------------------------------------------------------------------------

// A touched joint pin removes its joint; the first matching row wins.
static bool DeleteTouchedJoint() {
    for (int r = 0; r < njoints; r++) {
        joint_type& joint = joints[r];
        if (joint.state == 0) continue;
        const joint_kind* kind = Joint_Kind(joint.kind);
        uint16_t s1 = (uint16_t)(256 + 2 * joint.id);
        if (!kind || !(ZB_SpriteTouched(s1) || (kind->pins > 1 && ZB_SpriteTouched(s1 + 1)))) continue;
        Box2D_Stuff.world->DestroyJoint(joint.joint);
        DeleteJoint((int16_t)r);
        return true;
    }
    return false;
}

void Gui_CheckDelete() {
    if (Stylus.newpress == 0) {
        move.index = -1;
        return;
    }
    if (DeleteTouchedJoint()) return;
    int16_t i = GetTouched();
    move.index = i;
    if (i == -1) return;
    WakeUpAll();  // what rests on the object falls once it is gone
    boxes[i].state = 2;
    Box2D_Stuff.owner = 2;
}
