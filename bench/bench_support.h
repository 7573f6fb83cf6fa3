// Shared by the benchmark programs: running benchmarks inside the started program on
// the headless platform, after a replay script has built the scene they measure.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

// A file of bench/ by name.
std::string Bench_File(const char* name);

// Starts the whole program (AppMain) on the headless platform, runs the commands of
// `script` (a replay script of bench/, up to its "# built" line, or all of it without
// one; null for none) and then calls `body` between two refreshes, with the scene as
// that script left it. The program then ends as when its window is closed.
// Returns 0, or 1 when the script cannot be read.
int Bench_InProgram(const char* script, void (*body)());

// One pass of the main loop without the frame wait: tools, physics step, UpdateAll,
// then the composition that the refresh would do.
void Bench_FrameNoWait();

// The benchmarks' entry: the given script's scene, then every registered benchmark.
int Bench_Main(int argc, char** argv, const char* script);
