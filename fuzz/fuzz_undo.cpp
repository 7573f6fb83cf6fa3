// An undo snapshot restored into the live world, then 30 frames played.
// Input: s16 gravity, s16 object count, s16 joint count, one byte of steps, then the
// records' raw bytes (short input leaves the rest zero).
#include <cstring>

#include "fuzz_world.h"

static int16_t Get16(const uint8_t* p) { return (int16_t)(p[0] | p[1] << 8); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 7) return 0;
    Fuzz_StartProgram();

    undo_entry_type entry = {};
    entry.gravitysetting = Get16(data);
    entry.nbox = Get16(data + 2);
    entry.njoint = Get16(data + 4);
    uint8_t steps = data[6];
    data += 7;
    size -= 7;

    // Arrays as long as the counts say (a history entry's arrays always are), at
    // most the table sizes so that a wild count cannot ask for gigabytes.
    int32_t nbox = entry.nbox < 0 ? 0 : entry.nbox > 1000 ? 1000 : entry.nbox;
    int32_t njoint = entry.njoint < 0 ? 0 : entry.njoint > 1000 ? 1000 : entry.njoint;
    entry.nbox = (int16_t)nbox;
    entry.njoint = (int16_t)njoint;
    entry.boxdata = (box_savetype*)calloc((size_t)(nbox ? nbox : 1), sizeof(box_savetype));
    entry.jointdata = njoint ? (joint_savetype*)calloc((size_t)njoint, sizeof(joint_savetype)) : nullptr;
    size_t boxbytes = (size_t)nbox * sizeof(box_savetype);
    size_t n = size < boxbytes ? size : boxbytes;
    memcpy(entry.boxdata, data, n);
    data += n;
    size -= n;
    size_t jointbytes = (size_t)njoint * sizeof(joint_savetype);
    n = size < jointbytes ? size : jointbytes;
    if (n) memcpy(entry.jointdata, data, n);

    // The damaged snapshot sits one step back in a history of three; the steps byte
    // walks the history (bit set: undo, clear: redo), as the buttons do.
    InitUndo();
    Undo_Save();
    Undo_Save();
    Undo_Clear(1);
    undo.entry[1] = entry;
    for (int32_t k = 0; k < 4; k++) {
        if (steps >> k & 1) Undo_Undo();
        else Undo_Redo();
        FUZZ_CHECK(undo.pos >= 0 && undo.pos <= undo.top && undo.top < UNDO_SIZE);
        Fuzz_CheckScene();
    }
    Undo_Load((int16_t)(steps >> 4) - 4);
    Fuzz_CheckScene();
    Fuzz_Play(30);
    return 0;
}
