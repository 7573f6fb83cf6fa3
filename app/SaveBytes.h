// Little-endian fields of the scene files, and a reader that walks an image field by
// field and marks it damaged at the first read past its end.
#pragma once

#include <cstdint>
#include <cstring>

inline void Put16(uint8_t* p, uint16_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

inline void Put32(uint8_t* p, uint32_t v) {
    for (int k = 0; k < 4; k++) p[k] = (uint8_t)(v >> (8 * k));
}

inline void PutFloat(uint8_t* p, float f) {
    uint32_t v;
    memcpy(&v, &f, 4);
    Put32(p, v);
}

inline uint16_t Get16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }

inline uint32_t Get32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

inline float GetFloat(const uint8_t* p) {
    uint32_t v = Get32(p);
    float f;
    memcpy(&f, &v, 4);
    return f;
}

struct fat_reader {
    const uint8_t* p;
    size_t left;
    bool ok;
};

inline const uint8_t* Take(fat_reader* r, size_t n) {
    if (!r->ok || r->left < n) {
        r->ok = false;
        return nullptr;
    }
    const uint8_t* at = r->p;
    r->p += n;
    r->left -= n;
    return at;
}

inline uint16_t Take16(fat_reader* r) {
    const uint8_t* p = Take(r, 2);
    return p ? Get16(p) : 0;
}

// The miniature of an image: 1800 pixels, 40 a row.
void Save_TakeMini(fat_reader* r, uint16_t* mini);
