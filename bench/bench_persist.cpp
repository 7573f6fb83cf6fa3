// Keeping the full scene: an undo snapshot of the live scene and its restore, writing and reading it as a scene file, and decoding every
// embedded picture as start-up does.
#include <cstdlib>
#include <vector>

#include "app.h"
#include "assets.h"
#include "bench_support.h"

namespace {

struct Snapshot {
    int16_t gravity;
    int16_t nbox;
    std::vector<box_savetype> boxes;
    int16_t njoint;
    std::vector<joint_savetype> joints;
};

// The live scene as records.
void TakeSnapshot(Snapshot* s) {
    s->gravity = Box2D_Stuff.gravitysetting;
    s->nbox = (int16_t)nboxes;
    s->boxes.assign((size_t)nboxes, box_savetype{});
    SaveBoxes(s->boxes.data());
    s->njoint = njoints;
    s->joints.assign(njoints, joint_savetype{});
    SaveJoints(s->joints.data());
}

// Box2D keeps every new or moved proxy in a buffer that only a step empties, and each
// proxy destroyed searches it. Between two restores the program always steps (unless
// paused); a step of zero time empties the buffer the same way without moving anything.
void FlushBroadPhase(benchmark::State& state) {
    state.PauseTiming();
    Box2D_Stuff.world->Step(0.0f, 10, 10);
    state.ResumeTiming();
}

void Counters(benchmark::State& state) {
    state.counters["objects"] = (double)nboxes;
    state.counters["joints"] = (double)njoints;
}

// The history entry at the current position: the scene the history holds now.
uint16_t CurrentEntry() { return (uint16_t)(undo.pos >= 0 && undo.pos < UNDO_SIZE ? undo.pos : 0); }

void BM_Snapshot(benchmark::State& state) {
    Counters(state);
    uint16_t entry = CurrentEntry();
    for (auto _ : state) {
        if (!SaveUndo(entry)) {
            state.SkipWithError("no memory for the snapshot");
            break;
        }
    }
}
BENCHMARK(BM_Snapshot);

void BM_Restore(benchmark::State& state) {
    uint16_t entry = CurrentEntry();
    if (!SaveUndo(entry)) {
        state.SkipWithError("no memory for the snapshot");
        return;
    }
    for (auto _ : state) {
        Undo_Load((int16_t)entry);
        FlushBroadPhase(state);
    }
    Counters(state);
    if (nboxes != 200 || njoints != 100) state.SkipWithError("the restore lost part of the scene");
}
BENCHMARK(BM_Restore);

// The records into `save`, as the save page does before writing.
bool Capture() {
    Snapshot s;
    TakeSnapshot(&s);
    save.version = 1;
    save.gravitysetting = s.gravity;
    save.nbox = (uint16_t)s.nbox;
    save.njoint = (uint16_t)s.njoint;
    save.boxdata = (box_savetype*)calloc(s.boxes.size() + 1, sizeof(box_savetype));
    save.jointdata = (joint_savetype*)calloc(s.joints.size() + 1, sizeof(joint_savetype));
    if (!save.boxdata || !save.jointdata) return false;
    std::copy(s.boxes.begin(), s.boxes.end(), save.boxdata);
    std::copy(s.joints.begin(), s.joints.end(), save.jointdata);
    return true;
}

const char kFile[] = "Bench.scn";

// Records, file image and the write (a temporary file, flushed, renamed over the old).
void BM_SaveSceneFile(benchmark::State& state) {
    for (auto _ : state) {
        Save_Free(&save);
        if (!Capture() || !FatSave(kFile)) {
            state.SkipWithError("the scene could not be saved");
            break;
        }
    }
    Save_Free(&save);
    Counters(state);
}
BENCHMARK(BM_SaveSceneFile);

// Reading, checking and rebuilding the scene from the file.
void BM_LoadSceneFile(benchmark::State& state) {
    Save_Free(&save);
    if (!Capture() || !FatSave(kFile)) {
        state.SkipWithError("the scene could not be saved");
        return;
    }
    for (auto _ : state) {
        if (!FatLoad(kFile) ||
            !Save_RestoreScene(save.gravitysetting, save.nbox, save.boxdata, save.njoint, save.jointdata)) {
            state.SkipWithError("the scene file could not be loaded");
            break;
        }
        Save_Free(&save);
        FlushBroadPhase(state);
    }
    Save_Free(&save);
    Counters(state);
}
BENCHMARK(BM_LoadSceneFile);

const ZB_EmbeddedFile* const kPictures[] = {
    &asset_menu_bar, &asset_menu_tabicons, &asset_menu_move,      &asset_menu_plot,     &asset_menu_save,
    &asset_menu_play, &asset_menu_secondary, &asset_menu_scrollbar, &asset_menu_gravity, &asset_numbers,
    &asset_quit,      &asset_pin,            &asset_save_back,      &asset_save_buttons,  &asset_newfile,
};

void BM_DecodeAllPictures(benchmark::State& state) {
    for (auto _ : state) {
        for (const ZB_EmbeddedFile* f : kPictures) {
            ZB_Sprite* image = ZB_GifToSprite(f->data, f->size);
            if (!image) {
                state.SkipWithError("a picture did not decode");
                return;
            }
            ZB_DeleteSpriteImage(image);
        }
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)(sizeof kPictures / sizeof kPictures[0]));
}
BENCHMARK(BM_DecodeAllPictures);

}  // namespace

int main(int argc, char** argv) { return Bench_Main(argc, argv, "full_scene.replay"); }
