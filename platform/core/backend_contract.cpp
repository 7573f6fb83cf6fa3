// What every port must do, checked the same way on each: built with the headless
// port (ctest), the SDL port in a window under Xvfb (ctest, with
// BACKEND_CONTRACT_SDL) and the web port in the page in Chromium
// (tests/web/contract.test.mjs). Input comes in through the core, as each port's own
// input does; the rest goes through platform.h alone.
//
// Prints "ok WHAT" or "FAIL WHAT: detail" for each expectation, then "contract done
// N failed"; the exit status is 1 when any failed.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "backend.h"
#ifdef BACKEND_CONTRACT_SDL
#include "sdl_platform.h"
#endif

namespace {

int failed = 0;

void Expect(bool ok, const char* what, const std::string& detail = "") {
    if (ok) {
        printf("ok %s\n", what);
    } else {
        printf("FAIL %s: %s\n", what, detail.c_str());
        failed++;
    }
    fflush(stdout);
}

PlatformEvent Event(PlatformEventType type, int32_t x = 0, int32_t y = 0, int32_t key = 0) {
    PlatformEvent e{};
    e.type = type;
    e.x = x;
    e.y = y;
    e.key = key;
    return e;
}

std::string Describe(const PlatformEvent& e) {
    char text[96];
    snprintf(text, sizeof text, "%d %d,%d key %d area %d,%d-%d,%d", (int)e.type, (int)e.x, (int)e.y, (int)e.key,
             (int)e.left, (int)e.top, (int)e.right, (int)e.bottom);
    return text;
}

// Everything a poll hands out now, as text. A port may block in a poll only while a
// deadline is ahead, and no deadline is set here.
std::vector<std::string> Drain() {
    std::vector<std::string> got;
    PlatformEvent e;
    for (int k = 0; k < 64 && Platform_PollEvent(&e); k++) got.push_back(Describe(e));
    return got;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += "[" + l + "] ";
    return all;
}

PlatformEvent Paint(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    PlatformEvent e = Event(PLATFORM_PAINT);
    e.left = left;
    e.top = top;
    e.right = right;
    e.bottom = bottom;
    return e;
}

void ScreenAndClock() {
    int32_t w = 0, h = 0;
    Platform_ScreenSize(&w, &h);
    bool profile = (w == 240 && h == 320) || (w == 320 && h == 240) || (w == 480 && h == 640);
    Expect(profile, "the screen is a profile's size", std::to_string(w) + "x" + std::to_string(h));

    // The clock never goes back, and sleeping moves it on.
    uint32_t start = Platform_Ticks(), last = start;
    bool forward = true;
    int sleeps = 0;
    while ((int32_t)(Platform_Ticks() - start) < 3 && sleeps < 100000) {
        Platform_Sleep1();
        sleeps++;
        uint32_t now = Platform_Ticks();
        forward = forward && (int32_t)(now - last) >= 0;
        last = now;
    }
    Expect(forward, "the clock never goes back");
    Expect((int32_t)(Platform_Ticks() - start) >= 3, "sleeps move the clock on", std::to_string(sleeps) + " sleeps");
}

void Window() {
    Expect(Platform_OpenWindow(0, 320, "contract", nullptr) == 0, "a window of no width is refused");
    Expect(Platform_OpenWindow(240, 320, "contract", nullptr) == 1, "the window opens");
    Expect(Platform_OpenWindow(240, 320, "contract", nullptr) == 0, "there is one window only");
    Drain();  // whatever the system says about a new window is none of the program's input
}

void EventsInOrder() {
    std::vector<PlatformEvent> sent = {Event(PLATFORM_STYLUS_DOWN, 5, 6), Event(PLATFORM_STYLUS_MOVE, -7, 800),
                                       Event(PLATFORM_STYLUS_UP), Event(PLATFORM_KEY_DOWN, 0, 0, VK_RETURN),
                                       Event(PLATFORM_KEY_UP, 0, 0, VK_RETURN)};
    std::vector<std::string> wanted;
    for (const PlatformEvent& e : sent) {
        Backend_Push(e);
        wanted.push_back(Describe(e));
    }
    std::vector<std::string> got = Drain();
    Expect(got == wanted, "input comes out as it went in, in order", Join(got));
    PlatformEvent e;
    Expect(Platform_PollEvent(&e) == 0, "then the queue is empty");
}

void RepaintsWaitForInput() {
    Platform_RequestRepaint(0, 0, 10, 10);
    Platform_RequestRepaint(5, 5, 5, 20);  // empty: dropped
    Backend_Push(Event(PLATFORM_STYLUS_DOWN, 1, 2));
    std::vector<std::string> got = Drain();
    std::vector<std::string> wanted = {Describe(Event(PLATFORM_STYLUS_DOWN, 1, 2)), Describe(Paint(0, 0, 10, 10))};
    Expect(got == wanted, "a repaint comes after the input, an empty one never", Join(got));

    for (int32_t k = 0; k < 9; k++) Platform_RequestRepaint(k, 2 * k, k + 1, 2 * k + 1);
    got = Drain();
    Expect(got == std::vector<std::string>{Describe(Paint(0, 0, 9, 17))}, "nine waiting repaints merge into one",
           Join(got));
}

// What is presented is what the window shows, and only the window's part of it.
void Present() {
    std::vector<uint16_t> frame((size_t)240 * 320, 0);
    for (int32_t y = 10; y < 20; y++)
        for (int32_t x = 30; x < 50; x++) frame[(size_t)y * 240 + (size_t)x] = (uint16_t)(x * 64 + y);
    Platform_Present(frame.data(), 30, 10, 50, 20);
    Platform_Present(frame.data(), -5, -5, 0, 0);  // off the window
    auto shows = [&] {
        int32_t w, h;
        const uint16_t* shown = Backend_Picture(&w, &h);
        bool same = shown && w == 240 && h == 320;
        for (size_t i = 0; same && i < frame.size(); i++) same = shown[i] == frame[i];
        return same;
    };
    Expect(shows(), "the window shows the presented area");

    // A whole-screen repaint of which a few scattered pixels changed, as most frames are.
    for (auto [x, y] : {std::pair{239, 0}, {0, 319}, {117, 150}, {35, 15}, {36, 15}})
        frame[(size_t)y * 240 + (size_t)x] ^= 0x0821;
    Platform_Present(frame.data(), 0, 0, 240, 320);
    Expect(shows(), "the window shows the few pixels that changed in a whole repaint");
}

void Deadline() {
    uint32_t deadline = Platform_Ticks() + 20;
    Platform_SetDeadline(deadline);
    PlatformEvent e;
    int polls = 0, delivered = 0;
    while ((int32_t)(Platform_Ticks() - deadline) < 0 && polls < 1000000) {
        delivered += Platform_PollEvent(&e);
        polls++;
        if ((int32_t)(Platform_Ticks() - deadline) < 0) Platform_Sleep1();
    }
    Expect(delivered == 0, "waiting for a deadline delivers nothing when nothing comes");
    Expect((int32_t)(Platform_Ticks() - deadline) >= 0, "the wait ends at the deadline", std::to_string(polls) + " polls");
    Backend_Push(Event(PLATFORM_KEY_DOWN, 0, 0, VK_F1));
    Expect(Platform_PollEvent(&e) == 1 && e.type == PLATFORM_KEY_DOWN, "input after the deadline comes at once");
}

void Close() {
    Platform_RequestRepaint(0, 0, 240, 320);
    Platform_CloseWindow();
    std::vector<std::string> got = Drain();
    Expect(got == std::vector<std::string>{Describe(Event(PLATFORM_QUIT))},
           "closing drops the waiting repaints and says quit", Join(got));
    Platform_RequestRepaint(0, 0, 240, 320);
    Platform_CloseWindow();
    got = Drain();
    Expect(got.empty(), "without a window nothing is repainted or closed again", Join(got));
    int32_t w, h;
    Expect(Backend_Picture(&w, &h) != nullptr && w == 240 && h == 320, "the last picture stays readable");
    Platform_FrameEnd();
    const char* dir = Platform_DataDir();
    std::string d = dir ? dir : "";
    Expect(!dir || (!d.empty() && d.back() == '/'), "the files' directory ends in a slash, if there is one", d);
}

}  // namespace

int main() {
#ifdef BACKEND_CONTRACT_SDL
    char message[256];
    if (SdlPlatform_Start(message, sizeof message) != SDL_START_OK) {
        printf("FAIL the SDL port starts: %s\n", message);
        return 1;
    }
#endif
    printf("contract of the %s port\n", backend_driver.name);
    ScreenAndClock();
    Window();
    EventsInOrder();
    RepaintsWaitForInput();
    Present();
    Deadline();
    Close();
    printf("contract done %d failed\n", failed);
    fflush(stdout);
#ifdef BACKEND_CONTRACT_SDL
    SdlPlatform_Stop();
#endif
    return failed ? 1 : 0;
}
