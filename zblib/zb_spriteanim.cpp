// Sprite frame animation: a sprite steps through a range of frames at a given number of
// frames per second, measured against the frame rate zb_FPS, wrapping or ping-ponging
// for a number of cycles.
#include "ZBlib.h"

// A range given backwards (first > last) plays backwards: from first down to last,
// then again from first (or back up, with ping-pong).
void ZB_StartSpriteAnimEx(int16_t n, int16_t first, int16_t last, int16_t speed, uint8_t pingpong,
                          int16_t repeat) {
    if (n < 0 || n >= ZB_NSPRITES || !zb_sprites[n]) return;
    ZB_SpriteObject* s = zb_sprites[n];
    int backwards = first > last;
    s->animacc = 0;
    s->animpingpong = pingpong;
    s->animfirst = backwards ? last : first;
    s->animlast = backwards ? first : last;
    s->animspeed = speed;
    s->frame = first;
    s->animstep = backwards ? -1 : 1;
    s->animrepeat = repeat;
    s->animon = 1;
}

// The end of a cycle: restart or turn round, and count the cycle. Returns 0 when the
// animation has run out of cycles.
static int zb_animcycle(ZB_SpriteObject* s) {
    if (!s->animpingpong) {
        s->frame = s->animstep > 0 ? s->animfirst : s->animlast;
    } else {
        // Turning round moves twice, so that the end frame is not shown twice, except
        // in the last cycle, which ends on the start frame.
        s->animstep = (int16_t)-s->animstep;
        s->frame = (int16_t)(s->frame + s->animstep * (s->animrepeat == 1 ? 1 : 2));
        // A one-frame range cannot move two frames back: stay inside the range.
        if (s->frame < s->animfirst) s->frame = s->animfirst;
        if (s->frame > s->animlast) s->frame = s->animlast;
    }
    s->animrepeat--;
    if (s->animrepeat == 0) {
        s->animon = 0;
        return 0;
    }
    if (s->animrepeat < 0) s->animrepeat = -1;  // endless
    return 1;
}

void ZB_UpdateSpriteAnim(uint16_t n) {
    if (n >= ZB_NSPRITES || !zb_sprites[n]) return;
    ZB_SpriteObject* s = zb_sprites[n];
    if (!s->animon) return;
    // A measured rate of 0 (slower than one frame a second) counts as 1, so the loop ends.
    uint32_t fps = zb_FPS ? zb_FPS : 1;
    s->animacc = (uint8_t)(s->animacc + s->animspeed);
    while (s->animacc >= fps) {
        s->animacc = (uint8_t)(s->animacc - fps);
        s->frame = (int16_t)(s->frame + s->animstep);
        int ended = (s->animstep > 0 && s->frame > s->animlast) || (s->animstep < 0 && s->frame < s->animfirst);
        if (ended && !zb_animcycle(s)) return;  // stopped where it stands
    }
}
