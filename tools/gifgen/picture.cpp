// Reading a picture source. A source is either pixel art (one character per pixel,
// frames one under another) or a short drawing description; both start with the
// picture line and the palette legend:
//
//   picture NAME WIDTH HEIGHT [FRAMEWIDTH FRAMEHEIGHT]
//   colour C RRGGBB            one line per palette character; FF00FF is transparent
//   pixels                     then HEIGHT rows of WIDTH characters (blank lines and
//                              lines starting with # are skipped)
// or drawing commands, applied in order (coordinates inclusive):
//   fill C | rect X1 Y1 X2 Y2 C | outline X1 Y1 X2 Y2 C
//   checker X1 Y1 X2 Y2 C1 C2 N      squares of N pixels
//   stripes X1 Y1 X2 Y2 C1 C2 N      diagonal bands N pixels wide
//   grid X Y W H DX DY NX NY C [F]   outlines of NX x NY boxes W x H, DX, DY apart,
//                                    filled with F when given
//   glyph C                          then rows of # (ink) and . (paper), ended by a blank line
//   text X Y C SCALE WORDS...        glyphs side by side, one column apart, scaled
#include "picture.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace {

struct Glyph {
    int width = 0;
    std::vector<std::string> rows;
};

struct Parser {
    std::string path;
    int line = 0;
    std::string error;
    GG_Picture* pic = nullptr;
    std::map<char, uint8_t> index;       // palette character -> palette index
    std::map<char, Glyph> glyphs;

    bool Fail(const std::string& what)
    {
        error = path + ":" + std::to_string(line) + ": " + what;
        return false;
    }
    void Put(int x, int y, uint8_t c)
    {
        if (x >= 0 && y >= 0 && x < pic->width && y < pic->height) pic->pixels[size_t(y) * pic->width + x] = c;
    }
    bool Colour(const std::string& name, uint8_t* out)
    {
        if (name.size() != 1 || !index.count(name[0])) return Fail("unknown colour '" + name + "'");
        *out = index[name[0]];
        return true;
    }
};

// RGB565 value of an 8-bit-per-channel colour, as the loader converts it.
uint16_t To565(uint32_t c)
{
    return uint16_t((((c >> 16) & 0xFF) >> 3) << 11 | (((c >> 8) & 0xFF) >> 2) << 5 | (c & 0xFF) >> 3);
}

bool IsHex(const std::string& text)
{
    return text.size() == 6 && text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

bool AddColour(Parser& p, std::istringstream& in)
{
    std::string ch, hex;
    in >> ch >> hex;
    if (ch.size() != 1 || ch[0] == '#' || !IsHex(hex)) return p.Fail("expected: colour C RRGGBB");
    if (p.index.count(ch[0])) return p.Fail("colour '" + ch + "' given twice");
    uint32_t rgb = uint32_t(std::stoul(hex, nullptr, 16));
    std::vector<uint32_t>& colours = p.pic->colours;
    if (rgb == GG_KEY) {
        if (colours[0] == GG_KEY) return p.Fail("two transparent colours");
        colours[0] = rgb;
        p.index[ch[0]] = 0;
        return true;
    }
    if (To565(rgb) == 0xF81F) return p.Fail("colour " + hex + " would read as the transparent key");
    if (colours.size() >= 256) return p.Fail("more than 255 colours");
    p.index[ch[0]] = uint8_t(colours.size());
    colours.push_back(rgb);
    return true;
}

bool ReadPixels(Parser& p, std::ifstream& file)
{
    std::string row;
    int y = 0;
    while (y < p.pic->height && std::getline(file, row)) {
        p.line++;
        if (row.empty() || row[0] == '#') continue;
        if (int(row.size()) != p.pic->width) return p.Fail("row is " + std::to_string(row.size()) + " wide, not " + std::to_string(p.pic->width));
        for (int x = 0; x < p.pic->width; x++) {
            auto it = p.index.find(row[x]);
            if (it == p.index.end()) return p.Fail(std::string("unknown colour '") + row[x] + "'");
            p.Put(x, y, it->second);
        }
        y++;
    }
    if (y < p.pic->height) return p.Fail("only " + std::to_string(y) + " of " + std::to_string(p.pic->height) + " rows");
    return true;
}

bool ReadGlyph(Parser& p, std::istringstream& in, std::ifstream& file)
{
    std::string ch;
    in >> ch;
    if (ch.size() != 1) return p.Fail("expected: glyph C");
    Glyph g;
    std::string row;
    while (std::getline(file, row)) {
        p.line++;
        if (row.empty()) break;
        if (g.width && int(row.size()) != g.width) return p.Fail("glyph rows differ in width");
        g.width = int(row.size());
        g.rows.push_back(row);
    }
    p.glyphs[ch[0]] = g;
    return true;
}

bool DrawText(Parser& p, std::istringstream& in)
{
    int x, y, scale;
    std::string colour;
    in >> x >> y >> colour >> scale;
    uint8_t c;
    if (!in || scale < 1) return p.Fail("expected: text X Y C SCALE WORDS...");
    if (!p.Colour(colour, &c)) return false;
    std::string words;
    std::getline(in, words);
    size_t start = words.find_first_not_of(' ');
    if (start == std::string::npos) return p.Fail("text without words");
    int space = p.glyphs.count(' ') ? p.glyphs[' '].width : 3;
    for (char ch : words.substr(start)) {
        if (ch == ' ' && !p.glyphs.count(' ')) { x += (space + 1) * scale; continue; }
        if (!p.glyphs.count(ch)) return p.Fail(std::string("no glyph for '") + ch + "'");
        const Glyph& g = p.glyphs[ch];
        for (size_t gy = 0; gy < g.rows.size(); gy++)
            for (int gx = 0; gx < g.width; gx++)
                if (g.rows[gy][gx] == '#')
                    for (int sy = 0; sy < scale; sy++)
                        for (int sx = 0; sx < scale; sx++) p.Put(x + gx * scale + sx, y + int(gy) * scale + sy, c);
        x += (g.width + 1) * scale;
    }
    return true;
}

bool Draw(Parser& p, const std::string& command, std::istringstream& in)
{
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0, n = 0;
    std::string a, b;
    uint8_t ca = 0, cb = 0;
    if (command == "fill") {
        in >> a;
        if (!p.Colour(a, &ca)) return false;
        std::fill(p.pic->pixels.begin(), p.pic->pixels.end(), ca);
    } else if (command == "rect" || command == "outline") {
        in >> x1 >> y1 >> x2 >> y2 >> a;
        if (!in) return p.Fail("expected: " + command + " X1 Y1 X2 Y2 C");
        if (!p.Colour(a, &ca)) return false;
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++)
                if (command == "rect" || x == x1 || x == x2 || y == y1 || y == y2) p.Put(x, y, ca);
    } else if (command == "checker" || command == "stripes") {
        in >> x1 >> y1 >> x2 >> y2 >> a >> b >> n;
        if (!in || n < 1) return p.Fail("expected: " + command + " X1 Y1 X2 Y2 C1 C2 N");
        if (!p.Colour(a, &ca) || !p.Colour(b, &cb)) return false;
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++) {
                bool first = command == "checker" ? ((x / n + y / n) % 2 == 0) : ((x + y) / n % 2 == 0);
                p.Put(x, y, first ? ca : cb);
            }
    } else if (command == "grid") {
        int w, h, dx, dy, nx, ny;
        in >> x1 >> y1 >> w >> h >> dx >> dy >> nx >> ny >> a;
        if (!in) return p.Fail("expected: grid X Y W H DX DY NX NY C [FILL]");
        if (!p.Colour(a, &ca)) return false;
        bool filled = bool(in >> b);
        if (filled && !p.Colour(b, &cb)) return false;
        for (int j = 0; j < ny; j++)
            for (int i = 0; i < nx; i++) {
                int left = x1 + i * dx, top = y1 + j * dy;
                for (int y = top; y < top + h; y++)
                    for (int x = left; x < left + w; x++) {
                        bool edge = x == left || x == left + w - 1 || y == top || y == top + h - 1;
                        if (edge || filled) p.Put(x, y, edge ? ca : cb);
                    }
            }
    } else if (command == "text") {
        return DrawText(p, in);
    } else {
        return p.Fail("unknown command '" + command + "'");
    }
    return true;
}

}  // namespace

bool GG_Load(const std::string& path, GG_Picture* picture, std::string* error)
{
    Parser p;
    p.path = path;
    p.pic = picture;
    *picture = GG_Picture();
    std::ifstream file(path);
    if (!file) {
        *error = path + ": cannot be read";
        return false;
    }
    bool ok = true;
    std::string text;
    while (ok && std::getline(file, text)) {
        p.line++;
        std::istringstream in(text);
        std::string command;
        if (!(in >> command) || command[0] == '#') continue;
        if (command == "picture") {
            in >> picture->name >> picture->width >> picture->height;
            if (!(in >> picture->framew >> picture->frameh)) {
                picture->framew = picture->width;
                picture->frameh = picture->height;
            }
            if (picture->name.empty() || picture->width < 1 || picture->height < 1 || picture->width > 4096 ||
                picture->height > 4096 || picture->framew != picture->width || picture->frameh < 1 ||
                picture->height % picture->frameh != 0)
                ok = p.Fail("expected: picture NAME W H [W FRAMEHEIGHT], frames stacked vertically");
            else {
                // Index 0 is the transparent key's. Mirrored sprites treat it as clear even
                // in opaque pictures, so there it stays an entry no pixel uses.
                picture->pixels.assign(size_t(picture->width) * picture->height, 0);
                picture->colours.assign(1, 0x000000);
            }
        } else if (picture->width == 0) {
            ok = p.Fail("the picture line comes first");
        } else if (command == "colour") {
            ok = AddColour(p, in);
        } else if (command == "pixels") {
            ok = ReadPixels(p, file);
        } else if (command == "glyph") {
            ok = ReadGlyph(p, in, file);
        } else {
            ok = Draw(p, command, in);
        }
    }
    if (ok && picture->width == 0) ok = p.Fail("no picture line");
    bool keyed = ok && picture->colours[0] == GG_KEY;
    if (ok && !keyed && std::count(picture->pixels.begin(), picture->pixels.end(), 0) > 0)
        ok = p.Fail("pixels left undrawn in a picture without the transparent colour");
    if (!ok) *error = p.error;
    return ok;
}
