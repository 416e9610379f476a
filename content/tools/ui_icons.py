# The play screen's and the menus' own small icons (python3 ui_icons.py), drawn like icons.py's:
# a heart by the health bar, a bolt by the stamina bar, the tick of a level won.
import math
from icons import draw

def heart(x, y):
    # Two discs over a point turned down.
    lobes = math.hypot(x - 0.42, y - 0.3) < 0.46 or math.hypot(x + 0.42, y - 0.3) < 0.46
    point = y <= 0.3 and y >= -0.9 and abs(x) <= (y + 0.9) * 0.78
    return 1.0 if lobes or point else 0.0

def bolt(x, y):
    # A zigzag: the upper stroke leans right, the lower one left, joined by a bar.
    upper = 0.05 <= y <= 0.95 and -0.35 + (y - 0.05) * 0.45 <= x <= 0.15 + (y - 0.05) * 0.45
    bar = -0.12 <= y <= 0.12 and -0.45 <= x <= 0.5
    lower = -0.95 <= y <= -0.05 and -0.15 + (y + 0.05) * 0.45 <= x <= 0.35 + (y + 0.05) * 0.45
    return 1.0 if upper or bar or lower else 0.0

def tick(x, y):
    # Two strokes of a tick mark, each a band round its centre line.
    def band(ax, ay, bx, by, w):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - (ax + t * dx), y - (ay + t * dy)) < w
    return 1.0 if band(-0.75, 0.0, -0.25, -0.55, 0.2) or band(-0.25, -0.55, 0.8, 0.65, 0.2) else 0.0

if __name__ == "__main__":
    draw("heart", heart, (240, 80, 90))
    draw("bolt", bolt, (255, 210, 60))
    draw("tick", tick, (110, 230, 120))
