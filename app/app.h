// Tumble: the sandbox's scene tables and every application operation.
//
// The scene is a set of boxes and circles, some joined by pins (revolute joints) or
// rods (distance joints), mirrored one to one into a Box2D world. Positions are in
// screen pixels (20 per metre, y down), angles in 512ths of a turn.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <cstdio>

#include "ZBlib.h"

#define MAX_BOXES 200
#define MAX_JOINTS 100
#define PIXELS_PER_METRE 20

// ---------------------------------------------------------------------------------
// Scene tables and world settings (main.cpp)
// ---------------------------------------------------------------------------------

struct point_type {
    int32_t x, y;
};

struct offset_type {
    int16_t x, y;
};

struct box_type {
    uint8_t state;      // 0 free, 1 live, 2 marked for destruction
    uint8_t kind;       // its row of object_kinds: KIND_BOX, KIND_CIRCLE, KIND_POLYGON
    uint8_t dynamic;    // 1 dynamic, 0 static; also the index into colors
    int32_t x, y;       // centre in pixels
    int32_t w;          // box: half-width; circle: radius
    int32_t h;          // box: half-height
    int32_t bound;      // bounding radius, for the out-of-world test
    int32_t angle;      // 512ths of a turn
    point_type corner[4];
    b2Body* body;
    uint8_t jointcount; // joints ever attached; while nonzero the body is kept awake
    uint8_t nvertex;    // polygon: outline vertices, 3..16
    offset_type vertex[16];   // polygon: the outline in pixels from the centre, in its own axes
    point_type outline[16];   // polygon: the outline on the screen at the last update
    uint8_t material;   // SAVE_WOOD ... (Materials.cpp)
    uint8_t traced;     // 1 when the object leaves a trail (Tracers.cpp)
};

struct joint_type {
    uint8_t state;      // 0 free, 1 used
    uint8_t kind;       // its row of joint_kinds: JOINT_PIN ... JOINT_WELD
    int8_t motor;       // a pin's motor: 0 off, 1 and 2 clockwise on the screen, -1 and -2 the other way
    b2Joint* joint;     // the Box2D joint of a used row
    int16_t obj1;
    int16_t obj2;
    offset_type offset1;
    offset_type offset2;
    int16_t id;         // selects sprites 256 + 2 id and 257 + 2 id
};

struct temp_joint_type {
    int16_t index;      // object under the stylus at the press, -1 for none
    int16_t x, y;
};

struct move_type {
    int16_t index;      // grabbed object, -1 = none
    uint8_t kind;
    uint8_t dynamic;
    int16_t objx, objy;
    int16_t grabx, graby;
    int16_t angle;
    int16_t w, h;
};

struct box2d_stuff_type {
    b2World* world;
    uint8_t tool;           // the chosen tool's id (TOOL_MOVE, ...)
    uint8_t playing;
    uint8_t movechoice;
    uint8_t plotchoice;
    uint8_t machinechoice;  // the Machine tab's chosen button
    uint8_t newdynamic;
    uint8_t centrejoints;
    int32_t startx, starty;
    int16_t gravitysetting; // -280..280
    uint8_t owner;          // press owner: 0 nobody yet, 1 menu bar, 2 a tool
};

// Objects keep their index for life. boxindex[0..nboxes-1] lists the live ones (the
// anchor always at 0); freebox[nboxes..199] holds the unused indices. A new object
// takes freebox[nboxes] and goes last; only UpdateAll releases one, moving the last
// listed object into its place.
extern box_type boxes[MAX_BOXES];
extern int16_t boxindex[MAX_BOXES];
extern uint16_t freebox[MAX_BOXES];
extern int32_t nboxes;

// Used joint rows are always 0..njoints-1; freejoints[njoints..199] holds the unused ids.
extern joint_type joints[MAX_JOINTS];
extern uint8_t njoints;
extern uint16_t freejoints[200];

extern temp_joint_type temp_joint;   // the joint tool's press
extern move_type move;               // the object grabbed by the current press
extern b2MouseJoint* m_mouseJoint;   // the drag of the move tool, or null
extern box2d_stuff_type Box2D_Stuff;
extern b2Vec2 gravity;               // (0, gravitysetting / 20) m/s^2
extern const uint16_t colors[2];     // by `dynamic`: 0xF800 static red, 0xFFFF dynamic white
extern uint8_t load_used;            // asks the next update for a whole-screen refresh

// Box2D tells the application about joints destroyed with their bodies.
class MyDestructionListener : public b2DestructionListener {
public:
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture* fixture) override;
};

// A world length in metres as screen pixels: times 20, truncated toward zero, kept in 16 bits.
static inline int16_t MetresToPixels(float metres) {
    return (int16_t)(int32_t)(metres * (float)PIXELS_PER_METRE);
}

// The application's entry, called by the shell; returns 0 when the user leaves.
int AppMain();
// Everything the program builds before its first frame: the framework at 30 frames a
// second, the miniature, the page picture in layer 15, the world, the menu, the pages
// and the history, then the start scene if one was named (Save_StartFromFile);
// `listener` hears of joints destroyed with their bodies.
void AppStartUp(MyDestructionListener* listener);
// One pass of the main loop without its refresh: the bar, the tool, the step while
// playing, and the update.
void AppPass();
// Makes the world (gravity (0, 3), sleeping allowed), the layers the scene draws in,
// empty tables, then the anchor object and the ground.
void InitWorld();
void InitGround();
// Once per frame: destroys marked objects, redraws objects and joints, and limits the
// refresh to the world area unless `full` or the stylus was last on the menu bar.
void UpdateAll(uint8_t full);
void WakeUpAll();
// Frees a joint row whose Box2D joint is gone or about to go; rows outside
// 0..njoints-1 are ignored.
void DeleteJoint(int16_t row);

// ---------------------------------------------------------------------------------
// Time: speeds and single steps (Time.cpp)
// ---------------------------------------------------------------------------------
//
// The physics keeps its one step of 1/30 s at every speed: 1/2 and 1/4 step every
// second or fourth frame, 2x steps twice a frame, each step followed by one update.

enum { TIME_NORMAL, TIME_HALF, TIME_QUARTER, TIME_DOUBLE, TIME_SPEEDS };

extern uint8_t time_speed;  // TIME_*
// How far the picture has come from the state before the last slow step to the state
// after it, 0..1; 1 (the bodies as they are) at normal speed and 2x.
extern float time_blend;

// The main loop's steps of one pass: none while paused (but for a single step asked
// for), one at normal speed, two at 2x, one every second or fourth pass when slow.
void Time_Advance();
// Whether this pass's update tests objects for leaving the field: once between two
// steps, in the pass before the next step, as at normal speed.
bool Time_FieldTestDue();
// A body's pose as the picture shows it, in place of its position (metres) and angle
// (radians): between its two last states while a slow world waits for its next step.
void Time_Pose(b2Body* body, b2Vec2* position, float* angle);
// A point fixed to `body`, given where it is now, where the picture shows it.
b2Vec2 Time_PosePoint(b2Body* body, b2Vec2 point);
void Time_SetSpeed(uint8_t speed);
// A single step: pauses a playing world, and steps a paused one in the next pass.
void Time_Step();
// Normal speed, no step pending (a new world).
void Time_Reset();
// The speed as scripts and the dump name it: "1", "1/2", "1/4" or "2"; and the
// TIME_* of such a name, or -1.
const char* Time_SpeedName(uint8_t speed);
int Time_SpeedByName(const char* name);

// ---------------------------------------------------------------------------------
// Box objects (Boxes.cpp)
// ---------------------------------------------------------------------------------
//
// Creation takes the next free slot; it is refused (result -1, tables unchanged)
// when all 200 slots are listed or when a value is not finite. Sizes are clamped to
// the field (half-sizes 1..1600 pixels) so that no degenerate shape reaches Box2D.

#define PHY_MAX_HALFSIZE 1600.0f  // largest half-size or radius, in pixels
#define PHY_MAX_POSITION 32000.0f // largest centre coordinate kept, in pixels
#define PHY_MAX_ANGLE 1.0e7f      // largest body angle kept, in radians (Box2D never reduces it)
#define PHY_ANGLE_TO_RADIANS 0.012271484375f  // 512ths of a turn to radians: 3.1415 / 256

// A box centred at (x, y) pixels with half-sizes w, h (sign ignored, below 1 made 1)
// and an angle in 512ths of a turn; dynamic when `dynamic` is 1, static otherwise.
// Returns the new object's index, or -1 when refused.
int16_t Phy_CreateBoxEx(b2World* world, uint8_t dynamic, float x, float y, float w, float h, float angle);
int16_t Phy_CreateBox(b2World* world, uint8_t dynamic, float x, float y, float w, float h);
// Reads a listed box back from its body, draws its outline and applies the field test.
void Phy_UpdateBox(uint8_t index);
// The closed outline through four points, in vector layer 3.
void ShowBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3, int16_t x4, int16_t y4,
             uint16_t colour);
// Marks the object for destruction (state 2) once it has left the playing field.
void CheckBoxOut(int16_t index);
// The four outline corners of a box centred at (X, Y), given in 8.8 fixed point, with
// half-sizes w, h and angle in 512ths: (-w, +h), (+w, +h), (+w, -h), (-w, -h) in the
// box's own axes.
void Phy_BoxCorners(int32_t X, int32_t Y, int32_t w, int32_t h, int32_t angle, point_type corner[4]);
// The part of a creation that boxes and circles share: refuses a full table or a
// non-finite value (-1), takes the slot, fills state, kind, dynamic (0 or 1),
// jointcount, angle, x and y, and makes the body without its fixture.
int16_t Phy_NewObject(b2World* world, uint8_t kind, uint8_t dynamic, float x, float y, float angle, float w,
                      float h);
// Angle (512ths) and centre (pixels) of an object's record, read from its body.
void Phy_ReadBody(box_type& object);
// True when object `index` is in the list (alive, possibly marked for destruction).
bool Phy_IsListed(int16_t index);

// ---------------------------------------------------------------------------------
// Circle objects (Circles.cpp)
// ---------------------------------------------------------------------------------

// A circle centred at (x, y) pixels of radius r (below 2 raised to 2); refused
// (result -1) like a box. Returns the new object's index.
int16_t Phy_CreateCircle(b2World* world, uint8_t dynamic, float x, float y, float r);
// Reads a listed circle back from its body, draws it and applies the field test.
void Phy_UpdateCircle(uint8_t index);
// Outline and a cross of two spokes turned by `angle`, in vector layer 3.
void ShowCircle(int16_t x, int16_t y, int16_t r, uint16_t angle, uint16_t colour);

// ---------------------------------------------------------------------------------
// Polygon objects (Polygons.cpp)
// ---------------------------------------------------------------------------------

// A polygon whose body origin is at (x, y) pixels, with the outline `vertex` (pixels
// from the origin, in the body's own axes) and an angle in 512ths; one fixture per
// convex piece of the outline's split. Refused (result -1) like a box, and when the
// outline makes no shape (Poly_Check).
int16_t Phy_CreatePolygon(b2World* world, uint8_t dynamic, float x, float y, uint8_t nvertex,
                          const offset_type* vertex, float angle);
// Reads a listed polygon back from its body, draws its outline and applies the field test.
void Phy_UpdatePolygon(uint8_t index);
// The outline of a polygon centred at (X, Y), in 8.8 fixed point, turned by `angle`.
void Phy_PolygonOutline(int32_t X, int32_t Y, uint8_t nvertex, const offset_type* vertex, int32_t angle,
                        point_type* outline);
// The closed outline through n points, in vector layer 3.
void ShowPolygon(const point_type* outline, uint8_t n, uint16_t colour);

// ---------------------------------------------------------------------------------
// Object and joint kinds (Kinds.cpp; each row in the file of its kind)
// ---------------------------------------------------------------------------------
//
// A kind is a row of functions; box_type.kind and joint_type.kind are row numbers.
// A new kind is a new row and a file of its own: nothing else switches on the number.

struct box_savetype;
struct joint_savetype;

enum { KIND_BOX = 0, KIND_CIRCLE = 1, KIND_POLYGON = 2, KIND_COUNT };

struct object_kind {
    const char* name;  // as scripts and the census name it
    // A new object from a scene record (its body placed and moving as the record says
    // afterwards, by the loader); the new index, or -1 when refused.
    int16_t (*create)(b2World* world, const box_savetype& record);
    // A copy of `shape` centred at (x, y), at rest; the new index, or -1.
    int16_t (*clone)(b2World* world, const box_type& shape, float x, float y);
    // Once a frame for a live object: read back from its body, draw (the miniature and
    // the thumbnails are made from this drawing), apply the field test.
    void (*update)(uint8_t index);
    // The outline of `shape` centred at (x, y), for a tool's preview.
    void (*preview)(const box_type& shape, int32_t x, int32_t y, uint16_t colour);
    // True when the point (sx, sy) is inside the object.
    bool (*hit)(const box_type& object, int32_t sx, int32_t sy);
    // The kind's own fields of a scene record (kind, position and speeds are common).
    void (*save)(const box_type& object, box_savetype& record);
    // Whether the kind's own fields of a record are within what creation accepts.
    bool (*sound)(const box_savetype& record);
};

extern const object_kind box_kind;     // Boxes.cpp
extern const object_kind circle_kind;  // Circles.cpp
extern const object_kind polygon_kind; // Polygons.cpp
extern const object_kind* const object_kinds[KIND_COUNT];

// The row of an object's kind, or null for a number that names none.
const object_kind* Obj_Kind(uint8_t kind);
// The row a scene record's kind byte stands for: 0 a box, KIND_POLYGON a polygon, any
// other value a circle (files of versions 0 and 1 know no polygons: their reader makes
// every kind but 0 a circle first).
const object_kind* Obj_RecordKind(uint8_t kind);

enum { JOINT_PIN = 0, JOINT_ROD = 1, JOINT_SPRING = 2, JOINT_ROPE = 3, JOINT_WELD = 4, JOINT_KIND_COUNT };

// Where a new joint holds its bodies: world points in metres, or, when `local`, the
// points in each body's own frame (a pin then keeps a reference angle of 0). The
// further fields are a scene record's; zero lengths and strengths from a tool make
// the kind take its own (the anchors' distance, the spring's stiffness), and a weld
// keeps `refangle` only when `keepangle` (from a record; from a tool it holds the
// angle its objects have).
struct joint_anchors {
    b2Vec2 a, b;
    bool local;
    int8_t motor;
    float length, stiffness, damping;
    float refangle;
    bool keepangle;
};

struct joint_kind {
    const char* name;  // as scripts, the dump and the census name it
    uint8_t pins;      // its pin sprites: 256 + 2 id, and 257 + 2 id for a second one
    // Builds the Box2D joint of row `row` between two bodies: the one place a joint of
    // this kind is made, by the tools and by the loader alike.
    b2Joint* (*build)(b2World* world, b2Body* a, b2Body* b, const joint_anchors& at, int row);
    // Once a frame: places the pin sprites on the anchors and draws what joins them.
    void (*update)(const joint_type& joint);
    // The anchors as a scene record keeps them: world points in metres (the second
    // one zero when the kind has one anchor).
    void (*anchors)(const joint_type& joint, b2Vec2* a, b2Vec2* b);
    // The kind's own fields of a scene record (motor, lengths, strengths, angle); null
    // for a kind that has none.
    void (*save)(const joint_type& joint, joint_savetype& record);
    // The name the census counts the joint under (a pin whose motor is on is a
    // "motor"); null: the kind's name.
    const char* (*census)(const joint_type& joint);
    // The dump's fields after the anchors, written into `out`; null for none.
    void (*dump)(const joint_type& joint, FILE* out);
};

extern const joint_kind pin_kind;     // Pins.cpp
extern const joint_kind rod_kind;     // Rods.cpp
extern const joint_kind spring_kind;  // Springs.cpp
extern const joint_kind rope_kind;    // Ropes.cpp
extern const joint_kind weld_kind;    // Welds.cpp
extern const joint_kind* const joint_kinds[JOINT_KIND_COUNT];

const joint_kind* Joint_Kind(uint8_t kind);
// The row a scene record's kind stands for: versions 0 and 1 know pins (0) and rods
// (any other value) only, and their readers make every kind but 0 a rod first.
uint8_t Joint_RecordKind(uint8_t kind);
// Moves pin sprite n onto a world point given in metres.
void Joint_PlacePin(int32_t n, b2Vec2 anchor);
// A joint of two anchors: both pins onto them, and the anchors in metres.
void Joint_PlaceEnds(const joint_type& joint, b2Vec2* a, b2Vec2* b);

// Motors (Motors.cpp): the settings a tap of the motor tool cycles a pin through, off,
// slow, fast, slow backwards, fast backwards; and how a pin shows the one it has.
#define MOTOR_SLOW 3.0f       // rad/s
#define MOTOR_FAST 8.0f       // rad/s
#define MOTOR_TORQUE 40.0f    // N m, the most a motor gives
int8_t Motor_Next(int8_t setting);
// Sets the pin's Box2D motor from a setting -2..2 (0 turns it off).
void Motor_Apply(b2RevoluteJoint* pin, int8_t setting);
// Draws the turning arrow of a motor that is on around the pin at (x, y) pixels.
void Motor_Show(int32_t x, int32_t y, int8_t setting);

// ---------------------------------------------------------------------------------
// Tools, tabs and bar buttons as rows (GUI_Tools.cpp)
// ---------------------------------------------------------------------------------
//
// Every button of the bar is a row: a tool (chosen on its tab, then run in the world
// each frame), a command (run at its release) or a bar button (run at its press).
// A tool's id is the one number it has everywhere (Box2D_Stuff.tool, the dump's TOOL).

struct ZB_EmbeddedFile;

enum { TOOL_NONE = 0, TOOL_MOVE = 1, TOOL_ANGLE = 2, TOOL_DELETE = 3,
       TOOL_BOX = 10, TOOL_CIRCLE = 11, TOOL_CLONE = 12, TOOL_PIN = 13,
       TOOL_POLYGON = 14,
       TOOL_MOTOR = 20, TOOL_SPRING = 21, TOOL_ROPE = 22, TOOL_WELD = 23, TOOL_MATERIAL = 24, TOOL_TRACER = 25 };
enum { MENU_MOVE = 0, MENU_PLOT = 1, MENU_SAVE = 2, MENU_MACHINE = 3, MENU_TABS };  // the dump's MENUSHOWN

// The switches shown beside the tabs while a tool that has them is chosen.
// static/dynamic (sprite 50), centre joints (51), the material chooser (26)
enum { OPTION_NATURE = 1, OPTION_CENTRE = 2, OPTION_MATERIAL = 4 };

struct menu_tab {
    uint16_t sprite;                    // the tab on the bottom row, y 308
    int16_t x;
    const ZB_EmbeddedFile* picture;
    int16_t open, closed;               // its frames
    uint8_t box2d_stuff_type::*choice;  // the chosen button of its strip; null on a tab of commands
};

struct tool_type {
    uint8_t id;                      // TOOL_*; TOOL_NONE for a command
    const char* name;                // its script name, lowercase; null for a command
    int8_t tab;                      // MENU_*
    uint16_t sprite;                 // its button, 24 x 24 on the top row, y 284
    int16_t x;
    const ZB_EmbeddedFile* picture;  // the strip it is cut from:
    int16_t frame;                   // frame drawn released; frame + 1 drawn pressed
    const char* const* text;         // {title, description} shown while it is held
    void (*run)();                   // a tool: the stylus in the world, every frame; a command: at its release
    uint8_t options;                 // OPTION_* shown while it is chosen
};

// Buttons that stay on the bar whatever the tab: they act at a new press on them.
struct bar_button {
    uint16_t sprite;
    int16_t x, y;
    const ZB_EmbeddedFile* picture;
    int16_t frame;                   // at start
    const char* const* text;         // shown while held, or null
    void (*press)();
};

extern const menu_tab menu_tabs[MENU_TABS];
extern const tool_type tools[];
extern const int32_t tool_count;
extern const bar_button bar_buttons[];
extern const int32_t bar_button_count;

// The tool row of an id, or null.
const tool_type* Tool_Find(uint8_t id);
// The tool of a script name (aliases included, as `rod` for the Pin / Joint tool), or null.
const tool_type* Tool_Named(const char* name);
// The script names, in table order, separated by ", ", for messages.
const char* Tool_Names();
// The row at place `button` of a tab's strip, or null; and the strip's length.
const tool_type* Tool_InTab(int8_t tab, int32_t button);
int32_t Tool_TabLength(int8_t tab);

// ---------------------------------------------------------------------------------
// Materials (Materials.cpp)
// ---------------------------------------------------------------------------------
//
// Every object is made of wood (SAVE_WOOD ...: the enum of the scene records) unless
// it is given another material; wood has each shape's own density, friction 0.3 and
// restitution 0.3.

struct material_type {
    const char* name;     // "wood", "rubber", "ice", "metal": the scripts' and the dump's word
    float density;        // times the shape's wood density
    float friction;
    float restitution;
    uint16_t colour;      // of the stripes that show it; wood has none
    uint8_t spacing;      // pixels from one stripe to the next; 0 for none
};

extern const material_type materials[];  // by SAVE_WOOD ...
extern uint8_t material_chosen;          // the material of the objects plotted next

// SAVE_WOOD ... for a material's name, or -1.
int Phy_MaterialByName(const char* name);
// Makes object `index` (ignored when -1) of `material`: its fixtures' density,
// friction and restitution, its mass, and the mixing of its contacts. An object that
// is of that material already is left untouched, so a new wood object keeps its bits.
void Phy_SetMaterial(int16_t index, uint8_t material);
// The object's material as stripes in vector layer 3, drawn under its outline.
void Phy_ShowMaterial(const box_type& object);

// The material chooser (sprite 26) and the Machine tab's tools (GUI_Material.cpp):
// their held texts; the chooser brought up to date with the choice and the press; a
// material chosen for the objects plotted next, as a tap on the chooser does; the
// chooser's tap; the Material tool (a tap gives an object the next material) and the
// Tracer tool (a tap shows or hides an object's trail).
extern const char* const chooser_text[2];
extern const char* const material_tool_text[2];
extern const char* const tracer_tool_text[2];
void Gui_ShowChooser();
void Gui_ChooseMaterial(uint8_t material);
void Gui_CycleMaterial();
void Gui_CheckMaterial();
void Gui_CheckTracer();

// ---------------------------------------------------------------------------------
// Tracers (Tracers.cpp)
// ---------------------------------------------------------------------------------

// Makes vector layer 4 the trails' layer, clipped to the world; no trails.
void Tracer_Init();
// Marks object `index` as traced or not; its trail starts afresh either way.
void Tracer_Set(int16_t index, uint8_t traced);
// Once a frame, after the objects' update: each traced object's trail gains the
// object's place while the world plays, and is drawn.
void Tracer_Update();
// The points of an object's trail; 0 for one not traced.
int32_t Tracer_Points(int16_t index);

// ---------------------------------------------------------------------------------
// The world's step (Step.cpp)
// ---------------------------------------------------------------------------------

// One frame's step, its contact updates for impact events bounded per step (the
// busiest scene of the tests and benchmarks needs 13). Phy_StepSetUp gives a new world
// the listener that counts them; Phy_StepImpacts is the last step's count, those
// refused included.
#define PHY_STEP_IMPACTS 1000
void Phy_StepSetUp(b2World* world);
void Phy_Step(b2World* world);
int32_t Phy_StepImpacts();

// ---------------------------------------------------------------------------------
// Menu bar, tabs, buttons and action dispatch (GUI_Sprites.cpp)
// ---------------------------------------------------------------------------------
//
// Sprites 0..51 make the bar (rows 272..319), sprite 1024 is the exit button.
// One stylus press belongs either to the bar or to a tool (Box2D_Stuff.owner).

extern const char* button_texts[40];  // 20 (title, description) pairs; 0..12 filled
extern int8_t menu_shown;             // open tab: 0 move, 1 plot, 2 save, 3 machine
extern uint8_t menu_length[MENU_TABS];  // buttons per tab, from the tool table
extern int32_t heldtime;              // consecutive frames the stylus has been held
extern zb_vectObject* description_vecto;  // the description box, vector layer 2
extern ZB_Sprite* pin_spr;            // joint pin image (used by the joint tool)
extern ZB_Sprite* quit_spr;
extern ZB_Sprite* menu_bar_spr;
extern ZB_Sprite* numbers_spr;

// Builds the description box, its two text slots and every menu sprite; gravity 60.
void Gui_InitSprites();
// The bar's reaction to the stylus and the action key, once per frame before the tools.
void Gui_CheckButtons();
// Runs the active tool unless the bar owns the press; an undo step at each tool release.
void Gui_CheckAction();
// Slider value -280..280 (clamped): gravity g / 20 m/s^2, the knob and the readout.
void Gui_SetGravity(int16_t g);
// Hides the joint pins, marks every object but the anchor for destruction, gravity 60.
void ClearAll();
// Tab frames and the two switches after menu_shown or plotchoice changed.
void UpdateTabs();
// Shows the description box of text pair `pair` above the button `sprite`.
void Gui_SetActiveButton(uint16_t sprite, uint8_t pair);
// The same for a {title, description} pair of strings.
void Gui_DescribeButton(uint16_t sprite, const char* const* text);
// Chooses a tool as a tap on its button does: its tab opens, its button is drawn
// pressed, and the next frame recomposes the bar. An id no tool has changes nothing.
void Gui_SelectTool(uint8_t id);
// What the bar's buttons do: play / pause, the two switches, "Clear World".
void Gui_TogglePlay();
void Gui_ToggleNature();
void Gui_ToggleCentre();
void Gui_ClearWorld();
// Play (1) or pause (0), with the play button's picture.
void Gui_SetPlaying(uint8_t playing);
// The time buttons (sprites 44, 45, GUI_Time.cpp): built once by Gui_InitSprites;
// brought up to date with the speed and the press; a new press on one of them (1 when
// it was theirs); the keys Up, Down and Right; the description of the one held.
void Gui_InitTimeSprites();
void Gui_ShowTime();
int Gui_CheckTimeButtons();
void Gui_CheckTimeKeys();
void Gui_DescribeTime();
// Shows a notice over the world: the description box above the bar with a title and a
// line under it, for about two seconds or until the next press.
void Gui_ShowNotice(const char* title, const char* text);
// Tells the user that a creation was refused because the object or joint table is
// full: the "World full" notice.
void Gui_ShowWorldFull();

// ---------------------------------------------------------------------------------
// Picking and manipulation tools (GUI_Move.cpp)
// ---------------------------------------------------------------------------------

// True when the point (sx, sy) is inside object `index` (circle: strictly inside the
// rim; box: inside or on its last-updated outline).
bool Gui_PointInObject(int16_t index, int32_t sx, int32_t sy);
// The first listed object after the anchor under the stylus, or -1.
int16_t GetTouched();
// Teleports an object's body so that its centre is at (x, y) pixels, at rest.
void SetObjectPos(uint16_t index, int16_t x, int16_t y);
// Move (drag through a mouse joint while playing, else teleport), Angle Change, Delete.
void Gui_CheckMove();
void Gui_CheckAngle();
void Gui_CheckDelete();
// Destroys the move tool's mouse joint once its press is over (move.index is -1),
// also when the tool did not see the release; the dragged object's update calls it.
void Gui_EndStaleDrag();

// ---------------------------------------------------------------------------------
// Shape plotting and joint tools (GUI_Plot.cpp)
// ---------------------------------------------------------------------------------

// Box Plot, Circle Plot and Cloning: a blue preview while held, the object at release.
void Gui_PlotBox();
void Gui_PlotCircle();
void Gui_PlotClone();
// Polygon Plot: the stroke previewed while held, one polygon at the release.
void Gui_PlotPolygon();
extern const char* const polygon_plot_text[2];  // its title and description, shown when held
// Pin / Joint: a tap makes a pin, a slide from an object a rod.
void Gui_PlotJoint();
// Called at the release; each makes at most one joint (none when 100 rows are used).
void PlotRevoluteJoint();
void PlotDistanceJoint();
// The Machine tab's tools (GUI_Machine.cpp): Motor taps a pin to cycle its motor;
// Spring and Rope slide from an object like a rod; Weld taps like a pin.
void Gui_PlotMotor();
void Gui_PlotSpring();
void Gui_PlotRope();
void Gui_PlotWeld();
extern const char* const machine_texts[8];  // the four tools' titles and descriptions
// At the release: a joint of `kind` from the pressed object (temp_joint) to the object
// under the stylus (the background when none), as a rod is made; and a joint of `kind`
// at the stylus between the two objects under it (one object: it and the background),
// as a pin is made. Each makes at most one joint, none when 100 rows are used.
void Gui_MakeSlideJoint(uint8_t kind);
void Gui_MakeTapJoint(uint8_t kind);
// The slide of a joint tool: the press, the line drawn while held, and at the release
// `slide` or, for a slide of up to sqrt(15) pixels, `tap` (null: nothing); the line
// starts at the object's centre in centre mode when `centre`.
void Gui_JointStroke(void (*slide)(), void (*tap)(), bool centre);
// Creates joint pin sprite `sprite` (256 + 2 id or 257 + 2 id) centred at (x, y).
void Gui_ShowPin(int32_t sprite, int32_t x, int32_t y);

// ---------------------------------------------------------------------------------
// Scene records and files (fat.cpp)
// ---------------------------------------------------------------------------------
//
// A scene is captured into flat records: one box record per listed object (record 0
// stands for the anchor and is never interpreted) and one joint record per joint.
// Files hold them as little-endian bytes, written and read field by field:
//   version 1: u16 version, 1800 u16 miniature, s16 gravity, u16 N, N x 36 bytes,
//              u16 M, M x 24 bytes
//   version 0: the same without the gravity field and with integer x, y, w, h and an
//              angle in 512ths in the box records.
// A file is read whole and checked completely before anything of the live scene is
// touched; a save writes a temporary file of its own beside the target, flushes it
// and renames it over the target (a new scene: to a name nothing holds, never
// replacing), so a failed save leaves the old file as it was.

#define SAVE_BOXSIZE 36          // bytes of a box record in a file
#define SAVE_JOINTSIZE 24        // bytes of a joint record
#define SAVE_MINIPIXELS 1800     // 40 x 45 miniature
#define SAVE_HEADERSIZE 3602     // version word and miniature
#define SAVE_MAXFILE1 (3608 + SAVE_BOXSIZE * MAX_BOXES + SAVE_JOINTSIZE * MAX_JOINTS)
#define SAVE_MAXFILE (SAVE_MAXFILE1 > SAVE_MAXFILE2 ? SAVE_MAXFILE1 : SAVE_MAXFILE2)
#define SAVE_NFILES 128          // rows of filenames that are always there
#define SAVE_MAXLISTED 6120      // names a listing keeps: 255 save pages, all the page count reaches
#define SAVE_NAMELEN 512
#define SAVE_PATHLEN 4096        // a full path, as long as the system takes one

#define SAVE_MAXVERTICES 16      // outline vertices of a polygon
#define SAVE_MOTORSETTINGS 2     // a pin's motor: -2..2, 0 off

// Materials; wood is the only one a version 1 file holds.
enum { SAVE_WOOD = 0, SAVE_RUBBER = 1, SAVE_ICE = 2, SAVE_METAL = 3, SAVE_NMATERIALS = 4 };

struct box_savetype {
    uint8_t kind;       // KIND_BOX, KIND_CIRCLE, KIND_POLYGON
    uint8_t dynamic;
    float x, y;         // body position, pixels
    float w, h;         // half-sizes (radius), pixels; a polygon's half extents
    float angle;        // radians
    float vx, vy;       // metres per second
    float vangle;       // radians per second
    uint8_t material;   // SAVE_WOOD ...
    uint8_t traced;     // 1 when the object leaves a trail
    uint8_t nvertex;    // polygon: 3..16 outline vertices
    offset_type vertex[SAVE_MAXVERTICES];  // polygon: pixels from the body's origin, in its own axes
};

struct joint_savetype {
    uint8_t kind;       // JOINT_PIN ... JOINT_WELD
    int16_t object1;    // list positions; 0 = the anchor (fastened to the background)
    int16_t object2;
    b2Vec2 anchor1;     // world coordinates, metres
    b2Vec2 anchor2;     // rods, springs, ropes; zero for a pin or a weld
    int8_t motor;       // pin: motor setting -2..2, 0 = no motor
    float length;       // spring: rest length; rope: greatest length (metres)
    float stiffness;    // spring: N/m
    float damping;      // spring: N s/m
    float refangle;     // weld: the second body's angle less the first's (radians)
};

struct save_type {
    uint16_t version;
    int16_t gravitysetting;
    uint16_t mini[SAVE_MINIPIXELS];
    uint16_t nbox;
    box_savetype* boxdata;
    uint16_t njoint;
    joint_savetype* jointdata;
};

extern save_type save;
// The listing's names: nfiles rows, then empty ones (at least SAVE_NFILES rows in all).
extern char (*filenames)[SAVE_NAMELEN];
extern uint16_t nfiles;
extern char tempfilename[SAVE_PATHLEN];
extern char tempfilename2[SAVE_PATHLEN];
extern uint16_t miniview[SAVE_MINIPIXELS];

// The file layer every scene file goes through, so that tests can make opening, any
// write or the final replace fail. Results as POSIX:
// -1 on failure. open: mode 0 reads (a regular file only, never waiting on a fifo or a
// device), mode 1 creates a new file (failing if it exists).
// rename: noreplace 1 fails when `to` exists.
struct fat_fileops {
    int (*open)(const char* path, int mode);
    long (*read)(int fd, void* buf, size_t n);
    long (*write)(int fd, const void* buf, size_t n);
    int (*sync)(int fd);
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to, int noreplace);
    int (*remove)(const char* path);
};
extern fat_fileops fat_files;           // the layer in use
extern const fat_fileops fat_systemfiles;  // the system's own

// Where the arrays of records (of `save` and of the undo history) get their zeroed
// memory: calloc, unless a test makes it fail. A failed allocation changes nothing.
extern void* (*save_alloc)(size_t count, size_t size);
// Arrays for nbox box records (at least one) and njoint joint records (null for none);
// false, with nothing allocated and the pointers untouched, when memory cannot be had.
bool Save_AllocRecords(int32_t nbox, int32_t njoint, box_savetype** boxdata, joint_savetype** jointdata);
// The live scene's records (SaveBoxes, SaveJoints) in new arrays, as Save_AllocRecords.
bool Save_CaptureRecords(box_savetype** boxdata, joint_savetype** jointdata);

// Capture of the live scene: records 1 .. nboxes-1 of dest, and njoints joint records.
void SaveBoxes(box_savetype* dest);
void SaveJoints(joint_savetype* dest);
// Rebuilding the live scene from records that Save_CheckScene accepted.
void LoadBoxes(int16_t count, const box_savetype* src);
void LoadJoints(int16_t count, const joint_savetype* src);
// 1 when records can be restored safely: counts within the tables, every value finite
// and within the field, joints naming two different objects of the scene.
int Save_CheckScene(int32_t nbox, const box_savetype* boxdata, int32_t njoint, const joint_savetype* jointdata);
// LoadBoxes, LoadJoints, then the scene's gravity; refused (0, nothing touched) when
// Save_CheckScene refuses the records.
int Save_RestoreScene(int16_t gravitysetting, int32_t nbox, const box_savetype* boxdata, int32_t njoint,
                      const joint_savetype* jointdata);
// After a restore: lets Box2D pair the restored bodies now, which empties the list of
// new and moved proxies it otherwise keeps until the next step (and searches at every
// body destroyed). Changes no body's position, speed, angle or sleep state.
void Save_PairRestoredBodies();

// One record as its file bytes, and back.
void Save_PutBox(uint8_t out[SAVE_BOXSIZE], const box_savetype& box);
box_savetype Save_GetBox(const uint8_t in[SAVE_BOXSIZE]);
box_savetype Save_GetOldBox(const uint8_t in[SAVE_BOXSIZE]);
void Save_PutJoint(uint8_t out[SAVE_JOINTSIZE], const joint_savetype& joint);
joint_savetype Save_GetJoint(const uint8_t in[SAVE_JOINTSIZE]);
// The file image of a save record (size Save_FileSize bytes), and its parse: 1 after
// filling *out (arrays malloc'd, owned by the caller) from a complete, valid image;
// 0 with *out unchanged otherwise.
size_t Save_FileSize(const save_type* s);
void Save_Encode(const save_type* s, uint8_t* out);
int Save_Parse(const uint8_t* data, size_t size, save_type* out);
// Releases the arrays of a save record and nulls them.
void Save_Free(save_type* s);

// The second file version (SceneFile2.cpp; docs/scene-format.md): a record stream
// after the version 1 head, each record naming its kind and its length.
#define SAVE_TAG2 "TMBL"          // four bytes after the counts, for file managers
#define SAVE_HEAD2 3612           // version, miniature, gravity, N, M, tag
#define SAVE_RECORDHEAD 4         // u16 kind, u16 length
#define SAVE_MAXFILE2 (SAVE_HEAD2 + (SAVE_RECORDHEAD + 32 + 4 * SAVE_MAXVERTICES) * (MAX_BOXES - 1) + \
                       (SAVE_RECORDHEAD + 32) * MAX_JOINTS)
// The version a scene's records need: 2 when one of them holds something version 1
// cannot say (a polygon, a motor, a spring, a rope, a weld, a material, a trail), else 1.
uint16_t Save_VersionFor(int32_t nbox, const box_savetype* boxdata, int32_t njoint, const joint_savetype* jointdata);
size_t Save_FileSize2(const save_type* s);
void Save_Encode2(const save_type* s, uint8_t* out);
// The rest of a version 2 image after its version word, into *out; 1 when complete
// and every record is known, of its kind's length and within range.
int Loadv2(const uint8_t* data, size_t size, save_type* out);
// The range checks of a record that both versions and the undo history share.
bool Save_BoxIsSound(const box_savetype& b);
bool Save_JointIsSound(const joint_savetype& j, int32_t nbox);

// ---------------------------------------------------------------------------------
// The scene as text (Dump.cpp)
// ---------------------------------------------------------------------------------

// The scene state, one record a line (tumble-replay's dump format); frame = the
// refreshes a script has run so far.
void Dump_Write(FILE* out, int64_t frame);
// One line "NAME COUNT" for each kind the world holds: live objects by kind (the
// anchor is not counted; objects marked to go are gone), then joints by kind.
void Dump_Census(FILE* out);

// ---------------------------------------------------------------------------------
// Scenes from outside the scene directory (SceneOpen.cpp)
// ---------------------------------------------------------------------------------
//
// A scene file named on the command line or by a file manager, or the bytes of a scene
// handed over whole, get the check of the load page; such a file is only ever read.

#define SAVE_READROOM (SAVE_MAXFILE + 1)  // one byte more than a scene shows a longer file

// Checks and loads a scene from the bytes of a scene file into the live scene: 1 when
// loaded; 0, with the live scene untouched, when refused. The undo history is the
// caller's.
int Save_OpenScene(const uint8_t* data, size_t size);
// A scene handed to the running program (a link opened in the page, a second start
// of the window): loaded as the load page loads one, the states before and after it
// undo steps, the whole screen redrawn. 1 when loaded; 0, with the scene and the
// history as they were, when refused.
int Save_OpenWhileRunning(const uint8_t* data, size_t size);
// Reads the file at `path` (a regular file only; never a fifo or device, never
// written) into buf and checks it as a scene: 1 with its bytes in buf[0 .. *size);
// 0 with a one-line reason, naming the path, in why.
int Save_ReadSceneFile(const char* path, uint8_t buf[SAVE_READROOM], size_t* size, char* why, size_t whyroom);
// Keeps the bytes of a scene file, once checked, as the scene the program starts with
// in place of the empty world (a shell calls it before AppMain); 0, with nothing
// kept, when they are refused.
int Save_SetStartScene(const uint8_t* data, size_t size);
// The same for the scene file at `path`; when refused, the reason is in why.
int Save_StartFromFile(const char* path, char* why, size_t whyroom);
// Called by AppStartUp: opens the kept start scene, if any, and forgets it; 1 when a
// scene was opened.
int Save_OpenStartScene();

// Writes `save` to ZB_Path + name, or to the first free "Scene%03d.scn" (000..998)
// when name is null; an empty name writes nothing. Returns 1 once the scene is on
// disk under its name; 0 with every file as it was, Save_LastFailure telling why.
// Any number of processes may save into one folder at once: each new scene gets a
// name of its own, and nothing replaces another's file.
int FatSave(const char* name);
enum { SAVE_FAILED_WRITE, SAVE_FAILED_FULL, SAVE_FAILED_PATH };
int Save_LastFailure();
// Reads ZB_Path + name into `save`: 1 when read and valid, 0 (save unchanged) if not.
int FatLoad(const char* name);
// Whether a file image would load: the parse of FatLoad and the check of the scene's
// records that restoring it makes.
enum { SAVE_IMAGE_OK, SAVE_IMAGE_DAMAGED, SAVE_IMAGE_UNSOUND };
int Save_CheckImage(const uint8_t* data, size_t size);
// Reads the miniature of ZB_Path + name into miniview: 1 when read, 0 if not.
int FatPreview(const char* name);
// The rest of a file image after its version word, into *out; 1 when valid.
int Loadv1(const uint8_t* data, size_t size, save_type* out);
int Loadv0(const uint8_t* data, size_t size, save_type* out);

// Listing: the names of the regular files matching "%s*.%s" (or "%s*") in filenames,
// sorted by name, the first SAVE_MAXLISTED of them; entries beyond nfiles are emptied.
void ZB_ListDirectoryExt(const char* path, const char* ext);
void ZB_ListDirectory(const char* path);
void zb_listdirex(const char* pattern);
int ZB_CompareString(const char* a, const char* b);

// ---------------------------------------------------------------------------------
// Save and load pages, undo and redo (GUI_Save.cpp)
// ---------------------------------------------------------------------------------
//
// The pages run their own frame loop at priority 15: background layer 15 holds the
// page with its 5 x 5 grid of miniatures, sprites 120..122 the page number, 128 and
// 129 the page buttons, 130 the lower half of the menu bar; the exit button (1024)
// is the back button. Cell c's miniature starts at (8 + 46 (c mod 5), 40 + 51 (c div 5)).

#define SAVE_CANCEL (-2)

extern uint16_t new_miniview[SAVE_MINIPIXELS];

void InitSave();
void CreateNewMiniview();
// Runs a page until a choice: load (mode 0) the listing index of the chosen file;
// save (mode 1) 0 for the New File tile, else the listing index plus 1; SAVE_CANCEL
// for the back button or a closed window (and before InitSave has built the page).
int16_t GetSaveSlot(uint8_t mode);
void ShowMinis(uint8_t page, uint8_t mode);
void ShowMini(uint8_t cell);
void Save_SetPageNumber(uint8_t n);
// The current scene composed into the back buffer as a frame draws it, without the
// exit button and without presenting; anti-aliased lines when `wulines` is 1.
void Save_DrawScene(uint8_t wulines);
// The miniature of the current scene into save.mini (the argument is not used).
void CreateMini(int16_t slot);
// The live scene into `save` as the save page writes it, miniature included: 1, or 0
// (nothing allocated) when memory cannot be had. The caller releases it (Save_Free).
int Save_CaptureScene();
// 1 while a save or load page runs its own frame loop.
int Save_PageOpen();
// The listed name at index i, or "" for an index that names no listed file.
const char* Save_ListedName(int32_t i);
void Gui_Save();
void Gui_Load();

// The history: up to 100 whole snapshots; pos is the current one, top the highest
// that redo may reach. An entry holds a complete snapshot or none (null arrays).
#define UNDO_SIZE 100

struct undo_entry_type {
    int16_t gravitysetting;
    int16_t nbox;
    box_savetype* boxdata;
    int16_t njoint;
    joint_savetype* jointdata;
};

struct undo_type {
    int16_t pos;
    int16_t top;
    undo_entry_type entry[UNDO_SIZE];
};

extern undo_type undo;

void InitUndo();
// Records the live scene into entry index; returns 1, or 0 (the entry as it was)
// when its memory cannot be had.
int SaveUndo(uint16_t index);
void Undo_Clear(uint16_t index);
void Undo_Save();
void Undo_Undo();
void Undo_Redo();
void Undo_Load(int16_t index);
