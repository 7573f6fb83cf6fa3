// tumble-libmcheck: proves that the program's own sinf, cosf, sincosf and atan2f
// (zblib/zb_libm.cpp) give the same bits as the double function rounded to float,
// which is what they replace. Every float input for the one-argument functions; for
// atan2f every pair of a grid of 65,536 values spread over all bit patterns, plus
// pairs of special values, of equal and neighbouring magnitudes, and around the
// ratios where the fast path stops. All cores share the work.
//
// usage: tumble-libmcheck [--sample N] [--unchecked]
//   every input (about a minute on 15 cores), or with --sample about N inputs per
//   function spread the same way; --unchecked tries atan2f's fast path without its
//   halfway check (sine and cosine have none), to see which inputs it is there for.
// Prints one line per function; exits 1 when any input differs.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "zb_libm.h"

extern "C" void sincosf(float x, float* s, float* c);

namespace {

// The reference: what the functions were before they had a fast path.
float ref_sin(float x) { return (float)std::sin((double)x); }
float ref_cos(float x) { return (float)std::cos((double)x); }
float ref_atan2(float y, float x) { return (float)std::atan2((double)y, (double)x); }

float from_bits(uint32_t b) {
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

uint32_t to_bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

struct Tally {
    std::atomic<uint64_t> checked{0};
    std::atomic<uint64_t> differ{0};
    std::mutex lock;
    std::vector<std::string> first;  // the first few differences, for the report

    void Count(uint64_t n) { checked += n; }
    // args: the input bits, "0x%08x" or "0x%08x, 0x%08x"
    void Differ(const char* what, const char* args, float got, float want) {
        differ++;
        std::lock_guard<std::mutex> hold(lock);
        if (first.size() >= 8) return;
        char line[160];
        std::snprintf(line, sizeof line, "  %s(%s): 0x%08x, reference 0x%08x", what, args, to_bits(got),
                      to_bits(want));
        first.push_back(line);
    }
};

// Runs body(first, last) over [0, count) on every core, in chunks.
template <typename Body>
void parallel(uint64_t count, Body body) {
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    const uint64_t chunk = 1 << 16;
    std::atomic<uint64_t> next{0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; t++)
        pool.emplace_back([&] {
            for (;;) {
                uint64_t first = next.fetch_add(chunk);
                if (first >= count) return;
                body(first, std::min(count, first + chunk));
            }
        });
    for (auto& th : pool) th.join();
}

// The one-argument functions at one input.
void check_trig_at(Tally& sin_t, Tally& cos_t, Tally& both_t, uint32_t b) {
    float x = from_bits(b);
    float rs = ref_sin(x), rc = ref_cos(x);
    float s = sinf(x), c = cosf(x);
    float ss, cc;
    sincosf(x, &ss, &cc);
    if (to_bits(s) == to_bits(rs) && to_bits(c) == to_bits(rc) && to_bits(ss) == to_bits(rs) &&
        to_bits(cc) == to_bits(rc))
        return;
    char args[16];
    std::snprintf(args, sizeof args, "0x%08x", b);
    if (to_bits(s) != to_bits(rs)) sin_t.Differ("sinf", args, s, rs);
    if (to_bits(c) != to_bits(rc)) cos_t.Differ("cosf", args, c, rc);
    if (to_bits(ss) != to_bits(rs)) both_t.Differ("sincosf sine", args, ss, rs);
    if (to_bits(cc) != to_bits(rc)) both_t.Differ("sincosf cosine", args, cc, rc);
}

// Inputs whose sine or cosine lies within 3 units of the double's last place of a
// point halfway between two floats, and two more (4 and 25 units off) that a shorter
// series got wrong: a sample always takes them, as they are the first to go when the
// fast path loses accuracy.
constexpr uint32_t kHardTrig[] = {
    0x3c107fe6u, 0x3dcf5597u, 0x3ef3830fu, 0x42378db8u, 0x424790ceu,
    0x4371ade3u, 0x45a8abb3u, 0x46199998u, 0x3de26fd0u, 0x42d44528u,
};

// The one-argument functions, on the inputs i * stride for i < count, and when that
// is a sample, on the hard ones with both signs.
void check_trig(Tally& sin_t, Tally& cos_t, Tally& both_t, uint64_t stride) {
    uint64_t count = (uint64_t(1) << 32) / stride;
    parallel(count, [&](uint64_t first, uint64_t last) {
        for (uint64_t i = first; i < last; i++)
            check_trig_at(sin_t, cos_t, both_t, (uint32_t)(i * stride + (stride > 1 ? (i * 2654435761u) % stride : 0)));
        sin_t.Count(last - first);
        cos_t.Count(last - first);
        both_t.Count(last - first);
    });
    if (stride == 1) return;
    for (uint32_t b : kHardTrig)
        for (uint32_t sign : {0u, 0x80000000u}) check_trig_at(sin_t, cos_t, both_t, b | sign);
    uint64_t hard = 2 * std::size(kHardTrig);
    sin_t.Count(hard);
    cos_t.Count(hard);
    both_t.Count(hard);
}

// The arctangent under test: atan2f itself, or its fast path without the check.
float (*atan2_under_test)(float, float) = atan2f;

void check_pair(Tally& t, uint32_t yb, uint32_t xb) {
    float y = from_bits(yb), x = from_bits(xb);
    float got = atan2_under_test(y, x), want = ref_atan2(y, x);
    if (to_bits(got) == to_bits(want)) return;
    char args[32];
    std::snprintf(args, sizeof args, "0x%08x, 0x%08x", yb, xb);
    t.Differ("atan2f", args, got, want);
}

// Values every pair of which is checked, and each of which is checked against the grid.
std::vector<uint32_t> special_values() {
    std::vector<uint32_t> v = {
        0x00000000u, 0x00000001u, 0x00000002u, 0x007FFFFFu, 0x00800000u, 0x00800001u,
        0x3F800000u, 0x3F7FFFFFu, 0x3F800001u, 0x40490FDBu, 0x3FC90FDBu, 0x7F7FFFFFu,
        0x7F800000u, 0x7FC00000u, 0x7F800001u, 0x7FFFFFFFu, 0x1F800000u, 0x5F800000u,
        0x21800000u, 0x21800001u, 0x217FFFFFu, 0x1D800000u,
    };
    for (uint32_t e = 0; e < 255; e += 7) v.push_back(e << 23);
    size_t n = v.size();
    for (size_t i = 0; i < n; i++) v.push_back(v[i] | 0x80000000u);
    return v;
}

void check_atan2(Tally& t, uint64_t side) {
    // The grid: `side` values spread over all bit patterns, each nudged off the
    // round pattern by a different amount so that every low bit is exercised.
    std::vector<uint32_t> grid(side);
    uint64_t step = (uint64_t(1) << 32) / side;
    for (uint64_t i = 0; i < side; i++) grid[i] = (uint32_t)(i * step + (i * 2654435761u) % step);
    parallel(side * side, [&](uint64_t first, uint64_t last) {
        for (uint64_t i = first; i < last; i++) check_pair(t, grid[i / side], grid[i % side]);
        t.Count(last - first);
    });

    std::vector<uint32_t> special = special_values();
    for (uint32_t a : special)
        for (uint32_t b : special) check_pair(t, a, b);
    t.Count(special.size() * special.size());
    parallel(side, [&](uint64_t first, uint64_t last) {
        for (uint64_t i = first; i < last; i++) {
            uint32_t g = grid[i];
            for (uint32_t s : special) {
                check_pair(t, g, s);
                check_pair(t, s, g);
            }
            // Equal and neighbouring magnitudes in all four quadrants, and the ratios
            // on both sides of 2^-60 (61 binades apart) where the fast path stops.
            uint32_t m = g & 0x7FFFFFFFu;
            uint32_t near[] = {m, m + 1, m - 1, m + (61u << 23), m + (60u << 23), m + (61u << 23) - 1,
                               m + (61u << 23) + 1, m + (59u << 23)};
            for (uint32_t n : near)
                for (uint32_t signs = 0; signs < 4; signs++) {
                    uint32_t sy = (signs & 1) << 31, sx = (signs & 2) << 30;
                    check_pair(t, m | sy, n | sx);
                    check_pair(t, n | sy, m | sx);
                }
        }
        t.Count((last - first) * (2 * special.size() + 64));
    });
}

bool report(const char* name, Tally& t) {
    std::printf("%-8s %llu inputs, %llu differ\n", name, (unsigned long long)t.checked.load(),
                (unsigned long long)t.differ.load());
    for (auto& line : t.first) std::printf("%s\n", line.c_str());
    return t.differ == 0;
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t sample = 0;  // 0: every input
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--unchecked") == 0) {
            atan2_under_test = ZB_Atan2fUnchecked;
        } else if (std::strcmp(argv[i], "--sample") == 0 && i + 1 < argc) {
            sample = std::strtoull(argv[++i], nullptr, 10);
            if (sample < 1024 || sample > (uint64_t(1) << 32)) {
                std::fprintf(stderr, "tumble-libmcheck: --sample wants 1024 to 4294967296\n");
                return 2;
            }
        } else {
            std::fprintf(stderr, "usage: tumble-libmcheck [--sample N] [--unchecked]\n");
            return 2;
        }
    }
    uint64_t stride = sample ? (uint64_t(1) << 32) / sample : 1;
    uint64_t side = sample ? std::max<uint64_t>(32, (uint64_t)std::sqrt((double)sample)) : 65536;
    side = uint64_t(1) << (63 - __builtin_clzll(side));  // a power of two divides 2^32

    Tally sin_t, cos_t, both_t, atan2_t;
    check_trig(sin_t, cos_t, both_t, stride);
    check_atan2(atan2_t, side);
    bool same = report("sinf", sin_t);
    same = report("cosf", cos_t) && same;
    same = report("sincosf", both_t) && same;
    same = report(atan2_under_test == atan2f ? "atan2f" : "atan2f, no halfway check", atan2_t) && same;
    return same ? 0 : 1;
}
