// The kept band: a refresh leaves the band's rows as they are while nothing drawn in
// them changed, and composes them again as soon as anything that reaches them did.
//
// A marked pixel in the band, written between two refreshes, shows which of the two
// happened: a kept band keeps the mark, a composed one paints over it. Either way the
// rest of the picture must be what a full composition gives.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ZBlib.h"
#include "headless.h"
#include "support/support.h"

namespace {

const int kTop = 272, kBottom = 319;  // the band: the menu bar's rows
const int kMarkX = 2, kMarkY = 316;   // in the band, under no sprite
const uint16_t kMark = 0xBEEF;

uint16_t& Px(int x, int y) { return zb_buffer[y * ZB_WIDTH + x]; }


class KeptBand : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Test_StartFrameLoop(0x0841));
        // A world with a sprite and a line, a bar with two buttons.
        ZB_LoadVectoBg(3);
        ZB_VectoAddLine(3, 10, 10, 200, 150, 0xFFFF, 32);
        ZB_CreateSprite(1, Test_Image(0x1111, 20, 20), 20, 20, 60, 60);
        ZB_CreateSprite(2, Test_Image(0x2222, 30, 20), 30, 20, 40, 290);
        ZB_CreateSprite(3, Test_Image(0x3333, 30, 20), 30, 20, 120, 290);
        ZB_SetKeptBand(kTop, kBottom);
    }
    void TearDown() override {
        ZB_SetKeptBand(1, 0);
        ZB_ResetVecto(3);
        ZB_ResetBg();
        ZB_InitSprites();
        zb_bgcolor = 0;
        Headless_Reset();
    }
    // Each case starts from the same scene.
    void Rebuild() {
        TearDown();
        SetUp();
    }
    // One frame after the change; returns whether the band was kept, and checks the
    // picture against a full composition of the same scene.
    bool FrameKeepsBand(const std::function<void()>& change) {
        ZB_Refresh();
        ZB_Refresh();  // the band is now known
        Px(kMarkX, kMarkY) = kMark;
        change();
        ZB_Refresh();
        std::vector<uint16_t> shown(zb_buffer, zb_buffer + ZB_WIDTH * ZB_MAXHEIGHT);
        bool kept = shown[kMarkY * ZB_WIDTH + kMarkX] == kMark;
        zb_whenrefresh(0, 1023);
        if (kept) Px(kMarkX, kMarkY) = kMark;
        int bad = 0;
        for (int i = 0; i < ZB_WIDTH * ZB_MAXHEIGHT; i++) bad += shown[i] != zb_buffer[i];
        EXPECT_EQ(bad, 0) << "pixels that differ from a full composition";
        return kept;
    }
};

TEST_F(KeptBand, KeptWhileNothingInTheBandChanged) {
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"nothing", [] {}},
        {"a world sprite moves", [] { zb_sprites[1]->x += 5; }},
        {"the world's line moves", [] { zb_bg[3].vecto->y2 = 260; }},
        {"a line stays left of the window", [] { ZB_VectoAddLine(3, -30, 300, -5, 310, 0xFFFF, 32); }},
        {"a line stays right of the window", [] { ZB_VectoAddLine(3, 240, 322, 242, 322, 0xFFFF, 32); }},
        {"a text in the world", [] {
             ZB_LoadTextBg(6);
             ASSERT_GT(ZB_CreateTextEx(6, 0, 10, 200, 200, 240, "Hi", 0xFFFF, 0, 32, 0, 0, 0, 0, 10), 0);
         }},
        {"one frame composes the world only", [] {
             ZB_SetRefreshLimits(0, 0, 239, kTop - 1);
             ZB_Refresh();
             ZB_SetRefreshLimits(0, 0, 239, kBottom);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(FrameKeepsBand(c.change));
        Rebuild();
    }
}

TEST_F(KeptBand, ComposedWhenAnythingReachingTheBandChanged) {
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a button moves", [] { zb_sprites[2]->x += 1; }},
        {"a button's image changes", [] { ZB_SetSpriteImage(3, Test_Image(0x4444, 30, 20)); }},
        {"a button is hidden", [] { zb_sprites[3]->visible = 0; }},
        {"a button appears", [] { ZB_CreateSprite(4, Test_Image(0x5555, 16, 16), 16, 16, 200, 296); }},
        {"two buttons trade places", [] {
             zb_sprites[2]->x = 120;
             zb_sprites[3]->x = 40;
         }},
        {"a button turns translucent", [] { zb_sprites[3]->alpha = 16; }},
        {"a world sprite moves onto the band's edge", [] { zb_sprites[1]->y = kTop; }},
        {"a line ends in the band", [] { ZB_VectoAddLine(3, 100, 200, 180, kTop, 0xF800, 32); }},
        {"a circle reaches the band", [] { ZB_VectoAddCircle(3, 200, kTop - 10, 12, 0xF800, 0x07E0, 32); }},
        {"a rectangle reaches the band", [] { ZB_VectoAddRectangle(3, 150, 250, 170, kTop, 1, 0xF800, 0x001F, 32); }},
        {"a bitmap layer reaches the band", [] {
             ZB_BgLoadBitmap(5, 20, 20, 1);
             ZB_BgScrollXY(5, 200, kTop - 5);
         }},
        {"a text's letters reach the band", [] {
             ZB_LoadTextBg(6);
             ASSERT_GT(ZB_CreateTextEx(6, 0, 10, kTop - 4, 200, kTop + 20, "Hi", 0xFFFF, 0, 32, 0, 0, 0, 0, 10), 0);
         }},
        {"a text slot's own window reaches the band", [] {
             ZB_LoadTextBg(6);
             zb_bg[6].window = 1;  // empty: the slot's window 0 is what counts
             ASSERT_GT(ZB_CreateTextEx(6, 0, 10, kTop + 2, 200, kTop + 20, "Hi", 0xFFFF, 0, 32, 0, 0, 0, 0, 10), 0);
         }},
        {"the backdrop colour changes", [] { zb_bgcolor = 0x1234; }},
        {"a fade over the band", [] { zb_fade.level = 16; }},
        {"a window a button uses changes", [] {
             ZB_SetWindowLimits(2, 0, 0, 239, 300);
             zb_sprites[2]->window = 2;
         }},
        {"a composition between frames", [] {
             zb_bgcolor = 0x5555;
             zb_whenrefresh(0, 1023);
             zb_bgcolor = 0x0841;
         }},
        {"a frame of some priorities only", [] { ZB_RefreshPrio(1, 1023); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(FrameKeepsBand(c.change));
        Rebuild();
    }
}

// A circle's poles are drawn on the screen whatever its window: a circle in a world
// window that ends above the band may put one in the band, which must be composed again
// once the circle has gone, also after frames that composed the world only.
TEST_F(KeptBand, ACirclesPoleInTheBandIsClearedWhenItGoes) {
    struct Case {
        const char* what;
        int16_t refreshbottom;  // while the circle is there
    };
    const Case cases[] = {{"whole frames", kBottom}, {"frames of the world only", kTop - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZB_SetWindowLimits(1, 0, 0, 239, kTop - 1);
        zb_bg[3].window = 1;
        ZB_Refresh();
        ZB_Refresh();  // the band is known
        ZB_SetRefreshLimits(0, 0, 239, c.refreshbottom);
        zb_vectObject* circle = ZB_VectoAddCircle(3, 200, kTop - 4, 10, 0xF800, 0x07E0, 32);
        ZB_Refresh();
        ASSERT_EQ(Px(200, kTop + 6), 0xF800) << "the pole is drawn in the band";
        ZB_SetRefreshLimits(0, 0, 239, kBottom);
        EXPECT_FALSE(FrameKeepsBand([circle] { ZB_VectoDelete(circle); }));
        Rebuild();
    }
}

TEST_F(KeptBand, NoBandComposesEveryFrame) {
    ZB_SetKeptBand(1, 0);
    EXPECT_FALSE(FrameKeepsBand([] {}));
}

}  // namespace
