#!/usr/bin/env python3
"""The CPU that tumble's real window costs, beside the floor: the headless runner's CPU
for the same frames.

usage: window.py BUILD_DIR OUT_FILE

Starts Xvfb, then tumble at scales 1, 2 and 3, each on the still start screen and on
the full scene playing (full_scene.replay's scene, saved by tumble-replay and loaded
through the load page with xdotool, the stylus then held on Box Plot as the script
holds it). Each is measured for MEASURE_S seconds of its life, as the CPU time of all
its threads over that time. The floors are tumble-replay's CPU for as many frames
(30 a second): its run with the frames minus its run without them, the best of three
(ten times as many still frames, as each costs so little).
Writes "NAME SHARE" lines (a share of one core) to OUT_FILE.
"""
import os, resource, shutil, subprocess, sys, tempfile, time

MEASURE_S = 10.0
FRAMES = 300  # 10 s at 30 frames a second
SCALES = (1, 2, 3)
here = os.path.dirname(os.path.abspath(__file__))
build, out = sys.argv[1], sys.argv[2]
tumble = os.path.join(build, "app", "tumble")
replay = os.path.join(build, "tools", "tumble-replay")
scratch = tempfile.mkdtemp(prefix="tumble-bench-window-")

# Taps in device pixels: the save tab, Load State, the first miniature, the plot tab,
# and Box Plot, where the stylus stays.
SAVE_TAB, LOAD_STATE, FIRST_CELL, PLOT_TAB, BOX_PLOT = (60, 308), (60, 284), (28, 62), (12, 308), (12, 284)
SAVE_STATE = (36, 284)


def child_cpu(command, script):
    """CPU seconds of one run of `command` reading `script` on standard input."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(command, input=script.encode(), stdout=subprocess.DEVNULL, check=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)


def floor(with_frames, without, frames):
    """Share of a core that tumble-replay needs for `frames` frames at 30 a second."""
    cost = min(child_cpu([replay, "-"], with_frames) - child_cpu([replay, "-"], without) for _ in range(3))
    return max(cost, 0.0) / (frames / 30.0)


def taps(*points):
    lines = []
    for x, y in points:
        lines += [f"down {x} {y}", "frames 1", "up", "frames 3"]
    return "\n".join(lines) + "\n"


full = open(os.path.join(here, "full_scene.replay")).read()
built = full.split("# play, then hold")[0]  # the scene built and paused
scenes = os.path.join(scratch, "scenes")
os.makedirs(scenes)
subprocess.run([replay, "-"], input=(f"dir {scenes}\n" + built + taps(SAVE_TAB, SAVE_STATE, FIRST_CELL)).encode(),
               stdout=subprocess.DEVNULL, check=True)
played = full.replace(f"# built\nframes {FRAMES}\n", "# built\n")
assert played != full, "full_scene.replay no longer plays its frames after '# built'"
# A still frame costs so little that the still floor is taken over ten times as many.
floors = {"still": floor(f"frames {10 * FRAMES + 1}\n", "frames 1\n", 10 * FRAMES),
          "playing": floor(full, played, FRAMES)}


def cpu_ns(pid):
    """CPU time of every thread of a process, from the scheduler's counts."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            total += int(open(f"/proc/{pid}/task/{task}/schedstat").read().split()[0])
        except (OSError, IndexError, ValueError):
            pass  # a thread that has just ended
    return total


def start_xvfb():
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-nolisten", "tcp", "-screen", "0", "1280x1024x24"],
                              pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        part = os.read(read, 16)
        if not part:
            raise SystemExit("window.py: Xvfb did not start")
        number += part
    os.close(read)
    return server, ":" + number.decode().strip()


def measure(display, scale, playing):
    env = dict(os.environ, DISPLAY=display, TUMBLE_SCALE=str(scale), SDL_MOUSE_FOCUS_CLICKTHROUGH="1")
    env.pop("TUMBLE_SCREEN", None)
    data = os.path.join(scratch, f"data-{scale}-{int(playing)}")
    shutil.copytree(scenes, data) if playing else os.makedirs(data)
    env["TUMBLE_DATA_DIR"] = data
    program = subprocess.Popen([tumble, "--new-window"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    xdotool = lambda *args: subprocess.run(["timeout", "60", "xdotool", *args], env=env, capture_output=True,
                                           text=True).stdout
    try:
        window = xdotool("search", "--sync", "--onlyvisible", "--pid", str(program.pid)).split()[0]
        if playing:
            for x, y in (SAVE_TAB, LOAD_STATE, FIRST_CELL, PLOT_TAB):
                xdotool("mousemove", "--window", window, str(x * scale), str(y * scale), "mousedown", "1",
                        "sleep", "0.15", "mouseup", "1", "sleep", "0.5")
            x, y = BOX_PLOT
            xdotool("mousemove", "--window", window, str(x * scale), str(y * scale), "mousedown", "1")
        time.sleep(2.0)  # settled: the description box is up, the first frames are shown
        t0, c0 = time.monotonic(), cpu_ns(program.pid)
        time.sleep(MEASURE_S)
        t1, c1 = time.monotonic(), cpu_ns(program.pid)
        if playing:
            xdotool("mouseup", "1")
        return (c1 - c0) / 1e9 / (t1 - t0)
    finally:
        program.terminate()
        program.wait()


server, display = start_xvfb()
try:
    results = {}
    for scale in SCALES:
        results[f"still_{scale}"] = measure(display, scale, False)
        results[f"playing_{scale}"] = measure(display, scale, True)
finally:
    server.terminate()
    server.wait()
    shutil.rmtree(scratch, ignore_errors=True)

with open(out, "w") as f:
    for name, share in results.items():
        f.write(f"{name} {share:.6f}\n")
    for name, share in floors.items():
        f.write(f"floor_{name} {share:.6f}\n")
