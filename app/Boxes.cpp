// Box objects: creation, the per-frame read-back and outline, the field test.
#include <cmath>

#include "app.h"

// Pi as the read-back uses it (a body is made with PHY_ANGLE_TO_RADIANS).
static const float READBACK_PI = 3.14159274f;

// Positions far outside the field are pulled in to PHY_MAX_POSITION so that every pixel
// value stays a meaningful 16-bit number; the field test removes such objects at their
// first update.
// Angles beyond this many 512ths carry no precision left in a float.
static const float MAX_ANGLE = 16777216.0f;

// ---------------------------------------------------------------------------------
// Slots
// ---------------------------------------------------------------------------------

bool Phy_IsListed(int16_t index) {
    for (int32_t p = 0; p < nboxes; p++)
        if (boxindex[p] == index) return true;
    return false;
}

// Whether a creation may go ahead: a free slot and finite values only (a damaged
// scene file or snapshot must not reach Box2D, which aborts on a non-finite value).
static bool CanCreate(float x, float y, float angle, float w, float h) {
    if (nboxes >= MAX_BOXES) return false;
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(angle) && std::isfinite(w) &&
           std::isfinite(h);
}

static float Clamp(float v, float limit) {
    return std::fmin(std::fmax(v, -limit), limit);
}

int16_t Phy_NewObject(b2World* world, uint8_t kind, uint8_t dynamic, float x, float y, float angle, float w,
                      float h) {
    if (!CanCreate(x, y, angle, w, h)) return -1;
    x = Clamp(x, PHY_MAX_POSITION);
    y = Clamp(y, PHY_MAX_POSITION);
    angle = Clamp(angle, MAX_ANGLE);

    // The next free slot, last in the list.
    int16_t i = (int16_t)freebox[nboxes];
    boxindex[nboxes] = i;
    nboxes += 1;

    box_type& object = boxes[i];
    object.state = 1;
    object.kind = kind;
    object.dynamic = dynamic == 1 ? 1 : 0;  // any other value makes a static, red object
    object.jointcount = 0;
    object.material = 0;  // wood
    object.traced = 0;
    object.angle = (int32_t)angle;
    object.x = (int32_t)x;
    object.y = (int32_t)y;

    b2BodyDef def;
    def.type = object.dynamic == 1 ? b2_dynamicBody : b2_staticBody;
    def.position.Set(x / (float)PIXELS_PER_METRE, y / (float)PIXELS_PER_METRE);
    def.angle = angle * PHY_ANGLE_TO_RADIANS;
    def.userData.pointer = (uintptr_t)i;
    object.body = world->CreateBody(&def);
    return i;
}

// ---------------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------------

// A half-size without its sign, at least one pixel (Box2D refuses a shape of no area),
// at most PHY_MAX_HALFSIZE.
static float HalfSize(float v) {
    v = std::fabs(v);
    if (v < 1.0f) return 1.0f;
    return std::fmin(v, PHY_MAX_HALFSIZE);
}

int16_t Phy_CreateBoxEx(b2World* world, uint8_t dynamic, float x, float y, float w, float h, float angle) {
    int16_t i = Phy_NewObject(world, KIND_BOX, dynamic, x, y, angle, w, h);
    if (i < 0) return -1;
    w = HalfSize(w);
    h = HalfSize(h);

    box_type& box = boxes[i];
    box.w = (int32_t)w;
    box.h = (int32_t)h;
    // The larger half-size plus one, times one and a half: sum in float, product in double.
    box.bound = (int32_t)((double)((w < h ? h : w) + 1.0f) * 1.5);

    b2PolygonShape shape;
    shape.SetAsBox(w / (float)PIXELS_PER_METRE, h / (float)PIXELS_PER_METRE);
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.friction = 0.3f;
    fixture.restitution = 0.3f;
    fixture.density = 1.0f;
    box.body->CreateFixture(&fixture);  // sets the mass of a dynamic body

    // A reused slot must not show its former occupant's outline to the picking test
    // before the first update recomputes it.
    Phy_BoxCorners(box.x * 256 + 128, box.y * 256 + 128, box.w, box.h, box.angle, box.corner);
    return i;
}

int16_t Phy_CreateBox(b2World* world, uint8_t dynamic, float x, float y, float w, float h) {
    return Phy_CreateBoxEx(world, dynamic, x, y, w, h, 0.0f);
}

// ---------------------------------------------------------------------------------
// Per-frame update
// ---------------------------------------------------------------------------------

// Joints fighting over a light body far from their anchors can blow a world up: a
// body then holds values no pixel can show, or no numbers at all.
static bool Readable(const b2Body* body) {
    const b2Vec2& at = body->GetPosition();
    const b2Vec2& v = body->GetLinearVelocity();
    const float limit = PHY_MAX_POSITION / (float)PIXELS_PER_METRE;
    return std::fabs(at.x) <= limit && std::fabs(at.y) <= limit && std::fabs(body->GetAngle()) <= PHY_MAX_ANGLE &&
           std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(body->GetAngularVelocity());
}

void Phy_ReadBody(box_type& object) {
    // The dragged object's update is where a drag whose release the move tool never
    // saw (the menu bar took the press over) is ended.
    if (m_mouseJoint && m_mouseJoint->GetBodyB() == object.body) Gui_EndStaleDrag();

    // Such an object goes as one that has left the field does; until then its body
    // rests beyond the field, out of the simulation with its joints, so that no step,
    // drawing or capture meets those values.
    if (!Readable(object.body)) {
        object.body->SetEnabled(false);
        object.body->SetTransform(b2Vec2(0.0f, -PHY_MAX_POSITION / (float)PIXELS_PER_METRE), 0.0f);
        object.body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        object.body->SetAngularVelocity(0.0f);
        object.state = 2;
    }

    // Between two slow steps the object is shown, and picked, where the picture has it.
    b2Vec2 position = object.body->GetPosition();
    float angle = object.body->GetAngle();
    Time_Pose(object.body, &position, &angle);
    object.angle = (int32_t)(angle * 256.0f / READBACK_PI);
    object.x = MetresToPixels(position.x);
    object.y = MetresToPixels(position.y);
}

void Phy_BoxCorners(int32_t X, int32_t Y, int32_t w, int32_t h, int32_t angle, point_type corner[4]) {
    int32_t c = ZB_SIN[(angle + 128) & 511];
    int32_t s = ZB_SIN[angle & 511];
    corner[0] = {(X - c * w - s * h) >> 8, (Y + c * h - s * w) >> 8};
    corner[1] = {(X + c * w - s * h) >> 8, (Y + c * h + s * w) >> 8};
    corner[2] = {(X + c * w + s * h) >> 8, (Y - c * h + s * w) >> 8};
    corner[3] = {(X - c * w + s * h) >> 8, (Y - c * h - s * w) >> 8};
}

void ShowBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3, int16_t x4, int16_t y4,
             uint16_t colour) {
    ZB_VectoAddLine(3, x1, y1, x2, y2, colour, 32);
    ZB_VectoAddLine(3, x2, y2, x3, y3, colour, 32);
    ZB_VectoAddLine(3, x3, y3, x4, y4, colour, 32);
    ZB_VectoAddLine(3, x4, y4, x1, y1, colour, 32);
}

void Phy_UpdateBox(uint8_t index) {
    box_type& box = boxes[index];
    Phy_ReadBody(box);
    // 8.8 fixed point with one half added so that the shift rounds.
    Phy_BoxCorners(box.x * 256 + 128, box.y * 256 + 128, box.w, box.h, box.angle, box.corner);
    const point_type* k = box.corner;
    Phy_ShowMaterial(box);
    ShowBox((int16_t)k[0].x, (int16_t)k[0].y, (int16_t)k[1].x, (int16_t)k[1].y, (int16_t)k[2].x,
            (int16_t)k[2].y, (int16_t)k[3].x, (int16_t)k[3].y, colors[box.dynamic]);
    CheckBoxOut(index);
}

// Removes what has fallen off the screen, flown too high or drifted too far sideways,
// well before it reaches the edge of the physics world.
void CheckBoxOut(int16_t index) {
    if (!Time_FieldTestDue()) return;
    box_type& object = boxes[index];
    if (object.y > object.bound + 340 || object.y < -8680 || object.x < -1360 || object.x > 1360)
        object.state = 2;
}

// ---------------------------------------------------------------------------------
// The box row of the kind table
// ---------------------------------------------------------------------------------

// The record's angle reaches the creator as it always has; the loader then sets the
// body's angle from the record, so the broadphase sees the same moves as ever.
static int16_t CreateFromRecord(b2World* world, const box_savetype& r) {
    return Phy_CreateBoxEx(world, r.dynamic, r.x, r.y, r.w, r.h, r.angle);
}

static int16_t Clone(b2World* world, const box_type& shape, float x, float y) {
    return Phy_CreateBoxEx(world, shape.dynamic, x, y, (float)shape.w, (float)shape.h, (float)shape.angle);
}

static void Preview(const box_type& shape, int32_t x, int32_t y, uint16_t colour) {
    point_type k[4];
    Phy_BoxCorners(x * 256, y * 256, shape.w, shape.h, shape.angle, k);
    ShowBox((int16_t)k[0].x, (int16_t)k[0].y, (int16_t)k[1].x, (int16_t)k[1].y, (int16_t)k[2].x,
            (int16_t)k[2].y, (int16_t)k[3].x, (int16_t)k[3].y, colour);
}

// On the inner side of, or on, each edge of the last-updated outline.
static bool Hit(const box_type& box, int32_t sx, int32_t sy) {
    const point_type* k = box.corner;
    for (int e = 0; e < 4; e++) {
        const point_type& a = k[e];
        const point_type& b = k[(e + 1) & 3];
        if ((sy - a.y) * (b.x - a.x) - (sx - a.x) * (b.y - a.y) > 0) return false;
    }
    return true;
}

static void Save(const box_type& box, box_savetype& r) {
    r.w = (float)box.w;
    r.h = (float)box.h;
}

static bool Sound(const box_savetype& r) {
    return std::isfinite(r.h) && std::fabs(r.h) <= PHY_MAX_HALFSIZE;
}

const object_kind box_kind = {"box", CreateFromRecord, Clone, Phy_UpdateBox, Preview, Hit, Save, Sound};
