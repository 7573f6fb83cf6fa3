// The save and load pages: a 5 x 5 grid of scene miniatures over the page picture in
// background layer 15, page buttons and number, and the exit button as the back
// button. A page runs its own frame loop, composing priority 15 only, until a choice.
#include <cstdlib>
#include <cstring>

#include "app.h"
#include "assets.h"

uint16_t new_miniview[SAVE_MINIPIXELS];

#define PAGE_LAYER 15
#define PAGE_PRIO 15

static const uint16_t page_sprites[6] = {130, 128, 129, 120, 121, 122};
static bool pages_built;  // set by InitSave: a page opens only once its sprites exist
static bool page_open;    // a page's own frame loop is running

// ---------------------------------------------------------------------------------
// Sprites and pictures
// ---------------------------------------------------------------------------------

static void SetVisible(int32_t n, uint8_t visible) {
    if (zb_sprites[n]) zb_sprites[n]->visible = visible;
}

static void SetFrame(int32_t n, int16_t frame) {
    if (zb_sprites[n]) zb_sprites[n]->frame = frame;
}

// A page sprite: hidden until a page opens, at the page priority. A missing picture
// gives a sprite that draws nothing but still answers the hit tests.
static void MakePageSprite(int32_t n, ZB_Sprite* image, int16_t w, int16_t h, int32_t x, int32_t y) {
    ZB_CreateSprite((uint32_t)n, image, w, h, x, y);
    zb_sprites[n]->visible = 0;
    zb_sprites[n]->prio = PAGE_PRIO;
}

void InitSave() {
    ZB_Sprite* buttons = ZB_GifToSprite(asset_save_buttons.data, asset_save_buttons.size);
    MakePageSprite(130, menu_bar_spr, 240, 48, 120, 296);
    ZB_SetSpriteLimits(130, 0, 24, 239, 47);  // the lower half of the bar only
    MakePageSprite(128, buttons, 24, 24, 90, 308);
    MakePageSprite(129, buttons, 24, 24, 150, 308);
    SetFrame(129, 1);
    for (int32_t d = 0; d < 3; d++) MakePageSprite(120 + d, numbers_spr, 7, 9, 176 + 8 * d, 308);
    pages_built = true;
}

void CreateNewMiniview() {
    DecodeGif(asset_newfile.data, asset_newfile.size, new_miniview, nullptr, 1, 40);
}

// The page layer's pixels, when it holds the 240 x 320 16-bit page picture.
static uint16_t* PagePixels() {
    const ZB_Bg& bg = zb_bg[PAGE_LAYER];
    if (!bg.data || bg.format != 2 || bg.width != ZB_WIDTH || bg.height < ZB_MAXHEIGHT) return nullptr;
    return (uint16_t*)bg.data;
}

// ---------------------------------------------------------------------------------
// Drawing a page
// ---------------------------------------------------------------------------------

void ShowMini(uint8_t cell) {
    uint16_t* pixels = PagePixels();
    if (!pixels || cell > 24) return;
    int32_t x = 8 + 46 * (cell % 5), y = 40 + 51 * (cell / 5);
    for (int32_t r = 0; r < 45; r++) memcpy(pixels + (y + r) * ZB_WIDTH + x, miniview + 40 * r, 40 * 2);
}

void Save_SetPageNumber(uint8_t n) {
    SetFrame(120, (int16_t)(n / 100));
    SetFrame(121, (int16_t)((n / 10) % 10));
    SetFrame(122, (int16_t)(n % 10));
}

void ShowMinis(uint8_t page, uint8_t mode) {
    uint16_t* pixels = PagePixels();
    if (pixels) DecodeGif(asset_save_back.data, asset_save_back.size, pixels, nullptr, 1, ZB_WIDTH);

    int32_t per = 25 - mode;
    uint8_t cell = mode;  // the save page keeps cell 0 for the New File tile
    for (int32_t i = per * page; i < nfiles && i < per * (page + 1); i++) {
        FatPreview(filenames[i]);
        ShowMini(cell++);
    }
    if (mode == 1) {
        memcpy(miniview, new_miniview, sizeof miniview);
        ShowMini(0);
    }

    uint8_t last = (uint8_t)(((int32_t)nfiles - 1) / per);  // 0 without files
    SetVisible(128, page != 0);
    SetVisible(129, page < last);
    Save_SetPageNumber((uint8_t)(page + 1));
}

// ---------------------------------------------------------------------------------
// Running a page
// ---------------------------------------------------------------------------------

// The cell whose touch area (one pixel wider and taller than its miniature) holds
// the point, or -1.
static int32_t CellAt(int32_t x, int32_t y) {
    int32_t cell = -1;
    for (int32_t c = 0; c < 25; c++) {
        int32_t left = 8 + 46 * (c % 5), top = 40 + 51 * (c / 5);
        if (x >= left && x <= left + 40 && y >= top && y <= top + 45) cell = c;
    }
    return cell;
}

static void OpenPage(uint8_t mode) {
    ShowMinis(0, mode);
    SetVisible(130, 1);
    for (int32_t n = 120; n <= 122; n++) SetVisible(n, 1);
    zb_bg[PAGE_LAYER].prio = PAGE_PRIO;
    zb_bg[PAGE_LAYER].alpha = 32;
    if (zb_sprites[1024]) zb_sprites[1024]->prio = PAGE_PRIO;
    page_open = true;
}

static void ClosePage() {
    for (uint16_t n : page_sprites) SetVisible(n, 0);
    zb_bg[PAGE_LAYER].alpha = 0;
    if (zb_sprites[1024]) zb_sprites[1024]->prio = 0;
    page_open = false;
}

// Frames until a cell or the back button is tapped; the page buttons turn pages.
static int16_t ChooseOnPage(uint8_t mode) {
    uint8_t page = 0;
    for (;;) {
        if (zb_quit) return SAVE_CANCEL;  // the window was closed
        if (!Stylus.newpress) {
            ZB_RefreshPrio(PAGE_PRIO, PAGE_PRIO);
            continue;
        }
        int32_t cell = CellAt(Stylus.x, Stylus.y);
        bool cancel = ZB_SpriteTouched(1024) != 0;
        int32_t previous = ZB_SpriteTouched(128), next = ZB_SpriteTouched(129);
        if (previous || next) {
            page = (uint8_t)(page + next - previous);
            ShowMinis(page, mode);
        }
        ZB_RefreshPrio(PAGE_PRIO, PAGE_PRIO);
        if (cancel) return SAVE_CANCEL;
        if (cell >= 0) return (int16_t)(mode == 1 && cell == 0 ? 0 : cell + (25 - mode) * page);
    }
}

int16_t GetSaveSlot(uint8_t mode) {
    if (!pages_built) return SAVE_CANCEL;
    ZB_ListDirectoryExt(ZB_Path, "scn");
    OpenPage(mode);
    int16_t choice = ChooseOnPage(mode);
    ClosePage();
    return choice;
}

int Save_PageOpen() { return page_open ? 1 : 0; }

const char* Save_ListedName(int32_t i) {
    return i >= 0 && i < nfiles ? filenames[i] : "";
}

// ---------------------------------------------------------------------------------
// The miniature
// ---------------------------------------------------------------------------------

void Save_DrawScene(uint8_t wulines) {
    UpdateAll(1);
    ZB_SpriteObject* back = zb_sprites[1024];
    uint8_t back_visible = back ? back->visible : 0;
    if (back) back->visible = 0;
    uint8_t shown_wulines = zb_usewulines;
    zb_usewulines = wulines;
    zb_whenrefresh(0, 1023);
    ZB_ResetVecto(3);
    zb_usewulines = shown_wulines;
    if (back) back->visible = back_visible;
}

void CreateMini(int16_t) {
    Save_DrawScene(0);

    // Each miniature pixel is the first non-black pixel of its 6 x 6 block, so thin
    // lines over the black background survive the reduction.
    for (int32_t r = 0; r < 45; r++) {
        for (int32_t c = 0; c < 40; c++) {
            uint16_t found = 0;
            for (int32_t y = 6 * r; y < 6 * r + 6 && !found; y++)
                for (int32_t x = 6 * c; x < 6 * c + 6 && !found; x++) found = zb_buffer[y * ZB_WIDTH + x];
            save.mini[40 * r + c] = found;
        }
    }
}

// ---------------------------------------------------------------------------------
// The two menu actions
// ---------------------------------------------------------------------------------

int Save_CaptureScene() {
    save.gravitysetting = Box2D_Stuff.gravitysetting;
    if (!Save_CaptureRecords(&save.boxdata, &save.jointdata)) return 0;
    save.nbox = (uint16_t)nboxes;
    save.njoint = njoints;
    // The first version for every scene it can hold, so that those keep their bytes.
    save.version = Save_VersionFor(save.nbox, save.boxdata, save.njoint, save.jointdata);
    CreateMini(0);
    return 1;
}

// Failures are told once the page has closed, over the world and the bar, so the
// program goes on at once and the player sees where they are.
static void SaveFailed() {
    Gui_ShowNotice("Not saved", "The scene could not be saved");
}

void Gui_Save() {
    int16_t choice = GetSaveSlot(1);
    load_used = 1;
    if (choice == SAVE_CANCEL) return;
    // An empty cell names no file: nothing is written.
    const char* name = choice == 0 ? nullptr : Save_ListedName(choice - 1);
    if (name && !name[0]) return;

    Save_Free(&save);
    if (!Save_CaptureScene()) {
        SaveFailed();
        return;
    }
    int written = FatSave(name);
    Save_Free(&save);
    if (!written) SaveFailed();
}

void Gui_Load() {
    int16_t choice = GetSaveSlot(0);
    load_used = 1;
    if (choice == SAVE_CANCEL) return;
    const char* name = Save_ListedName(choice);
    if (!name[0]) return;  // an empty cell: nothing to load

    // FatLoad has checked the whole file; the live scene is touched only after that.
    // The states before and after a load both become undo steps; a cancelled or
    // refused load leaves the history as it was.
    if (!FatLoad(name) || !Save_CheckScene(save.nbox, save.boxdata, save.njoint, save.jointdata)) {
        Save_Free(&save);
        Gui_ShowNotice("Not loaded", "The file could not be loaded");
        return;
    }
    Undo_Save();
    Save_RestoreScene(save.gravitysetting, save.nbox, save.boxdata, save.njoint, save.jointdata);
    Save_Free(&save);
    Undo_Save();
}
