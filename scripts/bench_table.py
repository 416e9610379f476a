"""Prints the benchmark table of scripts/bench from Google Benchmark's JSON and the runner."""
import glob
import json
import math
import os
import re
import sys

out_dir, work = sys.argv[1], sys.argv[2]
runs = {}
for path in glob.glob(os.path.join(out_dir, "*_bench.json")):
    with open(path) as f:
        for b in json.load(f).get("benchmarks", []):
            runs[b["name"]] = b


def get(name, key=None):
    b = runs.get(name)
    if b is None or b.get("error_occurred"):
        return None
    if key is None:  # the benchmark's own time, in microseconds
        scale = {"ns": 1e-3, "us": 1, "ms": 1e3, "s": 1e6}[b.get("time_unit", "ns")]
        return b["real_time"] * scale
    return b.get(key)


rows = []


def row(what, ours, beside_name, beside, ratio, goal, met):
    rows.append((what, ours, beside_name, beside, ratio, goal, met))


def fmt(v, unit=""):
    if v is None:
        return "-"
    return (f"{v:.3g}" if abs(v) < 1000 else f"{v:,.0f}") + unit


def add(what, ours, beside_name, beside, goal_text, ok, unit=" us"):
    """`ok` judges ours / beside, or ours alone when nothing stands beside it."""
    if beside_name:
        ratio = ours / beside if ours is not None and beside else None
        met = None if ratio is None else ok(ratio)
        row(what, fmt(ours, unit), beside_name, fmt(beside, unit), fmt(ratio, "x"), goal_text, met)
    else:
        met = None if ours is None else ok(ours)
        row(what, fmt(ours, unit), "", "", "", goal_text, met)


add("frame of 10,000 components vs a plain loop", get("BM_FrameCostRatio/10000", "world_frame_us"), "plain loop",
    get("BM_FrameCostRatio/10000", "plain_loop_us"), "<= 3x", lambda r: r <= 3)
add("frame of 100,000 components vs a plain loop", get("BM_FrameCostRatio/100000", "world_frame_us"), "plain loop",
    get("BM_FrameCostRatio/100000", "plain_loop_us"), "<= 2.5x", lambda r: r <= 2.5)
w0, w1 = get("BM_FrameWithWaitingRoutines/0"), get("BM_FrameWithWaitingRoutines/10000")
add("frame with 10,000 waiting routines", w1, "empty frame", w0, "<= 2x", lambda r: r <= 2)
for n in ("1000", "10000"):
    add(f"broad phase, {n} spheres", get(f"BM_SpherePairs/{n}", "ours_us"), "Bullet",
        get(f"BM_SpherePairs/{n}", "bullet_best_us"), "<= 0.5x", lambda r: r <= 0.5)
add("broad phase, 100000 spheres", get("BM_SpherePairs/100000", "ours_us"), "Bullet deferred",
    get("BM_SpherePairs/100000", "bullet_best_us"), "<= 0.15x", lambda r: r <= 0.15)
small, big = get("BM_SpherePairs/1000", "ours_us"), get("BM_SpherePairs/100000", "ours_us")
growth = math.log(big / small) / math.log(100) if small and big else None
add("broad phase growth from 1,000 to 100,000 spheres (exponent)", growth, "", None, "<= n^1.1",
    lambda r: r <= 1.1, unit="")
mono = "BM_OursBesideMono/iterations:1"
save, msave = get(mono, "ours_save_us"), get(mono, "mono_save_us")
load, mload = get(mono, "ours_load_us"), get(mono, "mono_load_us")
add("progress save, 10,000 levels", save, "Mono", msave, ">= 50x faster", lambda r: r <= 1 / 50)
add("progress load, 10,000 levels", load, "Mono", mload, ">= 50x faster", lambda r: r <= 1 / 50)
add("progress load, 10,000 levels", load, "memcpy", get(mono, "memcpy_us"), "<= 2x", lambda r: r <= 2)
add("progress file size, 10,000 levels", get(mono, "ours_bytes"), "Mono", get(mono, "mono_bytes"), "same size",
    lambda r: r == 1, unit=" B")
s100, s1e5 = get("BM_SpawnRun/100"), get("BM_SpawnRun/100000")
add("spawn run of 1,000 among 100,000 objects", s1e5, "among 100", s100, "same within noise (<= 1.25x)",
    lambda r: r <= 1.25)
add("scene switch to the School (its frame)", get("BM_SceneSwitch/1/manual_time"), "", None, "<= 200 us",
    lambda r: r <= 200)
add("scene switch to the Menu (its frame)", get("BM_SceneSwitch/0/manual_time"), "", None,
    "<= 500 us (worst frame)", lambda r: r <= 500)
yard = get("BM_YardFrame")
add("yard frame, 200 live enemies", yard, "", None, "<= 167 us", lambda r: r <= 167)
add("yard frame, 1,000 enemies at the same density", get("BM_YardCrowd/1000"), "", None, "<= 500 us",
    lambda r: r <= 500)
add("yard frame, 10,000 enemies at the same density", get("BM_YardCrowd/10000"), "", None, "<= 8,000 us",
    lambda r: r <= 8000)

starts = []
for p in glob.glob(os.path.join(work, "start.*")):
    with open(p) as f:
        try:
            t0, t1 = (float(t) for t in f.read().split())
            starts.append((t1 - t0) * 1000)
        except ValueError:
            pass
starts.sort()
start = starts[len(starts) // 2] if starts else None
slowest = starts[-1] if starts else None
starts_ok = sum(1 for s in starts if s <= 10)
row(f"headless start-up to the first frame, real clock, median of {len(starts)} runs", fmt(start, " ms"),
    "slowest run", fmt(slowest, " ms"), fmt(slowest / start if starts else None, "x"),
    f"<= 10 ms, median and slowest ({starts_ok} of {len(starts)} runs)",
    None if not starts else start <= 10 and slowest <= 10)
worsts = []
for p in glob.glob(os.path.join(work, "autoplay.*.err")):
    with open(p) as f:
        m = re.search(r"main thread CPU per frame p50 [0-9.]+ ms, max ([0-9.]+) ms", f.read())
        if m:
            worsts.append(float(m.group(1)))
worsts.sort()
runs_ok = sum(1 for w in worsts if w <= 0.5)
add(f"worst frame of a whole headless autoplay, main thread CPU, worst of {len(worsts)} runs",
    worsts[-1] if worsts else None, "median run", worsts[len(worsts) // 2] if worsts else None,
    f"<= 0.5 ms in every run ({runs_ok} of {len(worsts)})", lambda r: bool(worsts) and worsts[-1] <= 0.5, unit=" ms")

head = ("benchmark", "ours", "beside", "theirs", "ratio", "goal", "met")
table = [head] + [(w, o, bn, b, r, g, "-" if m is None else ("yes" if m else "NO")) for w, o, bn, b, r, g, m in rows]
widths = [max(len(str(r[i])) for r in table) for i in range(len(head))]
for i, r in enumerate(table):
    print("  ".join(str(c).ljust(widths[k]) for k, c in enumerate(r)).rstrip())
    if i == 0:
        print("  ".join("-" * w for w in widths))
