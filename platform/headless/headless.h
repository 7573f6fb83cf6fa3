// The headless platform's own controls, used by tumble-replay and the tests.
//
// The clock is virtual: it starts at 1,000,000 ms and advances by 1 ms at every
// Platform_Sleep1 and at every Platform_PollEvent that finds the queue empty;
// nothing else moves it. The screen is an in-memory picture of the window's size,
// changed only by the paint events of requested repaints.
#pragma once

#include <cstdint>

#include "platform.h"

// Chooses the screen size the shell sees (default 240 x 320). Call before start-up.
void Headless_SetScreenSize(int32_t width, int32_t height);

// Sets the directory Platform_DataDir returns ('/' is added when missing); null for none.
void Headless_SetDataDir(const char* dir);

// Queues an input or close event; it is delivered by the next message pump,
// before any pending repaint.
void Headless_PushEvent(const PlatformEvent& event);

// Called by Platform_FrameEnd at the end of every refresh; null for none.
void Headless_SetFrameEndHook(void (*hook)());

// The window's picture as last presented (row length = window width); null and
// 0 x 0 before a window has been opened; kept after the window closes.
const uint16_t* Headless_Screen(int32_t* width, int32_t* height);

// Delivers the pending repaints to the window procedure at once, so that
// Headless_Screen shows them. The clock does not move.
void Headless_DeliverRepaint();

// 1 while the window exists (opened and not yet closed).
int Headless_WindowOpen();

// Resets clock, counters, queue, window, screen size, data directory and hook
// to their start-up state (for tests).
void Headless_Reset();

uint32_t Headless_SleepCount();  // 1 ms sleeps taken so far
uint32_t Headless_PollCount();   // polls that found the queue empty
