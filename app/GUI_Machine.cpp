// The Machine tab's tools: Motor cycles a pin's motor; Spring and Rope are drawn from
// one object (or the ground) to another like a rod; Weld is tapped like a pin.
#include "app.h"

const char* const machine_texts[8] = {
    "Motor", "Touch a pin: slow, fast, back, fast back, off",
    "Spring", "Slide from one object to another to hang a spring",
    "Rope", "Slide from one object to another to tie a rope",
    "Weld", "Touch 2 overlapping objects to glue them together",
};

// The pin whose picture the stylus touches, the first row first; -1 for none.
static int TouchedPin() {
    for (int r = 0; r < njoints; r++) {
        const joint_type& joint = joints[r];
        if (joint.state == 1 && joint.kind == JOINT_PIN && joint.joint && ZB_SpriteTouched(256 + 2 * joint.id))
            return r;
    }
    return -1;
}

void Gui_PlotMotor() {
    if (!Stylus.newpress) return;
    int r = TouchedPin();
    if (r < 0) return;
    Box2D_Stuff.owner = 2;
    joint_type& pin = joints[r];
    pin.motor = Motor_Next(pin.motor);
    Motor_Apply((b2RevoluteJoint*)pin.joint, pin.motor);
    pin.joint->GetBodyA()->SetAwake(true);
    pin.joint->GetBodyB()->SetAwake(true);
}

static void SpringSlide() { Gui_MakeSlideJoint(JOINT_SPRING); }
static void RopeSlide() { Gui_MakeSlideJoint(JOINT_ROPE); }
static void WeldTap() { Gui_MakeTapJoint(JOINT_WELD); }

void Gui_PlotSpring() {
    Gui_JointStroke(SpringSlide, nullptr, false);
}

void Gui_PlotRope() {
    Gui_JointStroke(RopeSlide, nullptr, false);
}

// A weld is made where the stylus is let go, as a pin is at a tap; a slide draws no line.
void Gui_PlotWeld() {
    if (Stylus.newpress) {
        temp_joint.index = GetTouched();
        temp_joint.x = Stylus.x;
        temp_joint.y = Stylus.y;
    }
    if (Stylus.released) WeldTap();
}
