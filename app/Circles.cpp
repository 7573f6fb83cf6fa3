// Circle objects: creation, the per-frame read-back and the drawing with its cross.
#include <cmath>

#include "app.h"

static const float MIN_RADIUS = 2.0f;  // pixels: 0.1 m

int16_t Phy_CreateCircle(b2World* world, uint8_t dynamic, float x, float y, float r) {
    int16_t i = Phy_NewObject(world, 1, dynamic, x, y, 0.0f, r, 0.0f);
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
