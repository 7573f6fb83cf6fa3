// Showing the device picture in the SDL window: through a GPU renderer where the
// machine has a real GPU, else by scaling into the window's own surface, and only
// the part of the picture that changed.
#pragma once

#include <SDL.h>

#include <cstdint>

// The flags the window needs for the way it will be shown. Decides that way once:
// a probe of OpenGL tells a real GPU from a software rasterizer.
Uint32 SdlPresent_WindowFlags();

// Starts showing `picture` (width x height device pixels, kept by the caller) in
// `window`, and shows it whole. False, with SDL's error set, when it cannot.
bool SdlPresent_Open(SDL_Window* window, const uint16_t* picture, int32_t width, int32_t height);

void SdlPresent_Close();

// Shows the part x, y, w, h of the picture (device pixels), which has changed.
void SdlPresent_Area(const SDL_Rect& area);

// Shows the whole picture and the letterbox again: the window was exposed, resized or
// restored.
void SdlPresent_All();

// The window's size in output pixels, and the device screen's place in it: a whole
// factor, centred.
void SdlPresent_OutputSize(int* width, int* height);
SDL_Rect SdlPresent_Viewport(int* factor);
