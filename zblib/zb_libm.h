// The program's own float math (zb_libm.cpp) beyond the C library's names it defines.
#pragma once

// atan2f without the halfway check of its fast path: the fast value rounded to float
// wherever the fast path applies, the library's double function elsewhere. Only
// tools/libmcheck calls it, to see which inputs the check is there for.
float ZB_Atan2fUnchecked(float y, float x);
