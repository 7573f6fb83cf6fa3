// The time controls on the bar: the speed button (sprite 44) and the step button
// (sprite 45) at its bottom right, and their keys (Up faster, Down slower, Right one
// step).
//
// The speed button shows the speed (1x, 1/2, 1/4, 2x), the step button its arrow.
#include "app.h"
#include "assets.h"

#define SPEED_SPRITE 44
#define STEP_SPRITE 45

static ZB_Sprite* time_spr;

static void SetFrame(int32_t n, int16_t frame) {
    if (zb_sprites[n]) zb_sprites[n]->frame = frame;
}

static void MakeTimeButton(int32_t n, int32_t x) {
    if (!time_spr) return;
    ZB_CreateSprite((uint32_t)n, time_spr, 20, 24, x, 308);
}

void Gui_InitTimeSprites() {
    time_spr = ZB_GifToSprite(asset_menu_time.data, asset_menu_time.size);
    MakeTimeButton(SPEED_SPRITE, 210);
    MakeTimeButton(STEP_SPRITE, 230);
    Gui_ShowTime();
}

// Whether the stylus holds a press of the bar on button n.
static int Pressed(uint16_t n) {
    return Stylus.held && Box2D_Stuff.owner == 1 && ZB_SpriteTouched(n);
}

void Gui_ShowTime() {
    int16_t speed = (int16_t)(2 * time_speed);
    int16_t step = time_speed == TIME_NORMAL ? 8 : 10;
    SetFrame(SPEED_SPRITE, (int16_t)(speed + Pressed(SPEED_SPRITE)));
    SetFrame(STEP_SPRITE, (int16_t)(step + Pressed(STEP_SPRITE)));
}

// The speeds in the order the button goes through them, by speed.
static const uint8_t next_speed[TIME_SPEEDS] = {TIME_HALF, TIME_QUARTER, TIME_DOUBLE, TIME_NORMAL};

int Gui_CheckTimeButtons() {
    if (ZB_SpriteTouched(SPEED_SPRITE))
        Time_SetSpeed(next_speed[time_speed]);
    else if (ZB_SpriteTouched(STEP_SPRITE))
        Time_Step();
    else
        return 0;
    return 1;
}

// The speeds from slowest to fastest, for the keys.
static const uint8_t speed_order[TIME_SPEEDS] = {TIME_QUARTER, TIME_HALF, TIME_NORMAL, TIME_DOUBLE};

static void ShiftSpeed(int32_t by) {
    int32_t at = 0;
    while (speed_order[at] != time_speed) at++;
    at += by;
    if (at < 0 || at >= TIME_SPEEDS) return;
    Time_SetSpeed(speed_order[at]);
}

void Gui_CheckTimeKeys() {
    if (Pad.newpress.up) ShiftSpeed(1);
    if (Pad.newpress.down) ShiftSpeed(-1);
    if (Pad.newpress.right) Time_Step();
}

static const char* const speed_text[2] = {"Speed", "Tap for 1/2, 1/4, 2x and back to normal speed"};
static const char* const step_text[2] = {"Single Step", "Pause, then tap to move the world one step on"};

void Gui_DescribeTime() {
    if (ZB_SpriteTouched(SPEED_SPRITE))
        Gui_DescribeButton(SPEED_SPRITE, speed_text);
    else if (ZB_SpriteTouched(STEP_SPRITE))
        Gui_DescribeButton(STEP_SPRITE, step_text);
}
