// The windows of a program under test on an X server, found by the program's process
// id. libX11 is loaded at run time, so the suites link against nothing new, and its
// errors are ignored: a window can vanish between two requests (a program replacing
// its window, or closing), and Xlib's default answer to that would end the test
// binary and leave its children running.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct TestDisplay;

// A connection to `display` (":N"), or null when libX11 or the server is missing.
TestDisplay* TestX_Open(const std::string& display);
void TestX_Close(TestDisplay* x);

// The mapped, viewable top-level windows whose _NET_WM_PID is `pid`.
std::vector<unsigned long> TestX_WindowsOf(TestDisplay* x, pid_t pid);

// Waits until `pid` has exactly one viewable window and it has stayed the same for a
// moment: its id, or 0 when there was none after `seconds` or the process ended.
unsigned long TestX_WaitForWindow(TestDisplay* x, pid_t pid, int seconds);

// The window's client size; false when the window is gone.
bool TestX_Size(TestDisplay* x, unsigned long window, int* width, int* height);

// Sends WM_DELETE_WINDOW, as a window manager's close button does.
void TestX_RequestClose(TestDisplay* x, unsigned long window);

// The window's picture, one 0xRRGGBB value a pixel, row by row; false when it is gone.
bool TestX_Grab(TestDisplay* x, unsigned long window, std::vector<uint32_t>* rgb, int* width, int* height);

// Unmaps the window and maps it again, so that the program must repaint all of it.
void TestX_Remap(TestDisplay* x, unsigned long window);
