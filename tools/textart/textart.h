// Reading the text-art files the font generators pack: glyph rows of '#' (ink) and
// '.' (background), comment lines starting with '%', and errors that name the file
// and line and stop the build.
#pragma once

#include <fstream>
#include <istream>
#include <string>
#include <vector>

// Prints "FILE:LINE: WHAT" and exits with status 1.
[[noreturn]] void TextArt_Fail(const std::string& file, int line, const std::string& what);

// The file opened for reading; fails when it cannot be read.
std::ifstream TextArt_Open(const std::string& file);

// Reads the next line that is not empty, white space only or a '%' comment into `s`;
// false at the end of the file. `line` counts every line read.
bool TextArt_NextLine(std::istream& in, int& line, std::string& s);

// Reads the next `height` lines as glyph rows of exactly `width` '#' and '.' (a
// trailing '\r' dropped) onto `rows`; `line` counts the lines read. A short file or a
// bad row fails.
void TextArt_ReadRows(std::istream& in, const std::string& file, int& line, int height, int width,
                      std::vector<std::string>& rows);
