// The menu bar: tabs, buttons, switches, the gravity slider, the description box,
// and the dispatch of each frame to the active tool.
//
// Sprites 0..51 live in rows 272..319; the exit button (1024) sits in the top-right
// corner. Each stylus press belongs to the bar or to a tool, never to both:
// Box2D_Stuff.owner is reset at every new press, set to 1 here and to 2 by a tool.
#include "app.h"
#include "assets.h"

const char* button_texts[40] = {
    "Move", "Touch an object and move it around",
    "Angle Change", "Touch an object and move to change its angle",
    "Delete", "Touch an object to delete it",
    "Box Plot", "Draw a box",
    "Circle Plot", "Touch the screen to select the center",
    "Cloning", "Touch an object and slide off to clone it",
    "Pin / Joint", "Touch 2 overlapping objects or slide from one to another",
    "Clear World", "Erase all the objects and start a blank world",
    "Save State", "Save for later use",
    "Load State", "Reload a previously saved state",
    "Play", "Play...",
    "Undo", "Undo the latest changes",
    "Redo", "Redo the latest changes",
};
int8_t menu_shown = 1;
uint8_t menu_length[MENU_TABS];
int32_t heldtime;
zb_vectObject* description_vecto;
ZB_Sprite* pin_spr;
ZB_Sprite* quit_spr;
ZB_Sprite* menu_bar_spr;
ZB_Sprite* numbers_spr;

static ZB_Sprite* scrollbar_spr;
static ZB_Sprite* gravity_spr;

// Text slots of the description box in the current text layer.
#define TITLE_SLOT 0
#define DESCRIPTION_SLOT 1

// ---------------------------------------------------------------------------------
// Sprite helpers
// ---------------------------------------------------------------------------------

// A picture that failed to decode leaves its sprites uncreated; these helpers then
// do nothing, and the hit tests report such a sprite as never touched.
static void SetFrame(int32_t n, int16_t frame) {
    if (zb_sprites[n]) zb_sprites[n]->frame = frame;
}

static void SetVisible(int32_t n, uint8_t visible) {
    if (zb_sprites[n]) zb_sprites[n]->visible = visible;
}

static void MakeSprite(int32_t n, ZB_Sprite* image, int16_t w, int16_t h, int32_t x, int32_t y) {
    if (image) ZB_CreateSprite((uint32_t)n, image, w, h, x, y);
}

static ZB_Sprite* LoadPicture(const ZB_EmbeddedFile& file) {
    return ZB_GifToSprite(file.data, file.size);
}

// The pictures the rows of the bar name, each decoded once per build of the bar.
#define MAX_PICTURES 24
static struct {
    const ZB_EmbeddedFile* file;
    ZB_Sprite* picture;
} pictures[MAX_PICTURES];
static int32_t npictures;

static void KeepPicture(const ZB_EmbeddedFile& file, ZB_Sprite* picture) {
    if (npictures < MAX_PICTURES) pictures[npictures++] = {&file, picture};
}

static ZB_Sprite* PictureOf(const ZB_EmbeddedFile* file) {
    for (int32_t k = 0; k < npictures; k++)
        if (pictures[k].file == file) return pictures[k].picture;
    ZB_Sprite* picture = LoadPicture(*file);
    KeepPicture(*file, picture);
    return picture;
}

static void ShowTabButtons(int8_t tab, uint8_t visible) {
    for (int32_t b = 0; b < menu_length[tab]; b++) SetVisible(Tool_InTab(tab, b)->sprite, visible);
}

// The joint pins: sprites 256 + 2 id and 257 + 2 id for ids 0..199.
static void HideJointPins() {
    for (int32_t n = 256; n <= 655; n++)
        SetVisible(n, 0);
}

// Every listed object but the anchor (list position 0) is marked for destruction.
static void MarkAllButAnchor() {
    for (int32_t p = 1; p < nboxes; p++) {
        box_type& box = boxes[boxindex[p]];
        if (box.state != 0) box.state = 2;
    }
}

// ---------------------------------------------------------------------------------
// Building the bar
// ---------------------------------------------------------------------------------

static void CreateDescription() {
    description_vecto = ZB_VectoAddRectangle(2, -1, -1, -1, -1, 1, 0xFFFF, 0x2104, 32);
    uint8_t layer = zb_textinfo.layer;
    ZB_CreateTextEx(layer, TITLE_SLOT, 0, 0, 0, 0, "", 0xFFFF, 3, zb_textinfo.alpha, zb_textinfo.spacing,
                    zb_textinfo.linegap, zb_textinfo.align, zb_textinfo.window, 100);
    ZB_CreateTextEx(layer, DESCRIPTION_SLOT, 0, 0, 0, 0, "", 0xFFFF, 1, zb_textinfo.alpha,
                    zb_textinfo.spacing, zb_textinfo.linegap, zb_textinfo.align, zb_textinfo.window, 1000);
}

static void LoadPictures() {
    pin_spr = LoadPicture(asset_pin);
    quit_spr = LoadPicture(asset_quit);
    menu_bar_spr = LoadPicture(asset_menu_bar);
    npictures = 0;
    KeepPicture(asset_menu_tabicons, LoadPicture(asset_menu_tabicons));
    KeepPicture(asset_menu_move, LoadPicture(asset_menu_move));
    KeepPicture(asset_menu_plot, LoadPicture(asset_menu_plot));
    KeepPicture(asset_menu_save, LoadPicture(asset_menu_save));
    KeepPicture(asset_menu_play, LoadPicture(asset_menu_play));
    KeepPicture(asset_menu_secondary, LoadPicture(asset_menu_secondary));
    scrollbar_spr = LoadPicture(asset_menu_scrollbar);
    gravity_spr = LoadPicture(asset_menu_gravity);
    numbers_spr = LoadPicture(asset_numbers);
}

// Button n of a strip: a 24 x 24 sprite on the top row of the bar, at frame `frame`.
static void MakeButton(int32_t n, ZB_Sprite* image, int32_t x, int16_t frame, uint8_t visible) {
    MakeSprite(n, image, 24, 24, x, 284);
    SetFrame(n, frame);
    SetVisible(n, visible);
}

// The tabs, each followed by its strip; the open tab's buttons shown, its choice
// pressed. A closed tab's choice is drawn pressed from its first opening on.
static void MakeTabs() {
    for (int8_t k = 0; k < MENU_TABS; k++) {
        const menu_tab& tab = menu_tabs[k];
        menu_length[k] = (uint8_t)Tool_TabLength(k);
        MakeSprite(tab.sprite, PictureOf(tab.picture), 24, 24, tab.x, 308);
        SetFrame(tab.sprite, k == menu_shown ? tab.open : tab.closed);
        for (int32_t b = 0; b < menu_length[k]; b++) {
            const tool_type& t = *Tool_InTab(k, b);
            MakeButton(t.sprite, PictureOf(t.picture), t.x, t.frame, k == menu_shown);
        }
        const tool_type* chosen = tab.choice ? Tool_InTab(k, Box2D_Stuff.*tab.choice) : nullptr;
        if (k == menu_shown && chosen) SetFrame(chosen->sprite, (int16_t)(chosen->frame + 1));
    }
}

static void MakeBarButtons() {
    for (int32_t k = 0; k < bar_button_count; k++) {
        const bar_button& b = bar_buttons[k];
        MakeSprite(b.sprite, PictureOf(b.picture), 24, 24, b.x, b.y);
        SetFrame(b.sprite, b.frame);
    }
    UpdateTabs();  // the switches the chosen tool shows, and no other
}

void Gui_InitSprites() {
    menu_shown = 1;  // the bar is built with the plot tab open
    heldtime = 0;
    CreateDescription();
    LoadPictures();

    MakeSprite(1024, quit_spr, 24, 24, 227, 13);
    MakeSprite(0, menu_bar_spr, 240, 48, 120, 296);
    if (zb_sprites[0]) zb_sprites[0]->prio = 3;
    MakeSprite(2, scrollbar_spr, 8, 48, 154, 296);
    MakeSprite(1, gravity_spr, 22, 22, 154, 296);
    for (int32_t d = 0; d < 4; d++) MakeSprite(3 + d, numbers_spr, 7, 9, 170 + 8 * d, 308);
    Gui_SetGravity(60);

    MakeTabs();
    MakeBarButtons();
}

// ---------------------------------------------------------------------------------
// Gravity
// ---------------------------------------------------------------------------------

// The readout spells g in sprites 3..6: [minus] [hundreds] tens, then sprite 6's
// constant 0, so 60 reads "60" and -280 reads "-280".
static void ShowGravityReadout(int16_t g) {
    SetVisible(3, 0);
    SetVisible(4, 0);
    int32_t a = g < 0 ? -g : g;
    if (a <= 99) {
        SetFrame(5, (int16_t)(a / 10));
        if (g < 0) {
            SetVisible(4, 1);
            SetFrame(4, 10);
        }
    } else {
        SetVisible(4, 1);
        SetFrame(4, (int16_t)(a / 100));
        SetFrame(5, (int16_t)((a / 10) % 10));
        if (g < 0) {
            SetVisible(3, 1);
            SetFrame(3, 10);
        }
    }
}

void Gui_SetGravity(int16_t g) {
    if (g < -280) g = -280;
    if (g > 280) g = 280;
    int32_t q = g / 20;  // truncates toward zero: -14..14 m/s^2
    if (zb_sprites[1]) zb_sprites[1]->y = (int16_t)(296 + q);

    gravity.Set(0.0f, (float)q);
    if (Box2D_Stuff.world) Box2D_Stuff.world->SetGravity(gravity);
    WakeUpAll();  // resting bodies would otherwise ignore the change
    Box2D_Stuff.gravitysetting = g;
    ShowGravityReadout(g);
}

// ---------------------------------------------------------------------------------
// Tabs and the description box
// ---------------------------------------------------------------------------------

// The switches the chosen tool of a tab shows.
static uint8_t ChosenOptions(int8_t k) {
    const menu_tab& tab = menu_tabs[k];
    const tool_type* chosen = tab.choice ? Tool_InTab(k, Box2D_Stuff.*tab.choice) : nullptr;
    return chosen ? chosen->options : 0;
}

void UpdateTabs() {
    for (int8_t k = 0; k < MENU_TABS; k++)
        SetFrame(menu_tabs[k].sprite, k == menu_shown ? menu_tabs[k].open : menu_tabs[k].closed);
    // The static/dynamic switch belongs to Box Plot and Circle Plot, the centre
    // switch to Pin / Joint; Cloning and the other tools show neither.
    uint8_t options = ChosenOptions(menu_shown);
    SetVisible(51, (options & OPTION_CENTRE) != 0);
    SetVisible(50, (options & OPTION_NATURE) != 0);
}

static void SetTextAlpha(uint8_t slot, uint8_t alpha) {
    ZB_Text* slots = ZB_TextSlot[zb_textinfo.layer];
    if (slots) slots[slot].alpha = alpha;
}

static void HideDescription() {
    if (description_vecto) description_vecto->alpha = 0;
    SetTextAlpha(TITLE_SLOT, 0);
    SetTextAlpha(DESCRIPTION_SLOT, 0);
}

// The description box at (u, v), 160 x 40: a title and a line or two under it.
static void ShowDescriptionBox(int32_t u, int32_t v, const char* title, const char* text) {
    description_vecto->x1 = u;
    description_vecto->y1 = v;
    description_vecto->x2 = u + 160;
    description_vecto->y2 = v + 40;
    description_vecto->alpha = 32;

    zb_textinfo.align = 0;
    uint8_t layer = zb_textinfo.layer;
    ZB_CreateTextEx(layer, TITLE_SLOT, (int16_t)(u + 4), (int16_t)(v + 4), (int16_t)(u + 156),
                    (int16_t)(v + 40), title, 0xFFFF, 2, zb_textinfo.alpha, zb_textinfo.spacing,
                    zb_textinfo.linegap, zb_textinfo.align, zb_textinfo.window, 100);
    ZB_CreateTextEx(layer, DESCRIPTION_SLOT, (int16_t)(u + 4), (int16_t)(v + 16), (int16_t)(u + 156),
                    (int16_t)(v + 40), text, 0xFFFF, 1, zb_textinfo.alpha, zb_textinfo.spacing,
                    zb_textinfo.linegap, zb_textinfo.align, zb_textinfo.window, 1000);
}

void Gui_SetActiveButton(uint16_t sprite, uint8_t pair) {
    if (pair >= 20) return;
    Gui_DescribeButton(sprite, &button_texts[2 * pair]);
}

void Gui_DescribeButton(uint16_t sprite, const char* const* text) {
    if (!zb_sprites[sprite] || !text || !text[0]) return;
    // The box stands above the button, kept on the screen and above the bar.
    int32_t u = zb_sprites[sprite]->x - 56;
    if (u < 0) u = 0;
    if (u > 79) u = 79;
    int32_t v = zb_sprites[sprite]->y - 55;
    if (v > 228) v = 229;
    ShowDescriptionBox(u, v, text[0], text[1]);
}

// A notice stands in the description box, centred above the bar, for about two
// seconds or until the next press. The main loop goes on meanwhile: the world keeps
// moving and the press that ends the notice does its usual work.
#define NOTICE_FRAMES 60
static int32_t notice_frames;  // frames the notice stays up; 0 when none is shown

void Gui_ShowNotice(const char* title, const char* text) {
    if (!description_vecto) return;
    ShowDescriptionBox(40, 229, title, text);
    notice_frames = NOTICE_FRAMES;
}

void Gui_ShowWorldFull() {
    Gui_ShowNotice("World full", "Delete something to make room");
}

// Every frame hides the box unless a notice is still up; a new press ends the notice.
static void AgeNotice() {
    if (Stylus.newpress) notice_frames = 0;
    if (notice_frames > 0)
        notice_frames--;
    else
        HideDescription();
}

// ---------------------------------------------------------------------------------
// The bar's reaction, once per frame
// ---------------------------------------------------------------------------------

static void SetPlaying(uint8_t playing) {
    Box2D_Stuff.playing = playing;
    SetFrame(41, (int16_t)(1 - playing));  // the triangle while playing, the bars while paused
}

void Gui_TogglePlay() {
    SetPlaying(Box2D_Stuff.playing ? 0 : 1);
}

void Gui_ToggleNature() {
    Box2D_Stuff.newdynamic = Box2D_Stuff.newdynamic ? 0 : 1;
    SetFrame(50, Box2D_Stuff.newdynamic ? 2 : 3);
}

void Gui_ToggleCentre() {
    Box2D_Stuff.centrejoints = Box2D_Stuff.centrejoints ? 0 : 1;
    SetFrame(51, Box2D_Stuff.centrejoints);
}

// The bar button under the stylus, or null; at most one of those sharing a place is shown.
static const bar_button* TouchedBarButton() {
    for (int32_t k = 0; k < bar_button_count; k++)
        if (ZB_SpriteTouched(bar_buttons[k].sprite)) return &bar_buttons[k];
    return nullptr;
}

// A new press on a switch or on play, undo or redo: the bar takes the press.
static void CheckBarButtons() {
    const bar_button* touched = TouchedBarButton();
    if (!touched) return;
    touched->press();
    Box2D_Stuff.owner = 1;
}

// The action key toggles play and takes the current press from its tool. A move
// drag's mouse joint is then left to Gui_EndStaleDrag, which removes it once the
// dispatch has ended the grab at the release.
static void CheckActionKey() {
    if (!Pad.newpress.enter) return;
    SetPlaying(Box2D_Stuff.playing ? 0 : 1);
    load_used = 1;  // the whole screen is recomposed
    Box2D_Stuff.owner = 1;
}

// The knob follows the stylus vertically; its position sets the gravity, which in
// turn snaps it back into 282..310. Returns 1 while it is dragged.
static int CheckSlider() {
    if (!ZB_MoveSpriteEx(1, 1, 0)) return 0;
    ZB_SpriteObject* knob = zb_sprites[1];
    Box2D_Stuff.owner = 1;
    knob->frame = 1;
    knob->x = 154;
    Gui_SetGravity((int16_t)(20 * knob->y - 5920));  // 20 * (y - 296)
    return 1;
}

// The place in a tab's strip of the button under the stylus, or -1.
static int32_t TouchedButton(int8_t tab) {
    for (int32_t b = 0; b < menu_length[tab]; b++)
        if (ZB_SpriteTouched(Tool_InTab(tab, b)->sprite)) return b;
    return -1;
}

static void DrawButton(const tool_type* t, bool pressed) {
    if (t) SetFrame(t->sprite, (int16_t)(t->frame + (pressed ? 1 : 0)));
}

// One button strip choosing a tool: the old choice is drawn released, the touched
// button (if any) becomes the choice and is drawn pressed.
static uint8_t ChooseButton(int8_t tab, uint8_t choice) {
    DrawButton(Tool_InTab(tab, choice), false);
    int32_t touched = TouchedButton(tab);
    if (touched >= 0) choice = (uint8_t)touched;
    DrawButton(Tool_InTab(tab, choice), true);
    return choice;
}

// The tab under the stylus (the last of the table first), else the open one.
static int8_t TouchedTab() {
    for (int8_t k = MENU_TABS - 1; k >= 0; k--)
        if (ZB_SpriteTouched(menu_tabs[k].sprite)) return k;
    return menu_shown;
}

static void OpenTab(int8_t tab) {
    if (tab == menu_shown) return;
    ShowTabButtons(menu_shown, 0);
    ShowTabButtons(tab, 1);
    menu_shown = tab;
}

// The bar button under the stylus that has a text, or null.
static const bar_button* DescribedBarButton() {
    const bar_button* touched = TouchedBarButton();
    return touched && touched->text ? touched : nullptr;
}

// The stylus is held on the bar: tabs and tools are chosen while it slides, the
// description follows it once the press has lasted more than 15 frames.
static void CheckMenuPress() {
    Box2D_Stuff.owner = 1;
    OpenTab(TouchedTab());
    UpdateTabs();

    uint8_t described = heldtime > 15;
    const menu_tab& tab = menu_tabs[menu_shown];
    if (tab.choice) {
        uint8_t c = ChooseButton(menu_shown, Box2D_Stuff.*tab.choice);
        Box2D_Stuff.*tab.choice = c;
        const tool_type* chosen = Tool_InTab(menu_shown, c);
        if (chosen) Box2D_Stuff.tool = chosen->id;
        if (described && chosen) Gui_DescribeButton(chosen->sprite, chosen->text);
    } else {
        // Commands run at the release; while held they only light up.
        for (int32_t b = 0; b < menu_length[menu_shown]; b++) DrawButton(Tool_InTab(menu_shown, b), false);
        const tool_type* touched = Tool_InTab(menu_shown, TouchedButton(menu_shown));
        DrawButton(touched, true);
        if (described && touched) Gui_DescribeButton(touched->sprite, touched->text);
    }
    const bar_button* held = described ? DescribedBarButton() : nullptr;
    if (held) Gui_DescribeButton(held->sprite, held->text);
}

// The tab of the active tool (the move tab for a number no tool has).
static int8_t ToolTab() {
    const tool_type* t = Tool_Find(Box2D_Stuff.tool);
    return t ? t->tab : (int8_t)MENU_MOVE;
}

// "Clear World": everything but the anchor goes at once, then a new ground.
void Gui_ClearWorld() {
    ClearAll();
    UpdateAll(1);  // destroys the marked objects; their joints go through the listener
    InitGround();
}

// A release in the top row of an open tab of commands runs the button under it (a
// load brackets itself with undo steps); the tab then gives way to the tab of the
// active tool.
static void CheckCommand() {
    if (!Stylus.released || menu_tabs[menu_shown].choice || Stylus.y < 273 || Stylus.y > 295) return;
    int8_t commands = menu_shown;
    const tool_type* touched = Tool_InTab(commands, TouchedButton(commands));
    if (touched) touched->run();
    ShowTabButtons(commands, 0);
    menu_shown = ToolTab();
    ShowTabButtons(menu_shown, 1);
    UpdateTabs();
}

void Gui_SelectTool(uint8_t id) {
    const tool_type* t = Tool_Find(id);
    if (!t || !menu_tabs[t->tab].choice) return;
    const menu_tab& tab = menu_tabs[t->tab];
    OpenTab(t->tab);
    DrawButton(Tool_InTab(t->tab, Box2D_Stuff.*tab.choice), false);
    for (int32_t b = 0; b < menu_length[t->tab]; b++)
        if (Tool_InTab(t->tab, b) == t) Box2D_Stuff.*tab.choice = (uint8_t)b;
    DrawButton(t, true);
    Box2D_Stuff.tool = id;
    Box2D_Stuff.owner = 1;  // as after a tap, the bar had the last press
    UpdateTabs();
    load_used = 1;  // the bar is recomposed with the next frame
}

void Gui_CheckButtons() {
    AgeNotice();
    if (Stylus.newpress) {
        Box2D_Stuff.owner = 0;
        CheckBarButtons();
    }
    CheckActionKey();
    SetFrame(1, 0);
    if (Box2D_Stuff.owner != 2 && !CheckSlider()) {
        if (Stylus.held && Stylus.y > 272) CheckMenuPress();
        CheckCommand();
    }
    heldtime = Stylus.held ? heldtime + 1 : 0;
}

// ---------------------------------------------------------------------------------
// Dispatch to the active tool
// ---------------------------------------------------------------------------------

static void RunTool(uint8_t tool) {
    const tool_type* t = Tool_Find(tool);
    if (t) t->run();
}

void Gui_CheckAction() {
    if (Box2D_Stuff.owner != 1) {
        RunTool(Box2D_Stuff.tool);
        // Every release the bar did not own is an undo step, edit or not.
        if (Stylus.released) Undo_Save();
    }
    if (!Stylus.held) move.index = -1;
}

// Empties the scene before a load; the loader's own update destroys the marked
// objects, and the loaded scene brings its own ground.
void ClearAll() {
    HideJointPins();
    MarkAllButAnchor();
    Gui_SetGravity(60);
}
