// The portable shell: screen modes, the picture's mapping to the window in the three
// profiles, stylus positions back from the window, the repaint rectangle, the scene
// directory and the start and end of the program.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "ZBlib.h"
#include "headless.h"

namespace {

// Value-initialising the event zeroes the fields not set here, such as the key; events without a
// position, like a close, leave x and y at 0.
PlatformEvent Event(PlatformEventType type, int32_t x = 0, int32_t y = 0) {
    PlatformEvent e{};
    e.type = type;
    e.x = x;
    e.y = y;
    return e;
}

// Runs the shell on a headless screen of the given size with `body` as the application.
std::function<void()> body;
int called = 0;

// The lambda given to ZB_ShellMain captures nothing, so it reaches the test's code through the
// namespace-level `body` and `called`. The reset comes first because it would drop the screen size
// set after it. `body` still holds references to the test's locals once this returns, so it must
// run only from here.
int RunShell(int32_t width, int32_t height, std::function<void()> app) {
    Headless_Reset();
    Headless_SetScreenSize(width, height);
    body = std::move(app);
    called = 0;
    return ZB_ShellMain([] {
        ++called;
        ZB_Init();
        zb_showfps = 0;
        ZB_SetFrameRate(30);
        body();
        return 0;
    });
}

// The sum is cut to 16 bits. Different factors for x and y make swapped axes show: Pattern(1, 0)
// is 0x9E38 but Pattern(0, 1) is 0x7F4C.
uint16_t Pattern(int x, int y) { return (uint16_t)(x * 0x9E37 + y * 0x7F4B + 1); }

// The window picture after one refresh of a buffer holding Pattern.
std::vector<uint16_t> PresentPattern(int32_t width, int32_t height, int32_t* w, int32_t* h) {
    std::vector<uint16_t> shown;
    RunShell(width, height, [&] {
        for (int y = 0; y < ZB_MAXHEIGHT; ++y)
            for (int x = 0; x < ZB_WIDTH; ++x) zb_buffer[y * ZB_WIDTH + x] = Pattern(x, y);
        // With the backdrop on, a refresh fills the picture with zb_bgcolor, as the repaint test
        // expects, and the pattern would be lost. The flag is global, so it is set back to 1 below
        // for the tests that follow.
        zb_backdrop = 0;
        ZB_Refresh();
        Headless_DeliverRepaint();
        const uint16_t* screen = Headless_Screen(w, h);
        // Copied while the application still runs, because the window is closed by the time
        // ZB_ShellMain returns. The cast makes the product size_t before it is used as a pointer
        // offset.
        shown.assign(screen, screen + (size_t)*w * *h);
        zb_backdrop = 1;
    });
    return shown;
}

TEST(Shell, ScreenModeFollowsTheScreenSize) {
    struct Case {
        int32_t width, height;
        int16_t rows;
        uint8_t rotate, zoom;
        int32_t windoww, windowh;
    };
    const Case cases[] = {
        {240, 320, 320, 0, 0, 240, 320},
        {320, 240, 320, 1, 0, 320, 240},
        {480, 640, 320, 0, 1, 480, 640},
        {240, 640, 320, 0, 1, 480, 640},  // any width at height 640
        {240, 200, 200, 0, 0, 240, 200},
        {240, 400, 320, 0, 0, 240, 320},  // taller screens keep the buffer's 320 rows
        {240, 240, 240, 0, 0, 240, 240},  // 240 high but not 320 wide: no rotation
    };
    for (const Case& c : cases) {
        int32_t w = 0, h = 0;
        // The window's size is read from inside the run, while it is open; the mode globals
        // checked below keep their values after the shell has ended.
        RunShell(c.width, c.height, [&] { Headless_Screen(&w, &h); });
        EXPECT_EQ(HEIGHT, c.rows) << c.width << "x" << c.height;
        EXPECT_EQ(zb_softrotate, c.rotate) << c.width << "x" << c.height;
        EXPECT_EQ(zb_softzoom, c.zoom) << c.width << "x" << c.height;
        EXPECT_EQ(w, c.windoww) << c.width << "x" << c.height;
        EXPECT_EQ(h, c.windowh) << c.width << "x" << c.height;
        EXPECT_EQ(zb_rotatebuffer != nullptr, c.rotate || c.zoom);
        // Refresh limits are inclusive, so 320 rows end at 319 and 200 rows at 199.
        EXPECT_EQ(zb_refreshlimits.y2, c.rows - 1);
    }
}

TEST(Shell, PictureMappingInEachProfile) {
    int32_t w, h;
    std::vector<uint16_t> s = PresentPattern(240, 320, &w, &h);
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x) ASSERT_EQ(s[y * w + x], Pattern(x, y)) << x << "," << y;

    s = PresentPattern(320, 240, &w, &h);  // window column y, row 239 - x
    ASSERT_EQ(w, 320);
    for (int row = 0; row < 240; ++row)
        for (int col = 0; col < 320; ++col)
            ASSERT_EQ(s[row * w + col], Pattern(239 - row, col)) << col << "," << row;
    // The quarter turn puts the buffer's first pixel in the window's bottom-left corner and its
    // last, (239, 319), at the top right.
    EXPECT_EQ(s[239 * w + 0], Pattern(0, 0));
    EXPECT_EQ(s[0 * w + 319], Pattern(239, 319));

    s = PresentPattern(480, 640, &w, &h);  // 2 x 2 blocks
    ASSERT_EQ(w, 480);
    for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 480; ++x) ASSERT_EQ(s[y * w + x], Pattern(x / 2, y / 2)) << x << "," << y;
}

TEST(Shell, StylusPositionsFromTheWindow) {
    struct Case {
        int32_t width, height, wx, wy;
        int16_t x, y;
    };
    // Rotated, x is 239 - wy and y is wx, so (10, 20) gives (219, 10). Clamping applies to the
    // result: (330, -3) gives (242, 330), then (239, 319). The lower bound follows the mode's
    // rows, so 250 becomes 199 on a 200-row screen.
    const Case cases[] = {
        {240, 320, 100, 200, 100, 200},
        {240, 320, -5, 400, 0, 319},    // clamped to the buffer
        {480, 640, 100, 200, 50, 100},  // halved
        {480, 640, 101, 201, 50, 100},
        {480, 640, 479, 639, 239, 319},
        {320, 240, 10, 20, 219, 10},    // rotated
        {320, 240, 0, 0, 239, 0},
        {320, 240, 319, 239, 0, 319},
        {320, 240, 330, -3, 239, 319},
        {240, 200, 10, 250, 10, 199},
    };
    for (const Case& c : cases) {
        // No expected position is -1, so a body that never ran cannot pass.
        int16_t x = -1, y = -1;
        RunShell(c.width, c.height, [&] {
            Headless_PushEvent(Event(PLATFORM_STYLUS_DOWN, c.wx, c.wy));
            ZB_Refresh();
            x = Stylus.x;
            y = Stylus.y;
        });
        EXPECT_EQ(x, c.x) << c.width << "x" << c.height << " at " << c.wx << "," << c.wy;
        EXPECT_EQ(y, c.y) << c.width << "x" << c.height << " at " << c.wx << "," << c.wy;
    }
}

// The repaint rectangle in window coordinates, and a screen that changes only inside it.
TEST(Shell, RepaintRectangleInEachProfile) {
    struct Case {
        int32_t width, height;
        ZB_Rect limits;
        ZB_RedrawRect expected;
    };
    // Limits include their last pixel while the rectangle's right and bottom lie one past it, so
    // 99 becomes 100, or (99 + 1) * 2 = 200 when zoomed. Rotated, left and right come from y, 20
    // and 199 + 1; top is 239 - 99 = 140 and bottom is 239 - 10 + 1 = 230.
    const Case cases[] = {
        {240, 320, {0, 0, 239, 271}, {0, 0, 240, 272}},
        {480, 640, {0, 0, 239, 271}, {0, 0, 480, 544}},
        {320, 240, {0, 0, 239, 271}, {0, 0, 272, 240}},
        {240, 320, {10, 20, 99, 199}, {10, 20, 100, 200}},
        {480, 640, {10, 20, 99, 199}, {20, 40, 200, 400}},
        {320, 240, {10, 20, 99, 199}, {20, 140, 200, 230}},
    };
    for (const Case& c : cases) {
        ZB_RedrawRect got{};
        std::vector<uint16_t> screen;
        int32_t w = 0, h = 0;
        RunShell(c.width, c.height, [&] {
            // Any nonzero colour would do: pixels outside the rectangle must still hold the 0 they
            // started with.
            zb_bgcolor = 0x1234;
            ZB_SetRefreshLimits(c.limits.x1, c.limits.y1, c.limits.x2, c.limits.y2);
            ZB_Refresh();
            Headless_DeliverRepaint();
            got = zb_redrawrect;
            const uint16_t* s = Headless_Screen(&w, &h);
            screen.assign(s, s + (size_t)w * h);
        });
        zb_bgcolor = 0;
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " limits " << c.limits.x1);
        EXPECT_EQ(got.left, c.expected.left);
        EXPECT_EQ(got.top, c.expected.top);
        EXPECT_EQ(got.right, c.expected.right);
        EXPECT_EQ(got.bottom, c.expected.bottom);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                bool inside = x >= got.left && x < got.right && y >= got.top && y < got.bottom;
                ASSERT_EQ(screen[y * w + x], inside ? 0x1234 : 0x0000) << x << "," << y;
            }
    }
}

// ZB_ShellMain is called directly because RunShell's reset would discard the directory. The second
// run shows that a path from an earlier run does not linger when the platform gives none.
TEST(Shell, ScenePathComesFromThePlatform) {
    Headless_Reset();
    Headless_SetDataDir("/tmp/tumble-scenes");
    ZB_ShellMain([] { return 0; });
    ASSERT_NE(ZB_Path, nullptr);
    EXPECT_STREQ(ZB_Path, "/tmp/tumble-scenes/");
    Headless_Reset();
    ZB_ShellMain([] { return 0; });
    EXPECT_EQ(ZB_Path, nullptr);
}

TEST(Shell, StartOpensTheWindowAndTheEndClosesIt) {
    bool open = false;
    uint8_t digit = 0;
    EXPECT_EQ(RunShell(240, 320, [&] {
                  open = Headless_WindowOpen();
                  digit = Pad.newpress.digit;
              }),
              0);
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(open);
    EXPECT_EQ(digit, 255);
    EXPECT_FALSE(Headless_WindowOpen());
}

// The application would also return 1 here, so the exit code alone cannot show that it was
// skipped; `called` does.
TEST(Shell, NoWindowNoApplication) {
    Headless_Reset();
    ASSERT_TRUE(Platform_OpenWindow(10, 10, "other", nullptr));  // the one window is taken
    called = 0;
    EXPECT_EQ(ZB_ShellMain([] { return ++called; }), 1);
    EXPECT_EQ(called, 0);
}

// Closing the window ends the application's loop like the exit button.
TEST(Shell, ClosingTheWindowEndsTheMainLoop) {
    // Static so that the hook, which captures nothing, can count in it; the separate assignment
    // restarts the count if the test is repeated in one process.
    static int frames;
    frames = 0;
    int loops = 0;
    uint32_t after = 0, end = 0;
    EXPECT_EQ(RunShell(240, 320, [&] {
                  Headless_SetFrameEndHook([] {
                      if (++frames == 3) Headless_PushEvent(Event(PLATFORM_CLOSE));
                  });
                  // The close is queued at the end of the third frame, so the fourth refresh is
                  // the one that reads it and sets zb_quit, giving 4 loops. The limit of 100 turns
                  // a missed close into a failure instead of an endless loop.
                  while (!zb_quit && loops < 100) {
                      ++loops;
                      ZB_Refresh();
                  }
                  after = Platform_Ticks();
                  ZB_Refresh();  // returns at once
                  end = Platform_Ticks();
              }),
              0);
    EXPECT_EQ(loops, 4);
    EXPECT_EQ(zb_quit, 1);
    // Equal ticks show that the extra refresh did not wait out another frame.
    EXPECT_EQ(after, end);
    EXPECT_FALSE(Headless_WindowOpen());
}

}  // namespace
