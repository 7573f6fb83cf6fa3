#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/TARGET/.

Every seed is made here: scene files and history snapshots are built record by
record, GIF seeds are the program's own pictures plus a few small hand-made streams,
the replay seeds are the project's scenario scripts plus a few of their own.
"""
import glob
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
CORPUS = os.path.join(HERE, "corpus")


def put(target, name, data):
    os.makedirs(os.path.join(CORPUS, target), exist_ok=True)
    with open(os.path.join(CORPUS, target, name), "wb") as f:
        f.write(data)


# Records as the scene file and the history hold them (36 and 24 bytes).
def box(kind, dynamic, x, y, w, h, angle=0.0, vx=0.0, vy=0.0, va=0.0):
    return struct.pack("<BBxx8f", kind, dynamic, x, y, w, h, angle, vx, vy, va)


def old_box(kind, dynamic, x, y, w, h, angle512=0):
    return struct.pack("<BBxx5i3f", kind, dynamic, x, y, w, h, angle512, 0.0, 0.0, 0.0)


def joint(kind, o1, o2, ax, ay, bx=0.0, by=0.0):
    return struct.pack("<Bxhhxx4f", kind, o1, o2, ax, ay, bx, by)


# The history keeps the records as the program holds them in memory: the file's
# fields, then material, trail flag, vertex count and 16 vertices of a box record,
# and the motor setting, length, stiffness, damping and weld angle of a joint record.
def snap_box(record, material=0, traced=0, vertices=()):
    flat = [c for v in vertices for c in v] + [0] * (32 - 2 * len(vertices))
    return record + struct.pack("<BBBx32h", material, traced, len(vertices), *flat)


def snap_joint(record, motor=0, length=0.0, stiffness=0.0, damping=0.0, refangle=0.0):
    return record + struct.pack("<bxxx4f", motor, length, stiffness, damping, refangle)


# The second version: records that name their kind and length.
def v2_object(kind, dynamic, x, y, extra, material=0, traced=0, angle=0.0, vx=0.0, vy=0.0, va=0.0):
    body = struct.pack("<BBBx6f", dynamic, material, traced, x, y, angle, vx, vy, va) + extra
    return struct.pack("<HH", kind, len(body)) + body


def v2_box(dynamic, x, y, w, h, **kw):
    return v2_object(1, dynamic, x, y, struct.pack("<2f", w, h), **kw)


def v2_circle(dynamic, x, y, r, **kw):
    return v2_object(2, dynamic, x, y, struct.pack("<f", r), **kw)


def v2_polygon(dynamic, x, y, vertices, **kw):
    flat = [c for v in vertices for c in v]
    return v2_object(3, dynamic, x, y, struct.pack("<Bxxx%dh" % len(flat), len(vertices), *flat), **kw)


def v2_joint(kind, o1, o2, ax, ay, extra):
    body = struct.pack("<hh2f", o1, o2, ax, ay) + extra
    return struct.pack("<HH", kind, len(body)) + body


def v2_file(gravity, nobjects, objects, joints):
    mini = struct.pack("<1800H", *[(i * 37) & 0xFFFF for i in range(1800)])
    head = struct.pack("<H", 2) + mini + struct.pack("<hHH", gravity, nobjects, len(joints)) + b"TMBL"
    return head + b"".join(objects) + b"".join(joints)


L_SHAPE = [(-20, -30), (0, -30), (0, 10), (30, 10), (30, 30), (-20, 30)]
RAMP = [(-60, -40), (60, 40), (-60, 40)]


def v2_seeds():
    objects = [v2_box(0, 120, 264, 200, 4), v2_polygon(0, 80, 200, RAMP), v2_polygon(1, 150, 80, L_SHAPE, material=2),
               v2_circle(1, 60, 40, 8, material=1, traced=1), v2_box(1, 100, 50, 10, 5, material=3)]
    joints = [v2_joint(16, 2, 3, 4.0, 6.0, struct.pack("<bxxx", 2)),
              v2_joint(17, 3, 4, 4.0, 6.0, struct.pack("<2f", 3.0, 2.0)),
              v2_joint(18, 4, 0, 7.5, 4.0, struct.pack("<5f", 5.0, 1.0, 2.0, 40.0, 1.5)),
              v2_joint(19, 5, 1, 5.0, 2.5, struct.pack("<3f", 5.0, 6.0, 3.5)),
              v2_joint(20, 2, 5, 7.0, 9.0, struct.pack("<f", 0.25))]
    put("scenefile", "kinds2.scn", v2_file(60, 1 + len(objects), objects, joints))
    put("scenefile", "empty2.scn", v2_file(-100, 1, [], []))
    boxes = [snap_box(ANCHOR), snap_box(GROUND), snap_box(box(2, 1, 150, 80, 30, 30), 3, 1, L_SHAPE),
             snap_box(box(2, 0, 80, 200, 60, 40), vertices=RAMP)]
    links = [snap_joint(joint(0, 2, 3, 7.0, 9.0), motor=-1), snap_joint(joint(2, 2, 1, 7.0, 4.0, 7.0, 12.0), 0, 5.0, 40.0, 1.0),
             snap_joint(joint(3, 3, 0, 4.0, 10.0, 4.0, 2.0), length=8.0), snap_joint(joint(4, 2, 3, 6.0, 8.0), refangle=0.5)]
    put("undo", "kinds2.snap", struct.pack("<hhhB", 60, len(boxes), len(links), 0x31) + b"".join(boxes) + b"".join(links))


ANCHOR = box(0, 0, 241, 321, 1, 1)
GROUND = box(0, 0, 120, 264, 200, 4)


def scenes():
    """(name, gravity, boxes, joints) of each seed scene."""
    yield "empty", 60, [ANCHOR, GROUND], []
    yield "mixed", 60, [ANCHOR, GROUND, box(0, 1, 100, 100, 10, 20, 0.5), box(1, 1, 60, 80, 12, 12),
                        box(0, 0, 180, 200, 30, 5, -1.0, 1.0, -2.0, 3.0)], []
    yield "pins", 100, [ANCHOR, GROUND, box(0, 1, 100, 100, 10, 10), box(1, 1, 115, 100, 8, 8)], \
        [joint(0, 2, 3, 5.4, 5.0), joint(0, 2, 0, 5.0, 4.8)]
    yield "rods", -280, [ANCHOR, GROUND, box(0, 1, 50, 50, 10, 10), box(1, 1, 150, 60, 8, 8)], \
        [joint(1, 2, 3, 2.5, 2.5, 7.5, 3.0), joint(1, 3, 1, 7.5, 3.0, 7.5, 13.0)]
    objects = [ANCHOR, GROUND] + [box(i % 2, 1, 20 + (i * 7) % 200, 20 + (i * 13) % 230, 4, 4)
                                  for i in range(198)]
    links = [joint(i % 2, 2 + i, 3 + i, 1.0 + i * 0.05, 2.0, 3.0, 4.0) for i in range(100)]
    yield "full", 280, objects, links
    yield "edges", 0, [ANCHOR, GROUND, box(0, 1, 32000, -32000, 1600, 1600, 100000, 10000, -10000, 10000),
                       box(1, 0, -32000, 32000, 1600, 0, -100000)], [joint(0, 2, 3, 1600, -1600)]


def scene_file(gravity, boxes, joints, version=1):
    mini = struct.pack("<1800H", *[(i * 37) & 0xFFFF for i in range(1800)])
    head = struct.pack("<H", version) + mini
    if version:
        head += struct.pack("<h", gravity)
    return head + struct.pack("<H", len(boxes)) + b"".join(boxes) + struct.pack("<H", len(joints)) + b"".join(joints)


def scene_seeds():
    for name, gravity, boxes, joints in scenes():
        put("scenefile", name + ".scn", scene_file(gravity, boxes, joints))
        steps = 0x31 if name != "full" else 0x4E
        put("undo", name + ".snap", struct.pack("<hhhB", gravity, len(boxes), len(joints), steps) +
            b"".join(snap_box(b) for b in boxes) + b"".join(snap_joint(j) for j in joints))
    old = [old_box(0, 0, 241, 321, 1, 1), old_box(0, 0, 120, 264, 200, 4), old_box(0, 1, 100, 50, 10, 10, 64),
           old_box(1, 1, 140, 50, 9, 9)]
    put("scenefile", "old.scn", scene_file(0, old, [joint(0, 2, 3, 6.0, 2.5)], version=0))
    put("scenefile", "short.scn", scene_file(60, [ANCHOR, GROUND], [])[:-3])
    v2_seeds()


def gif_seeds():
    for path in sorted(glob.glob(os.path.join(ROOT, "assets", "*.gif"))):
        if os.path.getsize(path) < 2100:
            shutil.copy(path, os.path.join(CORPUS, "gif", os.path.basename(path)))
    # 2 x 2, two colours, one frame; and the same with a transparent colour and a
    # frame offset inside the screen.
    table = b"\x00\x00\x00\xff\xff\xff"
    image = b"\x2c\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02\x02\x44\x01\x00"
    put("gif", "tiny.gif", b"GIF89a\x02\x00\x02\x00\x80\x00\x00" + table + image + b"\x3b")
    gce = b"\x21\xf9\x04\x01\x0a\x00\x00\x00"
    framed = b"\x2c\x01\x00\x01\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00"
    put("gif", "transparent.gif", b"GIF89a\x03\x00\x03\x00\x80\x00\x00" + table + gce + framed + b"\x3b")


def text_seeds():
    texts = [b"Box Plot", b"Draw a box: press, slide and release.", b"a  b\ncd   efgh ijkl mnop qrst uvwx",
             bytes(range(1, 256)), b"W" * 300]
    for i, text in enumerate(texts):
        for font in range(5):
            settings = struct.pack("<4hBbbBBBbB", 4, 4, 200 - 30 * (i % 3), 300, font, i - 2, font - 1, i % 4, 32,
                                   0, 100, i)
            put("text", "t%d_f%d" % (i, font), settings + text)


def console_seeds():
    doubles = struct.pack("<8d", 3.14159, -2.5, 0.0, 1e10, -1e-5, 123456.789, 7.0, -0.0)
    formats = [b"FPS %d", b"%s = %x /n%c2red %cFwhite", b"%f3 %f0 %f9 %f1", b"%05d|%-3d|%x", b"\nrow\nrow %%",
               b"%cA%s%cz%d%"]
    for i, fmt in enumerate(formats):
        put("console", "c%d" % i, struct.pack("<HH", i * 3, i) + doubles + fmt)


def replay_seeds():
    for path in sorted(glob.glob(os.path.join(ROOT, "tests", "replay", "*.replay"))):
        if os.path.getsize(path) < 4096:
            shutil.copy(path, os.path.join(CORPUS, "replay", os.path.basename(path)))
    put("replay", "all.replay", b"screen 320x240\ndir /tmp/x\ndown 1 2\nmove 3 4\nup\nkey enter\nkeyup 0x0D\n"
        b"key 7\nframes 5\nshot a.png\ndump -\nquit\n")
    put("replay", "bad.replay", b"frames 0\n")


if __name__ == "__main__":
    for target in ("scenefile", "undo", "gif", "text", "console", "replay"):
        os.makedirs(os.path.join(CORPUS, target), exist_ok=True)
    scene_seeds()
    gif_seeds()
    text_seeds()
    console_seeds()
    replay_seeds()
