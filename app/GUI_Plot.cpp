// Plotting boxes and circles, cloning, and the pin and rod tool.
//
// Each tool follows one press: a blue preview while the stylus is held, the new
// object or joint at the release. When the table it would fill is full, no preview
// is drawn, the release makes nothing and the "World full" notice says why.
#include <cmath>

#include "app.h"

static const uint16_t PREVIEW = 0x001F;  // blue
static const uint16_t ROD = 0xFFE0;      // yellow
static const int16_t PIN_SIZE = 8;       // the pin picture is 8 x 8

// True when an object can be added; otherwise the user is told the world is full.
static bool RoomForObject() {
    if (nboxes < MAX_BOXES) return true;
    Gui_ShowWorldFull();
    return false;
}

static bool RoomForJoint() {
    if (njoints < MAX_JOINTS) return true;
    Gui_ShowWorldFull();
    return false;
}

static float ToMetres(int32_t pixels) {
    return (float)pixels / (float)PIXELS_PER_METRE;
}

static b2Vec2 PointToMetres(int32_t x, int32_t y) {
    return b2Vec2(ToMetres(x), ToMetres(y));
}

static int64_t SquaredDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    int64_t dx = x1 - x2;
    int64_t dy = y1 - y2;
    return dx * dx + dy * dy;
}

// ---------------------------------------------------------------------------------
// Box Plot and Circle Plot
// ---------------------------------------------------------------------------------

static void StartAtPress() {
    if (!Stylus.newpress) return;
    Box2D_Stuff.owner = 2;
    Box2D_Stuff.startx = Stylus.x;
    Box2D_Stuff.starty = Stylus.y;
}

void Gui_PlotBox() {
    StartAtPress();
    int32_t sx = Box2D_Stuff.startx, sy = Box2D_Stuff.starty;
    if (Stylus.held && RoomForObject())
        ShowBox((int16_t)sx, (int16_t)sy, Stylus.x, (int16_t)sy, Stylus.x, Stylus.y, (int16_t)sx, Stylus.y,
                PREVIEW);
    // Integer halving: the box may be a pixel smaller than the drag; the creator
    // takes the half-sizes' magnitudes and makes a zero one a pixel.
    if (Stylus.released && RoomForObject())
        Phy_SetMaterial(Phy_CreateBox(Box2D_Stuff.world, Box2D_Stuff.newdynamic, (float)((sx + Stylus.x) / 2),
                                      (float)((sy + Stylus.y) / 2), (float)((sx - Stylus.x) / 2),
                                      (float)((sy - Stylus.y) / 2)),
                        material_chosen);
}

// Distance from the press point to the stylus, truncated.
static uint32_t PlotRadius() {
    int64_t d2 = SquaredDistance(Box2D_Stuff.startx, Box2D_Stuff.starty, Stylus.x, Stylus.y);
    return (uint32_t)std::sqrt((double)d2);
}

void Gui_PlotCircle() {
    StartAtPress();
    int32_t cx = Box2D_Stuff.startx, cy = Box2D_Stuff.starty;
    if (Stylus.held && RoomForObject()) ShowCircle((int16_t)cx, (int16_t)cy, (int16_t)PlotRadius(), 0, PREVIEW);
    if (Stylus.released && RoomForObject())
        Phy_SetMaterial(
            Phy_CreateCircle(Box2D_Stuff.world, Box2D_Stuff.newdynamic, (float)cx, (float)cy, (float)PlotRadius()),
            material_chosen);
}

// ---------------------------------------------------------------------------------
// Cloning
// ---------------------------------------------------------------------------------

// The grabbed object as it was at the press (angle and sizes as move keeps them):
// the copy is made of this, whatever the source does meanwhile.
static box_type clone_shape;

static void GrabForClone(const box_type& source) {
    move.kind = source.kind;
    move.dynamic = source.dynamic;
    move.angle = (int16_t)source.angle;
    move.w = (int16_t)source.w;
    move.h = (int16_t)source.h;
    clone_shape = source;
    clone_shape.angle = move.angle;
    clone_shape.w = move.w;
    clone_shape.h = move.h;
}

void Gui_PlotClone() {
    if (Stylus.held) {
        if (move.index == -1) {
            int16_t i = GetTouched();
            move.index = i;
            if (i != -1) {
                Box2D_Stuff.owner = 2;
                GrabForClone(boxes[i]);
            }
        }
        const object_kind* kind = Obj_Kind(clone_shape.kind);
        if (move.index != -1 && kind && RoomForObject()) kind->preview(clone_shape, Stylus.x, Stylus.y, PREVIEW);
    }
    // A copy at rest with the source's nature, material, size and (for a box) angle.
    const object_kind* kind = Obj_Kind(clone_shape.kind);
    if (Stylus.released && move.index != -1 && kind && RoomForObject())
        Phy_SetMaterial(kind->clone(Box2D_Stuff.world, clone_shape, Stylus.x, Stylus.y), clone_shape.material);
}

// ---------------------------------------------------------------------------------
// Pin / Joint
// ---------------------------------------------------------------------------------

struct joint_pair {
    int16_t a, b;  // object indices, -1 for none
};

// The pressed object and the object(s) under the stylus at the release: the list is
// walked from position 0 (the anchor object is never under the stylus) until a
// second object is found.
static joint_pair FindJointObjects() {
    joint_pair pair = {temp_joint.index, -1};
    for (int32_t p = 0; p < nboxes && pair.b == -1; p++) {
        int16_t i = boxindex[p];
        if (i == pair.a || !Gui_PointInObject(i, Stylus.x, Stylus.y)) continue;
        if (pair.a == -1)
            pair.a = i;
        else
            pair.b = i;
    }
    return pair;
}

// A joint needs two distinct listed objects with two distinct bodies (Box2D aborts
// on a joint of a body with itself), and a free row.
static bool CanJoin(joint_pair pair) {
    if (pair.a == -1 || pair.b == -1 || pair.a == pair.b) return false;
    if (!Phy_IsListed(pair.a) || !Phy_IsListed(pair.b)) return false;
    if (boxes[pair.a].body == boxes[pair.b].body) return false;
    return RoomForJoint();
}

void Gui_ShowPin(int32_t sprite, int32_t x, int32_t y) {
    int16_t w = pin_spr ? (int16_t)pin_spr->width : PIN_SIZE;
    int16_t h = pin_spr ? (int16_t)pin_spr->height : PIN_SIZE;
    ZB_CreateSprite((uint32_t)sprite, pin_spr, w, h, x, y);
}

// Fills the row of a new joint and counts it on both objects.
static void UseJointRow(int r, joint_pair pair, uint8_t kind, const joint_anchors& at) {
    joint_type& joint = joints[r];
    b2Joint* made = Joint_Kind(kind)->build(Box2D_Stuff.world, boxes[pair.a].body, boxes[pair.b].body, at, r);
    joint.state = 1;
    joint.kind = kind;
    joint.motor = 0;
    joint.joint = made;
    joint.obj1 = pair.a;
    joint.obj2 = pair.b;
    joint.id = (int16_t)freejoints[njoints];
    boxes[pair.a].jointcount += 1;
    boxes[pair.b].jointcount += 1;
    njoints += 1;
}

void Gui_JointStroke(void (*slide)(), void (*tap)(), bool centre) {
    if (Stylus.newpress) {
        temp_joint.index = GetTouched();
        if (temp_joint.index != -1) {
            temp_joint.x = Stylus.x;
            temp_joint.y = Stylus.y;
        }
    }
    int64_t d2 = SquaredDistance(Stylus.x, Stylus.y, temp_joint.x, temp_joint.y);
    if (Stylus.held && temp_joint.index != -1 && d2 > 15 && RoomForJoint()) {
        int32_t ex = temp_joint.x, ey = temp_joint.y;
        if (centre && Box2D_Stuff.centrejoints == 1 && Phy_IsListed(temp_joint.index)) {
            ex = boxes[temp_joint.index].x;
            ey = boxes[temp_joint.index].y;
        }
        ZB_VectoAddLine(3, Stylus.x, Stylus.y, ex, ey, ROD, 32);
    }
    // A slide of up to sqrt(15) pixels counts as a tap.
    if (Stylus.released) {
        if (d2 > 15 && temp_joint.index != -1)
            slide();
        else if (tap)
            tap();
    }
}

void Gui_PlotJoint() {
    Gui_JointStroke(PlotDistanceJoint, PlotRevoluteJoint, true);
}

// Centre mode: where the pin goes and which local anchor is set, by the natures of the
// two objects; dynamic objects are moved onto the pin. Local anchors are world-axis
// differences and the reference angle stays 0.
static b2Vec2 CentreAnchors(joint_anchors& at, joint_type& joint, int16_t a, int16_t b) {
    at.local = true;
    const box_type& A = boxes[a];
    const box_type& B = boxes[b];
    int32_t sx = Stylus.x, sy = Stylus.y;
    joint.offset1 = {0, 0};
    joint.offset2 = {0, 0};
    if (a == boxindex[0]) {
        // Pinned to the background at its own centre: it does not move.
        at.a.Set(ToMetres(B.x) - ToMetres(A.x), ToMetres(B.y) - ToMetres(A.y));
        joint.offset1 = {(int16_t)(B.x - A.x), (int16_t)(B.y - A.y)};
        return b2Vec2((float)B.x, (float)B.y);
    }
    if (A.dynamic == 0) {
        at.a.Set(ToMetres(sx) - ToMetres(A.x), ToMetres(sy) - ToMetres(A.y));
        joint.offset1 = {(int16_t)(sx - A.x), (int16_t)(sy - A.y)};
        SetObjectPos((uint16_t)b, Stylus.x, Stylus.y);
    } else if (B.dynamic == 0) {
        at.b.Set(ToMetres(sx) - ToMetres(B.x), ToMetres(sy) - ToMetres(B.y));
        joint.offset2 = {(int16_t)(sx - B.x), (int16_t)(sy - B.y)};
        SetObjectPos((uint16_t)a, Stylus.x, Stylus.y);
    } else {
        SetObjectPos((uint16_t)a, Stylus.x, Stylus.y);
        SetObjectPos((uint16_t)b, Stylus.x, Stylus.y);
    }
    return b2Vec2((float)sx, (float)sy);
}

void PlotRevoluteJoint() {
    Gui_MakeTapJoint(JOINT_PIN);
}

void Gui_MakeTapJoint(uint8_t kind) {
    joint_pair pair = FindJointObjects();
    if (pair.a != -1 && pair.b == -1) {
        // A single object is pinned to the background.
        pair.b = pair.a;
        pair.a = boxindex[0];
    }
    if (!CanJoin(pair)) return;

    int r = njoints;  // the first free row
    joint_anchors at = {b2Vec2(0.0f, 0.0f), b2Vec2(0.0f, 0.0f), false, 0, 0.0f, 0.0f, 0.0f, 0.0f, false};
    b2Vec2 pin;  // pixels
    if (Box2D_Stuff.centrejoints == 1 && kind == JOINT_PIN) {
        pin = CentreAnchors(at, joints[r], pair.a, pair.b);
    } else {
        pin = b2Vec2(Stylus.x, Stylus.y);
        at.a = PointToMetres(Stylus.x, Stylus.y);
    }
    UseJointRow(r, pair, kind, at);
    Gui_ShowPin(256 + 2 * joints[r].id, (int32_t)pin.x, (int32_t)pin.y);
}

void PlotDistanceJoint() {
    Gui_MakeSlideJoint(JOINT_ROD);
}

void Gui_MakeSlideJoint(uint8_t kind) {
    joint_pair pair = FindJointObjects();
    if (pair.b == -1) pair.b = boxindex[0];  // fastened to the background
    if (!CanJoin(pair)) return;

    const box_type& A = boxes[pair.a];
    const box_type& B = boxes[pair.b];
    joint_anchors at = {b2Vec2(0.0f, 0.0f), b2Vec2(0.0f, 0.0f), false, 0, 0.0f, 0.0f, 0.0f, 0.0f, false};
    if (Box2D_Stuff.centrejoints == 1 && kind == JOINT_ROD) {
        at.a = PointToMetres(A.x, A.y);
        at.b = pair.b == boxindex[0] ? PointToMetres(Stylus.x, Stylus.y) : PointToMetres(B.x, B.y);
    } else {
        at.a = PointToMetres(temp_joint.x, temp_joint.y);
        at.b = PointToMetres(Stylus.x, Stylus.y);
    }

    int r = njoints;
    UseJointRow(r, pair, kind, at);
    // Placed at the press and release points; the update of this frame moves them
    // onto the anchors.
    int32_t s1 = 256 + 2 * joints[r].id;
    Gui_ShowPin(s1, temp_joint.x, temp_joint.y);
    Gui_ShowPin(s1 + 1, Stylus.x, Stylus.y);
}
