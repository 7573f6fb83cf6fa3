// A started world driven frame by frame, for the object and tool tests: the stylus is
// set by hand, the tool runs as the action dispatch runs it, then the world steps and
// updates as in the main loop.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "app.h"
#include "headless/headless.h"
#include "support/support.h"

// One drawing of vector layer 3.
struct Drawn {
    uint8_t type;  // 0 line, 3 circle
    int32_t x1, y1, x2, y2;  // a circle: centre in x1, y1
    uint16_t colour;         // a line's colour, a circle's outline
    uint8_t size;            // a circle's radius
    bool operator==(const Drawn&) const = default;
};

inline Drawn Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour) {
    return {0, x1, y1, x2, y2, colour, 0};
}

inline Drawn Circle(int32_t x, int32_t y, uint8_t r, uint16_t colour) {
    return {3, x, y, 0, 0, colour, r};
}

inline std::ostream& operator<<(std::ostream& os, const Drawn& d) {
    if (d.type == 3) return os << "circle(" << d.x1 << "," << d.y1 << " r" << (int)d.size << " #" << std::hex
                               << d.colour << std::dec << ")";
    return os << "line(" << d.x1 << "," << d.y1 << " " << d.x2 << "," << d.y2 << " #" << std::hex << d.colour
              << std::dec << ")";
}

// Everything in vector layer 3, in drawing order; circles must be unfilled.
inline std::vector<Drawn> Layer3() {
    std::vector<Drawn> out;
    for (zb_vectObject* v = zb_bg[3].vecto; v; v = v->next) {
        if (v->type == 3) {
            EXPECT_EQ(v->color2, 0xF81F) << "a circle is drawn unfilled";
            out.push_back(Circle(v->x1, v->y1, v->size, v->color1));
        } else {
            out.push_back(Line(v->x1, v->y1, v->x2, v->y2, v->color2));
        }
        EXPECT_EQ(v->alpha, 32);
    }
    return out;
}

inline std::vector<Drawn> OfColour(const std::vector<Drawn>& all, uint16_t colour) {
    std::vector<Drawn> out;
    for (const Drawn& d : all)
        if (d.colour == colour) out.push_back(d);
    return out;
}

class SceneTest : public ::testing::Test {
protected:
    using Tool = void (*)();

    void SetUp() override {
        Test_StartWorld(&listener);
        ZB_ResetVecto(3);
        Stylus = {};
    }

    // A fresh start, for the next case of a table.
    void Restart() { SetUp(); }

    // One pass of the main loop with the given tool: `drawn` keeps what the tool drew.
    void Frame(Tool tool) {
        Test_Pass([&] {
            if (Box2D_Stuff.owner != 1) tool();
            drawn = Layer3();
            if (Stylus.held == 0) move.index = -1;
        });
    }

    void Down(Tool tool, int16_t x, int16_t y) {
        Stylus = {};
        Stylus.held = 1;
        Stylus.newpress = 1;
        Stylus.x = x;
        Stylus.y = y;
        Box2D_Stuff.owner = 0;
        Frame(tool);
    }
    void Drag(Tool tool, int16_t x, int16_t y) {
        Stylus.held = 1;
        Stylus.newpress = 0;
        Stylus.released = 0;
        Stylus.x = x;
        Stylus.y = y;
        Frame(tool);
    }
    // The release keeps the last position seen while held.
    void Up(Tool tool) {
        Stylus.held = 0;
        Stylus.newpress = 0;
        Stylus.released = 1;
        Frame(tool);
        Stylus.released = 0;
    }
    // Press, slide through `path` and release at its end.
    void Gesture(Tool tool, int16_t x, int16_t y, std::initializer_list<std::pair<int16_t, int16_t>> path = {}) {
        Down(tool, x, y);
        for (auto [px, py] : path) Drag(tool, px, py);
        Up(tool);
    }
    void Tap(Tool tool, int16_t x, int16_t y) { Gesture(tool, x, y); }
    // Frames with the stylus up and no tool.
    void Idle(int frames = 1) {
        Stylus.held = Stylus.newpress = Stylus.released = 0;
        for (int f = 0; f < frames; f++) Frame([] {});
    }

    // Fills the object list up to n with small static boxes off to the side.
    void FillTo(int32_t n) {
        while (nboxes < n) ASSERT_GE(Phy_CreateBox(Box2D_Stuff.world, 0, 500, -100 - 10 * nboxes, 2, 2), 0);
    }

    int16_t Last() const { return boxindex[nboxes - 1]; }

    MyDestructionListener listener;
    std::vector<Drawn> drawn;
};
