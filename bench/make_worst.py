#!/usr/bin/env python3
"""Writes bench/worst_scene.replay: the costliest kind of scene a user can draw, played.

99 static boxes of mixed sizes drawn over one another, then 99 dynamic boxes and
circles of up to 50 pixels drawn over them, at places from a fixed pseudo-random
sequence. The dynamic objects are pushed out of one static box into the next and
meet static ones at every moment of every step: the worst case of Box2D's
continuous-collision pass, which the program bounds per step (app/Step.cpp).
Built paused with the stylus, then played.

The line "# built" marks the end of the set-up; the 300 frames after it are the
ones measured. Run again after changing the layout: the output is fixed.
"""
import os

PLAYED_FRAMES = 300
PLAY = (179, 284)
BOX_PLOT, CIRCLE_PLOT = (12, 284), (36, 284)
DYNAMIC_SWITCH = (96, 308)
STATIC_COUNT, DYNAMIC_COUNT = 99, 99
TOP, BOTTOM = 30, 268  # clear of the exit button, inside the world


class Sequence:
    """A fixed linear congruential sequence, so that the scene never changes."""

    def __init__(self):
        self.state = 2  # of the seeds tried, the costliest scene

    def below(self, n):
        self.state = (self.state * 1103515245 + 12345) % 2**31
        return (self.state >> 8) % n

    def between(self, lo, hi):
        return lo + self.below(hi - lo + 1)


def main():
    seq = Sequence()
    lines = ["# The worst scene for the benchmarks: dynamic objects drawn over static boxes",
             "# that overlap each other, played for 300 frames. Written by bench/make_worst.py."]

    def slide(x1, y1, x2, y2):
        lines.extend([f"down {x1} {y1}", "frames 1", f"move {x2} {y2}", "frames 1", "up", "frames 1"])

    def tap(x, y):
        lines.extend([f"down {x} {y}", "frames 1", "up", "frames 1"])

    def box(lo_h, hi_h):
        w, h = seq.between(10, 50), seq.between(lo_h, hi_h)
        x, y = seq.between(w, 239 - w), seq.between(TOP + h, BOTTOM - h)
        slide(x - w, y - h, x + w, y + h)

    def circle():
        r = seq.between(10, 50)
        x, y = seq.between(r, 239 - r), seq.between(TOP + r, BOTTOM - r)
        slide(x, y, x + r, y)

    lines.append("# pause while building; static boxes")
    tap(*PLAY)
    tap(*DYNAMIC_SWITCH)
    for _ in range(STATIC_COUNT):
        box(3, 40)
    lines.append("# dynamic boxes, then dynamic circles, over them")
    tap(*DYNAMIC_SWITCH)
    for _ in range(DYNAMIC_COUNT // 2):
        box(10, 50)
    tap(*CIRCLE_PLOT)
    for _ in range(DYNAMIC_COUNT - DYNAMIC_COUNT // 2):
        circle()
    tap(*BOX_PLOT)
    lines.append("# play")
    tap(*PLAY)
    lines.append("# built")
    lines.append(f"frames {PLAYED_FRAMES}")
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "worst_scene.replay")
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
