// The undo history: up to 100 whole snapshots of the scene in the records of the
// scene files. pos is the current snapshot, top the highest that redo may reach.
#include <cstdlib>
#include <cstring>

#include "app.h"

undo_type undo;

void Undo_Clear(uint16_t index) {
    undo_entry_type& e = undo.entry[index];
    free(e.boxdata);
    free(e.jointdata);
    e = {};
}

// The live scene as an entry; false, with nothing allocated, when the memory cannot
// be had.
static bool Capture(undo_entry_type* e) {
    box_savetype* boxdata;
    joint_savetype* jointdata;
    if (!Save_CaptureRecords(&boxdata, &jointdata)) return false;
    *e = {Box2D_Stuff.gravitysetting, (int16_t)nboxes, boxdata, (int16_t)njoints, jointdata};
    return true;
}

// The snapshot is taken before the old arrays go, so a failure keeps the entry whole.
int SaveUndo(uint16_t index) {
    undo_entry_type e;
    if (!Capture(&e)) return 0;
    Undo_Clear(index);
    undo.entry[index] = e;
    return 1;
}

void InitUndo() {
    for (uint16_t i = 0; i < UNDO_SIZE; i++) Undo_Clear(i);
    undo.pos = 0;
    undo.top = 0;
    SaveUndo(0);
}

// A snapshot of the live scene after the current one; a full list drops its oldest.
// The snapshot is taken first: when its memory cannot be had, the history stays
// exactly as it was.
void Undo_Save() {
    undo_entry_type e;
    if (!Capture(&e)) return;
    undo.pos += 1;
    if (undo.top < undo.pos) undo.top = undo.pos;
    if (undo.pos > UNDO_SIZE - 1) {
        Undo_Clear(0);
        memmove(&undo.entry[0], &undo.entry[1], (UNDO_SIZE - 1) * sizeof(undo_entry_type));
        undo.entry[UNDO_SIZE - 1] = {};
        undo.pos = UNDO_SIZE - 1;
        undo.top = UNDO_SIZE - 1;
    }
    Undo_Clear((uint16_t)undo.pos);
    undo.entry[undo.pos] = e;
}

// Restores entry index into the live scene; 0 (nothing touched) for an empty entry
// or one the scene check refuses.
static int Restore(int16_t index) {
    const undo_entry_type& e = undo.entry[index];
    if (!e.boxdata || !Save_CheckScene(e.nbox, e.boxdata, e.njoint, e.jointdata)) return 0;
    LoadBoxes(e.nbox, e.boxdata);
    LoadJoints(e.njoint, e.jointdata);
    Gui_SetGravity(e.gravitysetting);
    Save_PairRestoredBodies();
    return 1;
}

void Undo_Load(int16_t index) {
    if (index >= 0 && index < UNDO_SIZE) Restore(index);
}

void Undo_Undo() {
    if (undo.pos <= 0) return;
    // The present becomes the redo target; without memory for it, undo still steps
    // back, and redo returns to the latest recorded snapshot instead.
    if (undo.pos == undo.top) Undo_Save();
    undo.pos -= 1;
    if (!Restore(undo.pos)) undo.pos += 1;
}

void Undo_Redo() {
    if (undo.top <= undo.pos) return;
    undo.pos += 1;
    if (!Restore(undo.pos)) undo.pos -= 1;
}
