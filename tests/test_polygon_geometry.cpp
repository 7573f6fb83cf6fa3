// Drawn shapes: the simplification of a stroke, the shapes refused and why, and the
// convex split, on a table of strokes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Polygon_Geometry.h"

namespace {

using Stroke = std::vector<poly_point>;

// A stroke along the corners given, a point every `step` pixels, as a hand would
// draw it (the closing edge back to the start is left to the shape).
Stroke Along(const std::vector<poly_point>& corners, int step = 4) {
    Stroke s;
    for (size_t k = 0; k + 1 < corners.size(); k++) {
        poly_point a = corners[k], b = corners[k + 1];
        int n = std::max(1, (int)std::hypot(b.x - a.x, b.y - a.y) / step);
        for (int i = 0; i < n; i++)
            s.push_back({a.x + (b.x - a.x) * i / n, a.y + (b.y - a.y) * i / n});
    }
    s.push_back(corners.back());
    return s;
}

Stroke Curve(int n, double turns, double (*radius)(double), int cx = 120, int cy = 130) {
    Stroke s;
    for (int i = 0; i < n; i++) {
        double t = turns * 2 * M_PI * i / n;
        s.push_back({cx + (int)std::lround(radius(t) * std::cos(t)), cy + (int)std::lround(radius(t) * std::sin(t))});
    }
    return s;
}

Stroke Star(int points, int outer, int inner) {
    std::vector<poly_point> corners;
    for (int k = 0; k <= 2 * points; k++) {
        double t = M_PI * k / points;
        int r = k % 2 ? inner : outer;
        corners.push_back({120 + (int)std::lround(r * std::sin(t)), 130 - (int)std::lround(r * std::cos(t))});
    }
    return Along(corners);
}

Stroke FigureEight() {
    Stroke s;
    for (int i = 0; i < 120; i++) {
        double t = 2 * M_PI * i / 120;
        s.push_back({120 + (int)std::lround(90 * std::sin(t)), 130 + (int)std::lround(60 * std::sin(2 * t))});
    }
    return s;
}

int64_t Cross(poly_point a, poly_point b, poly_point c) {
    return (int64_t)(b.x - a.x) * (c.y - a.y) - (int64_t)(b.y - a.y) * (c.x - a.x);
}

// The shape and its split hold what the physics relies on: a valid outline of at most
// 16 vertices, at most 8 strictly convex pieces of at most 8 vertices, whose areas sum
// exactly to the outline's, and the outline keeps the stroke's area to within `keep`.
void ExpectSoundShape(const Stroke& stroke, const poly_point* v, int32_t n, double keep, const std::string& what) {
    EXPECT_GE(n, 3) << what;
    EXPECT_LE(n, POLY_MAXVERTICES) << what;
    EXPECT_EQ(Poly_Check(v, n), POLY_OK) << what;
    int64_t area2 = Poly_Area2(v, n);
    EXPECT_GT(area2, 0) << what << ": the outline is in positive orientation";

    poly_piece pieces[POLY_MAXPIECES];
    int32_t npieces = -1;
    ASSERT_EQ(Poly_Split(v, n, pieces, &npieces), POLY_OK) << what;
    ASSERT_GE(npieces, 1) << what;
    ASSERT_LE(npieces, POLY_MAXPIECES) << what;
    int64_t sum = 0;
    for (int32_t p = 0; p < npieces; p++) {
        const poly_piece& piece = pieces[p];
        ASSERT_GE(piece.n, 3) << what << " piece " << p;
        ASSERT_LE(piece.n, POLY_MAXPIECEVERTICES) << what << " piece " << p;
        for (int k = 0; k < piece.n; k++)
            EXPECT_GT(Cross(piece.v[k], piece.v[(k + 1) % piece.n], piece.v[(k + 2) % piece.n]), 0)
                << what << " piece " << p << " is not strictly convex at " << k;
        sum += Poly_Area2(piece.v, piece.n);
    }
    EXPECT_EQ(sum, area2) << what << ": the pieces do not cover the outline exactly";

    std::vector<poly_point> closed(stroke);
    double drawn = (double)std::llabs(Poly_Area2(closed.data(), (int32_t)closed.size()));
    EXPECT_NEAR((double)area2, drawn, keep * drawn) << what << ": the outline lost the drawn shape";
}

struct StrokeCase {
    const char* what;
    Stroke stroke;
    int result;
    double keep = 0.05;  // the share of the drawn area the outline may lose or gain
};

TEST(PolygonGeometry, StrokesMakeSoundShapesOrSayWhyNot) {
    const StrokeCase cases[] = {
        {"an L", Along({{40, 40}, {80, 40}, {80, 160}, {180, 160}, {180, 200}, {40, 200}}), POLY_OK},
        {"a U", Along({{40, 40}, {80, 40}, {80, 160}, {160, 160}, {160, 40}, {200, 40}, {200, 200}, {40, 200}}),
         POLY_OK},
        {"a five-pointed star", Star(5, 90, 35), POLY_OK},
        // Sixteen corners split into too many pieces: simplified further, losing a point.
        {"an eight-pointed star", Star(8, 100, 45), POLY_OK, 0.15},
        {"a ramp", Along({{0, 120}, {200, 250}, {0, 250}}), POLY_OK},
        {"a funnel", Along({{20, 40}, {100, 120}, {100, 160}, {140, 160}, {140, 120}, {220, 40}, {220, 60},
                            {150, 130}, {150, 170}, {90, 170}, {90, 130}, {20, 60}}),
         POLY_OK},
        {"a circle of 2000 points", Curve(2000, 1, [](double) { return 80.0; }), POLY_OK},
        {"the largest: the whole world area", Along({{0, 0}, {239, 0}, {239, 271}, {0, 271}}, 2), POLY_OK},
        {"a wobbly hand-drawn blob", Curve(90, 1, [](double t) { return 60 + 4 * std::sin(7 * t); }), POLY_OK, 0.1},
        {"a spiral", Curve(200, 2, [](double t) { return 20 + 8 * t; }), POLY_CROSSES},
        {"a figure eight", FigureEight(), POLY_CROSSES},
        {"a stroke over its own start", Along({{40, 40}, {200, 40}, {200, 200}, {100, 200}, {100, 20}}),
         POLY_CROSSES},
        {"a stroke back along itself", Along({{40, 40}, {200, 120}, {40, 40}}), POLY_CROSSES},
        {"a stroke back along itself, exactly", {{40, 40}, {120, 80}, {200, 120}, {120, 80}}, POLY_TOO_THIN},
        {"a stroke back beside itself", Along({{40, 40}, {200, 40}, {200, 41}, {40, 41}}), POLY_TOO_THIN},
        {"collinear points", Along({{10, 10}, {60, 60}, {110, 110}}), POLY_TOO_THIN},
        {"a tap", {{50, 50}, {50, 50}, {50, 50}}, POLY_TOO_SMALL},
        {"two points", {{50, 50}, {52, 51}}, POLY_TOO_SMALL},
        {"a triangle smaller than the smallest box", {{50, 50}, {52, 50}, {50, 53}}, POLY_TOO_SMALL},
        {"no points", {}, POLY_TOO_SMALL},
    };
    for (const StrokeCase& c : cases) {
        poly_point out[POLY_MAXVERTICES];
        int32_t n = -1;
        int result = Poly_FromStroke(c.stroke.data(), (int32_t)c.stroke.size(), out, &n);
        EXPECT_EQ(result, c.result) << c.what << ": " << Poly_Reason(result);
        if (result == POLY_OK && c.result == POLY_OK) ExpectSoundShape(c.stroke, out, n, c.keep, c.what);
        if (c.result != POLY_OK) EXPECT_STRNE(Poly_Reason(result), "") << c.what;
    }
}

// Outlines as they stand (what a scene file holds): refused unless they make a shape
// without any simplification.
TEST(PolygonGeometry, OutlinesAreCheckedAsTheyStand) {
    struct Case {
        const char* what;
        std::vector<poly_point> v;
        int result;
    };
    const Case cases[] = {
        {"a square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, POLY_OK},
        {"a square the other way round", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, POLY_OK},
        {"the smallest box", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, POLY_OK},
        {"a bow tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, POLY_CROSSES},
        {"a vertex twice", {{0, 0}, {10, 0}, {10, 0}, {0, 10}}, POLY_CROSSES},
        {"a vertex on another edge", {{0, 0}, {20, 0}, {20, 20}, {10, 0}, {0, 20}}, POLY_CROSSES},
        {"three in line", {{0, 0}, {5, 0}, {10, 0}, {10, 10}}, POLY_TOO_SMALL},
        {"two vertices", {{0, 0}, {10, 0}}, POLY_TOO_SMALL},
        {"a sliver", {{0, 0}, {100, 0}, {100, 1}, {0, 1}}, POLY_TOO_THIN},
        {"seventeen vertices", std::vector<poly_point>(17, poly_point{0, 0}), POLY_TOO_COMPLEX},
        // Three teeth: four reflex corners, within eight pieces.
        {"a comb",
         {{0, 0}, {4, 0}, {4, 20}, {8, 20}, {8, 0}, {12, 0}, {12, 20}, {16, 20}, {16, 0}, {20, 0}, {20, 20},
          {24, 20}, {24, 0}, {28, 0}, {28, 30}, {0, 30}},
         POLY_OK},
    };
    for (const Case& c : cases) EXPECT_EQ(Poly_Check(c.v.data(), (int32_t)c.v.size()), c.result) << c.what;
}

// The same outline in another place splits into the same pieces moved along: the
// split depends on the shape alone, so a moved or loaded shape is the same body.
TEST(PolygonGeometry, TheSplitMovesWithTheShape) {
    std::vector<poly_point> u = {{0, 0}, {10, 0}, {10, 30}, {30, 30}, {30, 0}, {40, 0}, {40, 40}, {0, 40}};
    poly_piece a[POLY_MAXPIECES], b[POLY_MAXPIECES];
    int32_t na, nb;
    ASSERT_EQ(Poly_Split(u.data(), 8, a, &na), POLY_OK);
    for (poly_point& p : u) p.x -= 1000, p.y += 777;
    ASSERT_EQ(Poly_Split(u.data(), 8, b, &nb), POLY_OK);
    ASSERT_EQ(na, nb);
    EXPECT_EQ(na, 3);
    for (int32_t p = 0; p < na; p++) {
        ASSERT_EQ(a[p].n, b[p].n);
        for (int k = 0; k < a[p].n; k++) {
            EXPECT_EQ(a[p].v[k].x - 1000, b[p].v[k].x);
            EXPECT_EQ(a[p].v[k].y + 777, b[p].v[k].y);
        }
    }
    poly_point centre = Poly_Centre(u.data(), 8);
    EXPECT_EQ(centre.x, 20 - 1000);
}

}  // namespace
