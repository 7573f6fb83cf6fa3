// Motors: a pin that drives. The motor turns the pin's second object against its
// first at a set speed, with at most MOTOR_TORQUE, so that a wheel climbs a ramp but
// stalls against a stack instead of throwing it apart. A motor that is on is shown by
// an arrow bent around its pin, one head when slow, two when fast.
#include "app.h"

static const uint16_t MOTOR_COLOUR = 0x07E0;  // green
static const int32_t ARROW_RADIUS = 8;        // pixels from the pin
static const int32_t ARROW_SWEEP = 352;       // 512ths of a turn the arc spans
static const int32_t ARROW_STEPS = 8;

int8_t Motor_Next(int8_t setting) {
    switch (setting) {
    case 0: return 1;
    case 1: return 2;
    case 2: return -1;
    case -1: return -2;
    default: return 0;
    }
}

void Motor_Apply(b2RevoluteJoint* pin, int8_t setting) {
    if (setting == 0) {
        pin->EnableMotor(false);
        return;
    }
    float speed = setting == 1 || setting == -1 ? MOTOR_SLOW : MOTOR_FAST;
    pin->SetMaxMotorTorque(MOTOR_TORQUE);
    pin->SetMotorSpeed(setting > 0 ? speed : -speed);  // y points down: positive is clockwise
    pin->EnableMotor(true);
}

// The point at angle a (512ths, clockwise on the screen from the right) on a circle
// of radius r about (x, y), in 8.8 fixed point.
static void OnCircle(int32_t x, int32_t y, int32_t r, int32_t a, int32_t* px, int32_t* py) {
    *px = x * 256 + r * ZB_SIN[(a + 128) & 511];
    *py = y * 256 + r * ZB_SIN[a & 511];
}

// An arrowhead at angle a of the arc, pointing along the turn (dir +1 clockwise).
static void Head(int32_t x, int32_t y, int32_t a, int32_t dir) {
    int32_t tx, ty, bx, by, cx, cy;
    OnCircle(x, y, ARROW_RADIUS, a, &tx, &ty);
    OnCircle(x, y, ARROW_RADIUS - 3, a - dir * 24, &bx, &by);
    OnCircle(x, y, ARROW_RADIUS + 3, a - dir * 24, &cx, &cy);
    ZB_VectoAddLine(3, tx >> 8, ty >> 8, bx >> 8, by >> 8, MOTOR_COLOUR, 32);
    ZB_VectoAddLine(3, tx >> 8, ty >> 8, cx >> 8, cy >> 8, MOTOR_COLOUR, 32);
}

void Motor_Show(int32_t x, int32_t y, int8_t setting) {
    int32_t dir = setting > 0 ? 1 : -1;
    int32_t start = 256 - dir * ARROW_SWEEP / 2;  // the gap of the arc at the right
    int32_t px, py;
    OnCircle(x, y, ARROW_RADIUS, start, &px, &py);
    for (int32_t k = 1; k <= ARROW_STEPS; k++) {
        int32_t qx, qy;
        OnCircle(x, y, ARROW_RADIUS, start + dir * ARROW_SWEEP * k / ARROW_STEPS, &qx, &qy);
        ZB_VectoAddLine(3, px >> 8, py >> 8, qx >> 8, qy >> 8, MOTOR_COLOUR, 32);
        px = qx;
        py = qy;
    }
    int32_t end = start + dir * ARROW_SWEEP;
    Head(x, y, end, dir);
    if (setting == 2 || setting == -2) Head(x, y, end - dir * ARROW_SWEEP / 2, dir);
}
