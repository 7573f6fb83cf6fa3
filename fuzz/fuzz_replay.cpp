// The tumble-replay script parser with any script text.
#include <cstdio>

#include "replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* in = fmemopen((void*)data, size, "r");
    if (!in) return 0;
    ReplayScript script;
    std::string error;
    bool ok = Replay_ParseScript(in, &script, &error);
    fclose(in);
    // A refusal names its line; an accepted script holds only runnable commands.
    if (!ok && (error.empty() || error[0] < '0' || error[0] > '9')) abort();
    if (ok)
        for (const ReplayCommand& c : script.commands)
            if (c.op == REPLAY_FRAMES && c.frames < 1) abort();
    return 0;
}
