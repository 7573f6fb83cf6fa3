/*
 * Reads text line by line from a caller's stream, with the caller's `line` counter carried through
 * each read so that a failure, which ends the process, can name the place.
 */
#include "textart.h"

#include <cstdio>
#include <cstdlib>

void TextArt_Fail(const std::string& file, int line, const std::string& what) {
    std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), line, what.c_str());
    std::exit(1);
}

std::ifstream TextArt_Open(const std::string& file) {
    std::ifstream in(file);
    if (!in) TextArt_Fail(file, 0, "cannot be read");
    return in;
}

bool TextArt_NextLine(std::istream& in, int& line, std::string& s) {
    while (std::getline(in, s)) {
        line++;
        // '%' counts only in the first column; an indented one is returned as content.
        bool skipped = s.empty() || s[0] == '%' || s.find_first_not_of(" \t\r") == std::string::npos;
        if (!skipped) return true;
    }
    return false;
}

void TextArt_ReadRows(std::istream& in, const std::string& file, int& line, int height, int width,
                      std::vector<std::string>& rows) {
    std::string s;
    for (int r = 0; r < height; r++) {
        // `line` has not moved yet, so a short file is reported at the last line read.
        if (!std::getline(in, s)) TextArt_Fail(file, line, "file ends inside a glyph");
        line++;
        if (!s.empty() && s.back() == '\r') s.pop_back();
        if ((int)s.size() != width || s.find_first_not_of("#.") != std::string::npos)
            TextArt_Fail(file, line, "row must be exactly " + std::to_string(width) + " of '#' and '.'");
        rows.push_back(s);
    }
}
