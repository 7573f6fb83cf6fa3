// Sprites: the table, creation and reuse, drawing, pixels, images, and frame animation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ZBlib.h"

namespace {

const uint16_t kFill = 0x1111;

struct Sprites : ::testing::Test {
    uint32_t fps = zb_FPS;
    void SetUp() override {
        for (int i = 0; i < ZB_WIDTH * ZB_MAXHEIGHT; i++) zb_buffer[i] = kFill;
        for (auto& w : zb_truewindow) w = {0, 0, 239, 319};
        zb_curwindow = 0;
        zb_cursprite = -1;
        zb_FPS = 30;
    }
    void TearDown() override {
        ZB_InitSprites();
        zb_FPS = fps;
    }
};

uint16_t At(int x, int y) { return zb_buffer[y * ZB_WIDTH + x]; }

// The bounding box of every pixel that is not the fill, as "x1,y1-x2,y2" ("" if none).
std::string Drawn() {
    int x1 = ZB_WIDTH, y1 = ZB_MAXHEIGHT, x2 = -1, y2 = -1;
    for (int y = 0; y < ZB_MAXHEIGHT; y++)
        for (int x = 0; x < ZB_WIDTH; x++)
            if (At(x, y) != kFill) {
                x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
            }
    if (x2 < 0) return "";
    return std::to_string(x1) + "," + std::to_string(y1) + "-" + std::to_string(x2) + "," + std::to_string(y2);
}

// A 16-bit opaque image of w x h pixels, each frame's pixels numbered from frame << 12.
struct Image16 {
    std::vector<uint16_t> px;
    ZB_Sprite img = {};
    Image16(int w, int h, int frames = 1) : px(w * h * frames) {
        for (int f = 0; f < frames; f++)
            for (int i = 0; i < w * h; i++) px[f * w * h + i] = (uint16_t)(f << 12 | (i + 1));
        img.data = px.data();
        img.kind = 2;
        img.opaque = 1;
        img.width = w;
        img.height = h * frames;
    }
};

// An 8-bit image with transparency runs built from its pixels (index 0 transparent).
struct Image8 {
    std::vector<uint8_t> px;
    uint16_t pal[256];
    ZB_Sprite img = {};
    Image8(int w, const std::vector<uint8_t>& pixels) : px(pixels) {
        for (int i = 0; i < 256; i++) pal[i] = (uint16_t)(0x2000 + i);
        img.data = px.data();
        img.palette = pal;
        img.kind = 1;
        img.width = w;
        img.height = (int)px.size() / w;
        EXPECT_EQ(ZB_BuildRuns(px.data(), w, img.height, &img.runs, &img.rowstart), 0);
    }
    ~Image8() {
        free(img.runs);
        free(img.rowstart);
    }
};

TEST_F(Sprites, PositionIsTheCentre) {
    struct {
        int w, h, x, y;
        const char* want;
    } cases[] = {
        {24, 24, 12, 12, "0,0-23,23"},
        {7, 7, 10, 10, "7,7-13,13"},
        {1, 1, 0, 0, "0,0-0,0"},
        {8, 8, 0, 0, "0,0-3,3"},                // clipped at the top-left corner
        {8, 8, 240, 320, "236,316-239,319"},    // and at the bottom-right
        {8, 8, -100, 50, ""},
    };
    for (const auto& c : cases) {
        SetUp();
        Image16 im(c.w, c.h);
        ZB_CreateSprite(1, &im.img, (int16_t)c.w, (int16_t)c.h, c.x, c.y);
        ZB_ShowSprite(1);
        EXPECT_EQ(Drawn(), c.want) << c.w << " wide at " << c.x;
    }
}

TEST_F(Sprites, CreateSetsTheRecordAndReuseResetsIt) {
    Image16 a(4, 2, 3);
    zb_minsprite = ZB_NSPRITES;
    zb_maxsprite = -1;
    ZB_CreateSprite(130, &a.img, 4, 2, 100, 200);
    ZB_CreateSprite(5, &a.img, 4, 2, 1, 1);
    EXPECT_EQ(zb_minsprite, 5);
    EXPECT_EQ(zb_maxsprite, 130);
    ZB_SpriteObject* s = zb_sprites[130];
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->visible, 1);
    EXPECT_EQ(s->pixels, a.px.data());
    EXPECT_EQ(s->x, 100);
    EXPECT_EQ(s->y, 200);
    EXPECT_EQ(s->framew, 4);
    EXPECT_EQ(s->frameh, 2);
    EXPECT_EQ(s->kind, 2);
    EXPECT_EQ(s->opaque, 1);
    EXPECT_EQ(s->alpha, 32);
    EXPECT_EQ(s->zoom, 1024);
    EXPECT_EQ(s->clipx2, 3);
    EXPECT_EQ(s->clipy2, 1);

    // Changed between frames, then created again over the same number.
    ZB_StartSpriteAnimEx(130, 0, 2, 10, 1, 5);
    s->prio = 40;
    s->window = 3;
    s->alpha = 9;
    s->frame = 2;
    s->flipx = s->flipy = 1;
    s->zoom = 512;
    s->angle = 100;
    s->clipx1 = 2;
    ZB_CreateSprite(130, &a.img, 2, 1, -7, 70000);
    EXPECT_EQ(zb_sprites[130], s);  // the record is reused
    EXPECT_EQ(s->x, -7);
    EXPECT_EQ(s->y, (int16_t)70000);
    EXPECT_EQ(s->prio, 0);
    EXPECT_EQ(s->window, 0);
    EXPECT_EQ(s->alpha, 32);
    EXPECT_EQ(s->frame, 0);
    EXPECT_EQ(s->flipx + s->flipy, 0);
    EXPECT_EQ(s->zoom, 1024);
    EXPECT_EQ(s->angle, 0);
    EXPECT_EQ(s->clipx1, 0);
    EXPECT_EQ(s->clipx2, 1);
    EXPECT_EQ(s->clipy2, 0);
    EXPECT_EQ(s->animon, 0);
    EXPECT_EQ(s->animlast, 2);  // the other animation fields are kept
    EXPECT_EQ(s->animrepeat, 5);

    // The range only grows; a slot past the table is ignored.
    ZB_CreateSprite(4096, &a.img, 1, 1, 0, 0);
    ZB_InitSprites();
    EXPECT_EQ(zb_sprites[130], nullptr);
    EXPECT_EQ(zb_minsprite, 5);
    EXPECT_EQ(zb_maxsprite, 130);
}

TEST_F(Sprites, OnlyPlainSizeAndWholeTurnsAreDrawn) {
    Image16 im(4, 4);
    struct {
        const char* name;
        int zoom, angle, kind;
        bool drawn;
    } cases[] = {
        {"plain", 1024, 0, 2, true},
        {"whole turn", 1024, 512, 2, true},
        {"backwards whole turn", 1024, -1024, 2, true},
        {"half size", 512, 0, 2, false},
        {"zoom 0", 0, 0, 2, false},
        {"rotated", 1024, 128, 2, false},
        {"mask-tested", 1024, 0, 3, false},
        {"no kind", 1024, 0, 0, false},
    };
    for (const auto& c : cases) {
        SetUp();
        ZB_CreateSprite(2, &im.img, 4, 4, 10, 10);
        zb_sprites[2]->zoom = c.zoom;
        zb_sprites[2]->angle = c.angle;
        zb_sprites[2]->kind = (uint8_t)c.kind;
        ZB_ShowSprite(2);
        EXPECT_EQ(Drawn() != "", c.drawn) << c.name;
        EXPECT_EQ(zb_cursprite, -1) << c.name;
    }
}

TEST_F(Sprites, ClipRectangleShowsABand) {
    Image16 im(240, 320);
    ZB_CreateSprite(120, &im.img, 240, 320, 120, 160);
    ZB_SetSpriteLimits(120, 0, 24, 239, 47);
    ZB_ShowSprite(120);
    EXPECT_EQ(Drawn(), "0,24-239,47");
    EXPECT_EQ(At(0, 24), im.px[24 * 240]);
    // Moved, the band moves with the sprite.
    SetUp();
    zb_sprites[120]->y = 136;
    ZB_ShowSprite(120);
    EXPECT_EQ(Drawn(), "0,0-239,23");
}

TEST_F(Sprites, FramesAndWindow) {
    Image16 im(3, 2, 4);
    ZB_CreateSprite(3, &im.img, 3, 2, 1, 1);
    zb_sprites[3]->frame = 2;
    ZB_ShowSprite(3);
    EXPECT_EQ(At(0, 0), 2 << 12 | 1);
    EXPECT_EQ(At(2, 1), 2 << 12 | 6);
    // A clip window chosen by the sprite.
    SetUp();
    zb_truewindow[6] = {1, 0, 239, 319};
    zb_sprites[3]->window = 6;
    ZB_ShowSprite(3);
    EXPECT_EQ(Drawn(), "1,0-2,1");
}

TEST_F(Sprites, RunsMirroringAndKeyColours) {
    // Two frames of 4 x 2; index 0 is transparent, frame 1 is the mirror of frame 0.
    Image8 im(4, {0, 1, 2, 0, 3, 0, 0, 4, /* frame 1 */ 0, 2, 1, 0, 4, 0, 0, 3});
    ZB_CreateSprite(4, &im.img, 4, 2, 2, 1);
    auto row = [](int y) {
        std::string s;
        for (int x = 0; x < 4; x++) s += At(x, y) == kFill ? "." : std::to_string(At(x, y) - 0x2000);
        return s;
    };
    ZB_ShowSprite(4);
    EXPECT_EQ(row(0) + "/" + row(1), ".12./3..4");
    SetUp();
    zb_sprites[4]->frame = 1;  // the run rows of frame 1 start h entries further
    ZB_ShowSprite(4);
    EXPECT_EQ(row(0) + "/" + row(1), ".21./4..3");
    SetUp();
    zb_sprites[4]->frame = 0;
    zb_sprites[4]->flipx = 1;
    ZB_ShowSprite(4);
    EXPECT_EQ(row(0) + "/" + row(1), ".21./4..3");

    // A mirrored opaque sprite uses the key colour even so.
    SetUp();
    Image16 key(2, 1);
    key.px[0] = 0xF81F;
    ZB_CreateSprite(5, &key.img, 2, 1, 1, 0);
    ZB_ShowSprite(5);
    EXPECT_EQ(At(0, 0), 0xF81F);
    zb_sprites[5]->flipy = 1;
    SetUp();
    ZB_ShowSprite(5);
    EXPECT_EQ(At(0, 0), kFill);
    EXPECT_EQ(At(1, 0), 2);

    // An image that is not opaque but has no runs is drawn with its key colour.
    SetUp();
    key.img.opaque = 0;
    ZB_CreateSprite(6, &key.img, 2, 1, 1, 0);
    ZB_ShowSprite(6);
    EXPECT_EQ(At(0, 0), kFill);
    EXPECT_EQ(At(1, 0), 2);
}

TEST_F(Sprites, TranslucentSprite) {
    Image16 im(2, 2);
    for (auto& p : im.px) p = 0xFFFF;
    ZB_CreateSprite(7, &im.img, 2, 2, 1, 1);
    zb_sprites[7]->alpha = 16;
    ZB_ShowSprite(7);
    EXPECT_EQ(At(0, 0), ZB_Blend(kFill, 0xFFFF, 16));
}

TEST_F(Sprites, PixelOfTheCurrentFrame) {
    Image16 im(3, 2, 2);
    ZB_CreateSprite(8, &im.img, 3, 2, 50, 50);
    zb_sprites[8]->frame = 1;
    EXPECT_EQ(ZB_GetSpritePixel(8, 2, 1), 1 << 12 | 6);
    Image8 pal(2, {0, 7, 3, 0});
    ZB_CreateSprite(9, &pal.img, 2, 1, 0, 0);
    EXPECT_EQ(ZB_GetSpritePixel(9, 1, 0), 0x2007);
    zb_sprites[9]->frame = 1;
    EXPECT_EQ(ZB_GetSpritePixel(9, 0, 0), 0x2003);
    // Outside the sprite, or without one, there is nothing: the key colour.
    EXPECT_EQ(ZB_GetSpritePixel(9, 2, 0), 0xF81F);
    EXPECT_EQ(ZB_GetSpritePixel(9, 0, 1), 0xF81F);
    EXPECT_EQ(ZB_GetSpritePixel(4000, 0, 0), 0xF81F);
}

// A heap-made image as the GIF loader makes it.
ZB_Sprite* NewImage(int opaque) {
    ZB_Sprite* img = (ZB_Sprite*)calloc(1, sizeof(ZB_Sprite));
    img->data = malloc(4);
    img->palette = (uint16_t*)calloc(256, 2);
    img->kind = 1;
    img->opaque = opaque;
    img->width = 2;
    img->height = 2;
    memset(img->data, 1, 4);
    if (!opaque) {
        EXPECT_EQ(ZB_BuildRuns((uint8_t*)img->data, 2, 2, &img->runs, &img->rowstart), 0);
    }
    return img;
}

TEST_F(Sprites, ReleasedImagesLeaveTheRegistryAndTheirSprites) {
    zb_nsprite_alloc = 0;
    ZB_Sprite* a = NewImage(0);
    ZB_Sprite* b = NewImage(1);
    ZB_Sprite* c = NewImage(0);
    zb_sprite_alloc[zb_nsprite_alloc++] = a;
    zb_sprite_alloc[zb_nsprite_alloc++] = b;
    zb_sprite_alloc[zb_nsprite_alloc++] = c;
    ZB_CreateSprite(10, b, 2, 2, 5, 5);
    ZB_CreateSprite(11, c, 2, 2, 20, 5);
    ZB_DeleteSpriteImage(b);
    EXPECT_EQ(zb_nsprite_alloc, 2);
    EXPECT_EQ(zb_sprite_alloc[0], a);
    EXPECT_EQ(zb_sprite_alloc[1], c);
    ZB_ShowSprite(10);  // its image is gone: nothing drawn, nothing read
    EXPECT_EQ(Drawn(), "");
    ZB_DeleteSpriteImage(nullptr);
    zb_cleanspritealloc();
    EXPECT_EQ(zb_nsprite_alloc, 0);
    ZB_ShowSprite(11);
    EXPECT_EQ(Drawn(), "");
    // A sprite made from no image (a picture that failed to load) draws nothing.
    ZB_CreateSprite(12, nullptr, 8, 8, 20, 20);
    ZB_ShowSprite(12);
    EXPECT_EQ(Drawn(), "");
}

// Frames after each of a number of updates, as a string "0 1 2 ...", and whether the
// animation still runs at the end.
std::string Play(int updates, int first, int last, int speed, int pingpong, int repeat, uint8_t* on = nullptr) {
    static ZB_Sprite none = {};
    ZB_CreateSprite(20, &none, 1, 1, 0, 0);
    ZB_StartSpriteAnimEx(20, (int16_t)first, (int16_t)last, (int16_t)speed, (uint8_t)pingpong, (int16_t)repeat);
    std::string s = std::to_string(zb_sprites[20]->frame);
    for (int i = 0; i < updates; i++) {
        ZB_UpdateSpriteAnim(20);
        s += " " + std::to_string(zb_sprites[20]->frame);
    }
    if (on) *on = zb_sprites[20]->animon;
    return s;
}

TEST_F(Sprites, AnimationSequences) {
    struct {
        const char* name;
        int fps, updates, first, last, speed, pingpong, repeat;
        const char* frames;
        int on;
    } cases[] = {
        {"speed 10 at 30 fps", 30, 7, 0, 3, 10, 0, -1, "0 0 0 1 1 1 2 2", 1},
        {"speed 30", 30, 5, 0, 3, 30, 0, -1, "0 1 2 3 0 1", 1},
        {"speed 60", 30, 3, 0, 3, 60, 0, 0, "0 2 0 2", 1},
        {"ping-pong, repeat 2", 30, 8, 0, 3, 30, 1, 2, "0 1 2 3 2 1 0 0 0", 0},
        {"ping-pong endless", 30, 8, 0, 3, 30, 1, -1, "0 1 2 3 2 1 0 1 2", 1},
        {"repeat 1", 30, 6, 0, 3, 30, 0, 1, "0 1 2 3 0 0 0", 0},
        {"range 2..4", 30, 4, 2, 4, 30, 0, -1, "2 3 4 2 3", 1},
        {"backwards", 30, 5, 3, 0, 30, 0, -1, "3 2 1 0 3 2", 1},
        {"backwards, ping-pong, repeat 2", 30, 7, 3, 0, 30, 1, 2, "3 2 1 0 1 2 3 3", 0},
        {"one frame, ping-pong", 30, 3, 2, 2, 30, 1, -1, "2 2 2 2", 1},
        {"stops mid-frame at speed 90", 30, 2, 0, 1, 90, 0, 1, "0 0 0", 0},
        {"rate 0 counts as 1", 0, 2, 0, 9, 2, 0, -1, "0 2 4", 1},
        {"speed 0 never moves", 30, 3, 0, 3, 0, 0, -1, "0 0 0 0", 1},
    };
    for (const auto& c : cases) {
        zb_FPS = (uint32_t)c.fps;
        uint8_t on = 9;
        EXPECT_EQ(Play(c.updates, c.first, c.last, c.speed, c.pingpong, c.repeat, &on), c.frames) << c.name;
        EXPECT_EQ(on, c.on) << c.name;
    }
}

TEST_F(Sprites, DrawingAdvancesTheAnimation) {
    Image16 im(2, 1, 4);
    ZB_CreateSprite(21, &im.img, 2, 1, 1, 0);
    ZB_StartSpriteAnimEx(21, 0, 3, 30, 0, -1);
    ZB_ShowSprite(21);
    EXPECT_EQ(zb_sprites[21]->frame, 1);
    EXPECT_EQ(At(0, 0), 1 << 12 | 1);  // the new frame is the one drawn
    // Stopped, a sprite keeps its frame.
    zb_sprites[21]->animon = 0;
    ZB_ShowSprite(21);
    EXPECT_EQ(zb_sprites[21]->frame, 1);
}

}  // namespace
