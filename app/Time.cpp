// Time: the world's speed and single steps.
//
// The physics always steps by 1/30 s. A slow world steps every second or fourth frame,
// a fast one twice a frame, and every step is followed by one update (the removal of
// marked objects, the field test), so a scene takes the same path at every speed.
// Between two slow steps the picture places each object between its states before
// and after the last step; the bodies themselves are never touched.
#include <cstring>

#include "app.h"

uint8_t time_speed = TIME_NORMAL;
float time_blend = 1.0f;

static int32_t time_wait;          // frames still to show before the next slow step
static uint8_t time_steprequest;   // a single step is due in the next pass

// Every listed object's body before and after the last slow step.
struct time_pose {
    const b2Body* body;
    b2Vec2 before, after;
    float anglebefore, angleafter;
};
static time_pose poses[MAX_BOXES];

// ---------------------------------------------------------------------------------
// Steps
// ---------------------------------------------------------------------------------

static void StepWorld() {
    Phy_Step(Box2D_Stuff.world);
}

static void KeepPoses(bool after) {
    for (int32_t p = 0; p < nboxes; p++) {
        int16_t i = boxindex[p];
        const b2Body* body = boxes[i].body;
        time_pose& pose = poses[i];
        if (!after) {
            pose.body = body;
            pose.before = body->GetPosition();
            pose.anglebefore = body->GetAngle();
        } else if (pose.body == body) {
            pose.after = body->GetPosition();
            pose.angleafter = body->GetAngle();
        }
    }
}

// A slow step keeps every body's pose on both sides of it for the picture.
static void SlowStep(int32_t period) {
    KeepPoses(false);
    StepWorld();
    KeepPoses(true);
    time_wait = period;
}

// The update that a frame would run between two steps, without its drawing: the
// frame's own drawing (previews of the tools) is put aside meanwhile.
static void UpdateBetweenSteps() {
    zb_vectObject* drawn = zb_bg[3].vecto;
    zb_bg[3].vecto = nullptr;
    UpdateAll(0);
    ZB_ResetVecto(3);
    zb_bg[3].vecto = drawn;
}

void Time_Advance() {
    if (time_steprequest) {
        time_steprequest = 0;
        time_blend = 1.0f;
        time_wait = 0;
        if (!Box2D_Stuff.playing) StepWorld();
        return;
    }
    // A paused world keeps its picture where it was.
    if (!Box2D_Stuff.playing) return;
    time_blend = 1.0f;
    switch (time_speed) {
        case TIME_DOUBLE:
            StepWorld();
            UpdateBetweenSteps();
            StepWorld();
            return;
        case TIME_HALF:
        case TIME_QUARTER: {
            int32_t period = time_speed == TIME_HALF ? 2 : 4;
            if (time_wait <= 0) SlowStep(period);
            time_wait--;
            time_blend = (float)(period - time_wait) / (float)period;
            return;
        }
        default:
            StepWorld();
            return;
    }
}

bool Time_FieldTestDue() {
    // Between two slow steps the test waits for the last frame before the next step,
    // which shows the state after the last one: a normal world tests once a step too.
    return !Box2D_Stuff.playing || time_wait <= 0;
}

// ---------------------------------------------------------------------------------
// The picture between two slow steps
// ---------------------------------------------------------------------------------

void Time_Pose(b2Body* body, b2Vec2* position, float* angle) {
    if (time_blend >= 1.0f) return;
    uintptr_t i = body->GetUserData().pointer;
    if (i >= MAX_BOXES) return;
    const time_pose& pose = poses[i];
    // A body made or moved since the step is drawn where it is.
    if (pose.body != body || pose.after.x != position->x || pose.after.y != position->y ||
        pose.angleafter != *angle)
        return;
    float t = time_blend;
    position->x = pose.before.x + t * (pose.after.x - pose.before.x);
    position->y = pose.before.y + t * (pose.after.y - pose.before.y);
    *angle = pose.anglebefore + t * (pose.angleafter - pose.anglebefore);
}

b2Vec2 Time_PosePoint(b2Body* body, b2Vec2 point) {
    if (time_blend >= 1.0f) return point;
    b2Vec2 position = body->GetPosition();
    float angle = body->GetAngle();
    Time_Pose(body, &position, &angle);
    return b2Mul(b2Transform(position, b2Rot(angle)), body->GetLocalPoint(point));
}

// ---------------------------------------------------------------------------------
// Controls
// ---------------------------------------------------------------------------------

void Time_SetSpeed(uint8_t speed) {
    if (speed >= TIME_SPEEDS) return;
    time_speed = speed;
    time_wait = 0;  // the new speed starts with a step in the next frame
    Gui_ShowTime();
    load_used = 1;  // the bar is recomposed to show it
}

void Time_Step() {
    load_used = 1;
    if (Box2D_Stuff.playing) {
        Gui_SetPlaying(0);  // the first tap stops the world where it is
        return;
    }
    time_steprequest = 1;
}

static const char* const speed_names[TIME_SPEEDS] = {"1", "1/2", "1/4", "2"};

int Time_SpeedByName(const char* name) {
    for (int speed = 0; speed < TIME_SPEEDS; speed++)
        if (strcmp(name, speed_names[speed]) == 0) return speed;
    return -1;
}

const char* Time_SpeedName(uint8_t speed) {
    return speed < TIME_SPEEDS ? speed_names[speed] : "?";
}

void Time_Reset() {
    time_speed = TIME_NORMAL;
    time_blend = 1.0f;
    time_wait = 0;
    time_steprequest = 0;
}
