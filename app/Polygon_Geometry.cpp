// Drawn shapes on the pixel grid: stroke simplification, the checks that refuse a
// shape, and the convex split (ear clipping, then merging triangles across their
// diagonals while the union stays convex: Hertel and Mehlhorn's method).
#include "Polygon_Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// A vertex at most this many pixels off the line through its neighbours is the hand's
// jitter, or the stroke's pixel steps along a straight edge, not the shape:
// simplification drops it.
static const int64_t JITTER = 2;

const char* Poly_Reason(int result) {
    switch (result) {
    case POLY_CROSSES: return "The stroke crosses itself";
    case POLY_TOO_SMALL: return "The shape is too small";
    case POLY_TOO_THIN: return "The shape is too thin";
    case POLY_TOO_COMPLEX: return "The shape is too complex";
    default: return "";
    }
}

// ---------------------------------------------------------------------------------
// Predicates
// ---------------------------------------------------------------------------------

// Twice the signed area of the triangle abc: positive when c lies to the positive side.
static int64_t Cross(poly_point a, poly_point b, poly_point c) {
    return (int64_t)(b.x - a.x) * (c.y - a.y) - (int64_t)(b.y - a.y) * (c.x - a.x);
}

// Whether going on from b to c turns back along a->b.
static bool FoldsBack(poly_point a, poly_point b, poly_point c) {
    return Cross(a, b, c) == 0 && (int64_t)(b.x - a.x) * (c.x - b.x) + (int64_t)(b.y - a.y) * (c.y - b.y) < 0;
}

static bool Same(poly_point a, poly_point b) { return a.x == b.x && a.y == b.y; }

static int Sign(int64_t v) { return (v > 0) - (v < 0); }

// p, in line with a and b, lies on the segment ab.
static bool OnSegment(poly_point a, poly_point b, poly_point p) {
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

// Whether the closed segments ab and cd have a point in common.
static bool SegmentsMeet(poly_point a, poly_point b, poly_point c, poly_point d) {
    int d1 = Sign(Cross(a, b, c)), d2 = Sign(Cross(a, b, d));
    int d3 = Sign(Cross(c, d, a)), d4 = Sign(Cross(c, d, b));
    if (d1 * d2 < 0 && d3 * d4 < 0) return true;
    return (d1 == 0 && OnSegment(a, b, c)) || (d2 == 0 && OnSegment(a, b, d)) ||
           (d3 == 0 && OnSegment(c, d, a)) || (d4 == 0 && OnSegment(c, d, b));
}

// Edges i and j (edge i runs from v[i] to v[i + 1]) meet where they must not: at any
// point for edges apart, by folding back for neighbours.
static bool EdgesClash(const poly_point* v, int32_t n, int32_t i, int32_t j) {
    int32_t i1 = (i + 1) % n, j1 = (j + 1) % n;
    if (i1 == j) return FoldsBack(v[i], v[i1], v[j1]);
    if (j1 == i) return FoldsBack(v[j], v[j1], v[i1]);
    return SegmentsMeet(v[i], v[i1], v[j], v[j1]);
}

static bool IsSimple(const poly_point* v, int32_t n) {
    if (n < 3) return false;
    for (int32_t i = 0; i < n; i++)
        if (Same(v[i], v[(i + 1) % n])) return false;
    for (int32_t i = 0; i < n; i++)
        for (int32_t j = i + 1; j < n; j++)
            if (EdgesClash(v, n, i, j)) return false;
    return true;
}

int64_t Poly_Area2(const poly_point* v, int32_t n) {
    int64_t sum = 0;
    for (int32_t i = 0; i < n; i++) {
        poly_point a = v[i], b = v[(i + 1) % n];
        sum += (int64_t)a.x * b.y - (int64_t)b.x * a.y;
    }
    return sum;
}

static void Reverse(poly_point* v, int32_t n) { std::reverse(v, v + n); }

// The perimeter in pixels, summed in a fixed order of correctly rounded roots.
static double Perimeter(const poly_point* v, int32_t n) {
    double sum = 0.0;
    for (int32_t i = 0; i < n; i++) {
        double dx = v[(i + 1) % n].x - v[i].x, dy = v[(i + 1) % n].y - v[i].y;
        sum += std::sqrt(dx * dx + dy * dy);
    }
    return sum;
}

// ---------------------------------------------------------------------------------
// The convex split
// ---------------------------------------------------------------------------------

// Vertex indices of the outline, at most all of them while merging.
struct split_piece {
    int32_t n;
    int32_t at[POLY_MAXVERTICES];
};

static bool InTriangle(poly_point a, poly_point b, poly_point c, poly_point p) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// Ear clipping: the first ear from the start each time, an ear being a convex corner
// whose triangle holds no other vertex, not even on its rim. Returns the triangle
// count, or -1 when no ear is found (never for a simple outline).
static int32_t Triangulate(const poly_point* v, int32_t n, split_piece* tri) {
    int32_t left[POLY_MAXVERTICES];
    for (int32_t i = 0; i < n; i++) left[i] = i;
    int32_t m = n, count = 0;
    while (m > 3) {
        int32_t ear = -1;
        for (int32_t i = 0; i < m && ear < 0; i++) {
            int32_t a = left[(i + m - 1) % m], b = left[i], c = left[(i + 1) % m];
            if (Cross(v[a], v[b], v[c]) <= 0) continue;
            bool empty = true;
            for (int32_t k = 0; k < m && empty; k++) {
                int32_t p = left[k];
                if (p != a && p != b && p != c && InTriangle(v[a], v[b], v[c], v[p])) empty = false;
            }
            if (empty) ear = i;
        }
        if (ear < 0) return -1;
        tri[count++] = {3, {left[(ear + m - 1) % m], left[ear], left[(ear + 1) % m]}};
        for (int32_t k = ear; k < m - 1; k++) left[k] = left[k + 1];
        m -= 1;
    }
    if (Cross(v[left[0]], v[left[1]], v[left[2]]) <= 0) return -1;
    tri[count++] = {3, {left[0], left[1], left[2]}};
    return count;
}

static int32_t Find(const split_piece& p, int32_t vertex) {
    for (int32_t k = 0; k < p.n; k++)
        if (p.at[k] == vertex) return k;
    return -1;
}

// The union of pieces a and b across an edge they share (u -> v in a, v -> u in b),
// without the corners that end up in line; false when they share no edge or the union
// is not strictly convex or has too many vertices.
static bool Merge(const poly_point* v, const split_piece& a, const split_piece& b, split_piece* out) {
    for (int32_t k = 0; k < a.n; k++) {
        int32_t u = a.at[k], w = a.at[(k + 1) % a.n];
        int32_t kb = Find(b, w);
        if (kb < 0 || b.at[(kb + 1) % b.n] != u) continue;
        split_piece joined = {0, {}};
        for (int32_t s = 0; s < a.n; s++) joined.at[joined.n++] = a.at[(k + 1 + s) % a.n];  // w .. u
        for (int32_t s = 2; s < b.n; s++) joined.at[joined.n++] = b.at[(kb + s) % b.n];    // after u .. before w
        split_piece kept = {0, {}};
        for (int32_t s = 0; s < joined.n; s++) {
            int64_t turn = Cross(v[joined.at[(s + joined.n - 1) % joined.n]], v[joined.at[s]],
                                 v[joined.at[(s + 1) % joined.n]]);
            if (turn < 0) return false;
            if (turn > 0) kept.at[kept.n++] = joined.at[s];
        }
        if (kept.n > POLY_MAXPIECEVERTICES) return false;
        *out = kept;
        return true;
    }
    return false;
}

static int32_t MergePieces(const poly_point* v, split_piece* piece, int32_t count) {
    bool merged = true;
    while (merged) {
        merged = false;
        for (int32_t a = 0; a < count && !merged; a++) {
            for (int32_t b = a + 1; b < count && !merged; b++) {
                split_piece joined;
                if (!Merge(v, piece[a], piece[b], &joined)) continue;
                piece[a] = joined;
                for (int32_t k = b; k < count - 1; k++) piece[k] = piece[k + 1];
                count -= 1;
                merged = true;
            }
        }
    }
    return count;
}

// The split of an outline known to be simple and positively oriented.
static int SplitOriented(const poly_point* v, int32_t n, poly_piece pieces[POLY_MAXPIECES], int32_t* npieces) {
    split_piece piece[POLY_MAXVERTICES];
    int32_t count = Triangulate(v, n, piece);
    if (count < 0) return POLY_TOO_COMPLEX;
    count = MergePieces(v, piece, count);
    if (count > POLY_MAXPIECES) return POLY_TOO_COMPLEX;
    for (int32_t p = 0; p < count; p++) {
        pieces[p].n = (uint8_t)piece[p].n;
        for (int32_t k = 0; k < piece[p].n; k++) pieces[p].v[k] = v[piece[p].at[k]];
    }
    *npieces = count;
    return POLY_OK;
}

// ---------------------------------------------------------------------------------
// Checks
// ---------------------------------------------------------------------------------

// The checks of an outline in positive orientation, the split included.
static int CheckOriented(const poly_point* v, int32_t n, poly_piece* pieces, int32_t* npieces) {
    int64_t area2 = Poly_Area2(v, n);
    if (area2 < POLY_MINAREA2) return POLY_TOO_SMALL;
    if ((double)area2 < Perimeter(v, n)) return POLY_TOO_THIN;
    return SplitOriented(v, n, pieces, npieces);
}

// A copy of the outline in positive orientation, or the reason it has none.
static int Orient(const poly_point* v, int32_t n, poly_point* out) {
    if (n < 3) return POLY_TOO_SMALL;
    if (n > POLY_MAXVERTICES) return POLY_TOO_COMPLEX;
    if (!IsSimple(v, n)) return POLY_CROSSES;
    for (int32_t i = 0; i < n; i++) {
        out[i] = v[i];
        if (Cross(v[(i + n - 1) % n], v[i], v[(i + 1) % n]) == 0) return POLY_TOO_SMALL;  // in line
    }
    if (Poly_Area2(out, n) < 0) Reverse(out, n);
    return POLY_OK;
}

int Poly_Check(const poly_point* v, int32_t n) {
    poly_piece pieces[POLY_MAXPIECES];
    int32_t npieces;
    return Poly_Split(v, n, pieces, &npieces);
}

int Poly_Split(const poly_point* v, int32_t n, poly_piece pieces[POLY_MAXPIECES], int32_t* npieces) {
    poly_point oriented[POLY_MAXVERTICES];
    int result = Orient(v, n, oriented);
    if (result != POLY_OK) return result;
    return CheckOriented(oriented, n, pieces, npieces);
}

poly_point Poly_Centre(const poly_point* v, int32_t n) {
    int64_t area2 = 0, sx = 0, sy = 0;
    for (int32_t i = 0; i < n; i++) {
        poly_point a = v[i], b = v[(i + 1) % n];
        int64_t c = (int64_t)a.x * b.y - (int64_t)b.x * a.y;
        area2 += c;
        sx += (int64_t)(a.x + b.x) * c;
        sy += (int64_t)(a.y + b.y) * c;
    }
    if (area2 == 0) return v[0];
    auto floordiv = [](int64_t p, int64_t q) {
        if (q < 0) p = -p, q = -q;
        return p >= 0 ? p / q : -((-p + q - 1) / q);
    };
    return {(int32_t)floordiv(sx, 3 * area2), (int32_t)floordiv(sy, 3 * area2)};
}

// ---------------------------------------------------------------------------------
// Simplification
// ---------------------------------------------------------------------------------

// Whether the outline without vertex k is still simple: only the new edge from k's
// neighbours can meet another.
static bool CanRemove(const poly_point* v, int32_t n, int32_t k) {
    if (n <= 3) return false;
    poly_point w[POLY_MAXSTROKE];
    for (int32_t i = 0, j = 0; i < n; i++)
        if (i != k) w[j++] = v[i];
    int32_t m = n - 1, edge = k == 0 ? m - 1 : k - 1;
    if (Same(w[edge], w[(edge + 1) % m])) return false;
    for (int32_t j = 0; j < m; j++)
        if (j != edge && EdgesClash(w, m, edge, j)) return false;
    return true;
}

// b lies within JITTER pixels of the line through a and c: the squared distance,
// cross^2 / |ac|^2, compared without a division.
static bool IsJitter(poly_point a, poly_point b, poly_point c) {
    int64_t cross = Cross(a, b, c);
    int64_t dx = c.x - a.x, dy = c.y - a.y;
    return cross * cross <= JITTER * JITTER * (dx * dx + dy * dy);
}

// Drops the vertices of least area (Visvalingam and Whyatt's measure) while there are
// more than `most`, then those that are jitter, never one whose going would make the
// outline cross itself. False when it cannot get down to `most`.
static bool Reduce(poly_point* v, int32_t* n, int32_t most) {
    for (;;) {
        int32_t m = *n, order[POLY_MAXSTROKE];
        int64_t area[POLY_MAXSTROKE];
        for (int32_t i = 0; i < m; i++) {
            area[i] = std::llabs(Cross(v[(i + m - 1) % m], v[i], v[(i + 1) % m]));
            order[i] = i;
        }
        std::sort(order, order + m, [&](int32_t a, int32_t b) { return area[a] != area[b] ? area[a] < area[b] : a < b; });
        int32_t drop = -1;
        for (int32_t r = 0; r < m && drop < 0; r++) {
            int32_t k = order[r];
            if (m <= most && !IsJitter(v[(k + m - 1) % m], v[k], v[(k + 1) % m])) continue;
            if (CanRemove(v, m, k)) drop = k;
        }
        if (drop < 0) return m <= most;
        for (int32_t i = drop; i < m - 1; i++) v[i] = v[i + 1];
        *n = m - 1;
    }
}

// The stroke without repeated points, thinned evenly to at most POLY_MAXSTROKE.
static int32_t TakeStroke(const poly_point* stroke, int32_t n, poly_point* out) {
    int32_t every = n > POLY_MAXSTROKE ? (n + POLY_MAXSTROKE - 1) / POLY_MAXSTROKE : 1;
    int32_t m = 0;
    for (int32_t i = 0; i < n; i += every)
        if (m == 0 || !Same(out[m - 1], stroke[i])) out[m++] = stroke[i];
    while (m > 1 && Same(out[m - 1], out[0])) m -= 1;
    return m;
}

static bool AllInLine(const poly_point* v, int32_t n) {
    for (int32_t i = 2; i < n; i++)
        if (Cross(v[0], v[1], v[i]) != 0) return false;
    return true;
}

int Poly_FromStroke(const poly_point* stroke, int32_t n, poly_point out[POLY_MAXVERTICES], int32_t* nout) {
    static poly_point v[POLY_MAXSTROKE];
    int32_t m = TakeStroke(stroke, n < 0 ? 0 : n, v);
    if (m < 3) return POLY_TOO_SMALL;
    if (AllInLine(v, m)) return POLY_TOO_THIN;  // a straight stroke, or one back along itself
    if (!IsSimple(v, m)) return POLY_CROSSES;
    if (Poly_Area2(v, m) < 0) Reverse(v, m);
    // Fewer vertices mean fewer reflex corners, and so fewer pieces.
    for (int32_t most = POLY_MAXVERTICES; most >= 3; most--) {
        if (!Reduce(v, &m, most)) return POLY_TOO_COMPLEX;
        poly_piece pieces[POLY_MAXPIECES];
        int32_t npieces;
        int result = Poly_Split(v, m, pieces, &npieces);
        if (result == POLY_TOO_COMPLEX) continue;
        if (result != POLY_OK) return result;
        for (int32_t i = 0; i < m; i++) out[i] = v[i];
        *nout = m;
        return POLY_OK;
    }
    return POLY_TOO_COMPLEX;
}
