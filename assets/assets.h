// The program's embedded pictures (GIF files) and font tables.
#pragma once

#include <cstddef>
#include <cstdint>

struct ZB_EmbeddedFile {
    const uint8_t* data;
    size_t size;
};
