// Polygon objects: a drawn outline of up to 16 vertices, one Box2D body with a
// fixture per convex piece of its exact split, read back and outlined every frame.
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
    int16_t i = Phy_NewObject(world, SAVE_POLYGON, dynamic, x, y, angle, (float)w, (float)h);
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
