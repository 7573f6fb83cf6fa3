// Clips: an animated GIF of the pictures a window shows, built in memory one frame at
// a time. The first frame is whole; every later one is the rectangle that changed,
// with the pixels that did not change left transparent, so a still scene costs a few
// bytes a frame. Colours are exact while a frame has at most 256 of them; past that
// the frame is quantised, keeping the colours of a steady area (the menu bar) exact so
// that it does not flicker. Each frame lasts until the next one is added, rounded to
// the GIF's hundredths so that the clip keeps the recorded time (33 ms frames give
// delays of 3 and 4). The clip loops.
//
//   Clip* clip = Clip_Start(240, 320, Clip_NoArea());
//   Clip_AddFrame(clip, picture, Platform_Ticks());     // once a frame
//   Clip_FinishFile(clip, end, "clip.gif", &error);     // or Clip_Finish for the bytes
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Clip;

// A rectangle of the picture, right and bottom exclusive.
struct ClipArea {
    int32_t left, top, right, bottom;
};

inline ClipArea Clip_NoArea() { return ClipArea{0, 0, 0, 0}; }

// A new clip of width x height pictures (RGB565, `width` pixels a row).
Clip* Clip_Start(int32_t width, int32_t height, ClipArea steady);

// Adds the picture shown from `ms` on (milliseconds of any clock that does not go
// back; the clip's time starts at the first frame). The picture is copied.
void Clip_AddFrame(Clip* clip, const uint16_t* picture, uint32_t ms);

// Frames added so far, and the milliseconds from the first frame to the last.
int32_t Clip_Frames(const Clip* clip);
uint32_t Clip_Elapsed(const Clip* clip);

// Ends the clip, its last frame shown until `end_ms`, and frees it: the GIF file's
// bytes (an empty clip is a one-frame black picture).
std::vector<uint8_t> Clip_Finish(Clip* clip, uint32_t end_ms);

// Clip_Finish, then the bytes written as `path` through Capture_WriteFile.
bool Clip_FinishFile(Clip* clip, uint32_t end_ms, const char* path, std::string* error);

// Frees a clip without writing it.
void Clip_Cancel(Clip* clip);
