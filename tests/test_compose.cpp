// Composition of a whole frame: layers with their vector objects and sprites at mixed
// priorities, checked pixel by pixel against the order the frame must be painted in.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ZBlib.h"
#include "support/support.h"

namespace {

uint16_t Px(int x, int y) { return zb_buffer[y * ZB_WIDTH + x]; }

// Inclusive screen rectangles.
struct Box {
    int x1, y1, x2, y2;
};

Box Cut(Box b, Box w) {
    return {std::max(b.x1, w.x1), std::max(b.y1, w.y1), std::min(b.x2, w.x2), std::min(b.y2, w.y2)};
}

// The expected picture: boxes painted back to front, each cut at its clip window.
struct Painter {
    std::vector<uint16_t> px = std::vector<uint16_t>(ZB_WIDTH * ZB_MAXHEIGHT);
    void Paint(Box b, uint16_t color, Box window = {0, 0, ZB_WIDTH - 1, ZB_MAXHEIGHT - 1}) {
        b = Cut(b, window);
        for (int y = b.y1; y <= b.y2; y++)
            for (int x = b.x1; x <= b.x2; x++) px[y * ZB_WIDTH + x] = color;
    }
    void Blend(Box b, uint16_t color, uint32_t w) {
        for (int y = b.y1; y <= b.y2; y++)
            for (int x = b.x1; x <= b.x2; x++) px[y * ZB_WIDTH + x] = ZB_Blend(px[y * ZB_WIDTH + x], color, w);
    }
};

// An opaque 16-bit layer of one colour covering the box.
void SolidLayer(uint8_t layer, Box b, uint16_t color, uint16_t prio) {
    int16_t w = (int16_t)(b.x2 - b.x1 + 1), h = (int16_t)(b.y2 - b.y1 + 1);
    ZB_BgLoadBitmap(layer, w, h, 1);
    std::vector<uint16_t> pixels((size_t)w * h, color);
    ZB_BgCopyBitmap(layer, pixels.data());
    ZB_BgScrollXY(layer, b.x1, b.y1);
    zb_bg[layer].prio = prio;
    ZB_LoadVectoBg(layer);  // installs the vector hook; the bitmap stays
}

// A filled rectangle without border on the layer's vector list.
void VectorBox(uint8_t layer, Box b, uint16_t color, int8_t alpha = 32) {
    ZB_VectoAddRectangle(layer, b.x1, b.y1, b.x2, b.y2, 0, zb_transpcolor, color, alpha);
}

// A sprite covering the box (even sizes, so the centre is exact).
void SolidSprite(uint32_t n, Box b, uint16_t color, int16_t prio) {
    int16_t w = (int16_t)(b.x2 - b.x1 + 1), h = (int16_t)(b.y2 - b.y1 + 1);
    ZB_CreateSprite(n, Test_Image(color, w, h), w, h, b.x1 + w / 2, b.y1 + h / 2);
    zb_sprites[n]->prio = prio;
}

class Compose : public ::testing::Test {
protected:
    void SetUp() override {
        HEIGHT = ZB_MAXHEIGHT;
        ZB_ResetBg();
        for (uint8_t l = 0; l < ZB_NBG; l++) {
            ZB_ResetVecto(l);
            zb_bg[l].window = 0;
        }
        ZB_Init();
        for (uint8_t i = 1; i < ZB_NWINDOWS; i++) ZB_SetWindowLimits(i, 0, 0, 0, 0);
        zb_usewulines = 1;
    }
    void TearDown() override {
        for (uint8_t l = 0; l < ZB_NBG; l++) {
            ZB_ResetVecto(l);
            zb_bg[l].window = 0;
        }
        ZB_ResetBg();
        ZB_InitSprites();
        zb_bgcolor = 0;
    }
};

int Mismatches(const Painter& want, int* firstx, int* firsty) {
    int bad = 0;
    for (int y = ZB_MAXHEIGHT - 1; y >= 0; y--)
        for (int x = ZB_WIDTH - 1; x >= 0; x--)
            if (Px(x, y) != want.px[y * ZB_WIDTH + x]) bad++, *firstx = x, *firsty = y;
    return bad;
}

// Priority decides first (a lower number is in front); within one priority the
// layers come first, higher-numbered below lower-numbered, each followed at once by
// its own vector objects in list order, and then the sprites, higher-numbered below
// lower-numbered. A layer's window clips its vector objects as well as its picture.
TEST_F(Compose, MixedPrioritiesPaintInOrder) {
    const uint16_t kBack = 0x0841;
    zb_bgcolor = kBack;
    ZB_SetWindowLimits(1, 100, 150, 199, 219);

    // Built in an order unrelated to the drawing order.
    ZB_LoadVectoBg(3);  // vector-only layer, moved to the front
    zb_bg[3].prio = 100;
    VectorBox(3, {0, 90, 239, 95}, 0x0003);
    SolidSprite(5, {16, 88, 25, 97}, 0x0005, 100);

    SolidSprite(12, {140, 40, 159, 59}, 0x0012, 600);
    SolidSprite(40, {146, 46, 165, 65}, 0x0040, 600);
    SolidLayer(4, {60, 0, 159, 99}, 0x0400, 600);
    SolidLayer(9, {0, 0, 99, 99}, 0x0900, 600);
    VectorBox(9, {30, 30, 69, 69}, 0x09A0);
    VectorBox(9, {50, 50, 89, 89}, 0x09B0);  // later in the list: over the first

    SolidSprite(2, {20, 20, 59, 59}, 0x0002, 800);  // a low number, but further back

    SolidLayer(6, {0, 140, 239, 239}, 0x0600, 300);
    zb_bg[6].window = 1;
    VectorBox(6, {0, 200, 239, 239}, 0x06A0);

    SolidLayer(15, {0, 0, 239, 271}, 0x1500, 1023);
    VectorBox(15, {10, 250, 229, 300}, 0x15A0);
    SolidSprite(7, {106, 240, 135, 269}, 0x0007, 1023);

    zb_whenrefresh(0, 1023);

    const Box screen = {0, 0, ZB_WIDTH - 1, ZB_MAXHEIGHT - 1}, window1 = {100, 150, 199, 219};
    Painter want;
    want.Paint(screen, kBack);
    // Priority 1023: layer 15, its vector box, then sprite 7.
    want.Paint({0, 0, 239, 271}, 0x1500);
    want.Paint({10, 250, 229, 300}, 0x15A0);
    want.Paint({106, 240, 135, 269}, 0x0007);
    // 800: sprite 2.
    want.Paint({20, 20, 59, 59}, 0x0002);
    // 600: layer 9 and its boxes in list order, layer 4, then sprite 40 below sprite 12.
    want.Paint({0, 0, 99, 99}, 0x0900);
    want.Paint({30, 30, 69, 69}, 0x09A0);
    want.Paint({50, 50, 89, 89}, 0x09B0);
    want.Paint({60, 0, 159, 99}, 0x0400);
    want.Paint({146, 46, 165, 65}, 0x0040);
    want.Paint({140, 40, 159, 59}, 0x0012);
    // 300: layer 6 and its box, both inside window 1.
    want.Paint({0, 140, 239, 239}, 0x0600, window1);
    want.Paint({0, 200, 239, 239}, 0x06A0, window1);
    // 100: layer 3's box, then sprite 5 over it.
    want.Paint({0, 90, 239, 95}, 0x0003);
    want.Paint({16, 88, 25, 97}, 0x0005);

    int x = -1, y = -1;
    EXPECT_EQ(Mismatches(want, &x, &y), 0) << "first wrong pixel (" << x << ", " << y << "): " << std::hex
                                           << Px(x, y) << " instead of " << want.px[y * ZB_WIDTH + x];
    // The rules, one pixel each.
    EXPECT_EQ(Px(40, 40), 0x09A0);   // a layer's objects over the layer and over a sprite further back
    EXPECT_EQ(Px(75, 75), 0x0400);   // a lower-numbered layer over a higher one's objects
    EXPECT_EQ(Px(150, 50), 0x0012);  // sprite 12 over sprite 40
    EXPECT_EQ(Px(162, 62), 0x0040);  // sprites over the layers of their priority
    EXPECT_EQ(Px(20, 92), 0x0005);   // sprite over the vector layer of its priority
    EXPECT_EQ(Px(120, 255), 0x0007); // sprite over the objects of its priority's layer
    EXPECT_EQ(Px(120, 230), 0x1500); // window 1 stops layer 6's box at row 219
}

// A layer's opacity carries to its objects (multiplied into theirs) and a layer that
// is not drawn takes its objects with it; the sprites of its priority stay in front.
TEST_F(Compose, LayerOpacityAppliesToItsObjects) {
    const uint16_t kBehind = 0x001F, kLayer = 0xFFFF, kBox = 0xF800, kSprite = 0x07E0;
    SolidLayer(15, {0, 0, 239, 319}, kBehind, 1023);
    SolidLayer(8, {0, 0, 99, 99}, kLayer, 500);
    VectorBox(8, {10, 10, 49, 49}, kBox);
    VectorBox(8, {60, 60, 79, 79}, kBox, 16);
    SolidSprite(1, {40, 40, 59, 59}, kSprite, 500);

    struct Case {
        int16_t alpha;
    } cases[] = {{32}, {16}, {0}};
    for (const Case& c : cases) {
        zb_bg[8].alpha = c.alpha;
        zb_whenrefresh(0, 1023);
        Painter want;
        want.Paint({0, 0, 239, 319}, kBehind);
        if (c.alpha > 0) {
            want.Blend({0, 0, 99, 99}, kLayer, (uint32_t)c.alpha);
            want.Blend({10, 10, 49, 49}, kBox, (uint32_t)c.alpha);           // 32 x layer / 32
            want.Blend({60, 60, 79, 79}, kBox, (uint32_t)(16 * c.alpha / 32)); // 16 x layer / 32
        }
        want.Paint({40, 40, 59, 59}, kSprite);
        int x = -1, y = -1;
        EXPECT_EQ(Mismatches(want, &x, &y), 0) << "layer alpha " << c.alpha << ", first wrong pixel (" << x << ", "
                                               << y << ")";
    }
}

}  // namespace
