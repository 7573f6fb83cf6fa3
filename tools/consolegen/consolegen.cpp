// tumble-consolegen: packs the debug console's text-art font into its tile set and
// font sheet.
//
//   tumble-consolegen OUT.cpp console.txt
//
// The input has one block per glyph: "char CODE" followed by 6 rows of exactly 6
// characters, '#' for ink and '.' for background; and lines "mirror CODE BASE FLAGS"
// (FLAGS x, y or xy) that show CODE as BASE's tile mirrored. Lines starting with '%'
// and blank lines are ignored. Tile 0 is blank (a cell whose low 24 bits are zero is
// never drawn); the glyphs become tiles 1, 2, ... in code order, each a flag byte 0
// (index 0 transparent) and 36 indices, 1 for ink. The sheet has 32 x 9 cells: cell c
// is the tile of code c with its mirror bits (25 horizontal, 26 vertical), 0 where
// no glyph is given. The font must have exactly 86 glyphs, the console's 87 tiles.
// Any error names the file and line and fails the build.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

static const int kTile = 6;
static const int kSheetW = 32, kSheetH = 9;
static const int kCells = kSheetW * kSheetH;
static const int kGlyphs = 86;

struct Console {
    std::vector<std::string> glyph[256];  // rows; empty = not drawn
    uint32_t cell[kCells] = {};
};

static void fail(const std::string& file, int line, const std::string& what) {
    std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), line, what.c_str());
    std::exit(1);
}

static bool skippable(const std::string& s) {
    return s.empty() || s[0] == '%' || s.find_first_not_of(" \t\r") == std::string::npos;
}

struct Mirror {
    int code, base, line;
    uint32_t bits;
};

static void readglyph(std::ifstream& in, const std::string& file, int& line, std::vector<std::string>& rows) {
    std::string s;
    for (int r = 0; r < kTile; r++) {
        if (!std::getline(in, s)) fail(file, line, "file ends inside a glyph");
        line++;
        if (!s.empty() && s.back() == '\r') s.pop_back();
        if ((int)s.size() != kTile || s.find_first_not_of("#.") != std::string::npos)
            fail(file, line, "row must be exactly 6 of '#' and '.'");
        rows.push_back(s);
    }
}

static Console readconsole(const std::string& file, std::vector<Mirror>& mirrors) {
    std::ifstream in(file);
    if (!in) fail(file, 0, "cannot be read");
    Console con;
    std::string s;
    int line = 0;
    while (std::getline(in, s)) {
        line++;
        if (skippable(s)) continue;
        std::istringstream header(s);
        std::string word, flags;
        int code = -1, base = -1;
        header >> word >> code;
        if (code < 1 || code > 255 || code == 32) fail(file, line, "code must be 1..255, not the space");
        if (!con.glyph[code].empty()) fail(file, line, "code drawn twice");
        for (const Mirror& m : mirrors)
            if (m.code == code) fail(file, line, "code given twice");
        if (word == "char") {
            readglyph(in, file, line, con.glyph[code]);
        } else if (word == "mirror" && (header >> base >> flags) && base >= 1 && base <= 255 &&
                   (flags == "x" || flags == "y" || flags == "xy")) {
            uint32_t bits = (flags != "y" ? 1u << 25 : 0) | (flags != "x" ? 1u << 26 : 0);
            mirrors.push_back({code, base, line, bits});
        } else {
            fail(file, line, "expected \"char CODE\" or \"mirror CODE BASE x|y|xy\"");
        }
    }
    return con;
}

static bool emptycolumn(const std::vector<std::string>& rows, int c) {
    for (const std::string& r : rows)
        if (r[c] == '#') return false;
    return true;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tumble-consolegen OUT.cpp console.txt\n");
        return 2;
    }
    std::string file = argv[2];
    std::vector<Mirror> mirrors;
    Console con = readconsole(file, mirrors);

    std::vector<uint8_t> tiles(kTile * kTile + 1, 0);  // tile 0: blank
    int ntiles = 1;
    for (int c = 0; c < 256; c++) {
        if (con.glyph[c].empty()) continue;
        con.cell[c] = (uint32_t)ntiles++;
        tiles.push_back(0);
        for (const std::string& row : con.glyph[c])
            for (char p : row) tiles.push_back(p == '#' ? 1 : 0);
    }
    for (const Mirror& m : mirrors) {
        const std::vector<std::string>& rows = con.glyph[m.base];
        if (rows.empty()) fail(file, m.line, "mirror of a code that is not drawn");
        if ((m.bits & 1u << 25) && (!emptycolumn(rows, 0) || !emptycolumn(rows, kTile - 1)))
            fail(file, m.line, "a glyph mirrored horizontally must keep columns 0 and 5 empty");
        con.cell[m.code] = con.cell[m.base] | m.bits;
    }
    if (ntiles - 1 != kGlyphs)
        fail(file, 0, "the console font needs exactly " + std::to_string(kGlyphs) + " glyphs, not " +
                          std::to_string(ntiles - 1));

    std::string tmp = std::string(argv[1]) + ".tmp";
    FILE* out = std::fopen(tmp.c_str(), "w");
    if (!out) fail(argv[1], 0, "cannot be written");
    std::fprintf(out, "// Generated by tumble-consolegen from assets/console/console.txt; edit that instead.\n");
    std::fprintf(out, "#include \"assets.h\"\n\nconst uint8_t zb_debug_Tiles[%zu] = {", tiles.size());
    for (size_t i = 0; i < tiles.size(); i++)
        std::fprintf(out, "%s%d,", i % (kTile * kTile + 1) ? " " : "\n    ", tiles[i]);
    std::fprintf(out, "\n};\n\nconst uint32_t zb_debug_Map[%d] = {", kCells);
    for (int i = 0; i < kCells; i++) std::fprintf(out, "%s0x%08X,", i % 8 ? " " : "\n    ", con.cell[i]);
    std::fprintf(out, "\n};\n\n");
    std::fprintf(out, "const uint16_t zb_debug_Pal[2] = {0xF81F, 0xFFFF};\n\n");
    std::fprintf(out, "// Tile map, 8-bit pixels, %d x %d pixels of %d x %d tiles.\n", kSheetW * kTile,
                 kSheetH * kTile, kTile, kTile);
    std::fprintf(out, "const uint32_t zb_debug_Info[6] = {1, 1, %d, %d, %d, %d};\n\n", kSheetW * kTile,
                 kSheetH * kTile, kTile, kTile);
    std::fprintf(out, "const ZB_DebugDesc zb_debug = {zb_debug_Map, %d, zb_debug_Tiles, %zu, zb_debug_Pal, zb_debug_Info};\n",
                 kCells, tiles.size());
    if (std::fclose(out) != 0 || std::rename(tmp.c_str(), argv[1]) != 0) fail(argv[1], 0, "cannot be written");
    return 0;
}
