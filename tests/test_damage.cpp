// Composing what changed: a frame composed from its damage must be, pixel for pixel,
// the frame a whole composition gives. Every case checks each frame against
// zb_composewhole, and says whether the frame was composed by its changes.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ZBlib.h"
#include "headless.h"
#include "support/support.h"

namespace {

// What the frames since the last reset showed.
struct Seen {
    int frames = 0, bydamage = 0, wrong = 0;
};
Seen seen;

// A frame composed whole is the whole composition (and, drawn without a backdrop, one
// that cannot be drawn again from its own result): only the others are compared.
void Check(int bydamage) {
    static std::vector<uint16_t> whole(ZB_WIDTH * ZB_MAXHEIGHT);
    seen.frames++;
    if (!bydamage) return;
    seen.bydamage++;
    zb_composewhole(whole.data());
    int bad = 0;
    for (int i = 0; i < ZB_WIDTH * ZB_MAXHEIGHT; i++) bad += whole[i] != zb_buffer[i];
    seen.wrong += bad != 0;
}

class Damage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Test_StartFrameLoop(0x0841));
        // The world: a window short of a bar, lines and shapes in a vector layer, sprites
        // at two priorities, a text; the bar: a kept band with a button.
        ZB_SetWindowLimits(1, 0, 0, 239, 271);
        ZB_LoadVectoBg(3);
        zb_bg[3].window = 1;
        zb_bg[3].prio = 10;
        ZB_VectoAddLine(3, 10, 10, 100, 70, 0xFFFF, 32);
        ZB_VectoAddLine(3, 30, 200, 31, 60, 0x07E0, 32);
        ZB_VectoAddRectangle(3, 120, 40, 170, 90, 2, 0xF800, 0x001F, 16);
        ZB_VectoAddCircle(3, 60, 120, 20, 0xFFE0, 0xF81F, 32);
        ZB_CreateSprite(1, Test_Image(0x1111, 20, 20, true), 20, 20, 60, 60);
        ZB_CreateSprite(2, Test_Image(0x2222, 24, 16, true), 24, 16, 70, 66);
        zb_sprites[2]->prio = 5;
        zb_sprites[2]->alpha = 20;
        ZB_CreateSprite(3, Test_Image(0x3333, 30, 20, true), 30, 20, 40, 290);
        ZB_LoadTextBg(6);
        zb_bg[6].prio = 7;
        ZB_CreateTextEx(6, 0, 100, 180, 230, 220, "Hello", 0xFFFF, 0, 32, 0, 0, 0, 1, 40);
        ZB_SetKeptBand(272, 319);
        ZB_SetComposeChanges(1);
        zb_aftercompose = Check;
    }
    void TearDown() override {
        zb_aftercompose = nullptr;
        ZB_SetComposeChanges(0);
        ZB_SetKeptBand(1, 0);
        ZB_ResetVecto(3);
        ZB_ResetBg();
        ZB_InitSprites();
        zb_bgcolor = 0;
        Headless_Reset();
    }
    void Rebuild() {
        TearDown();
        SetUp();
    }
    // Frames with the change made before each; what they showed.
    Seen Frames(const std::function<void(int)>& change, int n = 6) {
        ZB_Refresh();
        ZB_Refresh();
        seen = {};
        for (int k = 0; k < n; k++) {
            change(k);
            ZB_Refresh();
        }
        return seen;
    }
};

// The world layer's k-th object.
zb_vectObject* Object(int k) {
    zb_vectObject* o = zb_bg[3].vecto;
    while (k-- > 0) o = o->next;
    return o;
}

struct Case {
    const char* what;
    std::function<void(int)> change;
};

// Changes that the frames compose by their damage, every frame the same as a whole
// composition.
TEST_F(Damage, ChangedRectanglesGiveTheWholeComposition) {
    const Case cases[] = {
        {"nothing changes", [](int) {}},
        {"a sprite crosses tile edges", [](int k) { zb_sprites[1]->x = (int16_t)(60 + 3 * k); }},
        {"a sprite slides under a translucent one of another priority",
         [](int k) { zb_sprites[1]->y = (int16_t)(58 + 2 * k); }},
        {"the translucent sprite moves over the other", [](int k) { zb_sprites[2]->x = (int16_t)(66 + k); }},
        {"a translucent sprite fades where it stands", [](int k) { zb_sprites[2]->alpha = (int16_t)(20 - 3 * k); }},
        {"the sprites swap priorities", [](int k) { zb_sprites[1]->prio = (int16_t)(k % 2 ? 3 : 0); }},
        {"a sprite is hidden and shown", [](int k) { zb_sprites[1]->visible = (uint8_t)(k % 2); }},
        {"a line moves by a pixel", [](int k) { Object(0)->x2 = 100 + k % 2; }},
        {"a line clipped by its window moves", [](int k) {
             ZB_VectoChgLine(Object(1), 30, 300 + k, -40 - k, 60, 0x07E0, 32);
         }},
        {"a steep anti-aliased line crosses a tile edge", [](int k) { Object(1)->x1 = 30 + k; }},
        {"a translucent rectangle moves over the line", [](int k) { Object(2)->x1 = 120 - 5 * k; }},
        {"a circle moves", [](int k) { Object(3)->y1 = 120 + 3 * k; }},
        {"a circle grows past the buffer's left edge", [](int k) {
             Object(3)->x1 = 30;
             Object(3)->size = (uint8_t)(25 + 5 * k);
         }},
        {"two crossing lines swap their order", [](int k) {
             if (k == 0) {
                 ZB_VectoAddLine(3, 180, 200, 200, 220, 0xF800, 32);
                 ZB_VectoAddLine(3, 200, 200, 180, 220, 0x07E0, 32);
             } else {
                 zb_vectObject* first = Object(4);
                 ZB_VectoAddLine(3, first->x1, first->y1, first->x2, first->y2, first->color2, 32);
                 ZB_VectoDelete(first);
             }
         }},
        {"an object is removed", [](int k) {
             if (k == 1) ZB_VectoDelete(Object(2));
         }},
        {"objects are added", [](int k) { ZB_VectoAddLine(3, 5 * k, 250, 5 * k + 30, 200, 0x001F, 32); }},
        {"a gradient appears and moves", [](int k) {
             if (k == 0) ZB_VectoAddGradient(3, 150, 150, 200, 210, 0xF800, 0x001F, 32);
             if (k > 0) Object(4)->y2 = 210 + k;
         }},
        {"the text changes", [](int k) {
             ZB_CreateTextEx(6, 0, 100, 180, 230, 220, k % 2 ? "Hello" : "World!", 0xFFFF, 0, 32, 0, 0, 0, 1, 40);
         }},
        {"the text turns translucent", [](int k) { ZB_TextSlot[6][0].alpha = (uint8_t)(32 - 5 * k); }},
        {"the world's layer turns translucent", [](int k) { zb_bg[3].alpha = (int16_t)(32 - 4 * k); }},
        {"a button of the kept band moves", [](int k) { zb_sprites[3]->x = (int16_t)(40 + k); }},
        {"a sprite moves into the band", [](int k) { zb_sprites[1]->y = (int16_t)(250 + 8 * k); }},
        {"a bitmap layer scrolls", [](int k) {
             if (k == 0) ZB_BgLoadBitmap(5, 40, 40, 1);
             ZB_BgScrollXY(5, 10 * k, 20);
         }},
        {"an animated sprite plays", [](int k) {
             if (k == 0) {
                 ZB_CreateSprite(4, Test_Image(0x4444, 10, 30, true), 10, 10, 150, 150);
                 ZB_StartSpriteAnimEx(4, 0, 2, 60, 0, 0);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Seen s = Frames(c.change);
        EXPECT_EQ(s.wrong, 0) << "frames that differ from a whole composition";
        EXPECT_EQ(s.bydamage, s.frames) << "frames composed whole";
        Rebuild();
    }
}

// Changes that cannot be bounded compose their frames whole, and the frames after them
// are right again.
TEST_F(Damage, UnboundedChangesComposeWhole) {
    const Case cases[] = {
        {"a fade", [](int k) { zb_fade.level = (uint8_t)(k < 3 ? 8 * k : 32); }},
        {"a circle reaches out of the refresh rectangle", [](int k) {
             ZB_SetRefreshLimits(0, 0, 239, 271);
             Object(3)->y1 = 240 + 10 * k;
         }},
        {"no backdrop", [](int k) { zb_backdrop = (uint8_t)(k < 3 ? 0 : 1); }},
        {"the backdrop colour changes", [](int k) { zb_bgcolor = (uint16_t)(0x0841 + k); }},
        {"a window changes", [](int k) { ZB_SetWindowLimits(1, 0, 0, 239, (int16_t)(271 - k)); }},
        // A frame with new windows lists its objects afresh: a line that came while the
        // window cut it has its whole rectangle once the window no longer does.
        {"a window stops cutting a line, which then moves away", [](int k) {
             if (k == 0) {
                 ZB_SetWindowLimits(1, 0, 0, 239, 120);
                 ZB_VectoAddLine(3, 200, 60, 201, 200, 0xF800, 32);
             }
             if (k == 2) ZB_SetWindowLimits(1, 0, 0, 239, 271);
             if (k >= 4) ZB_VectoChgLine(Object(4), 180 - 20 * k, 60, 181 - 20 * k, 200, 0xF800, 32);
         }},
        {"most of the area changes", [](int k) {
             ZB_VectoAddRectangle(3, 0, 0, 239, 250, 0, 0xF81F, (uint16_t)(0x1234 + k), 32);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Seen s = Frames(c.change);
        EXPECT_EQ(s.wrong, 0) << "frames that differ from a whole composition";
        EXPECT_LT(s.bydamage, s.frames) << "every frame composed by its changes";
        zb_backdrop = 1;
        Rebuild();
    }
}

// Outside the damage the buffer keeps what it held: a mark under nothing that changed
// stays, and one under a moved sprite is painted over.
TEST_F(Damage, OnlyTheDamageIsComposed) {
    ZB_Refresh();
    ZB_Refresh();
    zb_buffer[200 * ZB_WIDTH + 5] = 0xBEEF;
    zb_buffer[60 * ZB_WIDTH + 60] = 0xBEEF;
    zb_aftercompose = nullptr;
    zb_sprites[1]->x += 1;
    ZB_Refresh();
    EXPECT_EQ(zb_buffer[200 * ZB_WIDTH + 5], 0xBEEF);
    EXPECT_NE(zb_buffer[60 * ZB_WIDTH + 60], 0xBEEF);
    // A direct composition forgets the last frame: the next is composed whole.
    zb_whenrefresh(0, 1023);
    zb_buffer[200 * ZB_WIDTH + 5] = 0xBEEF;
    ZB_Refresh();
    EXPECT_NE(zb_buffer[200 * ZB_WIDTH + 5], 0xBEEF);
}

// A line made again every frame, as the program makes its rods, from a record last
// used by a rectangle of another colour, is the same line: its tile is not composed.
TEST_F(Damage, ALineMadeAgainFromAnotherRecordIsNoChange) {
    auto remake = [](int k) {
        if (k > 0) ZB_VectoDelete(Object(4));
        ZB_VectoDelete(ZB_VectoAddRectangle(3, 0, 0, 9, 9, (uint8_t)k, (uint16_t)(0x1000 + k), 0, 32));
        ZB_VectoAddLine(3, 200, 100, 200, 120, 0xFFE0, 32);
    };
    Frames(remake, 3);
    zb_buffer[110 * ZB_WIDTH + 201] = 0xBEEF;  // beside the line, in its tile
    zb_aftercompose = nullptr;
    remake(3);
    ZB_Refresh();
    EXPECT_EQ(zb_buffer[110 * ZB_WIDTH + 201], 0xBEEF);
}

// A change of the refresh rectangle composes one frame whole; the next ones are composed
// by their changes again, the band left out.
TEST_F(Damage, ANewRefreshRectangleComposesOneFrameWhole) {
    Seen s = Frames([](int k) {
        ZB_SetRefreshLimits(0, 0, 239, 271);
        zb_sprites[1]->x = (int16_t)(60 + k);
    });
    EXPECT_EQ(s.wrong, 0);
    EXPECT_EQ(s.bydamage, s.frames - 1);
}

// Switched off (as at start), every frame is composed whole.
TEST_F(Damage, OffComposesEveryFrameWhole) {
    ZB_SetComposeChanges(0);
    Seen s = Frames([](int) {});
    EXPECT_EQ(s.bydamage, 0);
    EXPECT_EQ(s.wrong, 0);
}

}  // namespace
