// One tumble window per user and display. The first tumble listens on a unix socket in
// the user's runtime folder; a second one hands its scene (or nothing) over and ends,
// and the running window comes to the front and opens that scene.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

// What to do with a scene handed over: 1 when opened or refused for good, 0 to be
// asked again at a later frame (a save or load page is open).
typedef int (*SdlInstanceOpener)(const uint8_t* scene, size_t size);

// Before the window opens. Hands `scene` (size 0: no scene) to the window already
// running on this display and returns 1 once that window has taken it: the caller
// ends. Returns 0 when this process is to open a window of its own: there is no
// running window (this process then listens for later starts, whose scenes go to
// `opener`), it did not answer within a second, or single windows cannot be had here.
int SdlInstance_HandOver(const uint8_t* scene, size_t size, SdlInstanceOpener opener);

// At the end of every frame: answers the starts waiting, brings the window to the
// front for each and gives their scenes to the opener.
void SdlInstance_FrameEnd(SDL_Window* window);

// Stops listening and removes the socket, so the next start opens its own window.
void SdlInstance_Stop();
