// Memory pool: heap blocks with bookkeeping, so that one block can be released by
// pointer and every block at once. The table is fixed; the blocks come from malloc.
#include <cstdlib>

#include "ZBlib.h"

ZB_AllocEntry zb_allocblock[ZB_NALLOC];
uint32_t zb_allocpos = 0;

void* ZB_MallocEx(uint32_t size, const char* file, uint32_t line) {
    if (zb_allocpos >= ZB_NALLOC) return nullptr;
    void* mem = malloc(size);
    // A null block is recorded like any other: the caller sees the heap's answer.
    zb_allocblock[zb_allocpos++] = {mem, size, file, line};
    return mem;
}

int ZB_Free(void* mem) {
    for (uint32_t i = 0; i < zb_allocpos; i++) {
        if (zb_allocblock[i].mem != mem) continue;
        free(mem);
        // Fill the hole with the last live entry: constant time, order not kept.
        zb_allocblock[i] = zb_allocblock[--zb_allocpos];
        return 1;
    }
    return 0;
}

void ZB_TotalFree() {
    for (uint32_t i = 0; i < zb_allocpos; i++) free(zb_allocblock[i].mem);
    zb_allocpos = 0;
}
