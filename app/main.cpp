// The application's spine: the scene tables, the world's lifecycle and the main loop.
#include <cstring>

#include "app.h"
#include "assets.h"

// ---------------------------------------------------------------------------------
// Scene tables
// ---------------------------------------------------------------------------------

box_type boxes[MAX_BOXES];
int16_t boxindex[MAX_BOXES];
uint16_t freebox[MAX_BOXES];
int32_t nboxes;

joint_type joints[MAX_JOINTS];
uint8_t njoints;
uint16_t freejoints[200];

temp_joint_type temp_joint = {-1, 0, 0};
move_type move = {-1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
b2MouseJoint* m_mouseJoint;
box2d_stuff_type Box2D_Stuff = {
    .world = nullptr,
    .tool = 10,
    .playing = 1,
    .movechoice = 0,
    .plotchoice = 0,
    .machinechoice = 0,
    .newdynamic = 1,
    .centrejoints = 0,
    .startx = 0,
    .starty = 0,
    .gravitysetting = 60,
    .owner = 0,
};
b2Vec2 gravity(0.0f, 3.0f);
const uint16_t colors[2] = {0xF800, 0xFFFF};  // static red, dynamic white
uint8_t load_used;

// ---------------------------------------------------------------------------------
// World lifecycle
// ---------------------------------------------------------------------------------

static void ResetTables() {
    memset(boxes, 0, sizeof boxes);
    memset(joints, 0, sizeof joints);
    for (int i = 0; i < MAX_BOXES; i++) {
        freebox[i] = (uint16_t)i;
        freejoints[i] = (uint16_t)i;
    }
    nboxes = 0;
    njoints = 0;
    m_mouseJoint = nullptr;
}

void InitWorld() {
    // Only a test builds a second world; the first one goes with everything in it.
    delete Box2D_Stuff.world;

    gravity.Set(0.0f, 3.0f);
    Box2D_Stuff.gravitysetting = 60;  // keeps gravity.y == gravitysetting / 20
    b2World* world = new b2World(gravity);
    world->SetAllowSleeping(true);
    Phy_StepSetUp(world);
    Box2D_Stuff.world = world;

    // Layer 3: the frame's outlines, rods and previews. Layer 2: the menu's
    // description box, clipped to the world area so it never covers the menu bar.
    ZB_LoadVectoBg(3);
    ZB_LoadVectoBg(2);
    ZB_SetWindowLimits(1, 0, 0, 239, 271);
    zb_bg[2].window = 1;
    // The menu bar is composed again only when something drawn in it changed.
    ZB_SetKeptBand(272, 319);
    // Nothing but the composition writes the screen: a frame composes what changed.
    ZB_SetComposeChanges(1);
    ZB_LoadTextBg(1);
    Tracer_Init();

    ResetTables();

    // The anchor object stands for the fixed background, just off the bottom-right
    // corner of the screen; then the ground. They take indices 0 and 1.
    Phy_CreateBox(world, 0, 241, 321, 1, 1);
    InitGround();

    move.index = -1;
    Box2D_Stuff.owner = 0;
    Box2D_Stuff.playing = 1;
    Box2D_Stuff.newdynamic = 1;
    Box2D_Stuff.tool = 10;
    Box2D_Stuff.centrejoints = 0;
    Box2D_Stuff.movechoice = 0;
    Box2D_Stuff.plotchoice = 0;
    Box2D_Stuff.machinechoice = 0;
    material_chosen = SAVE_WOOD;
    Time_Reset();
}

void InitGround() {
    Phy_CreateBox(Box2D_Stuff.world, 0, 120, 264, 200, 4);
}

// Deletes the world at exit so that nothing is left allocated; the tables keep
// what the last pass left, without pointers into the deleted world.
static void ReleaseWorld() {
    delete Box2D_Stuff.world;
    Box2D_Stuff.world = nullptr;
    m_mouseJoint = nullptr;
    for (box_type& box : boxes) box.body = nullptr;
    for (joint_type& joint : joints) joint.joint = nullptr;
}

// ---------------------------------------------------------------------------------
// Per-frame update
// ---------------------------------------------------------------------------------

// Destroys the body of the object at list position p and releases its slot: the
// last listed object takes position p.
static void DestroyListed(int32_t p) {
    int16_t i = boxindex[p];
    Box2D_Stuff.world->DestroyBody(boxes[i].body);  // the listener removes its joints' rows
    freebox[nboxes - 1] = (uint16_t)i;
    boxindex[p] = boxindex[nboxes - 1];
    nboxes -= 1;
}

static void UpdateObjects() {
    int32_t p = 0;
    while (p < nboxes) {
        int16_t i = boxindex[p];
        box_type& box = boxes[i];
        if (box.state == 2) {
            DestroyListed(p);
            continue;  // position p now holds the former last object
        }
        if (box.state == 1) {
            if (box.jointcount != 0) box.body->SetAwake(true);
            if (const object_kind* kind = Obj_Kind(box.kind)) kind->update((uint8_t)i);
        }
        p++;
    }
}

static void UpdateJoints() {
    for (int r = 0; r < njoints; r++) {
        const joint_type& joint = joints[r];
        const joint_kind* kind = Joint_Kind(joint.kind);
        if (joint.state == 1 && joint.joint && kind) kind->update(joint);
    }
}

void UpdateAll(uint8_t full) {
    UpdateObjects();
    Tracer_Update();
    UpdateJoints();
    // The menu bar is recomposed only on request or while the stylus was last on it.
    if (full != 0 || Stylus.y > 272)
        ZB_SetRefreshLimits(0, 0, 239, 319);
    else
        ZB_SetRefreshLimits(0, 0, 239, 271);
}

void WakeUpAll() {
    for (int32_t p = 0; p < nboxes; p++) {
        box_type& box = boxes[boxindex[p]];
        if (box.state != 0) box.body->SetAwake(true);
    }
}

// ---------------------------------------------------------------------------------
// Joint rows
// ---------------------------------------------------------------------------------

static void HideSprite(int32_t n) {
    if (zb_sprites[n]) zb_sprites[n]->visible = 0;
}

// Frees a row: its sprites are hidden, its id is given back and the last row moves
// into the hole, so that the used rows stay 0..njoints-1. The Box2D joint itself is
// the caller's (already destroyed, or about to be by Box2D).
void DeleteJoint(int16_t row) {
    if (row < 0 || row >= njoints) return;
    joint_type& joint = joints[row];
    int32_t s1 = 256 + 2 * joint.id;
    const joint_kind* kind = Joint_Kind(joint.kind);
    for (int32_t k = 0; k < (kind ? kind->pins : 1); k++) HideSprite(s1 + k);
    joint.joint = nullptr;
    joint.state = 0;
    uint8_t last = (uint8_t)(njoints - 1);
    freejoints[last] = (uint16_t)joint.id;
    joints[row] = joints[last];
    njoints = last;
    joints[last].state = 0;
}

// Box2D is about to destroy a joint together with one of its bodies.
void MyDestructionListener::SayGoodbye(b2Joint* joint) {
    // The drag joint is in no row; only the pointer to it must go.
    if (joint == m_mouseJoint) {
        m_mouseJoint = nullptr;
        return;
    }
    for (int r = 0; r < njoints; r++) {
        if (joints[r].joint == joint) {
            DeleteJoint((int16_t)r);
            return;
        }
    }
}

void MyDestructionListener::SayGoodbye(b2Fixture*) {
}

// ---------------------------------------------------------------------------------
// Application entry and main loop
// ---------------------------------------------------------------------------------

void AppStartUp(MyDestructionListener* listener) {
    ZB_Init();
    ZB_SetFrameRate(30);
    CreateNewMiniview();
    // The page picture waits in layer 15, invisible until a save or load page opens.
    ZB_BgLoadGif16bit(15, asset_save_back.data, asset_save_back.size);
    zb_bg[15].alpha = 0;
    InitWorld();
    Gui_InitSprites();
    InitSave();
    InitUndo();
    Box2D_Stuff.world->SetDestructionListener(listener);
    // A scene named at start replaces the empty world, and the history starts from it.
    // Its rebuild limited the refresh to the world; the first picture shows the bar too.
    if (Save_OpenStartScene()) {
        InitUndo();
        ZB_SetRefreshLimits(0, 0, 239, 319);
    }
}

void AppPass() {
    ZB_ResetVecto(3);
    Gui_CheckButtons();
    Gui_CheckAction();
    Time_Advance();
    UpdateAll(load_used);
    load_used = 0;
}

int AppMain() {
    MyDestructionListener listener;
    AppStartUp(&listener);
    ZB_Refresh();

    for (;;) {
        AppPass();
        ZB_Refresh();
        if (zb_quit) break;  // the window was closed
        if (Stylus.newpress && ZB_SpriteTouched(1024)) break;
    }

    ReleaseWorld();
    return 0;
}
