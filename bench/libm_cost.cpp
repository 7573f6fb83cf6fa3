// The program's own float math a call at a time (zblib/zb_libm.cpp) beside what it
// replaced, the double functions rounded to float. bench/callgrind runs this under
// callgrind and divides each function's count by its calls; libm-floor gives the C
// library's float functions on the same inputs.
//
// usage: libm-cost   (calls each function 100,000 times on angles spread over +-4, and
//                     atan2f on the sine and cosine of each, as Box2D's angles are)
#include <cmath>
#include <cstdio>

extern "C" void sincosf(float x, float* s, float* c);

// Outside any namespace, so that callgrind names them plainly.
[[gnu::noinline]] void reference_sincosf(float x, float* s, float* c) {
    *s = (float)std::sin((double)x);
    *c = (float)std::cos((double)x);
}
[[gnu::noinline]] float reference_sinf(float x) { return (float)std::sin((double)x); }
[[gnu::noinline]] float reference_cosf(float x) { return (float)std::cos((double)x); }
[[gnu::noinline]] float reference_atan2f(float y, float x) { return (float)std::atan2((double)y, (double)x); }

namespace {

// Through pointers, so that the compiler neither joins a sinf and a cosf nor works
// any of them out itself.
float (*volatile own_sinf)(float) = sinf;
float (*volatile own_cosf)(float) = cosf;
float (*volatile own_atan2f)(float, float) = atan2f;
void (*volatile own_sincosf)(float, float*, float*) = sincosf;

}  // namespace

int main() {
    const int kCalls = 100000;
    float sum = 0.0f;
    for (int i = 0; i < kCalls; i++) {
        float x = -4.0f + 8.0f * ((float)i + 0.5f) / (float)kCalls;
        float s, c, rs, rc;
        own_sincosf(x, &s, &c);
        reference_sincosf(x, &rs, &rc);
        sum += s + c + own_sinf(x) + own_cosf(x) + own_atan2f(s, c);
        sum -= rs + rc + reference_sinf(x) + reference_cosf(x) + reference_atan2f(rs, rc);
    }
    std::printf("%d %g\n", kCalls, (double)sum);  // 0: the same bits
    return sum == 0.0f ? 0 : 1;
}
