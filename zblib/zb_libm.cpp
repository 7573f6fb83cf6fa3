// sinf, cosf, sincosf and atan2f for the whole program, Box2D included: the double
// function rounded to float. The C libraries' own float versions round differently
// from each other (glibc's and the web build's musl disagree on about one value in a
// thousand), which would make a scene run differently in a browser than on the
// desktop. The double functions of both agree on every float tested.
//
// Calling the double function costs several times what the physics can afford, so
// each function works the value out itself in double.
//
// Sine and cosine take x = k pi/16 + r, a table of sin(k pi/16) to twice a double's
// precision and short series in r, sine and cosine side by side; the value is good to
// about a unit in the double's last place. Rounded to float it gives the library's
// bits for every float input with no check at run time: tools/libmcheck compares all
// 2^32 inputs. That proof holds on every build because the fast path is one fixed
// sequence of IEEE double adds, subtracts and multiplies, exact conversions and bit
// operations, each of which rounds one way everywhere: the project compiles with
// -ffp-contract=off (nothing fused; the pragma below says so again to clang, which
// the web build uses), the fast path is compiled only where FLT_EVAL_METHOD is 0 (no
// x87 excess precision), and it calls no library. Zero is answered directly; |x| of
// 2^17 and beyond, infinities and NaNs go to the library's double function.
//
// The arctangent's pairs of inputs are too many to try all, so it keeps a check: its
// fast value is good to a few hundred units of the double's last place, and when it
// lies within 2^12 of them of a point halfway between two floats (or outside the fast
// range) the library's double function is called instead. Outside that band the two
// round to the same float whatever the library, by construction.
//
// Natively these definitions take the place of the C library's for every caller,
// Debian's shared libbox2d included (the program's own symbols come first).
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "zb_libm.h"

#ifdef __clang__
#pragma clang fp contract(off)
#endif

namespace {

// Doubles are rounded to double after every operation (no x87 excess precision).
constexpr bool kPlainDoubles = FLT_EVAL_METHOD == 0;

// A double's low 29 significand bits are what rounding it to float drops; the value
// is halfway between two floats when they are exactly 1 << 28. Within kSlack units of
// the last place of that, the arctangent's fast value is too close to call. It is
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

// Below 2^5 (k < 2^8) pi/16 in two parts leaves r within 2^-82 of its value, small
// beside the least |r| a float there comes to; from 2^5 to 2^17 the three parts are
// used, off the common path.
constexpr uint32_t kTrigNear = 0x42000000u;  // 2^5
constexpr uint32_t kTrigHigh = 0x48000000u;  // 2^17

// x = k pi/16 + r with k the nearest integer to x 16/pi and |r| <= pi/32. pi/16 is
// split in two 33-bit parts and a rest, so for |k| < 2^20 both k * part products are
// exact and the first difference is exact too (the two are within a factor of two);
// the two-part split is the first of those and the double nearest the rest.
constexpr double kSixteenOverPi = 0x1.45f306dc9c883p+2;
constexpr double kPio16Hi = 0x1.921fb544p-3;
constexpr double kPio16Mid = 0x1.0b4611a6p-37;
constexpr double kPio16Lo = 0x1.3198a2e037073p-72;
constexpr double kPio16Rest = 0x1.0b4611a626331p-37;
constexpr double kRoundMagic = 0x1.8p52;  // adding it rounds to an integer, kept in the low bits

// sin(j pi/16) for j = 0..39, the nearest doubles: the sine of k pi/16 is entry k mod
// 32, its cosine the entry eight further on. The multiples of pi/2 are exact, so that
// next to them the result is the small polynomial term alone.
constexpr double kSinSixteenth[40] = {
    0x0.0p+0, 0x1.8f8b83c69a60bp-3, 0x1.87de2a6aea963p-2, 0x1.1c73b39ae68c8p-1,
    0x1.6a09e667f3bcdp-1, 0x1.a9b66290ea1a3p-1, 0x1.d906bcf328d46p-1, 0x1.f6297cff75cb0p-1,
    0x1.0000000000000p+0, 0x1.f6297cff75cb0p-1, 0x1.d906bcf328d46p-1, 0x1.a9b66290ea1a3p-1,
    0x1.6a09e667f3bcdp-1, 0x1.1c73b39ae68c8p-1, 0x1.87de2a6aea963p-2, 0x1.8f8b83c69a60bp-3,
    0x0.0p+0, -0x1.8f8b83c69a60bp-3, -0x1.87de2a6aea963p-2, -0x1.1c73b39ae68c8p-1,
    -0x1.6a09e667f3bcdp-1, -0x1.a9b66290ea1a3p-1, -0x1.d906bcf328d46p-1, -0x1.f6297cff75cb0p-1,
    -0x1.0000000000000p+0, -0x1.f6297cff75cb0p-1, -0x1.d906bcf328d46p-1, -0x1.a9b66290ea1a3p-1,
    -0x1.6a09e667f3bcdp-1, -0x1.1c73b39ae68c8p-1, -0x1.87de2a6aea963p-2, -0x1.8f8b83c69a60bp-3,
    0x0.0p+0, 0x1.8f8b83c69a60bp-3, 0x1.87de2a6aea963p-2, 0x1.1c73b39ae68c8p-1,
    0x1.6a09e667f3bcdp-1, 0x1.a9b66290ea1a3p-1, 0x1.d906bcf328d46p-1, 0x1.f6297cff75cb0p-1,
};
// What each entry above leaves out: sin(j pi/16) less the entry, to 2^-105 of it.
constexpr double kSinSixteenthLo[40] = {
    0x0.0p+0, -0x1.26d19b9ff8d82p-57, -0x1.72cedd3d5a610p-57, 0x1.b25dd267f6600p-55,
    -0x1.bdd3413b26456p-55, 0x1.9f630e8b6dac8p-60, 0x1.457e610231ac2p-56, 0x1.562172a361fd3p-56,
    0x0.0p+0, 0x1.562172a361fd3p-56, 0x1.457e610231ac2p-56, 0x1.9f630e8b6dac8p-60,
    -0x1.bdd3413b26456p-55, 0x1.b25dd267f6600p-55, -0x1.72cedd3d5a610p-57, -0x1.26d19b9ff8d82p-57,
    0x0.0p+0, 0x1.26d19b9ff8d82p-57, 0x1.72cedd3d5a610p-57, -0x1.b25dd267f6600p-55,
    0x1.bdd3413b26456p-55, -0x1.9f630e8b6dac8p-60, -0x1.457e610231ac2p-56, -0x1.562172a361fd3p-56,
    0x0.0p+0, -0x1.562172a361fd3p-56, -0x1.457e610231ac2p-56, -0x1.9f630e8b6dac8p-60,
    0x1.bdd3413b26456p-55, -0x1.b25dd267f6600p-55, 0x1.72cedd3d5a610p-57, 0x1.26d19b9ff8d82p-57,
    0x0.0p+0, -0x1.26d19b9ff8d82p-57, -0x1.72cedd3d5a610p-57, 0x1.b25dd267f6600p-55,
    -0x1.bdd3413b26456p-55, 0x1.9f630e8b6dac8p-60, 0x1.457e610231ac2p-56, 0x1.562172a361fd3p-56,
};

// Two doubles side by side, sine and cosine worked out together. Each lane rounds as
// a lone double does; where the processor has paired double operations (SSE2, NEON,
// WebAssembly's SIMD) one instruction does both, elsewhere the compiler does each.
typedef double libm_pair __attribute__((vector_size(16)));
typedef float libm_floats __attribute__((vector_size(8)));

// For each j = 0..31 the pairs {sin, cos} and {cos, -sin} of j pi/16 and what the first
// leaves out, so that the sum formulas are a few paired operations (a row is 64 bytes).
struct libm_rows {
    double t[32][8];
};

constexpr libm_rows libm_make_rows() {
    libm_rows rows{};
    for (int j = 0; j < 32; j++) {
        double sj = kSinSixteenth[j], cj = kSinSixteenth[j + 8];
        double v[8] = {sj, cj, cj, -sj, kSinSixteenthLo[j], kSinSixteenthLo[j + 8], 0.0, 0.0};
        for (int i = 0; i < 8; i++) rows.t[j][i] = v[i];
    }
    return rows;
}

alignas(64) constexpr libm_rows kSixteenths = libm_make_rows();

libm_pair libm_row(int j, int part) {
    libm_pair v;
    std::memcpy(&v, &kSixteenths.t[j][2 * part], sizeof v);
    return v;
}

// {sin r, cos r - 1} by their Taylor series on |r| <= pi/32 (and a hair beyond, as the
// rounding of k allows): the first terms left out are under 2^-55 of sin r and of
// cos r. Keeping cos r - 1 apart keeps its rounding small beside the 1.
[[gnu::always_inline]] inline libm_pair libm_sincos_poly(double r) {
    double r2 = r * r;
    libm_pair q = {r2, r2};
    libm_pair p = libm_pair{1.0 / 362880.0, 1.0 / 40320.0} * q + libm_pair{-1.0 / 5040.0, -1.0 / 720.0};
    p = p * q + libm_pair{1.0 / 120.0, 1.0 / 24.0};
    p = p * q + libm_pair{-1.0 / 6.0, -0.5};
    libm_pair v = libm_pair{r * r2, r2} * p;
    v[0] += r;
    return v;
}

// {sin x, cos x} = {sin, cos}(a + r) with a = k pi/16, by the sum formulas written as
// {sin a, cos a} + ({cos a, -sin a} sin r + ({sin a, cos a} (cos r - 1) + what the
// table leaves out)): the large term comes in last, so that only the small ones
// carry rounding, and the table's own rounding is made up for. `big` holds k mod 32
// in its low bits.
[[gnu::always_inline]] inline libm_pair libm_sincos_sum(double r, double big) {
    uint64_t bits;
    std::memcpy(&bits, &big, sizeof bits);
    int j = (int)(bits & 31);
    libm_pair sc = libm_sincos_poly(r);
    libm_pair sr = {sc[0], sc[0]}, cm = {sc[1], sc[1]};
    libm_pair a = libm_row(j, 0);
    return a + (libm_row(j, 1) * sr + (a * cm + libm_row(j, 2)));
}

[[gnu::always_inline]] inline libm_pair libm_sincos_near(double x) {
    double big = x * kSixteenOverPi + kRoundMagic;
    double k = big - kRoundMagic;
    return libm_sincos_sum((x - k * kPio16Hi) - k * kPio16Rest, big);
}

// From 2^5 on: three parts of pi/16 below 2^17, beyond that (and for infinities and
// NaNs) the library's double functions.
[[gnu::noinline, gnu::cold]] libm_pair libm_sincos_far(float x) {
    if (kPlainDoubles && libm_abs_bits(x) < kTrigHigh) {
        double big = x * kSixteenOverPi + kRoundMagic;
        double k = big - kRoundMagic;
        return libm_sincos_sum(((x - k * kPio16Hi) - k * kPio16Mid) - k * kPio16Lo, big);
    }
    return libm_pair{std::sin((double)x), std::cos((double)x)};
}

// |x| below pi/32, where k is 0: the polynomials alone, which is what the sum formulas
// give for k = 0 (every product with the row's 0 and 1 is exact).
constexpr uint32_t kTrigSmall = 0x3DC90FDAu;  // the float below pi/32

[[gnu::always_inline]] inline libm_pair libm_sincos_fast(float x, uint32_t a) {
    return a < kTrigSmall ? libm_pair{0.0, 1.0} + libm_sincos_poly(x) : libm_sincos_near(x);
}

// atan(j/64) for j = 0..64, the centres of the arctangent's reduction.
constexpr double kAtanCentre[65] = {
    0x0.0p+0, 0x1.fff555bbb729bp-7, 0x1.ffd55bba97625p-6, 0x1.7fb818430da2ap-5,
    0x1.ff55bb72cfdeap-5, 0x1.3f59f0e7c559dp-4, 0x1.7ee182602f10fp-4, 0x1.be39ebe6f07c3p-4,
    0x1.fd5ba9aac2f6ep-4, 0x1.1e1fafb043727p-3, 0x1.3d6eee8c6626cp-3, 0x1.5c9811e3ec26ap-3,
    0x1.7b97b4bce5b02p-3, 0x1.9a6a8e96c8626p-3, 0x1.b90d7529260a2p-3, 0x1.d77d5df205736p-3,
    0x1.f5b75f92c80ddp-3, 0x1.09dc597d86362p-2, 0x1.18bf5a30bf178p-2, 0x1.278372057ef46p-2,
    0x1.362773707ebccp-2, 0x1.44aa436c2af0ap-2, 0x1.530ad9951cd4ap-2, 0x1.614840309cfe2p-2,
    0x1.6f61941e4def1p-2, 0x1.7d5604b63b3f7p-2, 0x1.8b24d394a1b25p-2, 0x1.98cd5454d6b18p-2,
    0x1.a64eec3cc23fdp-2, 0x1.b3a911da65c6cp-2, 0x1.c0db4c94ec9f0p-2, 0x1.cde53432c1351p-2,
    0x1.dac670561bb4fp-2, 0x1.e77eb7f175a34p-2, 0x1.f40dd0b541418p-2, 0x1.0039c73c1a40cp-1,
    0x1.0657e94db30d0p-1, 0x1.0c6145b5b43dap-1, 0x1.1255d9bfbd2a9p-1, 0x1.1835a88be7c13p-1,
    0x1.1e00babdefeb4p-1, 0x1.23b71e2cc9e6ap-1, 0x1.2958e59308e31p-1, 0x1.2ee628406cbcap-1,
    0x1.345f01cce37bbp-1, 0x1.39c391cd4171ap-1, 0x1.3f13fb89e96f4p-1, 0x1.445065b795b56p-1,
    0x1.4978fa3269ee1p-1, 0x1.4e8de5bb6ec04p-1, 0x1.538f57b89061fp-1, 0x1.587d81f732fbbp-1,
    0x1.5d58987169b18p-1, 0x1.6220d115d7b8ep-1, 0x1.66d663923e087p-1, 0x1.6b798920b3d99p-1,
    0x1.700a7c5784634p-1, 0x1.748978fba8e0fp-1, 0x1.78f6bbd5d315ep-1, 0x1.7d528289fa093p-1,
    0x1.819d0b7158a4dp-1, 0x1.85d69576cc2c5p-1, 0x1.89ff5ff57f1f8p-1, 0x1.8e17aa99cc05ep-1,
    0x1.921fb54442d18p-1,
};
constexpr double kPio2 = 0x1.921fb54442d18p+0;
constexpr double kPi = 0x1.921fb54442d18p+1;

// atan z for z in [2^-60, 1]: atan z = atan c + atan((z - c) / (1 + z c)) with c the
// nearest 64th, so the series runs on |t| <= 1/128; three terms leave under 2^-44
// of it, well inside the halfway check's band. Adding kRoundMagic to 64 z puts the
// nearest integer j (0 to 64) in the low bits.
[[gnu::always_inline]] inline double libm_atan_unit(double z) {
    double big = z * 64.0 + kRoundMagic;
    uint64_t bits;
    std::memcpy(&bits, &big, sizeof bits);
    double c = (big - kRoundMagic) * 0.015625;
    double t = (z - c) / (1.0 + z * c);
    double t2 = t * t;
    double p = t2 * 0.2 - 1.0 / 3.0;
    return kAtanCentre[(uint32_t)bits] + (t + t * t2 * p);
}

// The smaller of |y| and |x| over the larger at least 2^-60 (so that the result, or
// its distance from pi/2 or pi, is not a float's subnormal). That leaves out zeros,
// infinities and NaNs too: their ratio is 0 or NaN.
[[gnu::always_inline]] inline bool libm_atan2_fast(float y, float x, double* out, bool check = true) {
    double dy = std::fabs((double)y), dx = std::fabs((double)x);
    bool steep = dy > dx;
    double z = steep ? dx / dy : dy / dx;
    if (!(z >= 0x1p-60)) return false;
    double a = libm_atan_unit(z);
    if (steep) a = kPio2 - a;
    if (x < 0.0f) a = kPi - a;
    if (y < 0.0f) a = -a;
    *out = a;
    return !check || !libm_near_half(a);
}

// The library's double function, out of line so that the fast path needs no frame.
[[gnu::noinline, gnu::cold]] float libm_atan2_slow(float y, float x) {
    return (float)std::atan2((double)y, (double)x);
}

}  // namespace

extern "C" {

float sinf(float x) {
    uint32_t a = libm_abs_bits(x);
    if (a == 0) return x;
    if (!kPlainDoubles || a >= kTrigNear) return (float)libm_sincos_far(x)[0];
    return (float)libm_sincos_fast(x, a)[0];
}

float cosf(float x) {
    uint32_t a = libm_abs_bits(x);
    if (a == 0) return 1.0f;
    if (!kPlainDoubles || a >= kTrigNear) return (float)libm_sincos_far(x)[1];
    return (float)libm_sincos_fast(x, a)[1];
}

float atan2f(float y, float x) {
    double a;
    if (kPlainDoubles && libm_atan2_fast(y, x, &a)) return (float)a;
    return libm_atan2_slow(y, x);
}

// Compilers join a sinf and a cosf of the same angle into one sincosf call.
void sincosf(float x, float* s, float* c) {
    uint32_t a = libm_abs_bits(x);
    if (a == 0) {  // a body that has never turned, such as every static one
        *s = x;
        *c = 1.0f;
        return;
    }
    libm_pair d = !kPlainDoubles || a >= kTrigNear ? libm_sincos_far(x) : libm_sincos_fast(x, a);
    libm_floats v = __builtin_convertvector(d, libm_floats);
    *s = v[0];
    *c = v[1];
}

}  // extern "C"

float ZB_Atan2fUnchecked(float y, float x) {
    double a;
    if (!kPlainDoubles || !libm_atan2_fast(y, x, &a, false)) return libm_atan2_slow(y, x);
    return (float)a;
}
