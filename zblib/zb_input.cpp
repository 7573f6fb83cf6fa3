// Stylus and pad input: the per-frame view of the raw state that the window
// procedure records, the sprite hit tests and the one-sprite drag.
#include "ZBlib.h"

// The digit keys store 0 to 9, so 0 is a real key and an empty digit slot needs a value outside
// that range.
static const uint8_t kNoDigit = 255;
static const int16_t kDoubleTapFrames = 44;  // a press this soon after the last one is a double tap

uint8_t stylusheld = 0;
int16_t stylusx = 0, stylusy = 0;
int16_t stylusmove = 0;
uint8_t stylustoggle = 0;
// MainProc writes these raw slots. Arrows stay set until their key goes up, while the other keys
// stay set until UpdatePad takes them.
ZB_PadKeys PadInfo = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kNoDigit};

ZB_StylusState Stylus;
ZB_PadState Pad = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kNoDigit},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kNoDigit},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kNoDigit},
};
ZB_MovedSpriteState ZB_MovedSprite;

// The raw stylusheld is left alone, so a stylus that is down across this call shows as a new press
// at the next update.
ZB_StylusState* ZB_InitStylus() {
    Stylus = {};
    Stylus.x = 120;
    Stylus.y = (int16_t)(HEIGHT / 2);
    return &Stylus;
}

static void UpdateStylus() {
    uint8_t h = stylusheld;
    uint8_t p = Stylus.held;
    Stylus.released = !h && p;
    Stylus.newpress = h && !p;
    Stylus.held = h;

    // This must come before the counters restart: heldframes still holds the length of the last
    // press and releasedframes the gap after it. Held 5 and up 10 gives 15, a double tap; held 30
    // and up 20 gives 50, which is not.
    Stylus.doubletap = Stylus.newpress && Stylus.heldframes + Stylus.releasedframes <= kDoubleTapFrames;
    Stylus.heldframes = Stylus.newpress ? 1 : (int16_t)(Stylus.heldframes + (h ? 1 : 0));
    Stylus.releasedframes = Stylus.released ? 1 : (int16_t)(Stylus.releasedframes + (h ? 0 : 1));

    if (!h) return;  // position and movement keep their last values
    // Stylus.x and y still hold the last point of the previous touch here, so a difference would
    // make a dragged sprite jump.
    if (Stylus.newpress) {
        Stylus.dx = Stylus.dy = 0;
    } else {
        Stylus.dx = (int16_t)(stylusx - Stylus.x);
        Stylus.dy = (int16_t)(stylusy - Stylus.y);
    }
    Stylus.x = stylusx;
    Stylus.y = stylusy;
}

// A drag ends when the stylus is up or when its owner skipped two updates in a row.
static void UpdateDrag() {
    // ZB_MoveSpriteEx sets the count back to 0 whenever it moves the owner. One skipped update
    // leaves it at 2 here and the drag lives on; a second makes it 3 and ends it.
    ++ZB_MovedSprite.idleframes;
    if ((int16_t)ZB_MovedSprite.idleframes > 2 || !Stylus.held) {
        ZB_MovedSprite.active = 0;
        ZB_MovedSprite.idleframes = 0;
    }
}

// Arrow slots are levels, sampled once per frame.
static void UpdateLevel(uint8_t raw, uint8_t* held, uint8_t* released, uint8_t* newpress) {
    uint8_t previous = *held;
    *held = raw;
    *released = !raw && previous;
    *newpress = raw && !previous;
}

// Event slots show for exactly one frame as held and new, then one frame as released.
static void UpdateEvent(uint8_t* raw, uint8_t none, uint8_t* held, uint8_t* released, uint8_t* newpress) {
    *released = *held;
    *held = *newpress = *raw;
    *raw = none;
}

static void UpdatePad() {
    ZB_PadKeys& raw = PadInfo;
    ZB_PadKeys& held = Pad.held;
    ZB_PadKeys& rel = Pad.released;
    ZB_PadKeys& np = Pad.newpress;

    // The any slots are judged on the raw values and the previous held values.
    uint8_t rawevent = raw.enter || raw.escape || raw.windows || raw.f1 || raw.f2 || raw.f8 || raw.f9;
    // These flags are gathered first because UpdateEvent empties the raw slots and overwrites the
    // held ones.
    uint8_t rawdigit = raw.digit != kNoDigit;
    uint8_t rawarrow = raw.up || raw.down || raw.right || raw.left;
    uint8_t prevevent = held.enter || held.escape || held.windows || held.f1 || held.f2 || held.f8 || held.f9;
    uint8_t prevdigit = held.digit != kNoDigit;

    UpdateLevel(raw.up, &held.up, &rel.up, &np.up);
    UpdateLevel(raw.down, &held.down, &rel.down, &np.down);
    UpdateLevel(raw.right, &held.right, &rel.right, &np.right);
    UpdateLevel(raw.left, &held.left, &rel.left, &np.left);
    uint8_t arrownew = np.up || np.down || np.right || np.left;
    uint8_t arrowreleased = rel.up || rel.down || rel.right || rel.left;

    UpdateEvent(&raw.enter, 0, &held.enter, &rel.enter, &np.enter);
    UpdateEvent(&raw.escape, 0, &held.escape, &rel.escape, &np.escape);
    UpdateEvent(&raw.windows, 0, &held.windows, &rel.windows, &np.windows);
    UpdateEvent(&raw.f1, 0, &held.f1, &rel.f1, &np.f1);
    UpdateEvent(&raw.f2, 0, &held.f2, &rel.f2, &np.f2);
    UpdateEvent(&raw.f8, 0, &held.f8, &rel.f8, &np.f8);
    UpdateEvent(&raw.f9, 0, &held.f9, &rel.f9, &np.f9);
    UpdateEvent(&raw.digit, kNoDigit, &held.digit, &rel.digit, &np.digit);

    // A held arrow keeps held.any set but counts in np.any only on its first frame. Event keys
    // last one frame, so those held last time are what rel.any reports now.
    held.any = rawevent || rawarrow || rawdigit;
    np.any = rawevent || arrownew || rawdigit;
    rel.any = prevevent || arrowreleased || prevdigit;
}

// Call once per frame: a second call would already turn fresh key events into releases. The stylus
// goes first because the drag check reads the new Stylus.held.
void ZB_UpdateInput() {
    UpdateStylus();
    UpdateDrag();
    UpdatePad();
}

static ZB_SpriteObject* SpriteAt(uint16_t sprite) {
    return sprite < ZB_NSPRITES ? zb_sprites[sprite] : nullptr;
}

int ZB_SpriteTouched(uint16_t sprite) {
    const ZB_SpriteObject* s = SpriteAt(sprite);
    if (!s || !s->visible) return 0;
    int32_t w = s->w, h = s->h;
    // Zoom is in 1024ths: a width of 64 at zoom 512 gives 32, centred on s->x.
    if (s->zoom != 1024) {
        w = (s->w * s->zoom) >> 10;
        h = (s->h * s->zoom) >> 10;
    }
    int32_t left = s->x - (w >> 1), top = s->y - (h >> 1);
    return Stylus.x >= left && Stylus.x <= left + w - 1 && Stylus.y >= top && Stylus.y <= top + h - 1;
}

int ZB_SpriteTouchedPix(uint16_t sprite) {
    const ZB_SpriteObject* s = SpriteAt(sprite);
    if (!s) return 0;
    int32_t left = s->x - (s->w >> 1), top = s->y - (s->h >> 1);
    if (Stylus.x < left || Stylus.x > left + s->w - 1 || Stylus.y < top || Stylus.y > top + s->h - 1) return 0;
    // Frames lie one after another, w * h pixels each. In a 16 x 16 sprite, frame 2, column 3, row
    // 1 is 512 + 16 + 3 = 531.
    int32_t offset = s->w * s->h * s->frame + (Stylus.y - top) * s->w + (Stylus.x - left);
    switch (s->kind) {
    case 1: return s->pixels ? ((const uint8_t*)s->pixels)[offset] : 0;
    case 2: return s->pixels ? ((const uint16_t*)s->pixels)[offset] != zb_transpcolor : 0;
    case 3: return s->mask ? s->mask[offset] : 0;
    default: return 0;
    }
}

int ZB_MoveSpriteEx(uint16_t sprite, uint8_t follow, uint8_t pixelexact) {
    ZB_SpriteObject* s = SpriteAt(sprite);
    if (!s || !s->visible || !Stylus.held) return 0;

    bool grabbed = false;
    // Only held is asked for, not a new press, so a stylus sliding onto a sprite also grabs it.
    // The first sprite to pass owns the drag and calls for others return 0.
    if (!ZB_MovedSprite.active) {
        // The grab box reaches one pixel past the right and bottom edges.
        int32_t left = s->x - (s->w >> 1), top = s->y - (s->h >> 1);
        bool inside = Stylus.x >= left && Stylus.x <= left + s->w && Stylus.y >= top && Stylus.y <= top + s->h;
        if (inside && (pixelexact != 1 || ZB_SpriteTouchedPix(sprite))) {
            ZB_MovedSprite.active = 1;
            ZB_MovedSprite.sprite = sprite;
            grabbed = true;
        }
    }
    if (!ZB_MovedSprite.active || ZB_MovedSprite.sprite != sprite) return 0;

    // The sprite stays put on the frame of the grab, even with follow 1, which centres it on the
    // stylus from the next call on.
    if (grabbed) {
        ZB_MovedSprite.dx = ZB_MovedSprite.dy = 0;
    } else {
        ZB_MovedSprite.dx = Stylus.dx;
        ZB_MovedSprite.dy = Stylus.dy;
        if (follow == 1) {
            s->x = Stylus.x;
            s->y = Stylus.y;
        } else {
            // Adding the movement keeps the grabbed point under the stylus.
            s->x = (int16_t)(s->x + Stylus.dx);
            s->y = (int16_t)(s->y + Stylus.dy);
        }
    }
    ZB_MovedSprite.x = s->x;
    ZB_MovedSprite.y = s->y;
    ZB_MovedSprite.idleframes = 0;
    return 1;
}
