// Shots and clips of the window: Print Screen writes a PNG of the picture, Shift+Print
// Screen or F12 starts and stops a GIF clip (60 s at most), into the user's pictures
// folder as tumble-YYYYMMDD-HHMMSS.png or .gif. The keys stay here: the program never
// sees them.
#pragma once

#include <SDL.h>

#include <cstdint>

// The window's picture: `width` x `height` device pixels, RGB565.
struct SdlPicture {
    const uint16_t* pixels;
    int32_t width, height;
};

// Handles a capture key; true when the event was one (and is not to be passed on).
bool SdlCapture_Key(const SDL_KeyboardEvent& key, SDL_Window* window, SdlPicture picture);

// Adds the picture to the clip being recorded, if any; at the end of every refresh.
void SdlCapture_FrameEnd(SDL_Window* window, SdlPicture picture);

// Ends a clip still recording and writes it; when the window closes.
void SdlCapture_Stop(SDL_Window* window);
