// sinf, cosf, sincosf and atan2f for the whole program, Box2D included: the double
// function rounded to float. The C libraries' own float versions round differently
// from each other (glibc's and the web build's musl disagree on about one value in a
// thousand), which would make a scene run differently in a browser than on the
// desktop. The double functions of both agree on every float tested.
//
// Calling the double function costs several times what the physics can afford, so
// each function first works the value out itself in double with a short polynomial,
// good to far better than a float needs (relative error under 2^-44). That value
// rounds to the same float as the library's double result unless it lies within the
// error bound of a point halfway between two floats; then, and for inputs outside
// the fast range (large, tiny, zero, infinite, NaN), the library's double function is
// called as before. Every float input gives the same bits as the plain double path:
// tools/libmcheck compares them over all 2^32 inputs.
//
// Only double adds, multiplies and divides are used, which round the same on every
// build (the project is compiled with -ffp-contract=off, so nothing is fused).
//
// Natively these definitions take the place of the C library's for every caller,
// Debian's shared libbox2d included (the program's own symbols come first).
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// A double's low 29 significand bits are what rounding it to float drops; the value
// is halfway between two floats when they are exactly 1 << 28. Within kSlack units of
// the last place of that, the fast value is too close to call. The fast paths are
// good to a few hundred units; the library's double to one.
constexpr int64_t kHalf = int64_t(1) << 28;
constexpr int64_t kSlack = int64_t(1) << 12;

bool libm_near_half(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    int64_t low = (int64_t)(bits & ((uint64_t(1) << 29) - 1));
    int64_t off = low - kHalf;
    return off <= kSlack && off >= -kSlack;
}

uint32_t libm_abs_bits(float x) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits & 0x7FFFFFFFu;
}

// |x| in [2^-120, 2^17): the results are normal floats and the reduction is exact.
constexpr uint32_t kTrigLow = 0x03800000u;   // 2^-120
constexpr uint32_t kTrigHigh = 0x48000000u;  // 2^17

bool libm_trig_fast(float x) {
    uint32_t a = libm_abs_bits(x);
    return a >= kTrigLow && a < kTrigHigh;
}

// x - k pi/2 with k the nearest integer to x 2/pi. pi/2 is split in two 33-bit parts
// and a rest, so for |k| < 2^18 both k * part products are exact and the first
// difference is exact too (the two are within a factor of two of each other).
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kPio2Hi = 0x1.921fb544p+0;
constexpr double kPio2Mid = 0x1.0b4611a6p-34;
constexpr double kPio2Lo = 0x1.3198a2e037073p-69;
constexpr double kRoundMagic = 0x1.8p52;

double libm_reduce(double x, int* quadrant) {
    double k = (x * kTwoOverPi + kRoundMagic) - kRoundMagic;
    *quadrant = (int)(int64_t)k & 3;
    return ((x - k * kPio2Hi) - k * kPio2Mid) - k * kPio2Lo;
}

// Taylor series on |r| <= pi/4 (and a little beyond, as the rounding of k allows):
// the first term left out is under 2^-53 of the result for sine, 2^-49 for cosine.
double libm_sin_poly(double r, double r2) {
    double p = -1.0 / 1307674368000.0;
    p = p * r2 + 1.0 / 6227020800.0;
    p = p * r2 - 1.0 / 39916800.0;
    p = p * r2 + 1.0 / 362880.0;
    p = p * r2 - 1.0 / 5040.0;
    p = p * r2 + 1.0 / 120.0;
    p = p * r2 - 1.0 / 6.0;
    return r + r * r2 * p;
}

double libm_cos_poly(double r2) {
    double p = -1.0 / 87178291200.0;
    p = p * r2 + 1.0 / 479001600.0;
    p = p * r2 - 1.0 / 3628800.0;
    p = p * r2 + 1.0 / 40320.0;
    p = p * r2 - 1.0 / 720.0;
    p = p * r2 + 1.0 / 24.0;
    return 1.0 - 0.5 * r2 + r2 * r2 * p;
}

// sin or cos of x from its reduced angle, by quadrant: sin(r + q pi/2) is sin r, cos r,
// -sin r, -cos r for q = 0..3; cos is the same a quadrant later.
double libm_by_quadrant(int q, double s, double c) {
    switch (q & 3) {
        case 0: return s;
        case 1: return c;
        case 2: return -s;
        default: return -c;
    }
}

// atan(j/8) for j = 0..8, the centres of the arctangent's reduction.
constexpr double kAtanCentre[9] = {
    0.0,
    0x1.fd5ba9aac2f6ep-4,
    0x1.f5b75f92c80ddp-3,
    0x1.6f61941e4def1p-2,
    0x1.dac670561bb4fp-2,
    0x1.1e00babdefeb4p-1,
    0x1.4978fa3269ee1p-1,
    0x1.700a7c5784634p-1,
    0x1.921fb54442d18p-1,
};
constexpr double kPio2 = 0x1.921fb54442d18p+0;
constexpr double kPi = 0x1.921fb54442d18p+1;

// atan z for z in [2^-60, 1]: atan z = atan c + atan((z - c) / (1 + z c)) with c the
// nearest eighth, so the series runs on |t| <= 1/16 and six terms leave under 2^-50.
double libm_atan_unit(double z) {
    int j = (int)(z * 8.0 + 0.5);
    double c = j * 0.125;
    double t = (z - c) / (1.0 + z * c);
    double t2 = t * t;
    double p = -1.0 / 11.0;
    p = p * t2 + 1.0 / 9.0;
    p = p * t2 - 1.0 / 7.0;
    p = p * t2 + 1.0 / 5.0;
    p = p * t2 - 1.0 / 3.0;
    return kAtanCentre[j] + (t + t * t2 * p);
}

// Both arguments finite and non-zero, and the smaller over the larger at least 2^-60
// (so that the result, or its distance from pi/2 or pi, is not a float's subnormal).
bool libm_atan2_fast(float y, float x, double* out) {
    uint32_t ay = libm_abs_bits(y), ax = libm_abs_bits(x);
    if (ay - 1u >= 0x7F7FFFFFu || ax - 1u >= 0x7F7FFFFFu) return false;
    double dy = std::fabs((double)y), dx = std::fabs((double)x);
    bool steep = dy > dx;
    double z = steep ? dx / dy : dy / dx;
    if (z < 0x1p-60) return false;
    double a = libm_atan_unit(z);
    if (steep) a = kPio2 - a;
    if (x < 0.0f) a = kPi - a;
    if (y < 0.0f) a = -a;
    *out = a;
    return !libm_near_half(a);
}

}  // namespace

extern "C" {

float sinf(float x) {
    if (libm_trig_fast(x)) {
        int q;
        double r = libm_reduce(x, &q);
        double r2 = r * r;
        double v = (q & 1) ? libm_cos_poly(r2) : libm_sin_poly(r, r2);
        if (q & 2) v = -v;
        if (!libm_near_half(v)) return (float)v;
    }
    return (float)std::sin((double)x);
}

float cosf(float x) {
    if (libm_trig_fast(x)) {
        int q;
        double r = libm_reduce(x, &q);
        double r2 = r * r;
        double v = (q & 1) ? libm_sin_poly(r, r2) : libm_cos_poly(r2);
        if ((q + 1) & 2) v = -v;
        if (!libm_near_half(v)) return (float)v;
    }
    return (float)std::cos((double)x);
}

float atan2f(float y, float x) {
    double a;
    if (libm_atan2_fast(y, x, &a)) return (float)a;
    return (float)std::atan2((double)y, (double)x);
}

// Compilers join a sinf and a cosf of the same angle into one sincosf call.
void sincosf(float x, float* s, float* c) {
    if (libm_trig_fast(x)) {
        int q;
        double r = libm_reduce(x, &q);
        double r2 = r * r;
        double sv = libm_sin_poly(r, r2), cv = libm_cos_poly(r2);
        double sq = libm_by_quadrant(q, sv, cv), cq = libm_by_quadrant(q + 1, sv, cv);
        if (!libm_near_half(sq) && !libm_near_half(cq)) {
            *s = (float)sq;
            *c = (float)cq;
            return;
        }
    }
    *s = (float)std::sin((double)x);
    *c = (float)std::cos((double)x);
}

}  // extern "C"
