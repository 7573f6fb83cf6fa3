// A signed 128-bit integer in two 64-bit words, for the line clip's far-off case.
// Compilers for 32-bit targets (armhf) have no __int128, so every architecture uses
// this one and clips the same way. Only what the clip needs: + - * / >> and
// comparisons, wrapping modulo 2^128 like the built-in type; / truncates toward zero.
#pragma once

#include <cstdint>

struct zb_int128 {
    uint64_t lo = 0, hi = 0;

    zb_int128() = default;
    zb_int128(int64_t v) : lo((uint64_t)v), hi(v < 0 ? ~0ull : 0) {}
    explicit operator int32_t() const { return (int32_t)lo; }
    bool negative() const { return (int64_t)hi < 0; }
};

inline zb_int128 zb_make128(uint64_t hi, uint64_t lo) {
    zb_int128 r;
    r.hi = hi, r.lo = lo;
    return r;
}

inline zb_int128 operator+(zb_int128 a, zb_int128 b) {
    uint64_t lo = a.lo + b.lo;
    return zb_make128(a.hi + b.hi + (lo < a.lo), lo);
}

inline zb_int128 operator-(zb_int128 a) { return zb_make128(~a.hi, ~a.lo) + zb_int128(1); }
inline zb_int128 operator-(zb_int128 a, zb_int128 b) { return a + -b; }

// The full 128-bit product of two 64-bit words, from 32-bit halves.
inline zb_int128 zb_mul64(uint64_t a, uint64_t b) {
    uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    uint64_t low = a0 * b0, mid1 = a1 * b0, mid2 = a0 * b1, high = a1 * b1;
    uint64_t mid = (low >> 32) + (mid1 & 0xFFFFFFFFu) + (mid2 & 0xFFFFFFFFu);
    return zb_make128(high + (mid1 >> 32) + (mid2 >> 32) + (mid >> 32), (mid << 32) | (low & 0xFFFFFFFFu));
}

inline zb_int128 operator*(zb_int128 a, zb_int128 b) {
    zb_int128 r = zb_mul64(a.lo, b.lo);
    r.hi += a.lo * b.hi + a.hi * b.lo;
    return r;
}

// Arithmetic shift right by 0..127 bits.
inline zb_int128 operator>>(zb_int128 a, int n) {
    uint64_t fill = a.negative() ? ~0ull : 0;
    if (n == 0) return a;
    if (n >= 64) return zb_make128(fill, n == 64 ? a.hi : (uint64_t)((int64_t)a.hi >> (n - 64)));
    return zb_make128((uint64_t)((int64_t)a.hi >> n), (a.lo >> n) | (a.hi << (64 - n)));
}

inline bool operator==(zb_int128 a, zb_int128 b) { return a.hi == b.hi && a.lo == b.lo; }
inline bool operator<(zb_int128 a, zb_int128 b) {
    return a.hi != b.hi ? (int64_t)a.hi < (int64_t)b.hi : a.lo < b.lo;
}
inline bool operator>(zb_int128 a, zb_int128 b) { return b < a; }
inline bool operator>=(zb_int128 a, zb_int128 b) { return !(a < b); }

// Quotient truncated toward zero, by shift and subtract on the magnitudes; a zero
// divisor gives 0 (the clip never divides by zero).
inline zb_int128 operator/(zb_int128 a, zb_int128 b) {
    bool negate = a.negative() != b.negative();
    zb_int128 n = a.negative() ? -a : a, d = b.negative() ? -b : b, q, r;
    if (d == zb_int128(0)) return q;
    for (int bit = 127; bit >= 0; bit--) {
        r = zb_make128((r.hi << 1) | (r.lo >> 63), (r.lo << 1) | ((bit >= 64 ? n.hi >> (bit - 64) : n.lo >> bit) & 1));
        // The clip's magnitudes stay far below 2^126, so r never reaches the sign bit.
        if (!(r < d)) {
            r = r - d;
            if (bit >= 64)
                q.hi |= 1ull << (bit - 64);
            else
                q.lo |= 1ull << bit;
        }
    }
    return negate ? -q : q;
}
