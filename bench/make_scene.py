#!/usr/bin/env python3
"""Writes bench/full_scene.replay: the full scene built with the stylus, then played.

The scene fills the table: the anchor, the ground and 198 objects on a grid of
11 rows by 18 columns (boxes and circles of mixed sizes, a fifth of them static),
joined by 50 rods (between vertical neighbours) and 50 pins (to the background,
off-centre, so the pinned objects swing). It is built paused, then played while
the stylus is held on the Box Plot button, which keeps the description box up and
the whole screen recomposed every frame.

The line "# built" marks the end of the set-up; the 300 frames after it are the
ones measured. Run again after changing the layout: the output is fixed.
"""
import os

ROWS, COLS = 11, 18
ROD_COUNT, PIN_COUNT = 50, 50
PLAYED_FRAMES = 300
HELD_FRAMES = 20  # the description box shows after 15 held frames

PLAY = (179, 284)
BOX_PLOT, CIRCLE_PLOT, JOINT = (12, 284), (36, 284), (84, 284)
DYNAMIC_SWITCH = (96, 308)


def cell_centre(r, c):
    return 7 + c * 40 // 3, 36 + 20 * r  # rows clear of the exit button (y up to 25)


def is_circle(r, c):
    return (r + c) % 3 == 1


def is_static(r, c):
    return (r + 2 * c) % 5 == 0


def box_half(r, c):
    return 3 + (r + c) % 3, 3 + (2 * r + c) % 6  # half-width 3..5, half-height 3..8


def radius(r, c):
    return 3 + (r * 5 + c) % 3  # 3..5


class Script:
    def __init__(self):
        self.lines = []

    def say(self, text):
        self.lines.append(text)

    def tap(self, x, y):
        self.say(f"down {x} {y}")
        self.say("frames 1")
        self.say("up")
        self.say("frames 1")

    def slide(self, x1, y1, x2, y2):
        self.say(f"down {x1} {y1}")
        self.say("frames 1")
        self.say(f"move {x2} {y2}")
        self.say("frames 1")
        self.say("up")
        self.say("frames 1")


def plot_objects(s, cells):
    for r, c in cells:
        x, y = cell_centre(r, c)
        if is_circle(r, c):
            s.slide(x, y, x + radius(r, c), y)
        else:
            w, h = box_half(r, c)
            s.slide(x - w, y - h, x + w, y + h)


def choose_joints():
    dynamic = lambda r, c: not is_static(r, c)
    rods, used = [], set()
    # Column-major with a stride, so the rods spread over the whole field.
    order = sorted(((r, c) for r in range(0, ROWS - 1, 2) for c in range(COLS)), key=lambda rc: (rc[1] * 7 + rc[0]) % 11)
    for r, c in order:
        if len(rods) == ROD_COUNT:
            break
        if dynamic(r, c) and dynamic(r + 1, c):
            rods.append((r, c))
            used.update({(r, c), (r + 1, c)})
    pins = [(r, c) for r in range(ROWS) for c in range(COLS) if dynamic(r, c) and (r, c) not in used]
    pins = pins[::2][:PIN_COUNT] if len(pins[::2]) >= PIN_COUNT else pins[:PIN_COUNT]
    assert len(rods) == ROD_COUNT and len(pins) == PIN_COUNT, (len(rods), len(pins))
    return rods, pins


def main():
    s = Script()
    s.say("# The full scene for the benchmarks: 200 objects, 100 joints, the menu bar and")
    s.say("# a held description box, played for 300 frames. Written by bench/make_scene.py.")
    s.say("# pause while building")
    s.tap(*PLAY)
    cells = [(r, c) for r in range(ROWS) for c in range(COLS)]
    static = [rc for rc in cells if is_static(*rc)]
    dynamic = [rc for rc in cells if not is_static(*rc)]
    s.say("# static objects: the switch to static, boxes, then circles")
    s.tap(*DYNAMIC_SWITCH)
    plot_objects(s, [rc for rc in static if not is_circle(*rc)])
    s.tap(*CIRCLE_PLOT)
    plot_objects(s, [rc for rc in static if is_circle(*rc)])
    s.say("# dynamic objects: the switch back, circles, then boxes")
    s.tap(*DYNAMIC_SWITCH)
    plot_objects(s, [rc for rc in dynamic if is_circle(*rc)])
    s.tap(*BOX_PLOT)
    plot_objects(s, [rc for rc in dynamic if not is_circle(*rc)])

    rods, pins = choose_joints()
    s.say("# rods between vertical neighbours, then pins to the background")
    s.tap(*JOINT)
    for r, c in rods:
        x1, y1 = cell_centre(r, c)
        x2, y2 = cell_centre(r + 1, c)
        s.slide(x1, y1, x2, y2)
    for r, c in pins:
        x, y = cell_centre(r, c)
        dx = radius(r, c) - 2 if is_circle(r, c) else box_half(r, c)[0] - 1
        s.tap(x + dx, y)

    s.say("# play, then hold the stylus on Box Plot: its description box shows")
    s.tap(*PLAY)
    s.say(f"down {BOX_PLOT[0]} {BOX_PLOT[1]}")
    s.say(f"frames {HELD_FRAMES}")
    s.say("# built")
    s.say(f"frames {PLAYED_FRAMES}")
    s.say("up")
    s.say("frames 1")
    s.say("quit")

    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "full_scene.replay")
    with open(out, "w") as f:
        f.write("\n".join(s.lines) + "\n")


if __name__ == "__main__":
    main()
