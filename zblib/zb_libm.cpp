// sinf, cosf and atan2f for the whole program, Box2D included: the double function
// rounded to float. The C libraries' own float versions round differently from each
// other (glibc's and the web build's musl disagree on about one value in a thousand),
// which would make a scene run differently in a browser than on the desktop. The
// double functions of both agree on every float tested, and so do these.
//
// Natively these definitions take the place of the C library's for every caller,
// Debian's shared libbox2d included (the program's own symbols come first).
#include <cmath>

extern "C" {

float sinf(float x) { return (float)std::sin((double)x); }
float cosf(float x) { return (float)std::cos((double)x); }
float atan2f(float y, float x) { return (float)std::atan2((double)y, (double)x); }

// Compilers join a sinf and a cosf of the same angle into one sincosf call.
void sincosf(float x, float* s, float* c) {
    *s = sinf(x);
    *c = cosf(x);
}

}  // extern "C"
