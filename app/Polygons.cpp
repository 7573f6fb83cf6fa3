// Polygon objects: a drawn outline of up to 16 vertices, one Box2D body with a
// fixture per convex piece of its exact split, read back and outlined every frame.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Polygon_Geometry.h"
#include "app.h"

int16_t Phy_CreatePolygon(b2World* world, uint8_t dynamic, float x, float y, uint8_t nvertex,
                          const offset_type* vertex, float angle) {
    if (nvertex > POLY_MAXVERTICES) return -1;
    poly_point outline[POLY_MAXVERTICES];
    int32_t w = 0, h = 0;
    for (int32_t k = 0; k < nvertex; k++) {
        outline[k] = {vertex[k].x, vertex[k].y};
        w = std::max(w, std::abs(outline[k].x));
        h = std::max(h, std::abs(outline[k].y));
    }
    poly_piece pieces[POLY_MAXPIECES];
    int32_t npieces;
    if (Poly_Split(outline, nvertex, pieces, &npieces) != POLY_OK) return -1;
    int16_t i = Phy_NewObject(world, KIND_POLYGON, dynamic, x, y, angle, (float)w, (float)h);
    if (i < 0) return -1;

    box_type& polygon = boxes[i];
    polygon.w = w;
    polygon.h = h;
    polygon.bound = (int32_t)((double)((float)std::max(w, h) + 1.0f) * 1.5);
    polygon.nvertex = nvertex;
    for (int32_t k = 0; k < nvertex; k++) polygon.vertex[k] = vertex[k];

    for (int32_t p = 0; p < npieces; p++) {
        b2Vec2 points[POLY_MAXPIECEVERTICES];
        for (int32_t k = 0; k < pieces[p].n; k++)
            points[k].Set((float)pieces[p].v[k].x / (float)PIXELS_PER_METRE,
                          (float)pieces[p].v[k].y / (float)PIXELS_PER_METRE);
        b2PolygonShape shape;
        shape.Set(points, pieces[p].n);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.friction = 0.3f;
        fixture.restitution = 0.3f;
        fixture.density = 1.0f;
        polygon.body->CreateFixture(&fixture);
    }
    // Picking may look at the outline before the first update.
    Phy_PolygonOutline(polygon.x * 256 + 128, polygon.y * 256 + 128, nvertex, vertex, polygon.angle,
                       polygon.outline);
    return i;
}

// Each vertex turned as a box's corners are: 8.8 fixed point with the sine table.
void Phy_PolygonOutline(int32_t X, int32_t Y, uint8_t nvertex, const offset_type* vertex, int32_t angle,
                        point_type* outline) {
    int32_t c = ZB_SIN[(angle + 128) & 511];
    int32_t s = ZB_SIN[angle & 511];
    for (int32_t k = 0; k < nvertex; k++) {
        int32_t vx = vertex[k].x, vy = vertex[k].y;
        outline[k] = {(X + c * vx - s * vy) >> 8, (Y + s * vx + c * vy) >> 8};
    }
}

void ShowPolygon(const point_type* outline, uint8_t n, uint16_t colour) {
    for (int32_t k = 0; k < n; k++) {
        const point_type& a = outline[k];
        const point_type& b = outline[(k + 1) % n];
        ZB_VectoAddLine(3, (int16_t)a.x, (int16_t)a.y, (int16_t)b.x, (int16_t)b.y, colour, 32);
    }
}

void Phy_UpdatePolygon(uint8_t index) {
    box_type& polygon = boxes[index];
    Phy_ReadBody(polygon);
    Phy_PolygonOutline(polygon.x * 256 + 128, polygon.y * 256 + 128, polygon.nvertex, polygon.vertex, polygon.angle,
                       polygon.outline);
    ShowPolygon(polygon.outline, polygon.nvertex, colors[polygon.dynamic]);
    CheckBoxOut(index);
}

// ---------------------------------------------------------------------------------
// The polygon row of the kind table
// ---------------------------------------------------------------------------------

static int16_t CreateFromRecord(b2World* world, const box_savetype& r) {
    return Phy_CreatePolygon(world, r.dynamic, r.x, r.y, r.nvertex, r.vertex, r.angle);
}

static int16_t Clone(b2World* world, const box_type& shape, float x, float y) {
    return Phy_CreatePolygon(world, shape.dynamic, x, y, shape.nvertex, shape.vertex, (float)shape.angle);
}

static void Preview(const box_type& shape, int32_t x, int32_t y, uint16_t colour) {
    point_type outline[POLY_MAXVERTICES];
    Phy_PolygonOutline(x * 256, y * 256, shape.nvertex, shape.vertex, shape.angle, outline);
    ShowPolygon(outline, shape.nvertex, colour);
}

// Inside the last-updated outline or on it, and so inside one of its convex pieces:
// even-odd crossings of a ray to the right, in integers.
static bool Hit(const box_type& polygon, int32_t x, int32_t y) {
    const point_type* outline = polygon.outline;
    uint8_t n = polygon.nvertex;
    bool inside = false;
    for (int32_t k = 0; k < n; k++) {
        const point_type& a = outline[k];
        const point_type& b = outline[(k + 1) % n];
        int64_t cross = (int64_t)(b.x - a.x) * (y - a.y) - (int64_t)(b.y - a.y) * (x - a.x);
        if (cross == 0 && std::min(a.x, b.x) <= x && x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= y &&
            y <= std::max(a.y, b.y))
            return true;
        if ((a.y > y) != (b.y > y) && (cross > 0) == (b.y > a.y)) inside = !inside;
    }
    return inside;
}

static void Save(const box_type& polygon, box_savetype& r) {
    r.w = (float)polygon.w;
    r.h = (float)polygon.h;
    r.nvertex = polygon.nvertex;
    for (int32_t k = 0; k < polygon.nvertex; k++) r.vertex[k] = polygon.vertex[k];
}

// The outline as it stands must make a shape: vertices within the largest half-size,
// simple, big and thick enough, splittable.
static bool Sound(const box_savetype& r) {
    if (!std::isfinite(r.h) || r.nvertex < 3 || r.nvertex > POLY_MAXVERTICES) return false;
    poly_point v[POLY_MAXVERTICES];
    for (int32_t k = 0; k < r.nvertex; k++) {
        v[k] = {r.vertex[k].x, r.vertex[k].y};
        if (std::abs(v[k].x) > PHY_MAX_HALFSIZE || std::abs(v[k].y) > PHY_MAX_HALFSIZE) return false;
    }
    return Poly_Check(v, r.nvertex) == POLY_OK;
}

const object_kind polygon_kind = {"polygon", CreateFromRecord, Clone, Phy_UpdatePolygon, Preview, Hit, Save, Sound};
