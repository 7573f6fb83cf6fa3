// tumble-replay: the whole program on the headless platform, driven by a script.
//
// A script is parsed whole before anything runs; its commands then run between
// refreshes, from the frame-end hook of the headless platform.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform.h"

enum ReplayOp {
    REPLAY_EVENT,   // queue an input event for the next message pump
    REPLAY_FRAMES,  // let N refreshes run
    REPLAY_SHOT,    // write the screen as a PNG
    REPLAY_GIF,     // record the next N refreshes as an animated GIF
    REPLAY_DUMP,    // write the scene state
    REPLAY_CENSUS,  // write what the world holds, by kind
    REPLAY_TOOL,    // choose a tool as a tap on its button does
    REPLAY_QUIT,    // close the window
    REPLAY_SPEED,   // set the world's speed, as the speed button does
    REPLAY_STEP,    // one step, as the step button does
    REPLAY_MATERIAL,  // choose the material of the objects plotted next
};

struct ReplayCommand {
    int32_t line;         // 1-based line of the script, for messages
    ReplayOp op;
    PlatformEvent event;  // REPLAY_EVENT
    int64_t frames;       // REPLAY_FRAMES, REPLAY_GIF: at least 1
    std::string file;     // REPLAY_SHOT, REPLAY_GIF, REPLAY_DUMP, REPLAY_CENSUS ("-" = standard output)
    uint8_t tool;         // REPLAY_TOOL: the tool's id
    uint8_t speed;        // REPLAY_SPEED: TIME_*
    uint8_t material;     // REPLAY_MATERIAL: SAVE_WOOD ...
};

struct ReplayScript {
    int32_t width = 240, height = 320;  // screen profile
    std::string dir;                     // scene directory; empty = a fresh temporary one
    std::string scene;                   // scene file to start with, as `tumble FILE`; empty = none
    int32_t scene_line = 0;              // its line, for the message when it is refused
    std::vector<ReplayCommand> commands;
};

// Parses a whole script. On failure returns false with error = "LINE: what is wrong".
bool Replay_ParseScript(FILE* in, ReplayScript* script, std::string* error);
