// Preview sheets. The mock screens place each sprite frame by its centre, as the
// framework does (top-left = centre - size / 2), with index 0 transparent.
#include "preview.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

// Draws on in-memory canvases of 0xRRGGBB pixels, then enlarges the result and writes it as a PNG.
// GG_Sheet lays the given pictures in one row, while GG_Mock loads a fixed set, composes two
// screens and cuts out the part asked for. Frames reach a canvas through Blit, directly or centred
// by Sprite. Later drawing covers earlier drawing, so the order of calls is the stacking order.
struct Canvas {
    int width, height;
    std::vector<uint32_t> rgb;
    Canvas(int w, int h, uint32_t c) : width(w), height(h), rgb(size_t(w) * h, c) {}
    void Put(int x, int y, uint32_t c)
    {
        // Pixels outside the canvas are dropped, so shapes may hang over an edge.
        if (x >= 0 && y >= 0 && x < width && y < height) rgb[size_t(y) * width + x] = c;
    }
    void Rect(int x1, int y1, int x2, int y2, uint32_t c)
    {
        // Both corners are included: 0, 0, 239, 319 fills 240 x 320 pixels.
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++) Put(x, y, c);
    }
    void Line(int x1, int y1, int x2, int y2, uint32_t c)
    {
        // One step per pixel of the longer axis. From (60, 170) to (145, 145) n is 85, and step 17
        // lands on (77, 165). When both ends coincide n is 0, and the max below avoids dividing by
        // it.
        int n = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
        for (int i = 0; i <= n; i++) Put(x1 + (x2 - x1) * i / std::max(n, 1), y1 + (y2 - y1) * i / std::max(n, 1), c);
    }
};

// Frame f of a picture with its top-left at (x, y); rows limited to y0..y1 of the frame.
void Blit(Canvas& canvas, const GG_Picture& p, int frame, int x, int y, int y0 = 0, int y1 = -1)
{
    if (y1 < 0) y1 = p.frameh - 1;
    for (int fy = y0; fy <= y1; fy++)
        for (int fx = 0; fx < p.framew; fx++) {
            // Frame 2 of height 24 starts at row 48. The frame number and y1 are not checked, so
            // they must lie within the picture.
            uint8_t i = p.pixels[size_t(frame * p.frameh + fy) * p.width + fx];
            if (i == 0 && p.colours[0] == GG_KEY) continue;
            // Subtracting y0 puts the first chosen row at y, however far down the frame it is.
            canvas.Put(x + fx, y + fy - y0, p.colours[i]);
        }
}

void Sprite(Canvas& canvas, const GG_Picture& p, int frame, int cx, int cy)
{
    // Halves round down: a width of 25 puts 12 pixels on each side of cx, a width of 24 puts 12
    // left and 11 right.
    Blit(canvas, p, frame, cx - p.framew / 2, cy - p.frameh / 2);
}

Canvas Magnify(const Canvas& c, int scale)
{
    Canvas big(c.width * scale, c.height * scale, 0);
    // At scale 3, output columns 3 to 5 all read source column 1.
    for (int y = 0; y < big.height; y++)
        for (int x = 0; x < big.width; x++) big.rgb[size_t(y) * big.width + x] = c.rgb[size_t(y / scale) * c.width + x / scale];
    return big;
}

// A miniature of a made-up scene: a few red and white blocks on black.
void FakeMiniature(Canvas& canvas, int x, int y, int seed)
{
    canvas.Rect(x, y, x + 39, y + 44, 0);
    canvas.Rect(x, y + 40, x + 39, y + 44, 0xF80000);
    for (int i = 0; i < 3 + seed; i++) {
        // The remainders keep blocks inside the miniature: they reach at most x + 35 and y + 38,
        // above the red strip at y + 40.
        int bx = x + (seed * 13 + i * 11) % 30, by = y + 8 + (seed * 7 + i * 9) % 28;
        canvas.Rect(bx, by, bx + 4 + i % 3, by + 3, i % 2 ? 0xF80000 : 0xFFFFFF);
    }
}

}  // namespace

bool GG_Sheet(const std::string& path, int scale, const std::vector<GG_Picture>& pictures)
{
    // Margins and gaps are 4 pixels: pictures of 10 x 20 and 30 x 12 need 4 + 14 + 34 = 52 by 28.
    int width = 4, height = 4;
    for (const GG_Picture& p : pictures) {
        width += p.width + 4;
        height = std::max(height, p.height + 8);
    }
    Canvas canvas(width, height, 0x707070);
    int x = 4;
    for (const GG_Picture& p : pictures) {
        for (int y = 0; y < p.height; y++)
            for (int px = 0; px < p.width; px++) {
                uint8_t i = p.pixels[size_t(y) * p.width + px];
                bool clear = i == 0 && p.colours[0] == GG_KEY;
                // In row 0, columns 0 and 1 are dark, 2 and 3 light; each row down shifts this one
                // pixel left.
                canvas.Put(x + px, 4 + y, clear ? (((px + y) / 2) % 2 ? 0xC0C0C0 : 0x909090) : p.colours[i]);
            }
        x += p.width + 4;
    }
    Canvas big = Magnify(canvas, scale);
    return GG_WritePng(path, big.width, big.height, big.rgb);
}

bool GG_Mock(const std::string& path, int scale, const std::string& sourcedir, int x0, int y0, int w, int h)
{
    // A name drawn below must be listed here, or pic[] would add an empty picture that draws
    // nothing.
    const char* names[] = {"menu_bar",    "menu_tabicons",  "menu_move",      "menu_plot",    "menu_save",
                           "menu_play",   "menu_secondary", "menu_scrollbar", "menu_gravity", "numbers",
                           "quit",        "pin",            "save_back",      "save_buttons", "newfile"};
    std::map<std::string, GG_Picture> pic;
    for (const char* name : names) {
        std::string error;
        if (!GG_Load(sourcedir + "/" + name + ".txt", &pic[name], &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
    }
    // Two screens 240 wide, with an 8-pixel strip between them that keeps this grey.
    Canvas screen(480 + 8, 320, 0x404040);

    // Left: the world at start, with objects, a rod and pins on every colour.
    screen.Rect(0, 0, 239, 319, 0);
    screen.Rect(30, 150, 90, 190, 0xF80000);
    screen.Rect(120, 120, 170, 170, 0xFFFFFF);
    screen.Rect(0, 262, 239, 271, 0xF80000);
    screen.Line(60, 170, 145, 145, 0xFFE000);
    screen.Rect(180, 200, 220, 230, 0xFFE000);
    for (auto [x, y] : {std::pair{60, 170}, {145, 145}, {200, 215}, {20, 60}, {125, 125}}) Sprite(screen, pic["pin"], 0, x, y);
    Sprite(screen, pic["quit"], 0, 227, 13);
    // The bar goes down before the controls that lie on it.
    Sprite(screen, pic["menu_bar"], 0, 120, 296);
    Sprite(screen, pic["menu_scrollbar"], 0, 154, 296);
    Sprite(screen, pic["menu_gravity"], 0, 154, 299);
    Sprite(screen, pic["numbers"], 6, 186, 308);
    Sprite(screen, pic["numbers"], 0, 194, 308);
    Sprite(screen, pic["menu_tabicons"], 3, 36, 308);
    Sprite(screen, pic["menu_tabicons"], 0, 12, 308);
    Sprite(screen, pic["menu_tabicons"], 5, 60, 308);
    int plotframes[] = {1, 2, 4, 6};
    for (int i = 0; i < 4; i++) Sprite(screen, pic["menu_plot"], plotframes[i], 12 + 24 * i, 284);
    Sprite(screen, pic["menu_play"], 0, 179, 284);
    Sprite(screen, pic["menu_play"], 2, 203, 284);
    Sprite(screen, pic["menu_play"], 3, 227, 284);
    Sprite(screen, pic["menu_secondary"], 2, 96, 308);

    // Right: the save page on its second page, tile in cell 0, a few miniatures.
    Canvas page(240, 320, 0);
    Blit(page, pic["save_back"], 0, 0, 0);
    Blit(page, pic["newfile"], 0, 8, 40);
    // Five cells a row, starting at 1 because newfile fills cell 0. Cell 7 is column 2, row 1, at
    // (100, 91).
    for (int c = 1; c < 8; c++) FakeMiniature(page, 8 + 46 * (c % 5), 40 + 51 * (c / 5), c);
    // Only rows 24 to 47 of the bar, filling the page's last 24 rows.
    Blit(page, pic["menu_bar"], 0, 0, 296, 24, 47);
    Sprite(page, pic["save_buttons"], 0, 90, 308);
    Sprite(page, pic["save_buttons"], 1, 150, 308);
    Sprite(page, pic["numbers"], 0, 176, 308);
    Sprite(page, pic["numbers"], 0, 184, 308);
    Sprite(page, pic["numbers"], 2, 192, 308);
    Sprite(page, pic["quit"], 0, 227, 13);
    // The page has its own canvas, so what hangs over its edge is cut off instead of spilling into
    // the strip.
    for (int y = 0; y < 320; y++)
        for (int x = 0; x < 240; x++) screen.Put(248 + x, y, page.rgb[size_t(y) * 240 + x]);

    // The part asked for, clipped to the two screens.
    x0 = std::clamp(x0, 0, screen.width - 1);
    y0 = std::clamp(y0, 0, screen.height - 1);
    // x0 is clamped first, so at least one column remains: x0 400 with w 488 gives 88.
    w = std::clamp(w, 1, screen.width - x0);
    h = std::clamp(h, 1, screen.height - y0);
    Canvas part(w, h, 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) part.Put(x, y, screen.rgb[size_t(y0 + y) * screen.width + x0 + x]);
    Canvas big = Magnify(part, scale);
    return GG_WritePng(path, big.width, big.height, big.rgb);
}
