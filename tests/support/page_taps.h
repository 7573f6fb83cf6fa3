// Taps for the save and load pages, which run a frame loop of their own: the frame-end
// hook gives one queued tap every third refresh, so that each is a new press. A failed
// save or load leaves its notice over the world once the page has closed.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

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

inline const std::string kNotSaved = "Not saved: The scene could not be saved";
inline const std::string kNotLoaded = "Not loaded: The file could not be loaded";

inline std::string DescriptionText(uint8_t slot) {
    const ZB_Text& text = ZB_TextSlot[zb_textinfo.layer][slot];
    std::string s;
    for (int32_t k = 0; k < text.count; k++) s += (char)text.letters[k].c;
    return s;
}

// The notice up over the world as "TITLE: TEXT", "" when none is. Taking it hides the
// box, as the next tap would, so that every case sees only its own notice.
inline std::string TakeNotice() {
    ZB_Text* slots = ZB_TextSlot[zb_textinfo.layer];
    if (!description_vecto || description_vecto->alpha == 0 || slots[0].alpha == 0 || slots[0].count == 0)
        return "";
    description_vecto->alpha = 0;
    slots[0].alpha = 0;
    slots[1].alpha = 0;
    return DescriptionText(0) + ": " + DescriptionText(1);
}

// The frame-end hook (Headless_SetFrameEndHook) that feeds `taps` to the page.
inline void TapHook() {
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
    Headless_SetFrameEndHook(TapHook);
    fat_files = fat_systemfiles;
}
