"""Sound effects synthesised with numpy, one function per sound, each seeded so every run
makes the same samples. Mono: the game pans and attenuates sounds in the world itself.
    /usr/bin/python3 effects.py OUT_DIR"""
import math
import os
import sys

import numpy as np

from audio_common import RATE, encode

EFFECTS = {}


def effect(name, loop=False):
    def register(fn):
        EFFECTS[name] = (fn, loop)
        return fn
    return register


def ns(seconds):
    return int(round(seconds * RATE))


def t_of(seconds):
    return np.arange(ns(seconds)) / RATE


def env(n, attack, decay_rate):
    """Linear attack (seconds), exponential decay (1/seconds), over n samples."""
    t = np.arange(n) / RATE
    a = np.minimum(1.0, t / max(attack, 1e-4))
    return a * np.exp(-t * decay_rate)


def fade_out(x, seconds=0.01):
    n = min(len(x), ns(seconds))
    x = x.copy()
    x[len(x) - n:] *= np.linspace(1, 0, n)
    return x


def lowpass(x, cutoff):
    """One-pole low pass, run forwards (cheap, smooth enough for noise shaping)."""
    a = math.exp(-2 * math.pi * cutoff / RATE)
    y = np.empty_like(x)
    acc = 0.0
    for i, v in enumerate(x.tolist()):
        acc = (1 - a) * v + a * acc
        y[i] = acc
    return y


def bandpass(x, lo, hi):
    """FFT band pass: the whole clip at once, so no phase trouble for short sounds."""
    spectrum = np.fft.rfft(x)
    f = np.fft.rfftfreq(len(x), 1 / RATE)
    spectrum[(f < lo) | (f > hi)] = 0
    return np.fft.irfft(spectrum, len(x))


def noise(rng, seconds):
    return rng.standard_normal(ns(seconds))


def tone(freq, seconds, shape="sine"):
    t = t_of(seconds)
    ph = 2 * np.pi * np.cumsum(np.broadcast_to(freq, t.shape)) / RATE if np.ndim(freq) else 2 * np.pi * freq * t
    if shape == "square":
        return np.sign(np.sin(ph)) * 0.6
    if shape == "tri":
        return 2 / np.pi * np.arcsin(np.sin(ph))
    return np.sin(ph)


def at(total, start, x):
    """x placed `start` seconds into a silent clip of `total` seconds."""
    out = np.zeros(ns(total))
    i = ns(start)
    n = min(len(x), len(out) - i)
    out[i:i + n] += x[:n]
    return out


def step(rng, lo, hi, decay, crunch=0.0, seconds=0.18):
    thump = bandpass(noise(rng, seconds), lo, hi) * env(ns(seconds), 0.002, decay)
    body = tone(90 + 30 * rng.random(), seconds) * env(ns(seconds), 0.001, 60) * 0.5
    x = thump + body
    if crunch:
        grains = (rng.random(len(x)) < 0.02) * rng.standard_normal(len(x))
        x += crunch * bandpass(grains, 2000, 9000) * env(len(x), 0.005, 25)
    return fade_out(x)


@effect("step_floor")
def step_floor(rng):
    return step(rng, 300, 3000, 45)


@effect("step_grass")
def step_grass(rng):
    return step(rng, 1500, 8000, 22, crunch=2.0, seconds=0.22)


@effect("step_asphalt")
def step_asphalt(rng):
    return step(rng, 600, 5000, 55, crunch=0.8)


@effect("whoosh")
def whoosh(rng):
    n = ns(0.32)
    t = np.arange(n) / RATE
    shape = np.sin(np.pi * t / t[-1]) ** 2
    x = np.zeros(n)
    # A band that sweeps up then down: air moving past a swinging arm.
    for k in range(6):
        centre = 400 + 1600 * np.sin(np.pi * t / t[-1])
        x += bandpass(rng.standard_normal(n), 300 + 300 * k, 600 + 400 * k) * np.exp(-((300 + 300 * k) - centre) ** 2 / 4e5)
    return fade_out(x * shape)


@effect("hit")
def hit(rng):
    n = ns(0.25)
    smack = bandpass(rng.standard_normal(n), 200, 6000) * env(n, 0.0005, 40)
    thump = tone(np.linspace(140, 60, n), 0.25) * env(n, 0.0005, 18)
    return fade_out(smack + 1.2 * thump)


@effect("fall")
def fall(rng):
    total = 0.9
    body = tone(np.linspace(90, 45, ns(0.5)), 0.5) * env(ns(0.5), 0.002, 9)
    dust = bandpass(noise(rng, 0.6), 200, 2500) * env(ns(0.6), 0.005, 7) * 0.6
    x = at(total, 0.0, body) + at(total, 0.0, dust)
    x += at(total, 0.22, 0.5 * bandpass(noise(rng, 0.2), 150, 1500) * env(ns(0.2), 0.002, 25))
    return fade_out(x, 0.05)


@effect("throw")
def throw(rng):
    n = ns(0.22)
    t = np.arange(n) / RATE
    x = bandpass(rng.standard_normal(n), 1200, 5000) * np.sin(np.pi * t / t[-1]) ** 3
    return fade_out(x)


@effect("thud")
def thud(rng):
    n = ns(0.3)
    x = tone(np.linspace(120, 70, n), 0.3) * env(n, 0.001, 20)
    x += 0.5 * bandpass(rng.standard_normal(n), 300, 2500) * env(n, 0.001, 50)
    return fade_out(x)


@effect("coin")
def coin(rng):
    a = tone(988, 0.08, "square") * env(ns(0.08), 0.001, 5)
    b = tone(1319, 0.35, "square") * env(ns(0.35), 0.001, 9)
    return fade_out(at(0.45, 0, a) + at(0.45, 0.07, b))


@effect("click")
def click(rng):
    n = ns(0.05)
    x = tone(1800, 0.05) * env(n, 0.0003, 140) + 0.3 * bandpass(rng.standard_normal(n), 2000, 8000) * env(n, 0.0002, 300)
    return fade_out(x, 0.005)


def chime(notes, step_s, length, shape="tri", decay=6):
    total = step_s * (len(notes) - 1) + length
    x = np.zeros(ns(total))
    for i, f in enumerate(notes):
        n = ns(length)
        x += at(total, i * step_s, tone(f, length, shape) * env(n, 0.003, decay))
    return fade_out(x, 0.03)


@effect("buy")
def buy(rng):
    return chime([784, 988, 1175, 1568], 0.06, 0.3)


@effect("equip")
def equip(rng):
    n = ns(0.18)
    latch = bandpass(rng.standard_normal(n), 1500, 7000) * env(n, 0.0005, 60)
    return fade_out(latch + 0.6 * at(0.18, 0.02, tone(660, 0.16, "tri") * env(ns(0.16), 0.002, 25)))


@effect("not_enough")
def not_enough(rng):
    return chime([233, 220], 0.14, 0.2, "square", 10)


@effect("door")
def door(rng):
    total = 0.9
    n = ns(total)
    t = np.arange(n) / RATE
    slide = bandpass(rng.standard_normal(n), 120, 1500) * np.sin(np.pi * t / total) ** 0.5
    rumble = tone(55 + 10 * np.sin(2 * np.pi * 3 * t), total) * 0.4 * np.sin(np.pi * t / total)
    stop = at(total, 0.78, bandpass(noise(rng, 0.1), 300, 3000) * env(ns(0.1), 0.001, 40))
    return fade_out(slide + rumble + stop, 0.03)


@effect("engine", loop=True)
def engine(rng):
    # A whole number of firing cycles (30 Hz), so the loop joins in phase.
    seconds = 2.0
    t = t_of(seconds)
    base = 30.0
    x = np.zeros_like(t)
    for h, a in [(1, 1.0), (2, 0.6), (3, 0.35), (4, 0.25), (6, 0.12)]:
        x += a * np.sin(2 * np.pi * base * h * t + rng.random() * 6.283)
    # Periodic rumble: noise looped by a circular FFT filter so its end meets its start.
    spectrum = np.fft.rfft(rng.standard_normal(len(t)))
    f = np.fft.rfftfreq(len(t), 1 / RATE)
    spectrum[(f < 60) | (f > 900)] = 0
    rumble = np.fft.irfft(spectrum, len(t))
    rumble /= np.max(np.abs(rumble))
    return x * (0.8 + 0.2 * np.sin(2 * np.pi * base * t)) + 0.5 * rumble


@effect("horn")
def horn(rng):
    n = ns(0.6)
    t = np.arange(n) / RATE
    x = tone(349, 0.6, "square") + tone(440, 0.6, "square")
    x = lowpass(x, 2500)
    shape = np.minimum(1, t / 0.02) * np.minimum(1, (t[-1] - t) / 0.05)
    return x * shape


@effect("bell")
def bell(rng):
    total = 2.0
    x = np.zeros(ns(total))
    # An electric school bell: a striker at 22 Hz on a metal dome.
    n = len(x)
    t = np.arange(n) / RATE
    strikes = (np.sin(2 * np.pi * 22 * t) > 0.95).astype(float)
    strikes *= t < 1.5
    dome = sum(a * np.sin(2 * np.pi * f * t) for f, a in [(1250, 1), (2870, 0.5), (4130, 0.3)])
    ring = np.convolve(strikes, np.exp(-np.arange(ns(0.05)) / (0.012 * RATE)))[:n]
    x = dome * np.minimum(ring, 1.0) * (0.7 + 0.3 * (t < 1.5)) * np.where(t < 1.5, 1, np.exp(-(t - 1.5) * 8))
    return fade_out(x, 0.05)


@effect("whistle")
def whistle(rng):
    n = ns(0.8)
    t = np.arange(n) / RATE
    trill = 1 + 0.03 * np.sign(np.sin(2 * np.pi * 28 * t))  # the pea in the whistle
    x = tone(2600 * trill, 0.8) + 0.2 * bandpass(rng.standard_normal(n), 2000, 4000)
    shape = np.minimum(1, t / 0.02) * np.minimum(1, (t[-1] - t) / 0.08)
    return x * shape


@effect("tick")
def tick(rng):
    n = ns(0.06)
    x = tone(2200, 0.06) * env(n, 0.0003, 90) + 0.4 * tone(4400, 0.06) * env(n, 0.0003, 150)
    return fade_out(x, 0.005)


@effect("page")
def page(rng):
    n = ns(0.45)
    t = np.arange(n) / RATE
    flutter = 0.5 + 0.5 * np.abs(np.sin(2 * np.pi * 9 * t))
    x = bandpass(rng.standard_normal(n), 1500, 9000) * flutter * np.sin(np.pi * t / t[-1]) ** 1.5
    return fade_out(x)


@effect("broom")
def broom(rng):
    n = ns(0.6)
    t = np.arange(n) / RATE
    x = bandpass(rng.standard_normal(n), 800, 7000) * np.sin(np.pi * t / t[-1]) ** 2
    return fade_out(x)


@effect("brush")
def brush(rng):
    n = ns(0.5)
    t = np.arange(n) / RATE
    x = bandpass(rng.standard_normal(n), 300, 3000) * (0.6 + 0.4 * np.sin(2 * np.pi * 4 * t)) * np.sin(np.pi * t / t[-1])
    return fade_out(x)


@effect("level_up")
def level_up(rng):
    # C major run up to a held chord.
    notes = [523, 659, 784, 1047]
    x = chime(notes, 0.11, 0.3, "tri", 8)
    chord = sum(tone(f, 1.2, "tri") for f in [523, 659, 784, 1047]) / 3 * env(ns(1.2), 0.01, 2.5)
    return fade_out(at(1.7, 0, x) + at(1.7, 0.44, chord), 0.08)


@effect("cheer")
def cheer(rng):
    total = 2.2
    n = ns(total)
    t = np.arange(n) / RATE
    crowd = np.zeros(n)
    # Many voices: noise in vowel-like bands, each swelling at its own moment.
    for k in range(14):
        lo = 300 + 150 * rng.random()
        v = bandpass(rng.standard_normal(n), lo, lo * (2.5 + rng.random()))
        start = 0.1 * rng.random()
        swell = np.clip((t - start) / 0.25, 0, 1) * np.exp(-np.maximum(t - 0.8 - 0.4 * rng.random(), 0) * 2.5)
        crowd += v * swell * (0.7 + 0.3 * np.sin(2 * np.pi * (3 + 3 * rng.random()) * t + k))
    claps = (rng.random(n) < 0.004) * rng.standard_normal(n)
    crowd += 2 * bandpass(claps, 800, 6000) * np.clip(t / 0.3, 0, 1) * np.exp(-t * 1.2)
    return fade_out(crowd, 0.2)


@effect("level_fail")
def level_fail(rng):
    notes = [392, 370, 349, 330]
    x = chime(notes, 0.28, 0.5, "square", 5)
    return lowpass(x, 3000)


def main(out_dir, quality=4):
    os.makedirs(out_dir, exist_ok=True)
    rows = []
    for i, (name, (fn, loop)) in enumerate(sorted(EFFECTS.items())):
        rng = np.random.default_rng(1000 + sum(map(ord, name)))
        x = fn(rng)
        lufs, seconds, peak = encode(x, os.path.join(out_dir, name + ".ogg"), quality,
                                     comment="LOOP=1" if loop else None)
        rows.append((name, seconds, lufs, peak))
        print(f"effects: {name:12s} {seconds:6.3f} s {lufs:6.1f} LUFS peak {peak:.2f}")
    return rows


if __name__ == "__main__":
    main(sys.argv[1])
