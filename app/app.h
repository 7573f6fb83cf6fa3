// Tumble: the sandbox's scene tables and every application operation.
//
// The scene is a set of boxes and circles, some joined by pins (revolute joints) or
// rods (distance joints), mirrored one to one into a Box2D world. Positions are in
// screen pixels (20 per metre, y down), angles in 512ths of a turn.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>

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

struct box_type {
    uint8_t state;      // 0 free, 1 live, 2 marked for destruction
    uint8_t kind;       // 0 box, 1 circle
    uint8_t dynamic;    // 1 dynamic, 0 static; also the index into colors
    int32_t x, y;       // centre in pixels
    int32_t w;          // box: half-width; circle: radius
    int32_t h;          // box: half-height
    int32_t bound;      // bounding radius, for the out-of-world test
    int32_t angle;      // 512ths of a turn
    point_type corner[4];
    b2Body* body;
    uint8_t jointcount; // joints ever attached; while nonzero the body is kept awake
};

struct offset_type {
    int16_t x, y;
};

struct joint_type {
    uint8_t state;      // 0 free, 1 used
    b2Joint* revolute;  // a pin, or null
    b2Joint* distance;  // a rod, or null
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
    uint8_t tool;           // 1 Move, 2 Angle, 3 Delete, 10 Box, 11 Circle, 12 Clone, 13 Joint
    uint8_t playing;
    uint8_t movechoice;
    uint8_t plotchoice;
    uint8_t newdynamic;
    uint8_t centrejoints;
    int32_t startx, starty;
    int16_t gravitysetting; // -280..280
    uint8_t owner;          // press owner: 0 nobody yet, 1 menu bar, 2 a tool
};

extern box_type boxes[MAX_BOXES];
extern int16_t boxindex[MAX_BOXES];
extern uint16_t freebox[MAX_BOXES];
extern int32_t nboxes;

extern joint_type joints[MAX_JOINTS];
extern uint8_t njoints;
extern uint16_t freejoints[200];

extern temp_joint_type temp_joint;
extern move_type move;
extern b2MouseJoint* m_mouseJoint;
extern box2d_stuff_type Box2D_Stuff;
extern b2Vec2 gravity;
extern const uint16_t colors[2];
extern uint8_t load_used;

// Box2D tells the application about joints destroyed with their bodies.
class MyDestructionListener : public b2DestructionListener {
public:
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture* fixture) override;
};

int AppMain();
void InitWorld();
void InitGround();
void UpdateAll(uint8_t full);
void WakeUpAll();
void DeleteJoint(int16_t row);

// ---------------------------------------------------------------------------------
// Box objects (Boxes.cpp)
// ---------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------
// Circle objects (Circles.cpp)
// ---------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------
// Menu bar, tabs, buttons and action dispatch (GUI_Sprites.cpp)
// ---------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------
// Picking and manipulation tools (GUI_Move.cpp)
// ---------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------
// Shape plotting and joint tools (GUI_Plot.cpp)
// ---------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------
// Scene records and files (fat.cpp)
// ---------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------
// Save and load pages, undo and redo (GUI_Save.cpp)
// ---------------------------------------------------------------------------------
