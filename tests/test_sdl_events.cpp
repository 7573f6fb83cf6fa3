// The SDL backend's input as the framework receives it: SDL's events translated by
// Platform_PollEvent, without a window (SDL's dummy video driver), and the recording
// they make.
#include <gtest/gtest.h>
#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform.h"
#include "sdl_platform.h"

namespace {

void PushKey(Uint32 type, SDL_Keycode sym, bool repeat) {
    SDL_Event ev = {};
    ev.key.type = type;
    ev.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    ev.key.repeat = repeat ? 1 : 0;
    ev.key.keysym.sym = sym;
    ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError();
}

// What the platform delivers, as "down CODE" and "up CODE".
std::vector<std::string> Delivered() {
    std::vector<std::string> got;
    PlatformEvent e;
    while (Platform_PollEvent(&e)) {
        if (e.type == PLATFORM_KEY_DOWN || e.type == PLATFORM_KEY_UP)
            got.push_back((e.type == PLATFORM_KEY_DOWN ? "down " : "up ") + std::to_string(e.key));
    }
    return got;
}

// The system's auto-repeat sends more key downs while a key is held; each would be a
// new press to the framework, so a held Enter would toggle play at every repeat. A
// held key is one press until it is released, for every key the framework reads, and
// the recording holds one key line per press.
TEST(SdlEvents, HeldKeyIsOnePressUntilReleased) {
    char recording[] = "/tmp/test_sdl_events-XXXXXX";
    int fd = mkstemp(recording);
    ASSERT_GE(fd, 0);
    close(fd);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("TUMBLE_RECORD", recording, 1);
    unsetenv("TUMBLE_SCREEN");
    unsetenv("TUMBLE_SCALE");
    char message[256];
    ASSERT_EQ(SdlPlatform_Start(message, sizeof message), SDL_START_OK) << message;

    struct Case {
        SDL_Keycode sym;
        int32_t code;
        const char* name;  // in the recording
    };
    const Case cases[] = {
        {SDLK_RETURN, VK_RETURN, "enter"}, {SDLK_KP_ENTER, VK_RETURN, "enter"}, {SDLK_UP, VK_UP, "up"},
        {SDLK_ESCAPE, VK_ESCAPE, "escape"}, {SDLK_LGUI, VK_LWIN, "lwin"},       {SDLK_F9, VK_F9, "f9"},
        {SDLK_7, '7', "7"},
    };
    std::string wanted;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Held with three repeats, released, then pressed again with one.
        PushKey(SDL_KEYDOWN, k.sym, false);
        for (int r = 0; r < 3; r++) PushKey(SDL_KEYDOWN, k.sym, true);
        PushKey(SDL_KEYUP, k.sym, false);
        PushKey(SDL_KEYDOWN, k.sym, false);
        PushKey(SDL_KEYDOWN, k.sym, true);
        PushKey(SDL_KEYUP, k.sym, false);
        std::string down = "down " + std::to_string(k.code), up = "up " + std::to_string(k.code);
        EXPECT_EQ(Delivered(), (std::vector<std::string>{down, up, down, up}));
        for (int press = 0; press < 2; press++) wanted += std::string("key ") + k.name + "\nkeyup " + k.name + "\n";
    }
    SdlPlatform_Stop();

    std::ifstream in(recording);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "# tumble session\nscreen 240x320\n" + wanted);
    unlink(recording);
}

}  // namespace
