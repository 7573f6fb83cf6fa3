#!/usr/bin/env python3
"""Writes the soak scripts for tumble-replay: tests/replay/soak.replay (over 20,000
frames, run by test_soak in every build) and tests/replay/soak_short.replay (the same
cycle three times, for slow tools such as valgrind). `make_soak.py CYCLES FILE`
writes a run of any length elsewhere, for memory measurements.

One cycle, paused while building: 200 boxes and circles (the table fills, two are
refused), 100 joints (rods and pins), then playing: drags and flings, turns, the
gravity knob to both ends, clones, deletions, undo and redo, a save through the New
File tile, a load of the first file, clearing the world. A dump follows the filling
and ends every cycle.
"""
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

PLOT_TAB, MOVE_TAB, SAVE_TAB = (12, 308), (36, 308), (60, 308)
BOX, CIRCLE, CLONE, JOINT = 12, 36, 60, 84    # plot tab buttons, row 284
MOVE, ANGLE, DELETE = 12, 36, 60              # move tab buttons
CLEAR, SAVE, LOAD = 12, 36, 60                # save tab buttons
UNDO, REDO = (203, 284), (227, 284)
KNOB_X = 154


class Script:
    def __init__(self):
        self.lines = []
        self.frames = 0

    def say(self, text):
        self.lines.append("# " + text)

    def cmd(self, text, frames=0):
        self.lines.append(text)
        if frames:
            self.lines.append("frames %d" % frames)
            self.frames += frames

    def gesture(self, points, held=1):
        (x, y), rest = points[0], points[1:]
        self.cmd("down %d %d" % (x, y), held)
        for px, py in rest:
            self.cmd("move %d %d" % (px, py), held)
        self.cmd("up", 1)

    def wait(self, frames):
        self.cmd("frames %d" % frames)
        self.frames += frames

    def tool(self, tab, button):
        self.gesture([tab, (button, 284)], held=2)

    def command(self, button):
        """A save tab command; the save and load pages open at the release."""
        self.gesture([SAVE_TAB, (button, 284)], held=2)
        self.wait(3)

    def toggle_play(self):
        self.cmd("key enter", 1)
        self.cmd("keyup enter", 1)


def cycle(s, rng, n):
    s.say("cycle %d: fill the tables while paused" % n)
    s.toggle_play()
    # Rows from y 30 down, clear of the exit button in the top right corner.
    cells = [(8 + 18 * i, 30 + 17 * j) for j in range(14) for i in range(13)]
    s.tool(PLOT_TAB, BOX)
    for x, y in cells[:120]:
        s.gesture([(x, y), (x + 10, y + 10)])
    s.tool(PLOT_TAB, CIRCLE)
    for x, y in cells[120:182]:
        s.gesture([(x + 5, y + 5), (x + 10, y + 10)])
    for _ in range(20):   # the last ones are refused: "World full"
        x, y = rng.randrange(10, 230), rng.randrange(30, 250)
        s.gesture([(x, y), (x + 4, y + 4)])
    s.tool(PLOT_TAB, JOINT)
    for k in range(104):  # rods between neighbours, pins on single objects
        x, y = cells[k]
        if k % 3 == 2:
            s.gesture([(x + 5, y + 5)])
        else:
            s.gesture([(x + 5, y + 5), (x + 23, y + 5)])

    s.cmd("dump -")  # the tables full: 200 objects, 100 joints

    s.say("cycle %d: play, drag, fling, turn" % n)
    s.toggle_play()
    s.wait(30)
    s.tool(MOVE_TAB, MOVE)
    for _ in range(16):
        x, y = rng.randrange(5, 235), rng.randrange(30, 265)
        far = (rng.choice([0, 239]), rng.randrange(30, 271))
        s.gesture([(x, y), ((x + far[0]) // 2, y), far], held=1)
    s.tool(MOVE_TAB, ANGLE)
    for _ in range(8):
        x, y = rng.randrange(5, 235), rng.randrange(30, 265)
        s.gesture([(x, y), (x + 30, y - 20), (x - 10, y + 40)], held=2)
    s.say("gravity to both ends and back")
    s.gesture([(KNOB_X, 296), (KNOB_X, 282)], held=2)
    s.wait(20)
    s.gesture([(KNOB_X, 282), (KNOB_X, 319)], held=2)
    s.wait(20)
    s.gesture([(KNOB_X, 310), (KNOB_X, 296)], held=2)

    s.say("cycle %d: clone, delete, undo and redo" % n)
    s.tool(PLOT_TAB, CLONE)
    for _ in range(8):
        x, y = rng.randrange(5, 235), rng.randrange(30, 265)
        s.gesture([(x, y), (rng.randrange(5, 235), rng.randrange(30, 200))])
    s.tool(MOVE_TAB, DELETE)
    for _ in range(16):
        s.gesture([(rng.randrange(5, 235), rng.randrange(30, 265))])
    for _ in range(12):
        s.gesture([UNDO])
    for _ in range(4):
        s.gesture([REDO])

    s.say("cycle %d: save, load the first file, clear" % n)
    s.command(SAVE)
    s.gesture([(28, 62)], held=1)
    s.wait(5)
    s.command(LOAD)
    s.gesture([(28, 62)], held=1)
    s.wait(30)
    for _ in range(3):
        s.gesture([UNDO])
    s.command(CLEAR)
    s.wait(10)
    s.cmd("dump -")


def write(path, cycles):
    s = Script()
    rng = random.Random(1234)
    s.say("Soak: %d cycles of filling, joining, playing, editing, saving, loading," % cycles)
    s.say("undoing and clearing. Written by tests/make_soak.py; do not edit by hand.")
    for n in range(cycles):
        cycle(s, rng, n)
    s.cmd("quit")
    s.lines.insert(2, "# %d frames" % s.frames)
    with open(path, "w") as f:
        f.write("\n".join(s.lines) + "\n")
    return s.frames


if __name__ == "__main__":
    if len(sys.argv) == 3:
        print(sys.argv[2], write(sys.argv[2], int(sys.argv[1])))
    else:
        print("soak.replay", write(os.path.join(HERE, "replay", "soak.replay"), 16))
        print("soak_short.replay", write(os.path.join(HERE, "replay", "soak_short.replay"), 3))
