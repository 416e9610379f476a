# Draws the shop's item pictures into sprites/ (python3 shop_icons.py): one small flat icon per
# catalogue item, named by the item's picture ("item_<name>").
import math
from icons import layered, rounded
from shop import CATEGORIES

def disc(cx, cy, r):
    return lambda x, y: 1.0 if math.hypot(x - cx, y - cy) < r else 0.0

def box(cx, cy, hw, hh, r=0.08):
    return lambda x, y: 1.0 if rounded(x - cx, y - cy, hw, hh, r) else 0.0

def bar(angle, hw, hh):
    c, s = math.cos(angle), math.sin(angle)
    return lambda x, y: 1.0 if rounded(c * x + s * y, -s * x + c * y, hw, hh, min(hw, hh) * 0.9) else 0.0

def glove(color, cuff):
    return [(disc(0, 0.15, 0.62), color), (box(-0.55, 0.1, 0.2, 0.28), color), (box(0, -0.62, 0.42, 0.18), cuff)]

def band(color, studs=None, wide=0.35):
    layers = [(box(0, 0, 0.8, wide, 0.15), color)]
    if studs:
        layers += [(disc(x, 0, 0.1), studs) for x in (-0.5, 0, 0.5)]
    return layers

def hat(color, brim=None, dome=0.62):
    layers = [(lambda x, y: 1.0 if y > -0.2 and math.hypot(x, (y + 0.2) * 0.62 / dome) < 0.62 else 0.0, color)]
    if brim:
        layers.append((box(0.25, -0.28, 0.65, 0.1, 0.05), brim))
    return layers

def watch(face, strap):
    return [(box(0, 0, 0.22, 0.9, 0.1), strap), (disc(0, 0, 0.5), face), (disc(0, 0, 0.38), (250, 250, 245)),
            (bar(math.pi / 2, 0.25, 0.04), (40, 40, 40))]

SHAPES = {
    "Old glove": glove((150, 95, 55), (230, 220, 200)),
    "Bracers": band((120, 75, 35)),
    "Spiked collar": band((40, 40, 45), (210, 210, 220), 0.25),
    "Fighter glove": glove((220, 30, 30), (250, 250, 250)),
    "Punk bracers": band((25, 25, 25), (230, 60, 160)),
    "Ruler": [(bar(0.6, 0.95, 0.16), (235, 215, 80))],
    "Bat": [(bar(0.8, 0.9, 0.2), (160, 105, 55)), (disc(-0.55, -0.55, 0.14), (90, 60, 30))],
    "Hockey stick": [(bar(1.2, 0.85, 0.08), (50, 50, 55)), (box(0.25, -0.78, 0.35, 0.1), (50, 50, 55))],
    "Pebble": [(disc(0, 0, 0.4), (160, 160, 160))],
    "Rock": [(lambda x, y: 1.0 if abs(x) * 0.9 + abs(y) * 1.1 + 0.2 * abs(x * y) < 0.8 else 0.0, (115, 108, 100))],
    "Lucky stone": [(disc(0, 0, 0.55), (255, 210, 40)), (disc(-0.18, 0.18, 0.14), (255, 245, 180))],
    "Bandana": hat((210, 30, 30), dome=0.4),
    "Cap": hat((40, 80, 220), (25, 50, 150)),
    "Beanie": hat((250, 140, 30)) + [(disc(0, 0.45, 0.16), (255, 200, 120))],
    "Digital watch": watch((30, 30, 30), (70, 70, 70)),
    "Gold watch": watch((240, 195, 50), (150, 100, 40)),
}

if __name__ == "__main__":
    for _, _, items in CATEGORIES:
        for item in items:
            layered(item["selectedItemImage"], SHAPES[item["name"]])
