// Circle objects: creation, the per-frame read-back and the drawing with its cross.
#include <cmath>

#include "app.h"

static const float MIN_RADIUS = 2.0f;  // pixels: 0.1 m

int16_t Phy_CreateCircle(b2World* world, uint8_t dynamic, float x, float y, float r) {
    int16_t i = Phy_NewObject(world, KIND_CIRCLE, dynamic, x, y, 0.0f, r, 0.0f);
    if (i < 0) return -1;

    box_type& circle = boxes[i];
    float radius;  // metres
    if (r < MIN_RADIUS) {
        radius = 0.1f;
        r = MIN_RADIUS;
        circle.bound = 5;
    } else {
        r = std::fmin(r, PHY_MAX_HALFSIZE);
        radius = r / (float)PIXELS_PER_METRE;
        circle.bound = (int32_t)(r + 3.0f);
    }
    b2CircleShape shape;
    shape.m_p.SetZero();
    shape.m_radius = radius;
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.friction = 0.3f;
    fixture.restitution = 0.3f;
    fixture.density = 0.125f;  // an eighth of a box's
    circle.body->CreateFixture(&fixture);

    circle.w = (int32_t)r;
    circle.h = 0;
    return i;
}

void Phy_UpdateCircle(uint8_t index) {
    box_type& circle = boxes[index];
    Phy_ReadBody(circle);
    Phy_ShowMaterial(circle);
    ShowCircle((int16_t)circle.x, (int16_t)circle.y, (int16_t)circle.w, (uint16_t)circle.angle,
               colors[circle.dynamic]);
    CheckBoxOut(index);
}

// The outline, not filled, and two perpendicular spokes of a quarter radius each side
// of the centre, turned with the body so that rolling shows.
void ShowCircle(int16_t x, int16_t y, int16_t r, uint16_t angle, uint16_t colour) {
    ZB_VectoAddCircle(3, x, y, r, colour, 0xF81F, 32);  // the transparent colour: no fill
    int32_t c = ZB_SIN[(angle + 128) & 511];
    int32_t s = ZB_SIN[angle & 511];
    int32_t q = r / 4;
    int32_t m = (c * q) >> 8;
    int32_t o = (q * s) >> 8;
    ZB_VectoAddLine(3, x - m, y - o, x + m, y + o, colour, 32);
    ZB_VectoAddLine(3, x - o, y + m, x + o, y - m, colour, 32);
}

// ---------------------------------------------------------------------------------
// The circle row of the kind table
// ---------------------------------------------------------------------------------

static int16_t CreateFromRecord(b2World* world, const box_savetype& r) {
    return Phy_CreateCircle(world, r.dynamic, r.x, r.y, r.w);
}

static int16_t Clone(b2World* world, const box_type& shape, float x, float y) {
    return Phy_CreateCircle(world, shape.dynamic, x, y, (float)shape.w);
}

static void Preview(const box_type& shape, int32_t x, int32_t y, uint16_t colour) {
    ShowCircle((int16_t)x, (int16_t)y, (int16_t)shape.w, 0, colour);
}

// Strictly inside the rim, squared in 64 bits.
static bool Hit(const box_type& circle, int32_t sx, int32_t sy) {
    int64_t dx = sx - circle.x;
    int64_t dy = sy - circle.y;
    return dx * dx + dy * dy < (int64_t)circle.w * circle.w;
}

static void Save(const box_type& circle, box_savetype& r) {
    r.w = (float)circle.w;
    r.h = (float)circle.h;
}

// A circle's h is not used, but a damaged value there still marks a damaged record.
static bool Sound(const box_savetype& r) {
    return std::isfinite(r.h);
}

const object_kind circle_kind = {"circle", CreateFromRecord, Clone, Phy_UpdateCircle, Preview, Hit, Save, Sound};
