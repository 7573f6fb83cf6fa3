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

// x = k pi/16 + r with k the nearest integer to x 16/pi and |r| <= pi/32. pi/16 is
// split in two 33-bit parts and a rest, so for |k| < 2^20 both k * part products are
// exact and the first difference is exact too (the two are within a factor of two).
constexpr double kSixteenOverPi = 0x1.45f306dc9c883p+2;
constexpr double kPio16Hi = 0x1.921fb544p-3;
constexpr double kPio16Mid = 0x1.0b4611a6p-37;
constexpr double kPio16Lo = 0x1.3198a2e037073p-72;
constexpr double kRoundMagic = 0x1.8p52;  // adding it rounds to an integer, kept in the low bits

// sin(j pi/16) for j = 0..39: the sine of k pi/16 is entry k mod 32, its cosine the
// entry eight further on. The multiples of pi/2 are exact, so that next to them the
// result is the small polynomial term alone.
constexpr double kSinSixteenth[40] = {
    0x0.0p+0, 0x1.8f8b83c69a60ap-3, 0x1.87de2a6aea963p-2, 0x1.1c73b39ae68c8p-1,
    0x1.6a09e667f3bccp-1, 0x1.a9b66290ea1a3p-1, 0x1.d906bcf328d46p-1, 0x1.f6297cff75cb0p-1,
    0x1.0000000000000p+0, 0x1.f6297cff75cb0p-1, 0x1.d906bcf328d46p-1, 0x1.a9b66290ea1a3p-1,
    0x1.6a09e667f3bccp-1, 0x1.1c73b39ae68c8p-1, 0x1.87de2a6aea963p-2, 0x1.8f8b83c69a60ap-3,
    0x0.0p+0, -0x1.8f8b83c69a60ap-3, -0x1.87de2a6aea963p-2, -0x1.1c73b39ae68c8p-1,
    -0x1.6a09e667f3bccp-1, -0x1.a9b66290ea1a3p-1, -0x1.d906bcf328d46p-1, -0x1.f6297cff75cb0p-1,
    -0x1.0000000000000p+0, -0x1.f6297cff75cb0p-1, -0x1.d906bcf328d46p-1, -0x1.a9b66290ea1a3p-1,
    -0x1.6a09e667f3bccp-1, -0x1.1c73b39ae68c8p-1, -0x1.87de2a6aea963p-2, -0x1.8f8b83c69a60ap-3,
    0x0.0p+0, 0x1.8f8b83c69a60ap-3, 0x1.87de2a6aea963p-2, 0x1.1c73b39ae68c8p-1,
    0x1.6a09e667f3bccp-1, 0x1.a9b66290ea1a3p-1, 0x1.d906bcf328d46p-1, 0x1.f6297cff75cb0p-1,
};

struct libm_angle {
    double r, r2;
    int j;  // k mod 32
};

libm_angle libm_reduce(double x) {
    double big = x * kSixteenOverPi + kRoundMagic;
    uint64_t bits;
    std::memcpy(&bits, &big, sizeof bits);
    double k = big - kRoundMagic;
    double r = ((x - k * kPio16Hi) - k * kPio16Mid) - k * kPio16Lo;
    return {r, r * r, (int)(bits & 31)};
}

// Taylor series on |r| <= pi/32 (and a hair beyond, as the rounding of k allows): the
// first term left out is under 2^-44 of sin r and 2^-54 of cos r.
double libm_sin_poly(const libm_angle& a) {
    double p = a.r2 * (-1.0 / 5040.0) + 1.0 / 120.0;
    p = p * a.r2 - 1.0 / 6.0;
    return a.r + a.r * a.r2 * p;
}

double libm_cos_poly(const libm_angle& a) {
    double p = a.r2 * (1.0 / 40320.0) - 1.0 / 720.0;
    p = p * a.r2 + 1.0 / 24.0;
    p = p * a.r2 - 0.5;
    return 1.0 + a.r2 * p;
}

// sin(k pi/16 + r) and cos(k pi/16 + r) by the sum formulas.
double libm_sin_of(const libm_angle& a, double sr, double cr) {
    return kSinSixteenth[a.j] * cr + kSinSixteenth[a.j + 8] * sr;
}

double libm_cos_of(const libm_angle& a, double sr, double cr) {
    return kSinSixteenth[a.j + 8] * cr - kSinSixteenth[a.j] * sr;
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

// The library's double functions, out of line so that the fast paths need no frame.
[[gnu::noinline, gnu::cold]] float libm_sin_slow(float x) { return (float)std::sin((double)x); }
[[gnu::noinline, gnu::cold]] float libm_cos_slow(float x) { return (float)std::cos((double)x); }
[[gnu::noinline, gnu::cold]] float libm_atan2_slow(float y, float x) {
    return (float)std::atan2((double)y, (double)x);
}
[[gnu::noinline, gnu::cold]] void libm_sincos_slow(float x, float* s, float* c) {
    *s = (float)std::sin((double)x);
    *c = (float)std::cos((double)x);
}

}  // namespace

extern "C" {

float sinf(float x) {
    if (libm_trig_fast(x)) {
        libm_angle a = libm_reduce(x);
        double v = libm_sin_of(a, libm_sin_poly(a), libm_cos_poly(a));
        if (!libm_near_half(v)) return (float)v;
    }
    return libm_sin_slow(x);
}

float cosf(float x) {
    if (libm_trig_fast(x)) {
        libm_angle a = libm_reduce(x);
        double v = libm_cos_of(a, libm_sin_poly(a), libm_cos_poly(a));
        if (!libm_near_half(v)) return (float)v;
    }
    return libm_cos_slow(x);
}

float atan2f(float y, float x) {
    double a;
    if (libm_atan2_fast(y, x, &a)) return (float)a;
    return libm_atan2_slow(y, x);
}

// Compilers join a sinf and a cosf of the same angle into one sincosf call.
void sincosf(float x, float* s, float* c) {
    if (libm_abs_bits(x) == 0) {  // a body that has never turned, such as every static one
        *s = x;
        *c = 1.0f;
        return;
    }
    if (libm_trig_fast(x)) {
        libm_angle a = libm_reduce(x);
        double sr = libm_sin_poly(a), cr = libm_cos_poly(a);
        double sv = libm_sin_of(a, sr, cr), cv = libm_cos_of(a, sr, cr);
        if (!libm_near_half(sv) && !libm_near_half(cv)) {
            *s = (float)sv;
            *c = (float)cv;
            return;
        }
    }
    libm_sincos_slow(x, s, c);
}

}  // extern "C"
