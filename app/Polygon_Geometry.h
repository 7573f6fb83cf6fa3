// The geometry of drawn shapes, in exact integer arithmetic on the pixel grid: a
// stroke becomes a simple outline of at most 16 vertices, and an outline is split
// into at most 8 convex pieces of at most 8 vertices each. Every decision is an
// integer comparison (the thinness test's one square root is correctly rounded on
// every machine), so a shape splits the same on every build, and so plays the same.
#pragma once

#include <cstdint>

#define POLY_MAXVERTICES 16       // vertices of an outline
#define POLY_MAXPIECES 8          // convex pieces of one shape (fixtures of one body)
#define POLY_MAXPIECEVERTICES 8   // vertices of a piece (Box2D's own limit)
#define POLY_MAXSTROKE 512        // stroke points the simplification looks at
#define POLY_MINAREA2 8           // twice the area of the smallest box (2 x 2 pixels)

struct poly_point {
    int32_t x, y;
};

struct poly_piece {
    uint8_t n;
    poly_point v[POLY_MAXPIECEVERTICES];
};

// Why a stroke or an outline makes no shape.
enum {
    POLY_OK,
    POLY_CROSSES,    // the outline crosses or touches itself
    POLY_TOO_SMALL,  // fewer than three points, or less area than the smallest box
    POLY_TOO_THIN,   // twice its area is less than its perimeter (thinner than a pixel or so)
    POLY_TOO_COMPLEX // no outline of the shape splits into few enough pieces
};

// The menu bar's line for a result: "The stroke crosses itself", ...
const char* Poly_Reason(int result);

// Twice the signed area (shoelace sum); positive for the orientation the split uses.
int64_t Poly_Area2(const poly_point* v, int32_t n);

// The stroke's points (closed from the last to the first) as an outline of at most
// POLY_MAXVERTICES vertices that splits: *nout vertices in out, in positive orientation,
// no two consecutive ones in line. Returns POLY_OK or the reason there is none.
int Poly_FromStroke(const poly_point* stroke, int32_t n, poly_point out[POLY_MAXVERTICES], int32_t* nout);

// Whether an outline as it stands makes a shape: 3..16 vertices, simple, no three
// consecutive vertices in line, big and thick enough, and splittable.
int Poly_Check(const poly_point* v, int32_t n);

// The convex split of an outline Poly_Check accepts: POLY_OK with *npieces pieces,
// each strictly convex in positive orientation, which together cover the outline
// exactly; POLY_TOO_COMPLEX when more than POLY_MAXPIECES would be needed.
int Poly_Split(const poly_point* v, int32_t n, poly_piece pieces[POLY_MAXPIECES], int32_t* npieces);

// The centre a shape's body turns about: its centroid, rounded down to the pixel.
poly_point Poly_Centre(const poly_point* v, int32_t n);
