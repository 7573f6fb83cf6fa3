// Materials: what an object is made of. Wood is every object's material at its
// creation, with the density, friction and restitution each shape has always had;
// rubber bounces, ice slides, metal is heavy. A material other than wood shows as
// stripes across the object, in the body's own axes, under its outline.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app.h"

// By SAVE_WOOD ...: density as a factor of the shape's wood density (kg/m^2), then
// friction and restitution; the stripes' colour and spacing in pixels.
const material_type materials[SAVE_NMATERIALS] = {
    {"wood", 1.0f, 0.3f, 0.3f, 0, 0},
    {"rubber", 1.0f, 0.9f, 0.85f, 0xFB8C, 2},
    {"ice", 0.9f, 0.02f, 0.05f, 0x971F, 4},
    {"metal", 5.0f, 0.25f, 0.1f, 0x8C72, 2},
};

uint8_t material_chosen = SAVE_WOOD;

int Phy_MaterialByName(const char* name) {
    for (int m = 0; m < SAVE_NMATERIALS; m++)
        if (strcmp(name, materials[m].name) == 0) return m;
    return -1;
}

// ---------------------------------------------------------------------------------
// The physics of a material
// ---------------------------------------------------------------------------------

// A circle weighs an eighth of a box of the same area; boxes and polygons 1.
static float WoodDensity(uint8_t kind) {
    return kind == KIND_CIRCLE ? 0.125f : 1.0f;
}

void Phy_SetMaterial(int16_t index, uint8_t material) {
    if (index < 0 || material >= SAVE_NMATERIALS) return;
    box_type& object = boxes[index];
    if (object.material == material) return;  // a new object is wood as it was made
    object.material = material;
    const material_type& m = materials[material];
    for (b2Fixture* f = object.body->GetFixtureList(); f; f = f->GetNext()) {
        f->SetDensity(WoodDensity(object.kind) * m.density);
        f->SetFriction(m.friction);
        f->SetRestitution(m.restitution);
    }
    object.body->ResetMassData();
    // Touching pairs mix their friction and restitution once; they mix them anew.
    for (b2ContactEdge* e = object.body->GetContactList(); e; e = e->next) {
        e->contact->ResetFriction();
        e->contact->ResetRestitution();
    }
    object.body->SetAwake(true);
}

// ---------------------------------------------------------------------------------
// The look of a material
// ---------------------------------------------------------------------------------

struct stripe_frame {
    int32_t X, Y;  // the centre in 8.8 fixed point, with one half added
    int32_t c, s;  // the angle's cosine and sine, from ZB_SIN
};

// One stripe from (u1, v) to (u2, v) in the object's axes, on the screen.
static void Stripe(const stripe_frame& f, int32_t u1, int32_t u2, int32_t v, uint16_t colour) {
    int32_t x1 = (f.X + f.c * u1 - f.s * v) >> 8, y1 = (f.Y + f.s * u1 + f.c * v) >> 8;
    int32_t x2 = (f.X + f.c * u2 - f.s * v) >> 8, y2 = (f.Y + f.s * u2 + f.c * v) >> 8;
    ZB_VectoAddLine(3, (int16_t)x1, (int16_t)y1, (int16_t)x2, (int16_t)y2, colour, 32);
}

// The stripes across a closed outline (the object's axes): at every row v, the spans
// between pairs of the outline's crossings.
static void StripeOutline(const stripe_frame& f, const offset_type* p, int32_t n, int32_t spacing, uint16_t colour) {
    int32_t top = p[0].y, bottom = p[0].y;
    for (int32_t k = 1; k < n; k++) {
        top = std::min<int32_t>(top, p[k].y);
        bottom = std::max<int32_t>(bottom, p[k].y);
    }
    for (int32_t v = top + spacing / 2 + 1; v < bottom; v += spacing) {
        int32_t cross[SAVE_MAXVERTICES];
        int32_t ncross = 0;
        for (int32_t k = 0; k < n; k++) {
            const offset_type& a = p[k];
            const offset_type& b = p[(k + 1) % n];
            if ((a.y <= v) == (b.y <= v)) continue;  // the row does not cross this edge
            cross[ncross++] = a.x + (v - a.y) * (b.x - a.x) / (b.y - a.y);
        }
        std::sort(cross, cross + ncross);
        for (int32_t k = 0; k + 1 < ncross; k += 2)
            if (cross[k + 1] - cross[k] > 2) Stripe(f, cross[k] + 1, cross[k + 1] - 1, v, colour);
    }
}

static void StripeCircle(const stripe_frame& f, int32_t r, int32_t spacing, uint16_t colour) {
    for (int32_t v = -r + spacing / 2 + 1; v < r; v += spacing) {
        int32_t u = (int32_t)std::sqrt((double)(r * r - v * v)) - 1;
        if (u > 1) Stripe(f, -u, u, v, colour);
    }
}

// Stripes enough to read as the material, never more than this many an object.
#define MAX_STRIPES 160

void Phy_ShowMaterial(const box_type& object) {
    const material_type& m = materials[object.material < SAVE_NMATERIALS ? object.material : (uint8_t)SAVE_WOOD];
    if (m.spacing == 0) return;  // wood: the outline alone
    int32_t extent = 2 * (object.w > object.h ? object.w : object.h);
    int32_t spacing = m.spacing > extent / MAX_STRIPES ? m.spacing : extent / MAX_STRIPES;
    stripe_frame f = {object.x * 256 + 128, object.y * 256 + 128, ZB_SIN[(object.angle + 128) & 511],
                      ZB_SIN[object.angle & 511]};
    if (object.kind == KIND_CIRCLE) {
        StripeCircle(f, object.w, spacing, m.colour);
    } else if (object.kind == KIND_POLYGON) {
        StripeOutline(f, object.vertex, object.nvertex, spacing, m.colour);
    } else {
        int16_t w = (int16_t)object.w, h = (int16_t)object.h;
        const offset_type corners[4] = {{(int16_t)-w, (int16_t)-h}, {w, (int16_t)-h}, {w, h}, {(int16_t)-w, h}};
        StripeOutline(f, corners, 4, spacing, m.colour);
    }
}
