#!/usr/bin/env python3
"""Prints bench/run's table from the benchmark programs' JSON files.

usage: table.py OUT_DIR   (OUT_DIR holds bench_*.json, and window.txt, web.txt,
web-idle.txt, callgrind.txt and memory.txt when those were measured, and cross.txt, the cross-architecture
comparison, printed as it is). Every figure comes with a ratio against
something measured in the same run: memcpy of the back buffer (the floor), a peer
(Cairo), the whole frame, or the handheld's frame budget.
"""
import glob, json, os, sys

out = sys.argv[1]
runs, context = {}, None
for path in sorted(glob.glob(os.path.join(out, "bench_*.json"))):
    data = json.load(open(path))
    context = context or data["context"]
    for b in data["benchmarks"]:
        runs[b.get("run_name", b["name"]) + ("_" + b["aggregate_name"] if b.get("run_type") == "aggregate" else "")] = b

def ns(name):
    """Real time in ns: the median of the repetitions, or the single run."""
    b = runs.get(name + "_median") or runs.get(name)
    if not b or b.get("error_occurred"):
        return None
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
    return b["real_time"] * scale

def pairs(path):
    if not os.path.exists(path):
        return {}
    return {k: float(v) for k, v in (line.split() for line in open(path) if line.strip())}

def fmt_time(t):
    if t is None:
        return "n/a"
    for unit, scale in (("ms", 1e6), ("µs", 1e3)):
        if t >= scale:
            return f"{t / scale:.2f} {unit}"
    return f"{t:.1f} ns"

rows = []
def row(what, figure, ratio="", against=""):
    rows.append((what, figure, ratio, against))

def ratio(a, b):
    if a is None or not b:
        return "n/a"
    r = a / b
    return f"{r:.2f}" if r >= 0.1 else f"{r:.2g}"

floor = ns("BM_MemcpyBuffer")
pixels = 240 * 320
row("memcpy of the 153,600-byte buffer", fmt_time(floor), "1.00", "the floor")
t = ns("BM_Blend")
if t:
    row("ZB_Blend, full screen", f"{pixels / t * 1e3:.0f} Mpixel/s", ratio(t, floor), "× memcpy (same pixels)")
row("opaque 16-bit layer, full screen", fmt_time(ns("BM_OpaqueLayer16")), ratio(ns("BM_OpaqueLayer16"), floor), "× memcpy (goal ≤ 1.25)")
row("8-bit palettised copy, full screen", fmt_time(ns("BM_Copy8bitPalettised")), ratio(ns("BM_Copy8bitPalettised"), floor), "× memcpy")
for name, what in (("BM_SpriteRLE24", "24 × 24 run-length sprite"), ("BM_TextSlot100", "text slot of 100 letters"),
                   ("BM_WuLine100", "Wu line, 100 pixels"), ("BM_PlainLine100", "plain line, 100 pixels"),
                   ("BM_Circle20Fast", "circle r 20, fast path"), ("BM_Circle20General", "circle r 20, general path"),
                   ("BM_Rectangle", "rectangle 161 × 41, filled"), ("BM_Gradient", "gradient 240 × 272")):
    row(what, fmt_time(ns(name)), ratio(ns(name), floor), "× memcpy")
t = ns("BM_VectoAdd/10000")
big = runs.get("BM_VectoAdd_BigO") or runs.get("BM_VectoAdd_BigO_BigO")
rms = runs.get("BM_VectoAdd_RMS") or runs.get("BM_VectoAdd_RMS_RMS")
if t:
    fit = f"fit {big['big_o']} {big['cpu_coefficient']:.1f} ns·N, rms {rms['rms'] * 100:.0f}%" if big and rms else ""
    row("adding 10,000 vector objects", fmt_time(t), ratio(t, floor), f"× memcpy; {fit}")
start = ns("BM_ComposeStartScreen")
scene = ns("BM_ComposeFullScene")
aa, none = ns("BM_CairoOutlines/antialiased"), ns("BM_CairoOutlines/aliased")
row("compose: start screen", fmt_time(start), ratio(start, floor), "× memcpy")
row("compose: full scene", fmt_time(scene), ratio(scene, floor), "× memcpy")
row("Cairo, same outlines, antialiased", fmt_time(aa), ratio(aa, scene), "× our full scene (goal ≥ 5)")
row("Cairo, same outlines, ANTIALIAS_NONE", fmt_time(none), ratio(none, scene), "× our full scene (goal > 1)")
frame = ns("BM_FrameFullScene/iterations:300/repeats:1")
row("whole frame, full scene playing", fmt_time(frame), f"{frame / 33.333e6 * 100:.2f}%" if frame else "n/a", "of a 33.3 ms frame")
# The costliest kind of drawn scene: its mean frame and its slowest one.
worst = runs.get("BM_FrameWorstScene/iterations:300/repeats:1")
if worst:
    mean = ns("BM_FrameWorstScene/iterations:300/repeats:1")
    row("whole frame, worst drawn scene playing", fmt_time(mean), f"{mean / 33.333e6 * 100:.1f}%", "of a 33.3 ms frame")
    slowest = worst["slowest_ms"] * 1e6
    row("  its slowest frame", fmt_time(slowest), f"{slowest / 33.333e6 * 100:.1f}%", "of a 33.3 ms frame (goal ≤ 100%)")
# The clip encoder: one frame's share of a 300-frame clip, against the frame slot.
for name, what in (("BM_ClipFullScene", "clip encoder, a frame of the full scene"),
                   ("BM_ClipNoise", "clip encoder, worst frame (all changed, quantised)")):
    t = ns(name)
    row(what, fmt_time(t / 300 if t else None), f"{t / 300 / 33.333e6 * 100:.1f}%" if t else "n/a", "of a 33.3 ms frame slot")
clip = pairs(os.path.join(out, "clip.txt"))
if clip:
    kb = clip["pendulum_clip_bytes"] / 1024
    row("10 s clip of the pendulum example", f"{kb:.0f} KB", ratio(kb, 150), "× the goal of 150 KB")
for name, what in (("BM_Snapshot", "undo snapshot of the full scene"), ("BM_Restore", "restore of the full scene"),
                   ("BM_SaveSceneFile", "save as a scene file (flushed)"), ("BM_LoadSceneFile", "load the scene file"),
                   ("BM_DecodeAllPictures", "decode every embedded picture")):
    if ns(name) is not None:
        row(what, fmt_time(ns(name)), ratio(ns(name), frame), "× whole frame")

start = ns("BM_ThumbnailerStart/real_time")
row("tumble-thumbnailer start (--help)", fmt_time(start), "1.00", "the floor of a thumbnail")
for size in (128, 256, 1024):
    t = ns(f"BM_Thumbnail/{size}/real_time")
    row(f"thumbnail of a scene, {size} px", fmt_time(t), ratio(t, start), "× the bare start; one process a scene")

step = ns("BM_PhysicsStepFullScene/iterations:300/repeats:1")
row("physics step, full scene (Debian's libbox2d)", fmt_time(step), ratio(step, frame), "× whole frame")
source_json = os.path.join(out, "box2d-source.json")
if os.path.exists(source_json):
    b = next(b for b in json.load(open(source_json))["benchmarks"] if b["name"].startswith("BM_PhysicsStepFullScene"))
    t = b["real_time"] * {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
    row("physics step, Box2D built from its source", fmt_time(t), ratio(t, step), "× Debian's libbox2d")

web = pairs(os.path.join(out, "web.txt"))
if web:
    ms = lambda key: web[key] * 1e6
    native_frame = ms("native_frame_ms")
    row("frame, full scene, native tumble-replay", fmt_time(native_frame), "1.00", "the native build")
    row("frame, full scene, in Chromium", fmt_time(ms("web_frame_ms")), ratio(ms("web_frame_ms"), native_frame),
        "× native (goal ≤ 1.5)")
    if "web_frame_floor_ms" in web:
        row("frame, full scene, in Chromium, frame by frame floor", fmt_time(ms("web_frame_floor_ms")),
            ratio(ms("web_frame_floor_ms"), native_frame), "× native")
    if "web_clip_frame_ms" in web:
        row("frame, full scene, in Chromium, recording a clip", fmt_time(ms("web_clip_frame_ms")),
            f"{web['web_clip_frame_ms'] / (1000 / 30) * 100:.0f}%", "of the 33.3 ms frame slot")
    row("frame, full scene, tumble-replay under Node", fmt_time(ms("node_frame_ms")), ratio(ms("node_frame_ms"), native_frame),
        "× native")
    kb = lambda key: f"{web[key] / 1024:.0f} KB"
    row("first visit, plain (wasm, script, page, icons)", kb("first_visit_bytes"), "", f"tumble.wasm {kb('wasm_bytes')}")
    row("first visit, gzip -9", kb("first_visit_gzip_bytes"), f"{web['first_visit_gzip_bytes'] / 400 / 1024 * 100:.0f}%",
        "of 400 KB (goal ≤ 100%)")
    startup = ms("native_startup_ms")
    row("native start-up to exit (tumble-replay)", fmt_time(startup), "1.00", "the native start-up")
    row("navigation to first frame, first visit", fmt_time(ms("web_first_frame_ms")), ratio(ms("web_first_frame_ms"), startup),
        "× native start-up")
    row("navigation to first frame, from the service worker", fmt_time(ms("web_first_frame_cached_ms")),
        ratio(ms("web_first_frame_cached_ms"), startup), "× native start-up")

cg = pairs(os.path.join(out, "callgrind.txt"))
if cg:
    budget = 400e6 / 30
    f = cg["frame_instructions"]
    row("instructions per frame (callgrind)", f"{f / 1e6:.2f} M", f"{f / budget * 100:.1f}%",
        "of 13.3 M cycles (goal ≤ 2.2 M)")
    for key, what in (("physics", "  physics step"), ("update", "  UpdateAll"), ("compose", "  composition"),
                      ("other", "  tools, refresh, input")):
        v = cg[key + "_instructions"]
        row(what, f"{v / 1e6:.2f} M", f"{v / f * 100:.0f}%", "of the frame")
    if "math_instructions" in cg:
        m = cg["math_instructions"]
        row("  by part: float math (in the step)", f"{m / 1e6:.2f} M", f"{m / f * 100:.0f}%",
            f"of the frame; {cg['math_calls']:.0f} calls, {cg['math_per_call']:.0f} a call "
            f"(the C library's float sincosf: {cg['floor_per_call']:.0f})")
        if "libm_sincosf_per_call" in cg:
            for fn in ("sincosf", "sinf", "cosf", "atan2f"):
                own, ref = cg[f"libm_{fn}_per_call"], cg[f"libm_{fn}_reference_per_call"]
                row(f"    {fn}, a call (angles over ±4)", f"{own:.1f}", ratio(own, ref),
                    f"× the double function's {ref:.1f} (goal ≤ 0.33)")
        for key, what in (("vector", "  by part: building the vector lists (in UpdateAll)"),
                          ("present", "  by part: presenting")):
            v = cg[key + "_instructions"]
            row(what, f"{v / 1e6:.2f} M", f"{v / f * 100:.0f}%", "of the frame")
        own = cg["own_instructions"]
        row("the program's own share", f"{own / 1e6:.2f} M", f"{own / f * 100:.0f}%",
            "of the frame: all but Box2D's own work, math above its floor (goal ≤ 0.6 M)")
    row("start-up and scene building", f"{cg['startup_instructions'] / 1e6:.0f} M", "", "instructions, not counted")
win = pairs(os.path.join(out, "window.txt"))
if win:
    pct = lambda share: f"{share * 100:.2f}%" if share >= 0.001 else f"{share * 100:.2g}%"
    still, playing = win["floor_still"], win["floor_playing"]
    for scale in (1, 2, 3):
        s = win[f"still_{scale}"]
        row(f"window, still start screen, scale {scale}", pct(s), ratio(s, still),
            f"× floor {pct(still)} (goal: at most 2% of a core)")
    for scale in (1, 2, 3):
        p = win[f"playing_{scale}"]
        row(f"window, full scene playing, scale {scale}", pct(p), ratio(p, playing),
            f"× floor {pct(playing)} (goal ≤ 2)")
idle = pairs(os.path.join(out, "web-idle.txt"))
if idle:
    plain = idle["web_idle_plain"]
    row("page, plain HTML page (the floor)", f"{plain * 100:.2f}%", "", "of a core, every Chromium process")
    for key, what in (("web_idle_playing", "page, empty world playing"), ("web_idle_paused", "page, empty world paused")):
        row(what, f"{idle[key] * 100:.2f}%", f"+{(idle[key] - plain) * 100:.2f}%",
            "of a core over the plain page (goal ≤ +2%)")
mem = pairs(os.path.join(out, "memory.txt"))
if mem:
    row("peak memory, tumble-replay full scene", f"{mem['max_rss_kb'] / 1024:.1f} MB", f"{mem['max_rss_kb'] / 1024 / 32 * 100:.0f}%", "of 32 MB")

if context:
    print(f"{context.get('host_name', '?')}: {context.get('num_cpus')} CPUs at {context.get('mhz_per_cpu')} MHz, "
          f"{context.get('library_build_type', '')} benchmark library, {context.get('date', '')}")
w = [max(len(r[i]) for r in rows) for i in range(4)]
line = lambda r: f"| {r[0]:<{w[0]}} | {r[1]:>{w[1]}} | {r[2]:>{w[2]}} | {r[3]:<{w[3]}} |"
print(line(("what", "figure", "ratio", "against")))
print("|" + "|".join("-" * (n + 2) for n in w) + "|")
for r in rows:
    print(line(r))

cross = os.path.join(out, "cross.txt")
if os.path.exists(cross):
    print()
    print(open(cross).read(), end="")
