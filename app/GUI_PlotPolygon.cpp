// Polygon Plot: the stroke is kept while the stylus is held and previewed in blue,
// closed from its last point back to its first; at the release it becomes one polygon
// (Poly_FromStroke), or the menu bar says why it makes none.
#include <cstdlib>

#include "Polygon_Geometry.h"
#include "app.h"

static const uint16_t PREVIEW = 0x001F;  // blue

const char* const polygon_plot_text[2] = {"Polygon Plot", "Draw a shape in one stroke"};

// The stroke so far. Points closer than `spacing` pixels (in both directions) to the
// last one kept are skipped; a full stroke drops every other point and doubles the
// spacing, so a long, slow stroke keeps its whole course.
static poly_point stroke[POLY_MAXSTROKE];
static int32_t nstroke;
static int32_t spacing;

static void KeepPoint(int32_t x, int32_t y) {
    if (nstroke > 0) {
        const poly_point& last = stroke[nstroke - 1];
        if (std::abs(x - last.x) < spacing && std::abs(y - last.y) < spacing) return;
    }
    if (nstroke == POLY_MAXSTROKE) {
        for (int32_t i = 0; i < POLY_MAXSTROKE / 2; i++) stroke[i] = stroke[2 * i];
        nstroke = POLY_MAXSTROKE / 2;
        spacing *= 2;
    }
    stroke[nstroke++] = {x, y};
}

static void ShowStroke() {
    for (int32_t i = 0; i < nstroke; i++) {
        const poly_point& a = stroke[i];
        const poly_point& b = stroke[(i + 1) % nstroke];
        ZB_VectoAddLine(3, a.x, a.y, b.x, b.y, PREVIEW, 32);
    }
}

// The polygon a stroke of screen points makes, or -1 with the reason told on the bar.
static int16_t MakePolygon(const poly_point* points, int32_t n, uint8_t dynamic) {
    poly_point outline[POLY_MAXVERTICES];
    int32_t count = 0;
    int result = Poly_FromStroke(points, n, outline, &count);
    if (result != POLY_OK) {
        Gui_ShowNotice("No shape", Poly_Reason(result));
        return -1;
    }
    // The body turns about the centroid; the outline is kept relative to it.
    poly_point centre = Poly_Centre(outline, count);
    offset_type vertex[POLY_MAXVERTICES];
    for (int32_t k = 0; k < count; k++)
        vertex[k] = {(int16_t)(outline[k].x - centre.x), (int16_t)(outline[k].y - centre.y)};
    return Phy_CreatePolygon(Box2D_Stuff.world, dynamic, (float)centre.x, (float)centre.y, (uint8_t)count, vertex,
                             0.0f);
}

void Gui_PlotPolygon() {
    if (Stylus.newpress) {
        Box2D_Stuff.owner = 2;
        nstroke = 0;
        spacing = 2;
    }
    bool room = nboxes < MAX_BOXES;
    if (Stylus.held && room) {
        KeepPoint(Stylus.x, Stylus.y);
        ShowStroke();
    }
    if (Stylus.released) {
        if (room)
            Phy_SetMaterial(MakePolygon(stroke, nstroke, Box2D_Stuff.newdynamic), material_chosen);
        else
            Gui_ShowWorldFull();
        nstroke = 0;
    }
}
