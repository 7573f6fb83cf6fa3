// Start and end of the SDL platform, for the tumble process entry.
#pragma once

#include <cstddef>

enum SdlStartResult {
    SDL_START_OK = 0,
    SDL_START_FAILED = 1,      // no display, or the recording file cannot be written
    SDL_START_BADCONFIG = 2,   // TUMBLE_SCREEN or TUMBLE_SCALE is not understood
};

// Reads TUMBLE_SCREEN, TUMBLE_SCALE and TUMBLE_RECORD and starts SDL's video.
// On failure, message holds one line saying what is wrong.
SdlStartResult SdlPlatform_Start(char* message, size_t size);

// Closes the window if it is still open, finishes the recording and stops SDL.
void SdlPlatform_Stop();
