# Draws the UI's small icons as PNG files in sprites/ (python3 icons.py): shapes filled at 4x4
# samples per pixel, white or coloured on a clear background, so the UI can tint them.
import math, os, struct, zlib
from common import CONTENT

SIZE = 64

def png(path, pixels, w, h):
    raw = b"".join(b"\0" + bytes(pixels[y * w * 4:(y + 1) * w * 4]) for y in range(h))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))

def draw(name, inside, color=(255, 255, 255), size=SIZE):
    """inside(x, y) -> 0..1 coverage for x, y in -1..1 (y up)."""
    layered(name, [(inside, color)], size)

def layered(name, layers, size=SIZE, height=None):
    """Shapes painted over each other in order: [(inside, (r, g, b)), ...]. A picture `height`
    pixels high (default square) spans -1..1 both ways all the same."""
    px = []
    n = 4
    h = height or size
    for j in range(h):
        for i in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sj in range(n):
                for si in range(n):
                    x = ((i + (si + 0.5) / n) / size) * 2 - 1
                    y = 1 - ((j + (sj + 0.5) / n) / h) * 2
                    col = None
                    for inside, c in layers:
                        if inside(x, y) > 0.5: col = c
                    if col:
                        acc = [acc[0] + col[0], acc[1] + col[1], acc[2] + col[2], acc[3] + 1]
            k = acc[3]
            if k == 0:
                px += [0, 0, 0, 0]
            else:
                px += [int(acc[0] / k), int(acc[1] / k), int(acc[2] / k), int(round(255 * k / (n * n)))]
    png(os.path.join(CONTENT, "sprites", name + ".png"), px, size, h)

def star(x, y):
    # Five points: inside when the angle-dependent radius covers the point.
    r = math.hypot(x, y)
    a = (math.atan2(x, y) + math.pi * 2) % (math.pi * 2 / 5)
    a = abs(a - math.pi / 5) / (math.pi / 5)  # 0 at a valley's middle, 1 at a point
    edge = 0.42 + 0.5 * a ** 1.6
    return 1.0 if r <= edge * 0.98 else 0.0

def rounded(x, y, hw, hh, r):
    dx, dy = max(abs(x) - hw + r, 0), max(abs(y) - hh + r, 0)
    return math.hypot(dx, dy) <= r and abs(x) <= hw and abs(y) <= hh

def lock(x, y):
    body = rounded(x, y + 0.3, 0.62, 0.45, 0.12)
    keyhole = math.hypot(x, y + 0.22) < 0.13 or (abs(x) < 0.06 and -0.6 < y < -0.22)
    r = math.hypot(x, y - 0.25)
    shackle = 0.30 < r < 0.46 and y > 0.15
    return 1.0 if (body and not keyhole) or shackle else 0.0

def tile(x, y):
    return 1.0 if rounded(x, y, 0.96, 0.96, 0.28) else 0.0

def arrow_down(x, y):
    head = y < 0.1 and abs(x) < (y + 0.9) * 0.9 and y > -0.9
    shaft = abs(x) < 0.22 and 0.0 <= y < 0.85
    return 1.0 if head or shaft else 0.0

def dot(x, y):
    return 1.0 if math.hypot(x, y) < 0.9 else 0.0

def ring(x, y):
    r = math.hypot(x, y)
    return 1.0 if 0.78 < r < 0.96 else (0.35 if r <= 0.78 else 0.0)

def pause(x, y):
    return 1.0 if abs(y) < 0.6 and (0.15 < abs(x) < 0.45) else 0.0

if __name__ == "__main__":
    os.makedirs(os.path.join(CONTENT, "sprites"), exist_ok=True)
    draw("star", star, (255, 214, 64))
    draw("lock", lock, (235, 235, 240))
    draw("level_tile", tile)
    draw("arrow_down", arrow_down, (255, 240, 120))
    draw("player", dot)
    draw("stick_base", ring, size=128)
    draw("stick_knob", dot)
    draw("pause", pause)
    draw("coin", dot, (255, 200, 40))
    draw("diamond", lambda x, y: 1.0 if abs(x) + abs(y) * 0.8 < 0.85 else 0.0, (110, 220, 255))
    # The attack button's picture for each weapon group: the button's tile with a faint mark of
    # the weapon in its lower corner, so its label stays readable.
    corner = lambda f: (lambda x, y: f((x - 0.55) * 3.2, (y + 0.55) * 3.2))
    for name, mark in [("btn_fist", dot), ("btn_glove", lambda x, y: 1.0 if rounded(x, y, 0.8, 0.9, 0.4) else 0.0),
                       ("btn_weapon", lambda x, y: 1.0 if abs(x - y) < 0.35 and abs(x) < 0.9 else 0.0),
                       ("btn_stone", lambda x, y: 1.0 if (x / 0.95) ** 2 + (y / 0.7) ** 2 < 1 else 0.0)]:
        layered(name, [(tile, (255, 255, 255)), (corner(mark), (190, 195, 210))])
    # The stand-in native ad's pictures (a racing game's icon and its banner), so a native ad
    # shows pictures rather than blank boxes.
    car = lambda x, y: 1.0 if rounded(x, y + 0.1, 0.75, 0.28, 0.12) or rounded(x + 0.1, y - 0.25, 0.38, 0.22, 0.1) else 0.0
    wheels = lambda x, y: 1.0 if math.hypot(x - 0.42, y + 0.38) < 0.17 or math.hypot(x + 0.42, y + 0.38) < 0.17 else 0.0
    layered("native_ad_icon", [(tile, (230, 70, 60)), (car, (255, 255, 255)), (wheels, (40, 40, 50))])
    everywhere = lambda x, y: 1.0
    layered("native_ad_image", [(everywhere, (150, 200, 245)), (lambda x, y: 1.0 if y < -0.35 else 0.0, (90, 160, 80)),
                                (lambda x, y: 1.0 if math.hypot((x - 0.75) * 128, (y - 0.4) * 36) < 11 else 0.0, (255, 220, 80)),
                                (lambda x, y: car((x + 0.3) * 3.2, (y + 0.2) * 0.9), (230, 70, 60)),
                                (lambda x, y: wheels((x + 0.3) * 3.2, (y + 0.2) * 0.9), (40, 40, 50))], size=256, height=72)
    layered("app_icon", [(tile, (40, 110, 220)), (lambda x, y: star(x * 1.3, y * 1.3), (255, 214, 64))], size=128)
