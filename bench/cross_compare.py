#!/usr/bin/env python3
"""Runs the replay scenarios and the full scene natively and under emulation, and
prints where the other architectures' scenes part from the native one.

usage: cross_compare.py NATIVE_REPLAY ROOT [OUT_FILE]

Each script is rewritten to dump the scene after every frame (its own dumps are
dropped, its shots kept), then run by the native tumble-replay and by the one of each
cross build found in ROOT/build-ARCH (made by scripts/cross ARCH), under qemu-user.
Per architecture and script the table gives the first frame at which an object's
position (X Y of a dump's obj line, in whole pixels) differs from the native run, the
first frame at which anything in the dump differs (angles, joint anchors, the state),
how many objects stand elsewhere at the end and how far off the farthest is, and how
many of the shots (the script's own and one at its end) are the same picture. A dash
means no difference.
"""
import os, re, subprocess, sys, tempfile
from concurrent.futures import ThreadPoolExecutor

ARCHES = (("arm64", "qemu-aarch64"), ("armhf", "qemu-arm"))
FRAMES = re.compile(r"^\s*frames\s+(\d+)\s*(#.*)?$")
DUMP = re.compile(r"^\s*dump\s")
QUIT = re.compile(r"^\s*quit\s*(#.*)?$")


# The examples end paused once saved: they are played on for five seconds.
PLAY = "down 179 284\nframes 1\nup\nframes 150\n"


def per_frame(script):
    """The script with every `frames N` split into single frames, each followed by a dump."""
    out, end = [], "shot end.png\n"  # the last picture, for the scripts that take none
    lines = open(script).readlines()
    if os.path.basename(os.path.dirname(script)) == "examples":
        lines += PLAY.splitlines(True)
    for line in lines:
        m = FRAMES.match(line)
        if m:
            out.extend(["frames 1\n", "dump -\n"] * int(m.group(1)))
        elif QUIT.match(line):
            out.extend([end, line])
            end = ""
        elif not DUMP.match(line):
            out.append(line)
    return "".join(out) + end


def run(command, text, work):
    """Runs a tumble-replay on `text` in `work`: its frames as {F: (positions, dump)},
    its shots as {name: bytes} and its exit status."""
    os.makedirs(work)
    result = subprocess.run(command + ["-"], input=text, cwd=work, capture_output=True, text=True)
    frames, current = {}, None
    for line in result.stdout.splitlines():
        fields = line.split()
        if fields and fields[0] == "frame":
            current = [int(fields[1]), [], []]
            frames[current[0]] = current
        elif current:
            current[2].append(line)
            if fields[0] == "obj":
                current[1].append((fields[1], fields[6], fields[7]))  # POS X Y
    shots = {}
    for name in sorted(os.listdir(work)):
        if name.endswith(".png"):
            shots[name] = open(os.path.join(work, name), "rb").read()
    return {f: (pos, lines) for f, pos, lines in frames.values()}, shots, result.returncode


def first(native, other, part):
    """The first frame whose `part` (0 positions, 1 whole dump) differs, or '-'."""
    for f in sorted(set(native) | set(other)):
        if f not in native or f not in other or native[f][part] != other[f][part]:
            return str(f)
    return "-"


def apart(native, other):
    """At the last frame both runs reached: how many objects stand elsewhere, and the
    largest distance in pixels (|dx| + |dy|)."""
    frames = set(native) & set(other)
    if not frames:
        return "-"
    last = max(frames)
    n, o = {p[0]: p for p in native[last][0]}, {p[0]: p for p in other[last][0]}
    moved = [k for k in n if k not in o or n[k] != o[k]]
    if not moved:
        return "-"
    far = max((abs(int(n[k][1]) - int(o[k][1])) + abs(int(n[k][2]) - int(o[k][2])) for k in moved if k in o), default=0)
    count = "" if len(o) == len(n) else f" ({len(o)} objects, native {len(n)})"
    return f"{len(moved)}/{len(n)}, {far} px{count}"


def compare(native, other):
    (nf, ns, nx), (of, os_, ox) = native, other
    same = sum(1 for name in ns if os_.get(name) == ns[name])
    shots = f"{same}/{len(ns)}" if ns else "none"
    status = "" if nx == ox else f" (exit {ox}, native {nx})"
    return first(nf, of, 0), first(nf, of, 1), apart(nf, of), shots + status


def main():
    native_replay, root = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    scripts = sorted(os.path.join(root, "tests/replay", n) for n in os.listdir(os.path.join(root, "tests/replay"))
                     if n.endswith(".replay"))
    scripts.append(os.path.join(root, "bench/full_scene.replay"))
    for example in ("ramp", "car", "catapult", "swing"):
        scripts.append(os.path.join(root, "examples", example + ".replay"))
    runners = [("native", [native_replay])]
    missing = []
    for arch, qemu in ARCHES:
        program = os.path.join(root, f"build-{arch}/tools/tumble-replay")
        if os.access(program, os.X_OK):
            runners.append((arch, [qemu, "-L", "/", program]))
        else:
            missing.append(arch)

    if not runners[1:]:
        text = "".join(f"{arch}: not built (scripts/cross {arch} builds it)\n" for arch in missing)
        if len(sys.argv) > 3:
            open(sys.argv[3], "w").write(text)
        print(text, end="")
        return

    with tempfile.TemporaryDirectory() as tmp, ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
        jobs = {}
        for script in scripts:
            text = per_frame(script)
            name = os.path.basename(script)
            for arch, command in runners:
                jobs[name, arch] = pool.submit(run, command, text, os.path.join(tmp, arch, name))
        rows = []
        for script in scripts:
            name = os.path.basename(script)
            native = jobs[name, "native"].result()
            row = [os.path.relpath(script, root), str(max(native[0], default=0))]
            for arch, _ in runners[1:]:
                row.extend(compare(native, jobs[name, arch].result()))
            rows.append(row)

    head = ["script", "frames"]
    for arch, _ in runners[1:]:
        head += [f"{arch}: position", f"{arch}: dump", f"{arch}: apart at end", f"{arch}: shots"]
    lines = ["Cross-architecture physics: first frame that differs from the native run (- = none)"]
    widths = [max(len(r[i]) for r in rows + [head]) for i in range(len(head))]
    fmt = lambda r: "| " + " | ".join(c.ljust(w) if i == 0 else c.rjust(w) for i, (c, w) in enumerate(zip(r, widths))) + " |"
    lines.append(fmt(head))
    lines.append("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    lines.extend(fmt(r) for r in rows)
    for arch in missing:
        lines.append(f"{arch}: not built (scripts/cross {arch} builds it)")
    text = "\n".join(lines) + "\n"
    if len(sys.argv) > 3:
        open(sys.argv[3], "w").write(text)
    print(text, end="")


if __name__ == "__main__":
    main()
