// The headless platform's own controls, used by tumble-replay and the tests.
//
// The clock is virtual: it starts at 1,000,000 ms and advances by 1 ms at every
// Platform_Sleep1 and at every Platform_PollEvent that finds the queue empty.
// The screen is an in-memory picture of the window's size.
#pragma once

#include <cstdint>

#include "platform.h"

// Chooses the screen size the shell sees (default 240 x 320). Call before start-up.
void Headless_SetScreenSize(int32_t width, int32_t height);

// Sets the directory Platform_DataDir returns (must end in '/').
void Headless_SetDataDir(const char* dir);

// Queues an input or close event; it is delivered by the next message pump.
void Headless_PushEvent(const PlatformEvent& event);

// Called by Platform_FrameEnd at the end of every refresh; null for none.
void Headless_SetFrameEndHook(void (*hook)());

// The window's picture as last presented (row length = window width).
const uint16_t* Headless_Screen(int32_t* width, int32_t* height);

// Delivers the pending repaint, if any, so that Headless_Screen shows it.
void Headless_DeliverRepaint();

// Resets clock, queue, window and hooks to their start-up state (for tests).
void Headless_Reset();

uint32_t Headless_SleepCount();  // 1 ms sleeps taken so far
uint32_t Headless_PollCount();   // polls that found the queue empty
