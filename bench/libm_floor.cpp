// The floor of the physics' float math: the C library's own float sincosf and atan2f,
// which the program replaces with exact ones (zblib/zb_libm.cpp) and so does not link
// here. bench/callgrind runs this under callgrind and divides by the calls.
//
// usage: libm-floor   (calls each function 100,000 times on angles spread over +-4)
#include <cmath>
#include <cstdio>

extern "C" void sincosf(float x, float* s, float* c);

int main() {
    const int kCalls = 100000;
    float sum = 0.0f;
    for (int i = 0; i < kCalls; i++) {
        float x = -4.0f + 8.0f * (float)i / (float)kCalls;
        float s, c;
        sincosf(x, &s, &c);
        sum += s + c + atan2f(s, c);
    }
    std::printf("%d %g\n", kCalls, (double)sum);
    return 0;
}
