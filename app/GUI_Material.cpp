// The material chooser on the plot tab (sprite 26, shown with Box Plot, Circle Plot
// and Polygon Plot) and the Machine tab's Material and Tracer tools.
//
// The chooser shows the chosen material as a sample: wood's grain, the others' stripes.
#include "app.h"

#define CHOOSER_SPRITE 26

const char* const chooser_text[2] = {"Material", "Tap for wood, rubber, ice or metal in the next objects"};
const char* const material_tool_text[2] = {"Material", "Tap an object: wood, rubber, ice, metal in turn"};
const char* const tracer_tool_text[2] = {"Tracer", "Tap an object to show or hide the trail it leaves"};

void Gui_ShowChooser() {
    ZB_SpriteObject* chooser = zb_sprites[CHOOSER_SPRITE];
    if (!chooser) return;
    int pressed = Stylus.held && Box2D_Stuff.owner == 1 && ZB_SpriteTouched(CHOOSER_SPRITE);
    chooser->frame = (int16_t)(2 * material_chosen + pressed);
}

void Gui_ChooseMaterial(uint8_t material) {
    if (material >= SAVE_NMATERIALS) return;
    material_chosen = material;
    Gui_ShowChooser();
    load_used = 1;  // the bar is recomposed to show it
}

void Gui_CycleMaterial() {
    Gui_ChooseMaterial((uint8_t)((material_chosen + 1) % SAVE_NMATERIALS));
}

// Both tools act once, at the new press on an object.
static int16_t TouchedAtPress() {
    if (!Stylus.newpress) {
        move.index = -1;
        return -1;
    }
    int16_t i = GetTouched();
    move.index = i;
    if (i != -1) Box2D_Stuff.owner = 2;
    return i;
}

void Gui_CheckMaterial() {
    int16_t i = TouchedAtPress();
    if (i != -1) Phy_SetMaterial(i, (uint8_t)((boxes[i].material + 1) % SAVE_NMATERIALS));
}

void Gui_CheckTracer() {
    int16_t i = TouchedAtPress();
    if (i != -1) Tracer_Set(i, !boxes[i].traced);
}
