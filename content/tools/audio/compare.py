"""Compares freshly made sounds with the checked-in ones: the same files; each within 10 ms
in length, 0.5 LU in loudness and 1.5 dB in every octave band that carries sound; and every
looping file (comment LOOP=1) with no step above 0.02 of full scale where it joins itself.
    python3 compare.py MADE CHECKED_IN
Exits 1 naming each file and what differs."""
import os
import subprocess
import sys

import numpy as np

from audio_common import decode, loudness, octave_bands

LENGTH_S, LOUDNESS_LU, BAND_DB, LOOP_STEP = 0.010, 0.5, 1.5, 0.02
QUIET_BAND_DB = 50  # bands this far below the loudest carry no sound worth comparing


def loops(path):
    tags = subprocess.run(["vorbiscomment", "-l", path], check=True, capture_output=True, text=True).stdout
    return "LOOP=1" in tags.split()


def loop_step(x):
    """How far the first sample lands from where the last two were heading: a click is a step
    the signal was not already taking (a loud note moves by more than 0.02 per sample anyway)."""
    return float(np.max(np.abs(x[0] - (2 * x[-1] - x[-2]))))


def check(made_dir, kept_dir):
    made = sorted(f for f in os.listdir(made_dir) if f.endswith(".ogg"))
    kept = sorted(f for f in os.listdir(kept_dir) if f.endswith(".ogg"))
    problems = []
    for f in sorted(set(made) ^ set(kept)):
        problems.append(f"{f}: {'only made' if f in made else 'only checked in'}")
    for f in sorted(set(made) & set(kept)):
        a, rate_a = decode(os.path.join(made_dir, f))
        b, rate_b = decode(os.path.join(kept_dir, f))
        if rate_a != rate_b or a.shape[1] != b.shape[1]:
            problems.append(f"{f}: {rate_a} Hz x{a.shape[1]} made, {rate_b} Hz x{b.shape[1]} checked in")
            continue
        dt = abs(a.shape[0] - b.shape[0]) / rate_a
        if dt > LENGTH_S:
            problems.append(f"{f}: length {a.shape[0] / rate_a:.3f} s made, {b.shape[0] / rate_b:.3f} s checked in")
        la, lb = loudness(a, rate_a), loudness(b, rate_b)
        if abs(la - lb) > LOUDNESS_LU:
            problems.append(f"{f}: loudness {la:.2f} LUFS made, {lb:.2f} checked in")
        ba, bb = octave_bands(a, rate_a), octave_bands(b, rate_b)
        top = max(bb)
        for i, (x, y) in enumerate(zip(ba, bb)):
            if y > top - QUIET_BAND_DB and abs(x - y) > BAND_DB:
                problems.append(f"{f}: octave band {31.25 * 2 ** i:.0f} Hz {x - y:+.1f} dB")
        line = f"audio: {f:16s} {a.shape[0] / rate_a:7.3f} s {la:6.2f} LUFS"
        if loops(os.path.join(kept_dir, f)):
            for name, x in (("made", a), ("checked in", b)):
                step = loop_step(x)
                if step > LOOP_STEP:
                    problems.append(f"{f}: {name} jumps by {step:.3f} where it loops")
            line += f" loop step {loop_step(b):.4f}"
        print(line)
    return problems


if __name__ == "__main__":
    problems = check(sys.argv[1], sys.argv[2])
    for p in problems:
        print("audio: " + p, file=sys.stderr)
    sys.exit(1 if problems else 0)
