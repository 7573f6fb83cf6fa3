// Taps for the save and load pages, which run a frame loop of their own: the frame-end
// hook gives one queued tap every third refresh, so that each is a new press, and
// notes whether the page showed its notice.
#pragma once

#include <cstdint>
#include <deque>

#include "ZBlib.h"
#include "app.h"
#include "assets.h"
#include "headless/headless.h"

struct Point {
    int16_t x, y;
};

// The centre of cell c's miniature on a page, and the page's next button.
inline Point Cell(int c) { return {(int16_t)(28 + 46 * (c % 5)), (int16_t)(62 + 51 * (c / 5))}; }
inline const Point kNext = {150, 308};

inline std::deque<Point> taps;
inline int hookframes;
inline bool noticeseen;

// The frame-end hook (Headless_SetFrameEndHook) that feeds `taps` to the page.
inline void TapHook() {
    if (ZB_TextSlot[1] && ZB_TextSlot[1][2].count > 0 && zb_bg[15].alpha == 32) noticeseen = true;
    if (++hookframes % 3 != 0 || taps.empty()) return;
    Point p = taps.front();
    taps.pop_front();
    PlatformEvent down = {};
    down.type = PLATFORM_STYLUS_DOWN;
    down.x = p.x;
    down.y = p.y;
    PlatformEvent up = down;
    up.type = PLATFORM_STYLUS_UP;
    Headless_PushEvent(down);
    Headless_PushEvent(up);
}

// The program as AppMain starts it, pages and history included, but with no frame
// rate set, and the page taps reset and hooked in.
inline void StartPages(MyDestructionListener* listener) {
    Headless_Reset();
    zb_resetframeloop();  // a closed window of an earlier case is forgotten
    ZB_Init();
    CreateNewMiniview();
    ZB_BgLoadGif16bit(15, asset_save_back.data, asset_save_back.size);
    zb_bg[15].alpha = 0;
    InitWorld();
    Box2D_Stuff.world->SetDestructionListener(listener);
    Gui_InitSprites();
    InitSave();
    InitUndo();
    Stylus = {};
    stylusheld = 0;
    taps.clear();
    hookframes = 0;
    noticeseen = false;
    Headless_SetFrameEndHook(TapHook);
    fat_files = fat_systemfiles;
}
