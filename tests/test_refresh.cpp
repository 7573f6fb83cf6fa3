// The frame loop: composition order, backdrop, fade, refresh limits, the frame-rate
// governor and its wait, rate samples, timers, ZB_ForTime and the close of the window.
#include <gtest/gtest.h>

#include <vector>

#include "ZBlib.h"
#include "headless.h"
#include "support/support.h"

namespace {

// Distinct 16-bit colours, so that one pixel tells which object was drawn there. The tests use kG
// for the backdrop and kF for the fade.
const uint16_t kA = 0x1111, kB = 0x2222, kC = 0x3333, kD = 0x4444, kF = 0xF800, kG = 0x07E0;

// Reads the composed picture in memory, not the window; tests of what reached the window read
// Headless_Screen after Headless_DeliverRepaint. Nothing checks the range of x and y.
uint16_t Px(int x, int y) { return zb_buffer[y * ZB_WIDTH + x]; }

void FillBuffer(uint16_t color) {
    for (uint16_t& p : zb_truebuffer) p = color;
}

// An opaque 16-bit layer of one colour.
void SolidLayer(uint8_t layer, uint16_t color, int16_t x, int16_t y, int16_t w, int16_t h) {
    ZB_BgLoadBitmap(layer, w, h, 1);
    std::vector<uint16_t> pixels((size_t)w * h, color);
    ZB_BgCopyBitmap(layer, pixels.data());
    ZB_BgScrollXY(layer, x, y);
}

// An opaque sprite of one colour.
void SolidSprite(uint32_t n, uint16_t color, int16_t w, int16_t h, int32_t x, int32_t y) {
    ZB_CreateSprite(n, Test_Image(color, w, h), w, h, x, y);
}

// The frame loop lives in globals, so each test starts it afresh and the teardown clears layers,
// sprites and the backdrop colour before the next one.
class Refresh : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, so no test runs on a loop that did
        // not start; TearDown still runs.
        ASSERT_TRUE(Test_StartFrameLoop(0));
    }
    void TearDown() override {
        ZB_ResetBg();
        ZB_InitSprites();
        zb_bgcolor = 0;
        Headless_Reset();
    }
};

// ---- Composition --------------------------------------------------------------

// Layer 15 at the back, layer 0 over it, sprites over all layers, and at equal
// priority sprite 3 over sprite 7.
void BuildDefaultScene() {
    // Ends at row 199, leaving the rows below to the backdrop, which the tests probe at (100,
    // 250).
    SolidLayer(15, kA, 0, 0, 240, 200);
    SolidLayer(0, kB, 10, 10, 40, 40);
    // A sprite is placed by its centre, a layer by its top left corner: 30 - 5 gives 25, while
    // layer 0 covers 10..49. So (36, 36) lies in sprite 7 alone, and (45, 45) in layer 0 past both
    // sprites.
    SolidSprite(3, kC, 10, 10, 30, 30);  // columns and rows 25..34
    SolidSprite(7, kD, 10, 10, 32, 32);  // 27..36
}

TEST_F(Refresh, DefaultPrioritiesStackLayersAndSprites) {
    BuildDefaultScene();
    zb_bgcolor = kG;
    ZB_Refresh();
    EXPECT_EQ(Px(100, 100), kA);  // layer 15 alone
    EXPECT_EQ(Px(45, 45), kB);    // layer 0 over layer 15
    EXPECT_EQ(Px(30, 30), kC);    // sprite 3 over sprite 7
    EXPECT_EQ(Px(36, 36), kD);    // sprite 7 over layer 0
    EXPECT_EQ(Px(100, 250), kG);  // backdrop below the layers
}

TEST_F(Refresh, PriorityRangeDrawsOnlyItsOwnPrioritiesAndSkipsAFadeOutsideIt) {
    BuildDefaultScene();
    zb_fade.level = 0;
    zb_fade.color = kF;
    zb_bgcolor = kG;
    // A colour used nowhere else, so a pixel left over from before cannot pass for a drawn one.
    FillBuffer(0xABCD);
    ZB_RefreshPrio(15, 15);
    EXPECT_EQ(Px(100, 100), kA);
    EXPECT_EQ(Px(45, 45), kA);    // layer 0 is not drawn
    EXPECT_EQ(Px(30, 30), kA);    // nor are the sprites (priority 0)
    EXPECT_EQ(Px(100, 250), kG);  // the backdrop is filled all the same
    // The lists are built for priorities outside the drawn range too: layer 0 still heads priority
    // 0. 255 marks a priority without layers.
    for (int p = 0; p < ZB_NPRIO; ++p)
        if (p != 15) EXPECT_EQ(prio_nbg[p], p == 0 ? 0 : 255) << "priority " << p;
    EXPECT_EQ(prio_nbg[15], 15);

    ZB_Refresh();  // with priority 0 in range, the fade covers the whole picture
    EXPECT_EQ(Px(30, 30), kF);
    EXPECT_EQ(Px(100, 250), kF);
}

TEST_F(Refresh, FadeCoversItsPriorityAndBehindButNotWhatIsInFront) {
    SolidLayer(15, kA, 0, 0, 240, 320);
    SolidLayer(3, kB, 0, 0, 20, 20);
    // Between the two layers, whose priorities are their numbers: layer 3 stays in front and layer
    // 15 goes under the fade. Level 0 is the full fade colour.
    zb_fade.prio = 5;
    zb_fade.level = 0;
    zb_fade.color = kF;
    ZB_Refresh();
    EXPECT_EQ(Px(100, 100), kF);
    EXPECT_EQ(Px(10, 10), kB);
}

TEST_F(Refresh, ObjectsThatDoNotTakePartAreNotDrawn) {
    struct Case {
        const char* what;
        void (*spoil)();
    };
    // Each case spoils one property of either the layer or the sprite; the other object must still
    // be drawn, which shows that only the spoiled one dropped out.
    const Case cases[] = {
        {"layer alpha 0", [] { zb_bg[0].alpha = 0; }},
        {"layer inactive", [] { zb_bg[0].active = 0; }},
        {"sprite alpha 0", [] { zb_sprites[9]->alpha = 0; }},
        {"sprite zoom 0", [] { zb_sprites[9]->zoom = 0; }},
        {"sprite hidden", [] { zb_sprites[9]->visible = 0; }},
    };
    for (const Case& c : cases) {
        SolidLayer(0, kB, 0, 0, 20, 20);
        SolidSprite(9, kC, 10, 10, 100, 100);
        zb_bgcolor = kG;
        c.spoil();
        ZB_Refresh();
        // The first letter of the name picks the expectation, so a new layer case must begin with
        // "l" and a sprite case must not.
        bool layer = c.what[0] == 'l';
        EXPECT_EQ(Px(5, 5), layer ? kG : kB) << c.what;
        EXPECT_EQ(Px(100, 100), layer ? kC : kG) << c.what;
        zb_bg[0].active = 1;  // so that the reset releases its pixels
        ZB_ResetBg();
    }
}

TEST_F(Refresh, LinkedListsStartWithTheHighestNumber) {
    SolidLayer(2, kA, 0, 0, 4, 4);
    SolidLayer(6, kB, 0, 0, 4, 4);
    // A shared priority is what makes a chain: layers run 6, 2, then 255 as the end, sprites 11,
    // 5, then -1. The two kinds have different end marks.
    zb_bg[2].prio = zb_bg[6].prio = 40;
    SolidSprite(5, kC, 2, 2, 0, 0);
    SolidSprite(11, kD, 2, 2, 0, 0);
    zb_sprites[5]->prio = zb_sprites[11]->prio = 40;
    // Composes directly, without the wait and the frame counting of ZB_Refresh.
    zb_whenrefresh(0, 1023);
    EXPECT_EQ(prio_nbg[40], 6);
    EXPECT_EQ(prio_nextbg[6], 2);
    EXPECT_EQ(prio_nextbg[2], 255);
    EXPECT_EQ(prio_nsprite[40], 11);
    EXPECT_EQ(prio_nextsprite[11], 5);
    EXPECT_EQ(prio_nextsprite[5], -1);
}

TEST_F(Refresh, BackdropFillsExactlyTheRefreshRectangle) {
    struct Case {
        ZB_Rect limits;
    };
    // The limits include both ends. The part rows start at odd columns and have odd widths (5..17
    // is 13 pixels), so a fill that works in pairs of pixels must still get both edges right.
    const Case cases[] = {
        {{0, 10, 239, 20}},   // whole rows, two pixels per store
        {{0, 0, 239, 319}},
        {{5, 7, 17, 9}},      // part rows
        {{1, 300, 239, 319}},
    };
    zb_backdrop = 1;
    for (const Case& c : cases) {
        FillBuffer(kA);
        zb_bgcolor = kG;
        zb_refreshlimits = c.limits;
        zb_whenrefresh(0, 1023);
        // Checks the pixels outside the limits as well, down to ZB_MAXHEIGHT, so a fill that runs
        // over an edge fails.
        for (int y = 0; y < ZB_MAXHEIGHT; ++y)
            for (int x = 0; x < ZB_WIDTH; ++x) {
                bool inside = x >= c.limits.x1 && x <= c.limits.x2 && y >= c.limits.y1 && y <= c.limits.y2;
                ASSERT_EQ(Px(x, y), inside ? kG : kA) << x << "," << y << " limits y1 " << c.limits.y1;
            }
    }
    // With the backdrop off the buffer keeps what it held, even inside full limits.
    zb_backdrop = 0;
    FillBuffer(kA);
    ZB_SetRefreshLimits(0, 0, 239, 319);
    zb_whenrefresh(0, 1023);
    EXPECT_EQ(Px(0, 0), kA);
}

// Outside narrower refresh limits nothing is filled, drawn or repainted; only the
// fade rectangle, which is not clipped, still reaches there.
TEST_F(Refresh, NarrowRefreshLimitsConfineDrawingAndRepaint) {
    // Puts kA in the buffer and on the screen first. With the backdrop off the frame does not
    // overwrite it, so later any pixel that is not kA was drawn or repainted.
    FillBuffer(kA);
    zb_backdrop = 0;
    ZB_Refresh();
    Headless_DeliverRepaint();
    zb_backdrop = 1;

    SolidLayer(0, kB, 0, 0, 240, 320);
    ZB_SetWindowLimits(1, 0, 0, 239, 319);
    ZB_SetRefreshLimits(10, 20, 99, 199);
    ZB_Refresh();
    Headless_DeliverRepaint();
    // The window asks for the whole screen; the refresh cuts its true rectangle down to the
    // refresh limits.
    EXPECT_EQ(zb_truewindow[1].x1, 10);
    EXPECT_EQ(zb_truewindow[1].y2, 199);
    int32_t w, h;
    const uint16_t* screen = Headless_Screen(&w, &h);
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x) {
            bool inside = x >= 10 && x <= 99 && y >= 20 && y <= 199;
            ASSERT_EQ(Px(x, y), inside ? kB : kA) << x << "," << y;
            ASSERT_EQ(screen[y * w + x], inside ? kB : kA) << x << "," << y;
        }

    ZB_SetFadeLimits(0, 0, 239, 319);
    zb_fade.level = 0;
    zb_fade.color = kF;
    ZB_Refresh();
    EXPECT_EQ(Px(200, 300), kF);
}

TEST_F(Refresh, FadeLevels) {
    struct Case {
        uint8_t level;
        uint16_t inside;
    };
    // The level is the picture's share out of 32: 0 gives pure fade colour, 32 the untouched
    // picture. Over black, white at level 16 leaves 15, 31 and 15 in the three channels, which is
    // 0x7BEF.
    const Case cases[] = {{0, 0xFFFF}, {16, 0x7BEF}, {32, 0x0000}, {31, ZB_Blend(0x0000, 0xFFFF, 1)}};
    for (const Case& c : cases) {
        zb_fade.level = c.level;
        zb_fade.color = 0xFFFF;
        ZB_SetFadeLimits(10, 10, 19, 19);
        zb_bgcolor = 0x0000;
        ZB_Refresh();
        // The limits include both corners: 10 and 19 are faded, 9 and 20 are not.
        EXPECT_EQ(Px(10, 10), c.inside) << (int)c.level;
        EXPECT_EQ(Px(19, 19), c.inside) << (int)c.level;
        EXPECT_EQ(Px(9, 10), 0x0000) << (int)c.level;
        EXPECT_EQ(Px(20, 19), 0x0000) << (int)c.level;
    }
}

TEST_F(Refresh, FadeInAndOutStepThroughTheLevels) {
    // Static, because the hook is a lambda without captures and could not reach a local vector.
    static std::vector<int> seen;
    Headless_SetFrameEndHook([] { seen.push_back(zb_fade.level); });
    struct Case {
        bool out;
        uint8_t step;
        std::vector<int> levels;
    };
    // A final frame at the end level follows the stepped ones. Step 4 lands on 0 by itself, so 0
    // appears twice; step 5 goes from 2 straight to the final 0, and step 40 has just its first
    // and last frames.
    const Case cases[] = {
        {true, 4, {32, 28, 24, 20, 16, 12, 8, 4, 0, 0}},
        {false, 4, {0, 4, 8, 12, 16, 20, 24, 28, 32, 32}},
        {true, 5, {32, 27, 22, 17, 12, 7, 2, 0}},
        {false, 5, {0, 5, 10, 15, 20, 25, 30, 32}},
        {true, 40, {32, 0}},
    };
    for (const Case& c : cases) {
        seen.clear();
        if (c.out)
            ZB_FadeOut(c.step);
        else
            ZB_FadeIn(c.step);
        EXPECT_EQ(seen, c.levels) << (c.out ? "out " : "in ") << (int)c.step;
    }
    ZB_FadeOut(4);
    EXPECT_EQ(zb_fade.level, 0);  // a fade-out leaves the picture in the fade colour
}

// ---- Timing -------------------------------------------------------------------

TEST_F(Refresh, FirstRefreshWaitsUntil32msAfterItsStart) {
    uint32_t start = Platform_Ticks();
    ZB_Refresh();
    EXPECT_EQ(Platform_Ticks(), start + 32);
    // A sample is 8000 / interval + 4. Counted from tick 0 the interval is over 8000 ms, so the
    // quotient is 0 and only the 4 remains.
    EXPECT_EQ(zb_fpscnt[0], 4u);  // the interval is counted from tick 0
    EXPECT_EQ(zb_frametime, (uint16_t)(start + 32));
    // The starting figure, which stands until 32 frames have been measured.
    EXPECT_EQ(zb_FPS, 40u);
    ZB_Refresh();
    EXPECT_EQ(Platform_Ticks(), start + 32 + 33);
    EXPECT_EQ(zb_frametime, 33);
}

TEST_F(Refresh, SteadyFramesGiveTheRateFigures) {
    struct Case {
        uint16_t rate;
        uint32_t ms, sample, firstaverage, fps;
    };
    // The wait is 1000 / rate in whole milliseconds, and the sample is the rate in eighths plus 4:
    // at 30, 1000 / 30 = 33 and 8000 / 33 + 4 = 246. The settled figure is the sample over 8, so
    // 246 / 8 = 30.
    const Case cases[] = {{30, 33, 246, 28, 30}, {29, 34, 239, 28, 29}, {25, 40, 204, 24, 25}};
    for (const Case& c : cases) {
        zb_resetframeloop();
        ZB_SetFrameRate(c.rate);
        EXPECT_EQ(zb_FPSms, c.ms);
        // Samples go round a ring of 64, so 96 frames wrap it: frame 65 writes slot 0 again, over
        // the odd first sample.
        for (int frame = 1; frame <= 96; ++frame) {
            uint32_t before = Platform_Ticks();
            ZB_Refresh();
            // The first interval after a reset is not a regular one, so the exact checks start at
            // the second frame.
            if (frame > 1) {
                ASSERT_EQ(Platform_Ticks() - before, c.ms) << "frame " << frame;
                ASSERT_EQ(zb_fpscnt[(frame - 1) % 64], c.sample) << "frame " << frame;
            }
            if (frame < 32) ASSERT_EQ(zb_FPS, 40u) << "frame " << frame;
            if (frame == 32) EXPECT_EQ(zb_FPS, c.firstaverage) << "rate " << c.rate;
        }
        EXPECT_EQ(zb_FPS, c.fps) << "rate " << c.rate;
        EXPECT_EQ(zb_nfps, 32);
    }
}

TEST_F(Refresh, ALateFrameDoesNotShortenTheNext) {
    ZB_Refresh();
    ZB_Refresh();
    for (int i = 0; i < 40; ++i) Platform_Sleep1();  // 40 ms of work
    ZB_Refresh();  // already late: one poll (1 ms) and the wait is over
    EXPECT_EQ(zb_frametime, 41);
    EXPECT_EQ(zb_fpscnt[2], 8000u / 41 + 4);
    // The next wait is counted from the end of the late frame, not from a fixed schedule, so the
    // lost time is not caught up.
    ZB_Refresh();
    EXPECT_EQ(zb_frametime, 33);
}

// Sleeps of 1 ms while more than 2 ms remain, then polls only.
TEST_F(Refresh, WaitSleepsUntilTwoMillisecondsRemainThenPolls) {
    struct Case {
        uint16_t rate;
        uint32_t ms, sleeps, polls;
    };
    // In the headless platform an empty poll and a sleep each take 1 ms. At rate 200 the wait is 5
    // ms: poll to 4 left, sleep to 3, then polls to 2, 1 and 0, so 1 sleep and 4 polls. Rate 2000
    // gives a wait of 0 ms, yet one poll is still made.
    const Case cases[] = {{30, 33, 15, 18}, {200, 5, 1, 4}, {333, 3, 0, 3}, {2000, 0, 0, 1}};
    for (const Case& c : cases) {
        zb_resetframeloop();
        ZB_SetFrameRate(c.rate);
        // Two frames first, so that the measured one has a regular interval before it.
        ZB_Refresh();
        ZB_Refresh();
        uint32_t t = Platform_Ticks(), s = Headless_SleepCount(), p = Headless_PollCount();
        ZB_Refresh();
        EXPECT_EQ(Platform_Ticks() - t, c.ms ? c.ms : 1) << "rate " << c.rate;
        EXPECT_EQ(Headless_SleepCount() - s, c.sleeps) << "rate " << c.rate;
        EXPECT_EQ(Headless_PollCount() - p, c.polls) << "rate " << c.rate;
    }
}

TEST_F(Refresh, TimersAdvanceByTheirMode) {
    struct Case {
        uint8_t mode;
        int32_t after3;
    };
    // Over three frames of 33 ms, mode 1 adds the real frame time (99) and mode 2 a fixed 25 a
    // frame (75). Mode 7 acts as mode 1, and mode 0 stands still.
    const Case cases[] = {{0, 0}, {1, 99}, {2, 75}, {7, 99}};
    ZB_Refresh();
    for (const Case& c : cases) {
        zb_timeron[4] = c.mode;
        ZB_Timer[4] = 0;
        for (int i = 0; i < 3; ++i) ZB_Refresh();
        EXPECT_EQ(ZB_Timer[4], c.after3) << "mode " << (int)c.mode;
    }
}

TEST_F(Refresh, ForTimeCallsBackEvery25msThenWith32) {
    static std::vector<int> progress;
    auto refreshing = [](uint8_t p) {
        progress.push_back(p);
        // This refresh is what moves time on: timer 15 runs in mode 2 and gains 25 with each
        // frame, however long the frame really took.
        if (p != 32) ZB_Refresh();
    };
    struct Case {
        int16_t duration;
        std::vector<int> expected;
    };
    std::vector<int> second;
    for (int t = 0; t < 1000; t += 25) second.push_back(t * 32 / 1000);
    second.push_back(32);
    // Progress is t * 32 / duration, cut to a whole number. For 60 the calls come at 0, 25 and 50,
    // giving 0, 13 and 26; at 75 the time is over and the closing 32 follows. Without a positive
    // duration only the 32 is sent.
    const Case cases[] = {{1000, second}, {0, {32}}, {-5, {32}}, {60, {0, 13, 26, 32}}};
    for (const Case& c : cases) {
        progress.clear();
        ZB_ForTime(c.duration, refreshing);
        EXPECT_EQ(progress, c.expected) << "duration " << c.duration;
        EXPECT_EQ(zb_timeron[15], 2);
    }
    // Checks the computed list against numbers written by hand, as a slip in the loop above would
    // otherwise go unseen.
    EXPECT_EQ(std::vector<int>(second.begin(), second.begin() + 8), (std::vector<int>{0, 0, 1, 2, 3, 4, 4, 5}));
}

TEST_F(Refresh, WithoutRefreshItOnlyPumpsWaitsAndMeasures) {
    // Brings a black frame to the screen first, so that either kA or kG appearing there later
    // would betray a repaint.
    ZB_Refresh();
    Headless_DeliverRepaint();
    zb_refresh = 0;
    FillBuffer(kA);
    zb_bgcolor = kG;
    uint32_t t = Platform_Ticks();
    ZB_Refresh();
    Headless_DeliverRepaint();
    EXPECT_EQ(Platform_Ticks() - t, 33u);
    EXPECT_EQ(Px(0, 0), kA);  // not composed
    int32_t w, h;
    EXPECT_EQ(Headless_Screen(&w, &h)[0], 0x0000);  // not repainted
}

// ---- Closing the window -------------------------------------------------------

TEST_F(Refresh, CloseEndsTheWaitAndLaterRefreshesReturnAtOnce) {
    static int frameends;
    frameends = 0;
    Headless_SetFrameEndHook([] { ++frameends; });
    ZB_Refresh();
    ZB_Refresh();

    PlatformEvent close{};
    close.type = PLATFORM_CLOSE;
    Headless_PushEvent(close);
    uint32_t t = Platform_Ticks();
    ZB_Refresh();
    EXPECT_EQ(zb_quit, 1);
    EXPECT_FALSE(Headless_WindowOpen());
    EXPECT_EQ(Platform_Ticks(), t);  // the quit ended the wait before any poll found nothing
    EXPECT_EQ(zb_frametime, 0);
    // The slot of the third frame: 8000 / 1 + 4. Counting 0 ms as 1 avoids a division by zero.
    EXPECT_EQ(zb_fpscnt[2], 8004u);  // a 0 ms frame is counted as 1 ms long
    // The frame that met the close still ran its end hook; the calls below must not.
    EXPECT_EQ(frameends, 3);

    ZB_Refresh();
    ZB_FadeOut(1);
    // Timer 15 no longer advances once refreshes return at once, so ZB_ForTime has to end on the
    // quit itself or it would loop for ever.
    ZB_ForTime(1000, [](uint8_t) { ZB_Refresh(); });
    EXPECT_EQ(Platform_Ticks(), t);
    EXPECT_EQ(frameends, 3);

    // Re-initialising the framework does not bring the window back: still no frames.
    ZB_Init();
    ZB_Refresh();
    EXPECT_EQ(zb_quit, 1);
    EXPECT_EQ(Platform_Ticks(), t);
    EXPECT_EQ(frameends, 3);

    // A fresh start of the shell does, with a new window.
    zb_resetframeloop();
    // The reset clears the quit mark but opens no window, so the test opens one itself before the
    // next refresh.
    EXPECT_EQ(zb_quit, 0);
    ASSERT_TRUE(Platform_OpenWindow(ZB_WIDTH, HEIGHT, "test", MainProc));
    ZB_Refresh();
    EXPECT_EQ(frameends, 4);
    EXPECT_GT(Platform_Ticks(), t);
}

}  // namespace
