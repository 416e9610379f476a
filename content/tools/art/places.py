# The places of the school: one mesh per place, in the frame of the scene object it stands for
# (its origin is that object's; the scenes put most places' objects at the world's origin, so
# their meshes are laid out in the scene's own coordinates), on the scenery palette.
#   blender -b --factory-startup --python content/tools/art/places.py -- OUT_FOLDER
# writes OUT_FOLDER/places.glb. Colliders and trigger zones stay the scene's; a place only
# looks like its shapes, with the detail they lack.
import math
import os
import sys

import bpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scenery  # noqa: E402
import scenery_blender  # noqa: E402
from scenery import Kit, text_strokes  # noqa: E402

MAX_TRIANGLES = 60000  # each place


def desk(k, x, z, top="wood_light"):
    """A pupil's desk, its top 0.8 up, and its chair behind it (the pupils face +z)."""
    k.box((x, 0.775, z), (1.2, 0.05, 0.7), top, sides="wood")
    for dx in (-0.55, 0.55):
        for dz in (-0.3, 0.3):
            k.box((x + dx, 0.375, z + dz), (0.05, 0.75, 0.05), "metal_dark")
    k.box((x, 0.62, z + 0.05), (1.1, 0.03, 0.5), "metal")  # the shelf under the top
    chair(k, x, z - 0.7)


def chair(k, x, z, colour="chair_blue", yaw=0.0):
    a = math.radians(yaw)
    turn = lambda dx, dz: (x + dx * math.cos(a) + dz * math.sin(a), z - dx * math.sin(a) + dz * math.cos(a))
    k.box((*turn(0, 0)[:1], 0.45, turn(0, 0)[1]), (0.45, 0.05, 0.42), colour, yaw=yaw)
    bx, bz = turn(0, -0.2)
    k.box((bx, 0.72, bz), (0.45, 0.32, 0.04), colour, yaw=yaw)
    for dx in (-0.19, 0.19):
        for dz in (-0.18, 0.18):
            lx, lz = turn(dx, dz)
            k.box((lx, 0.22, lz), (0.035, 0.44, 0.035), "metal_dark", yaw=yaw)
    for dx in (-0.19, 0.19):
        lx, lz = turn(dx, -0.2)
        k.box((lx, 0.6, lz), (0.03, 0.3, 0.03), "metal_dark", yaw=yaw)


def window(k, x, y, z, w, h, facing):
    """A window in a wall whose inner face is at `x` (facing +x or -x) or `z`: bright panes of
    daylight in a white frame, a cross of bars and a sill."""
    along_z = facing in ("+x", "-x")
    s = 1 if facing in ("+x", "+z") else -1
    if along_z:
        k.panel((x + s * 0.01, y, z), (w, h), "light_sky", facing)
        for dz in (-w / 2, 0, w / 2):
            k.box((x + s * 0.04, y, z + dz), (0.08, h + 0.1, 0.08), "frame_white")
        for dy in (-h / 2, h / 2, 0.1):
            k.box((x + s * 0.04, y + dy, z), (0.08, 0.08, w + 0.08), "frame_white")
        k.box((x + s * 0.12, y - h / 2 - 0.06, z), (0.24, 0.05, w + 0.3), "frame_white")
    else:
        k.panel((x, y, z + s * 0.01), (w, h), "light_sky", facing)
        for dx in (-w / 2, 0, w / 2):
            k.box((x + dx, y, z + s * 0.04), (0.08, h + 0.1, 0.08), "frame_white")
        for dy in (-h / 2, h / 2, 0.1):
            k.box((x, y + dy, z + s * 0.04), (w + 0.08, 0.08, 0.08), "frame_white")
        k.box((x, y - h / 2 - 0.06, z + s * 0.12), (w + 0.3, 0.05, 0.24), "frame_white")


def poster(k, x, y, z, w, h, facing, ground, shapes):
    """A poster: a sheet in `ground` with coloured shapes ((dx, dy, sw, sh, colour), from its
    middle) laid a little in front of it."""
    s = 1 if facing in ("+x", "+z") else -1
    along_z = facing in ("+x", "-x")
    off = lambda d: (x + s * d, y, z) if along_z else (x, y, z + s * d)
    k.panel(off(0.01), (w + 0.06, h + 0.06), "frame_white", facing)
    k.panel(off(0.015), (w, h), ground, facing)
    for dx, dy, sw, sh, colour in shapes:
        cx, cy, cz = off(0.02)
        if along_z:
            k.panel((cx, cy + dy, cz + dx * (1 if facing == "+x" else -1)), (sw, sh), colour, facing)
        else:
            k.panel((cx + dx * (-1 if facing == "+z" else 1), cy + dy, cz), (sw, sh), colour, facing)


def wall_x(k, x, z0, z1, thickness, inner, lower="wall_green", upper="wall_cream", height=3.5, gaps=()):
    """A wall along z at `x`, its inner face toward `inner` (+1: +x); `gaps` are (z, width,
    y0, y1) openings, filled by what the caller puts there."""
    def span(a, b, y0, y1, colour):
        if b - a > 0.01 and y1 - y0 > 0.01:
            k.box((x, (y0 + y1) / 2, (a + b) / 2), (thickness, y1 - y0, b - a), colour)
    cuts = sorted(gaps)
    edges = [z0] + [e for zc, w, _, _ in cuts for e in (zc - w / 2, zc + w / 2)] + [z1]
    for y0, y1, colour in ((0, 1.0, lower), (1.0, height, upper)):
        # Whole between the openings; above and below each opening where it does not reach.
        for i in range(0, len(edges), 2):
            span(edges[i], edges[i + 1], y0, y1, colour)
        for zc, w, g0, g1 in cuts:
            if g0 > y0:
                span(zc - w / 2, zc + w / 2, y0, min(g0, y1), colour)
            if g1 < y1:
                span(zc - w / 2, zc + w / 2, max(g1, y0), y1, colour)
    k.box((x + inner * (thickness / 2 + 0.01), 0.06, (z0 + z1) / 2), (0.02, 0.12, z1 - z0), "skirting")
    k.box((x + inner * (thickness / 2 + 0.015), 1.0, (z0 + z1) / 2), (0.03, 0.04, z1 - z0), "wood")  # the rail


def wall_z(k, z, x0, x1, thickness, inner, lower="wall_green", upper="wall_cream", height=3.5, gaps=()):
    def span(a, b, y0, y1, colour):
        if b - a > 0.01 and y1 - y0 > 0.01:
            k.box(((a + b) / 2, (y0 + y1) / 2, z), (b - a, y1 - y0, thickness), colour)
    cuts = sorted(gaps)
    edges = [x0] + [e for xc, w, _, _ in cuts for e in (xc - w / 2, xc + w / 2)] + [x1]
    for y0, y1, colour in ((0, 1.0, lower), (1.0, height, upper)):
        for i in range(0, len(edges), 2):
            span(edges[i], edges[i + 1], y0, y1, colour)
        for xc, w, g0, g1 in cuts:
            if g0 > y0:
                span(xc - w / 2, xc + w / 2, y0, min(g0, y1), colour)
            if g1 < y1:
                span(xc - w / 2, xc + w / 2, max(g1, y0), y1, colour)
    k.box(((x0 + x1) / 2, 0.06, z + inner * (thickness / 2 + 0.01)), (x1 - x0, 0.12, 0.02), "skirting")
    k.box(((x0 + x1) / 2, 1.0, z + inner * (thickness / 2 + 0.015)), (x1 - x0, 0.04, 0.03), "wood")


def plant(k, x, z, h=1.1):
    k.cylinder((x, 0, z), (x, 0.4, z), 0.22, "brick", rb=0.26, sides=8)
    k.ball((x, 0.4 + h * 0.45, z), (0.38, h * 0.45, 0.38), "leaf", segs=7, rings=4)
    k.ball((x + 0.12, 0.55 + h * 0.6, z - 0.08), (0.24, 0.28, 0.24), "leaf_light", segs=6, rings=3)


def classroom():
    """School/ClassRoom: the room at x 93..107, z -7..7; the pupils face the blackboard (+z)."""
    k = Kit()
    # The floor: planks along z, two tones.
    k.box((100, 0, 0), (14, 0.05, 14), "wood_floor")
    for i in range(40):
        if i % 2:
            k.slab((93.175 + i * 0.35, 0.026, 0), (0.35, 14), "wood_floor_dark")
    # Walls: green below the rail, cream above; windows on the left, the door on the right.
    wins = [(-4, 2.2, 1.1, 2.7), (0, 2.2, 1.1, 2.7), (4, 2.2, 1.1, 2.7)]
    wall_x(k, 93, -7, 7, 0.2, +1, gaps=wins)
    for zc, w, y0, y1 in wins:
        window(k, 93.1, (y0 + y1) / 2, zc, w, y1 - y0, "+x")
    wall_x(k, 107, -7, 7, 0.2, -1, gaps=[(0, 1.3, 0, 2.3)])
    k.box((106.95, 1.15, 0), (0.06, 2.3, 1.3), "door_wood")  # the door to the corridor
    k.panel((106.91, 1.75, 0), (0.5, 0.4), "light_sky", "-x")
    for dz in (-0.7, 0.7):
        k.box((106.88, 1.2, dz), (0.08, 2.4, 0.1), "frame_white")
    k.box((106.88, 2.36, 0), (0.08, 0.1, 1.5), "frame_white")
    k.box((106.86, 1.05, 0.45), (0.06, 0.05, 0.16), "handle")
    wall_z(k, 7, 93, 107, 0.2, -1)
    wall_z(k, -7, 93, 107, 0.2, +1, gaps=[(96, 3.0, 1.1, 2.7), (104, 3.0, 1.1, 2.7)])
    for xc in (96, 104):
        window(k, xc, 1.9, -6.9, 3.0, 1.6, "+z")
    # The blackboard: a dark frame, green slate, chalk writing and a tray of chalk.
    k.box((100, 1.8, 6.88), (5.3, 1.65, 0.06), "wood_dark")
    k.panel((100, 1.8, 6.84), (5.0, 1.4), "board", "-z")
    k.strokes((98.0, 2.25, 6.83), text_strokes("2+2=4"), "chalk", "-z", size=0.16)
    k.strokes((98.0, 1.8, 6.83), text_strokes("3x5=15"), "chalk", "-z", size=0.16)
    k.strokes((101.4, 2.25, 6.83), text_strokes("MATHS"), "chalk_yellow", "-z", size=0.12)
    k.strokes((98.0, 1.35, 6.83), [((0, 0), (14, 0))], "chalk", "-z", size=0.16)  # underlined
    k.box((100, 1.05, 6.78), (4.6, 0.05, 0.12), "wood_dark")
    for dx in (-1.2, -1.0, 0.6):
        k.box((100 + dx, 1.09, 6.77), (0.12, 0.03, 0.03), "chalk")
    # A clock over the board.
    k.cylinder((100, 3.05, 6.89), (100, 3.05, 6.82), 0.25, "plastic_white", sides=12, cap_colour="plastic_white")
    k.box((100, 3.12, 6.81), (0.03, 0.16, 0.01), "ink")
    k.box((100.06, 3.05, 6.81), (0.12, 0.03, 0.01), "ink")
    # Posters: the alphabet, a map, a planet, a reading one.
    poster(k, 96.2, 1.9, 6.88, 1.1, 1.4, "-z", "poster_yellow", [(0, 0.3, 0.7, 0.5, "poster_red"), (0, -0.35, 0.8, 0.12, "ink"),
                                                              (0, -0.15, 0.6, 0.1, "ink")])
    poster(k, 103.9, 1.9, 6.88, 1.3, 1.0, "-z", "poster_blue", [(-0.25, 0.1, 0.5, 0.35, "poster_green"),
                                                            (0.3, -0.15, 0.4, 0.3, "poster_green"),
                                                            (0.35, 0.25, 0.2, 0.15, "poster_yellow")])
    poster(k, 106.88, 1.9, -3.5, 1.2, 1.2, "-x", "ink", [(0, 0.05, 0.6, 0.6, "poster_orange"), (0.35, 0.35, 0.12, 0.12, "chalk"),
                                                        (-0.4, -0.3, 0.08, 0.08, "chalk"), (0, -0.45, 0.9, 0.1, "poster_yellow")])
    poster(k, 106.88, 1.9, 3.5, 1.0, 1.3, "-x", "poster_green", [(0, 0.2, 0.6, 0.45, "paper"), (0, -0.35, 0.7, 0.1, "ink"),
                                                               (0, -0.15, 0.5, 0.08, "ink")])
    poster(k, 100, 1.9, -6.88, 2.4, 1.1, "+z", "paper", [(-0.8, 0.2, 0.5, 0.4, "poster_red"), (-0.2, 0.2, 0.5, 0.4, "poster_blue"),
                                                        (0.4, 0.2, 0.5, 0.4, "poster_green"), (0.95, 0.2, 0.3, 0.4, "poster_purple"),
                                                        (0, -0.3, 2.0, 0.12, "ink")])
    # The teacher's desk, a chair behind it, books and an apple on it.
    k.box((100, 0.875, 5), (2.0, 0.05, 0.9), "wood", sides="wood_dark")
    k.box((100, 0.45, 4.58), (1.96, 0.75, 0.04), "wood_dark")  # its front, toward the pupils
    for dx in (-0.95, 0.95):
        k.box((100 + dx, 0.43, 5), (0.06, 0.85, 0.85), "wood_dark")
    k.box((99.4, 0.93, 5.1), (0.35, 0.06, 0.25), "book_red", yaw=10)
    k.box((99.42, 0.99, 5.1), (0.33, 0.06, 0.24), "book_blue", yaw=-5)
    k.ball((100.7, 0.95, 4.9), (0.06, 0.06, 0.06), "poster_red", segs=6, rings=4)
    chair(k, 100, 5.75, "wood_dark", yaw=180)
    # The pupils' desks, where the scene has them.
    for x in (97, 100, 103):
        for z in (1, -1.5):
            desk(k, x, z)
    # A bin, a plant, a shelf of books by the front wall.
    k.cylinder((105.8, 0, -5.8), (105.8, 0.5, -5.8), 0.2, "metal", rb=0.24, sides=8, caps=False)
    k.slab((105.8, 0.02, -5.8), (0.38, 0.38), "metal_dark")
    plant(k, 93.8, 6.2)
    plant(k, 106.2, 6.2, 0.9)
    k.box((94.6, 0.6, -6.6), (2.4, 1.2, 0.5), "wood", sides="wood_dark")
    colours = ["book_red", "book_blue", "book_green", "book_yellow", "book_teal", "book_brown"]
    for i in range(12):
        k.box((93.6 + i * 0.18, 1.33, -6.6), (0.14, 0.26 + (i % 3) * 0.03, 0.35), colours[i % 6])
    return k


PLACES = {
    "classroom": classroom,
}


def main():
    out = sys.argv[sys.argv.index("--") + 1] if "--" in sys.argv else "."
    os.makedirs(out, exist_ok=True)
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scenery_blender.make_palette()
    for name, build in PLACES.items():
        tris = scenery_blender.make_mesh(name, build(), MAX_TRIANGLES)
        print(f"places: {name}: {tris} triangles")
    scenery_blender.export(out, "places.glb")


if __name__ == "__main__":
    main()
