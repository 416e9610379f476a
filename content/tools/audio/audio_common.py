"""Shared pieces of the audio generators: loudness (ITU-R BS.1770 K-weighting with the
two-stage gate), normalising, WAV writing and Ogg encoding, octave bands for the check."""
import math
import os
import subprocess
import wave

import numpy as np

RATE = 44100
TARGET_LUFS = -16.0
PEAK_LIMIT = 0.89  # -1 dBFS: a short click brought to -16 LUFS must not clip


def _biquad(b, a, x):
    """Direct form I over a 1-D signal; numpy only (no scipy on the build machines)."""
    b0, b1, b2 = b
    _, a1, a2 = a
    y = np.zeros_like(x)
    x1 = x2 = y1 = y2 = 0.0
    # A recursive filter does not vectorise; a loop over a plain list is fast enough (about
    # a second per minute of stereo).
    xs = x.tolist()
    ys = [0.0] * len(xs)
    for i, v in enumerate(xs):
        out = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1 = x1, v
        y2, y1 = y1, out
        ys[i] = out
    return np.asarray(ys)


def _k_filters(rate):
    """The two K-weighting stages at any rate, from their analogue prototypes."""
    # Stage 1: high shelf (head acoustics).
    f0, gain_db, q = 1681.974450955533, 3.999843853973347, 0.7071752369554196
    k = math.tan(math.pi * f0 / rate)
    vh = 10 ** (gain_db / 20)
    vb = vh ** 0.4996667741545416
    a0 = 1 + k / q + k * k
    shelf_b = ((vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0)
    shelf_a = (1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0)
    # Stage 2: high pass (RLB).
    f0, q = 38.13547087602444, 0.5003270373238773
    k = math.tan(math.pi * f0 / rate)
    a0 = 1 + k / q + k * k
    hp_b = (1.0, -2.0, 1.0)
    hp_a = (1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0)
    return (shelf_b, shelf_a), (hp_b, hp_a)


def loudness(samples, rate=RATE):
    """Integrated loudness in LUFS of (n,) or (n, channels) float samples. Clips shorter than
    one 400 ms block are measured as one block padded with silence."""
    x = np.asarray(samples, dtype=np.float64)
    if x.ndim == 1:
        x = x[:, None]
    block = int(round(0.4 * rate))
    hop = block // 4
    if x.shape[0] < block:
        x = np.vstack([x, np.zeros((block - x.shape[0], x.shape[1]))])
    (sb, sa), (hb, ha) = _k_filters(rate)
    power = None
    for c in range(x.shape[1]):
        y = _biquad(hb, ha, _biquad(sb, sa, x[:, c]))
        sq = np.concatenate([[0.0], np.cumsum(y * y)])
        starts = np.arange(0, x.shape[0] - block + 1, hop)
        z = (sq[starts + block] - sq[starts]) / block
        power = z if power is None else power + z  # L/R weights are 1
    lk = -0.691 + 10 * np.log10(np.maximum(power, 1e-20))
    keep = lk > -70.0
    if not keep.any():
        return -70.0
    rel = -0.691 + 10 * np.log10(power[keep].mean()) - 10.0
    keep &= lk > rel
    return float(-0.691 + 10 * np.log10(power[keep].mean()))


def normalise(samples, rate=RATE):
    """Gain to the target loudness, held below the peak limit. Returns (samples, lufs)."""
    x = np.asarray(samples, dtype=np.float64)
    measured = loudness(x, rate)
    gain = 10 ** ((TARGET_LUFS - measured) / 20)
    peak = np.max(np.abs(x)) * gain
    if peak > PEAK_LIMIT:
        gain *= PEAK_LIMIT / peak
    # Loudness scales exactly with gain: no second measurement.
    return x * gain, measured + 20 * math.log10(gain)


def write_wav(path, samples, rate=RATE):
    x = np.asarray(samples, dtype=np.float64)
    if x.ndim == 1:
        x = x[:, None]
    pcm = np.clip(np.round(x * 32767), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(x.shape[1])
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(pcm.tobytes())


def read_wav(path):
    with wave.open(path, "rb") as w:
        n, ch, rate = w.getnframes(), w.getnchannels(), w.getframerate()
        width = w.getsampwidth()
        data = w.readframes(n)
    if width == 2:
        x = np.frombuffer(data, "<i2").astype(np.float64) / 32768
    elif width == 4:
        x = np.frombuffer(data, "<i4").astype(np.float64) / 2147483648
    else:
        raise ValueError(f"{path}: {width * 8}-bit samples")
    return x.reshape(-1, ch), rate


def encode(samples, out_path, quality, rate=RATE, comment=None):
    """Normalises, writes a WAV beside the target and encodes it with oggenc."""
    y, lufs = normalise(samples, rate)
    wav = out_path + ".tmp.wav"
    write_wav(wav, y, rate)
    # A fixed stream serial (oggenc picks a random one): the same samples give the same bytes.
    cmd = ["oggenc", "-Q", "-s", "1", "-q", str(quality), "-o", out_path, wav]
    if comment:
        cmd[1:1] = ["-c", comment]
    subprocess.run(cmd, check=True)
    os.remove(wav)
    return lufs, y.shape[0] / rate, float(np.max(np.abs(y)))


def decode(path):
    """An Ogg Vorbis file as float samples, through oggdec."""
    wav = path + ".dec.wav"
    subprocess.run(["oggdec", "-Q", "-o", wav, path], check=True)
    try:
        return read_wav(wav)
    finally:
        os.remove(wav)


OCTAVES = [31.25 * 2 ** i for i in range(10)]  # 31 Hz .. 16 kHz centres


def octave_bands(samples, rate=RATE):
    """Energy per octave band in dB (mono sum), from one FFT of the whole clip."""
    x = np.asarray(samples, dtype=np.float64)
    if x.ndim == 2:
        x = x.mean(axis=1)
    spectrum = np.abs(np.fft.rfft(x)) ** 2
    freqs = np.fft.rfftfreq(x.shape[0], 1 / rate)
    out = []
    for c in OCTAVES:
        sel = (freqs >= c / math.sqrt(2)) & (freqs < c * math.sqrt(2))
        out.append(10 * math.log10(spectrum[sel].sum() + 1e-12))
    return out
