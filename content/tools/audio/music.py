"""The game's music: each piece composed here as MIDI (mido), rendered with FluidSynth and the
General MIDI sound font, cut to one seamless loop and encoded.
    /usr/bin/python3 music.py OUT_DIR [WORK_DIR]

A piece is written three times over; the middle pass is kept, so its start already carries the
tails of notes ringing over the loop point, as it will when the game loops it. Its last 20 ms
are crossfaded into the samples that came before the kept pass, which lead continuously into
its first sample, so the join has no step."""
import os
import subprocess
import sys
import tempfile

import mido
import numpy as np

from audio_common import RATE, encode, read_wav

SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
TPB = 480
DRUMS = 9
KICK, SNARE, HAT, OPEN_HAT, CRASH, RIDE, CLAP, TOM_LO, TOM_HI, SHAKER = 36, 38, 42, 46, 49, 51, 39, 45, 50, 70

MAJOR = [0, 2, 4, 5, 7, 9, 11]
MINOR = [0, 2, 3, 5, 7, 8, 10]


class Piece:
    def __init__(self, name, tempo, root, scale, progression, bars, melody, harmony, bass, style, seed):
        self.name, self.tempo, self.root, self.scale = name, tempo, root, scale
        self.progression, self.bars = progression, bars
        self.melody, self.harmony, self.bass, self.style = melody, harmony, bass, style
        self.rng = np.random.default_rng(seed)

    @property
    def bar_seconds(self):
        return 240.0 / self.tempo


PIECES = [
    # name, BPM, key root, scale, chord degrees per bar (8 bars), bars, GM programs, style
    Piece("menu_theme", 100, 60, MAJOR, [0, 5, 3, 4, 0, 5, 1, 4], 32, 11, 4, 33, "pop", 11),   # vibraphone, e-piano
    Piece("school_calm", 80, 65, MAJOR, [0, 3, 1, 4, 0, 3, 4, 0], 24, 73, 0, 32, "calm", 12),  # flute, piano
    Piece("fight", 140, 57, MINOR, [0, 0, 5, 6, 0, 0, 3, 4], 40, 29, 30, 34, "fight", 13),     # overdriven guitars
    Piece("race", 160, 62, MINOR, [0, 6, 5, 6, 0, 6, 3, 4], 48, 81, 62, 38, "race", 14),       # saw lead, synth brass
    Piece("finale", 96, 63, MAJOR, [0, 4, 5, 3, 0, 4, 3, 4], 28, 56, 48, 42, "finale", 15),    # trumpet, strings
]


def chord(piece, degree):
    """Triad on a scale degree, as MIDI notes around the key root."""
    sc = piece.scale
    return [piece.root + sc[(degree + k) % 7] + 12 * ((degree + k) // 7) for k in (0, 2, 4)]


def scale_note(piece, step):
    sc = piece.scale
    return piece.root + 12 + sc[step % 7] + 12 * (step // 7)


RHYTHMS = {
    "pop": [[1, 0.5, 0.5, 1, 1], [1.5, 0.5, 1, 1], [0.5, 0.5, 1, 0.5, 0.5, 1], [2, 1, 1]],
    "calm": [[2, 1, 1], [1, 1, 2], [3, 1], [1.5, 0.5, 2]],
    "fight": [[0.5, 0.5, 0.5, 0.5, 1, 1], [1, 0.5, 0.5, 2], [0.75, 0.75, 0.5, 1, 1], [0.5] * 8],
    "race": [[0.5] * 8, [0.25, 0.25, 0.5, 0.5, 0.5, 1, 1], [1, 0.5, 0.5, 0.5, 0.5, 1], [0.5, 0.5, 1, 0.5, 0.5, 1]],
    "finale": [[1, 1, 1, 1], [1.5, 0.5, 2], [2, 2], [1, 0.5, 0.5, 2]],
}


def compose_melody(piece):
    """Two-bar motifs built on chord tones, repeated with variation across sections of 8."""
    rng = piece.rng
    events = []  # (start beat, length beats, note, velocity)
    motifs = {}
    for bar in range(piece.bars):
        section = (bar // 8) % 4
        pair = (bar % 8) // 2
        key = (section % 2, pair)
        degree = piece.progression[bar % 8]
        if key not in motifs or rng.random() < 0.25:
            rhythm = RHYTHMS[piece.style][rng.integers(len(RHYTHMS[piece.style]))]
            steps, s = [], degree + 2 * rng.integers(0, 3)
            for i, _ in enumerate(rhythm):
                s += int(rng.choice([-2, -1, -1, 0, 1, 1, 2]))
                s = max(-2, min(9, s))
                steps.append(s)
            motifs[key] = (rhythm, steps)
        rhythm, steps = motifs[key]
        beat = 0.0
        shift = degree - piece.progression[(bar // 2 * 2) % 8]
        for length, s in zip(rhythm, steps):
            st = s + shift
            if beat == 0:  # the strong beat sits on a chord tone
                st = degree + 2 * round((st - degree) / 2)
            if bar % 8 == 7 and beat >= 2:  # phrase end: rest
                break
            events.append((bar * 4 + beat, length * 0.9, scale_note(piece, st), 96 if beat == 0 else 84))
            beat += length
    return events


def compose_harmony(piece):
    events = []
    for bar in range(piece.bars):
        notes = chord(piece, piece.progression[bar % 8])
        if piece.style in ("calm", "finale", "pop") and piece.style != "pop":
            for n in notes:
                events.append((bar * 4, 3.9, n, 64))
        elif piece.style == "pop":
            for beat in (0, 1.5, 2, 3.5):
                for n in notes:
                    events.append((bar * 4 + beat, 0.45, n, 62))
        else:  # fight, race: power chords in eighths
            for i in range(8):
                for n in (notes[0] - 12, notes[0] - 5, notes[0]):
                    events.append((bar * 4 + i * 0.5, 0.4, n, 80 if i % 2 == 0 else 66))
    return events


def compose_bass(piece):
    events = []
    for bar in range(piece.bars):
        r = chord(piece, piece.progression[bar % 8])[0] - 24
        if piece.style == "calm":
            pattern = [(0, 2, r), (2, 2, r + 7)]
        elif piece.style in ("fight", "race"):
            pattern = [(i * 0.5, 0.45, r + (12 if i in (3, 7) else 0)) for i in range(8)]
        else:
            pattern = [(0, 1, r), (1.5, 0.5, r), (2, 1, r + 7), (3, 1, r + 12)]
        events += [(bar * 4 + b, l, n, 90) for b, l, n in pattern]
    return events


def compose_drums(piece):
    ev = []
    for bar in range(piece.bars):
        b = bar * 4
        last = bar % 8 == 7
        if bar % 8 == 0:
            ev.append((b, 1, CRASH, 90))
        if piece.style == "calm":
            for i in range(4):
                ev.append((b + i, 0.2, SHAKER if i % 2 else HAT, 50))
            ev.append((b, 0.2, KICK, 70))
            ev.append((b + 2, 0.2, RIDE, 55))
        elif piece.style in ("pop", "finale"):
            for i in range(8):
                ev.append((b + i * 0.5, 0.1, HAT, 60 if i % 2 else 75))
            ev += [(b, 0.2, KICK, 95), (b + 2.5, 0.2, KICK, 80), (b + 1, 0.2, SNARE, 90), (b + 3, 0.2, SNARE, 90)]
        else:
            for i in range(8):
                ev.append((b + i * 0.5, 0.1, HAT if piece.style == "fight" else RIDE, 70))
            kicks = [0, 1, 2, 3] if piece.style == "race" else [0, 0.75, 2, 2.5]
            ev += [(b + k, 0.2, KICK, 110) for k in kicks]
            ev += [(b + 1, 0.2, SNARE, 105), (b + 3, 0.2, SNARE, 105)]
        if last and piece.style != "calm":
            ev += [(b + 3 + i * 0.25, 0.2, TOM_HI if i < 2 else TOM_LO, 100) for i in range(4)]
    return ev


def write_midi(piece, path, passes=3):
    mid = mido.MidiFile(ticks_per_beat=TPB)
    parts = [
        (0, piece.melody, compose_melody(piece), 100),
        (1, piece.harmony, compose_harmony(piece), 70),
        (2, piece.bass, compose_bass(piece), 95),
        (DRUMS, 0, compose_drums(piece), 100),
    ]
    loop_beats = piece.bars * 4
    conductor = mido.MidiTrack()
    conductor.append(mido.MetaMessage("set_tempo", tempo=mido.bpm2tempo(piece.tempo), time=0))
    # One silent bar at the end lets the last notes ring out past the third pass.
    conductor.append(mido.MetaMessage("end_of_track", time=int(TPB * (loop_beats * passes + 4))))
    mid.tracks.append(conductor)
    for channel, program, events, volume in parts:
        msgs = [(0, 0, mido.Message("program_change", channel=channel, program=program)),
                (0, 0, mido.Message("control_change", channel=channel, control=7, value=volume))]
        for p in range(passes):
            for start, length, note, vel in events:
                on = int(round((start + p * loop_beats) * TPB))
                off = int(round((start + length + p * loop_beats) * TPB))
                msgs.append((on, 2, mido.Message("note_on", channel=channel, note=note, velocity=vel)))
                msgs.append((off, 1, mido.Message("note_off", channel=channel, note=note, velocity=0)))
        msgs.sort(key=lambda m: (m[0], m[1]))  # offs before ons at one tick
        track, now = mido.MidiTrack(), 0
        for tick, _, m in msgs:
            track.append(m.copy(time=tick - now))
            now = tick
        mid.tracks.append(track)
    mid.save(path)


CROSSFADE = 0.02


def render_loop(piece, work):
    mid = os.path.join(work, piece.name + ".mid")
    wav = os.path.join(work, piece.name + ".wav")
    write_midi(piece, mid)
    subprocess.run(["fluidsynth", "-ni", "-q", "-g", "0.6", "-r", str(RATE), "-F", wav, SOUNDFONT, mid],
                   check=True, stdout=subprocess.DEVNULL)
    x, rate = read_wav(wav)
    assert rate == RATE, f"{wav}: {rate} Hz"
    loop = int(round(piece.bars * piece.bar_seconds * RATE))
    out = x[loop:2 * loop].copy()
    n = int(CROSSFADE * RATE)
    w = np.linspace(0, 1, n)[:, None]
    out[-n:] = x[2 * loop - n:2 * loop] * (1 - w) + x[loop - n:loop] * w
    return out


def main(out_dir, work=None):
    os.makedirs(out_dir, exist_ok=True)
    own = work is None
    work = work or tempfile.mkdtemp()
    rows = []
    for piece in PIECES:
        x = render_loop(piece, work)
        lufs, seconds, peak = encode(x, os.path.join(out_dir, piece.name + ".ogg"), 3, comment="LOOP=1")
        rows.append((piece.name, seconds, lufs, peak))
        print(f"music: {piece.name:12s} {seconds:6.2f} s {piece.tempo} BPM {lufs:6.1f} LUFS peak {peak:.2f}")
    if own:
        for f in os.listdir(work):
            os.remove(os.path.join(work, f))
        os.rmdir(work)
    return rows


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else None)
