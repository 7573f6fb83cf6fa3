// What a replay counts: the world's objects and joints by kind.
#include "app.h"
#include "replay.h"

void Replay_WriteCensus(FILE* out) {
    int32_t objects[KIND_COUNT] = {};
    for (int32_t p = 1; p < nboxes; p++) {  // position 0 is the anchor
        const box_type& object = boxes[boxindex[p]];
        if (object.state == 1 && object.kind < KIND_COUNT) objects[object.kind]++;
    }
    for (int32_t k = 0; k < KIND_COUNT; k++)
        if (objects[k] > 0) fprintf(out, "%s %d\n", object_kinds[k]->name, objects[k]);

    int32_t joined[JOINT_KIND_COUNT] = {};
    for (int r = 0; r < njoints; r++)
        if (joints[r].state == 1 && joints[r].kind < JOINT_KIND_COUNT) joined[joints[r].kind]++;
    for (int32_t k = 0; k < JOINT_KIND_COUNT; k++)
        if (joined[k] > 0) fprintf(out, "%s %d\n", joint_kinds[k]->name, joined[k]);

    // Objects by material, once one of them is not wood (a wood scene counts as ever).
    int32_t made[SAVE_NMATERIALS] = {};
    for (int32_t p = 1; p < nboxes; p++) {
        const box_type& object = boxes[boxindex[p]];
        if (object.state == 1 && object.material < SAVE_NMATERIALS) made[object.material]++;
    }
    if (made[SAVE_RUBBER] + made[SAVE_ICE] + made[SAVE_METAL] == 0) return;
    for (int32_t m = 0; m < SAVE_NMATERIALS; m++)
        if (made[m] > 0) fprintf(out, "%s %d\n", materials[m].name, made[m]);
}
