// Helpers the test suites share: starting a bare world, running programs and
// reading their files, snapshots of a directory, and writing and reading PNG pictures.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app.h"

// A fresh headless framework with a new world (the anchor and the ground) whose joint
// rows follow Box2D's destructions through `listener`; no menu, pages or history.
void Test_StartWorld(MyDestructionListener* listener);

// A fresh headless framework alone, as the frame loop's own suites start it: one
// screen, every layer reset, windows 1 and up empty, `backdrop` behind everything, 30
// frames a second, no frame counter, the window open. False when it did not open.
bool Test_StartFrameLoop(uint16_t backdrop);

// A w x h 16-bit sprite image of one colour that lasts as long as the suite. framed:
// with a frame of one transparent (0xF81F) pixel, so that the key-colour blit has
// something to skip; else opaque.
ZB_Sprite* Test_Image(uint16_t color, int16_t w, int16_t h, bool framed = false);

// One pass of the main loop as AppPass makes it, after the refresh's input update:
// the frame's drawings go, `dispatch` runs (the bar and the active tool, as AppPass
// runs them, or one tool alone), then the step while playing and the update. Every
// fixture that drives the program frame by frame does it through this.
void Test_Pass(const std::function<void()>& dispatch);

// Runs a shell command: its standard output, and its exit status in *status when given
// (-1 when it did not exit normally).
std::string Test_Shell(const std::string& command, int* status = nullptr);

// A file's bytes; empty when it cannot be read.
std::string Test_ReadFile(const std::string& path);

// Writes `bytes` as the whole file.
void Test_WriteFile(const std::string& path, const std::string& bytes);

// The lines of a text, without their line ends.
std::vector<std::string> Test_Lines(const std::string& text);

// Waits for a child: its exit status, 128 when a signal ended it, or -1 when it had not
// ended after `seconds` (it is then killed).
int Test_Wait(pid_t pid, int seconds);

// An X server of the test's own: Xvfb with one 1280 x 1024 screen, kept up while its
// clients come and go, on a display number no other server uses. Its messages go to
// `log`, *pid is its process. The display name (":N"), or "" when Xvfb is missing or
// has not told its number within `seconds`.
std::string Test_StartXvfb(pid_t* pid, const std::string& log, int seconds);

// Every entry of a directory by name: a regular file (or a link to one) with its
// bytes, anything else (a folder, a fifo, a device, a broken link) empty, so that an
// entry that comes or goes is seen without reading from a device or a pipe.
std::map<std::string, std::vector<uint8_t>> Test_Snapshot(const std::filesystem::path& dir);

// An animated GIF as a viewer shows it: every frame drawn over the ones before
// (transparent pixels keep what was there), as 0xRRGGBB pixels, with its delay in
// hundredths of a second.
struct TestClip {
    int width = 0, height = 0;
    std::vector<std::vector<uint32_t>> frames;
    std::vector<int> delays;
};

// Decodes a GIF file's bytes with giflib; false when giflib cannot read them.
bool Test_DecodeGif(const std::string& bytes, TestClip* clip);

// In a child just forked from the test process `parent`: the child gets `signal` when
// the test process ends, however it ends, so that no program under test outlives a
// test binary that died.
void Test_EndWithParent(int signal, pid_t parent);

// Writes `height` rows of `width` RGB565 pixels, `stride` pixels apart, as an 8-bit RGB
// PNG (each channel scaled to 0..255); a test failure when the file cannot be made.
void Test_WritePng(const char* path, const uint16_t* pixels, int width, int height, int stride);

// A PNG file read as 8-bit RGB, three bytes a pixel, row by row.
struct Test_Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
};
// False when the file cannot be read as a PNG.
bool Test_ReadPng(const std::filesystem::path& path, Test_Picture* picture);
