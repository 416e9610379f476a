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


def moved(k, origin):
    """The kit's points from the world into the frame of an object standing at `origin`."""
    k.verts = [tuple(round(v[i] - origin[i], 4) for i in range(3)) for v in k.verts]
    return k


def tree(k, x, z, h=4.0, r=1.6, colour="leaf"):
    k.cylinder((x, 0, z), (x, h * 0.62, z), 0.22, "bark", rb=0.16, sides=7)
    k.ball((x, h * 0.7, z), (r, r * 0.8, r), colour, segs=9, rings=5)
    k.ball((x + r * 0.45, h * 0.62, z - r * 0.3), (r * 0.6, r * 0.5, r * 0.6), "leaf_light", segs=7, rings=4)
    k.ball((x - r * 0.5, h * 0.6, z + r * 0.25), (r * 0.55, r * 0.45, r * 0.55), colour, segs=7, rings=4)


def bench(k, x, z, yaw=0.0, length=3.0):
    """A park bench facing -z (turned by `yaw`): slats, a back, iron ends."""
    a = math.radians(yaw)
    at = lambda dx, dz: (x + dx * math.cos(a) + dz * math.sin(a), z - dx * math.sin(a) + dz * math.cos(a))
    for i, dz in enumerate((-0.22, -0.08, 0.06)):
        px, pz = at(0, dz)
        k.box((px, 0.45, pz), (length, 0.05, 0.12), "wood_light" if i % 2 else "wood", yaw=yaw)
    for i, dy in enumerate((0.65, 0.8)):
        px, pz = at(0, 0.17)
        k.box((px, dy, pz), (length, 0.1, 0.04), "wood" if i % 2 else "wood_light", yaw=yaw)
    for dx in (-length / 2 + 0.15, length / 2 - 0.15):
        for dz, h in ((-0.25, 0.45), (0.17, 0.85)):
            px, pz = at(dx, dz)
            k.box((px, h / 2, pz), (0.07, h, 0.07), "metal_dark", yaw=yaw)
        px, pz = at(dx, -0.04)
        k.box((px, 0.42, pz), (0.07, 0.05, 0.5), "metal_dark", yaw=yaw)


def yard():
    """School/Campus/Yard: asphalt x -15..15, z -29..-7, a basketball court marked on it, a hoop,
    benches along its side, a drain and hopscotch."""
    k = Kit()
    k.box((0, 0.01, -18), (30, 0.02, 22), "asphalt", sides="kerb")
    k.box((0, 0.03, -7.1), (30.2, 0.06, 0.2), "kerb")
    k.box((0, 0.03, -28.9), (30.2, 0.06, 0.2), "kerb")
    for x in (-15.05, 15.05):
        k.box((x, 0.03, -18), (0.2, 0.06, 22.2), "kerb")
    y = 0.021
    line = lambda cx, cz, w, d, c="road_white": k.slab((cx, y, cz), (w, d), c)
    # The court: x -7..7, z -27..-9, its middle line and circle, a key at each end.
    for cz in (-27, -9):
        line(0, cz, 14, 0.08)
    for cx in (-7, 7):
        line(cx, -18, 0.08, 18)
    line(0, -18, 14, 0.08)
    for i in range(20):
        a0, a1 = 2 * math.pi * i / 20, 2 * math.pi * (i + 1) / 20
        r0, r1 = 1.8, 1.88
        k.face([(r0 * math.cos(a0), y, -18 + r0 * math.sin(a0)), (r1 * math.cos(a0), y, -18 + r1 * math.sin(a0)),
                (r1 * math.cos(a1), y, -18 + r1 * math.sin(a1)), (r0 * math.cos(a1), y, -18 + r0 * math.sin(a1))],
               "road_white", (0, 1, 0))
    key = 4.4
    for end in (-27, -9):
        s = 1 if end < -18 else -1
        k.slab((0, y - 0.0005, end + s * key / 2), (3.6, key), "track_red")
        line(-1.8, end + s * key / 2, 0.08, key)
        line(1.8, end + s * key / 2, 0.08, key)
        line(0, end + s * key, 3.68, 0.08)
        for i in range(10):  # the half circle over the key's top
            a0, a1 = math.pi * i / 10, math.pi * (i + 1) / 10
            c = end + s * key
            pts = [(1.8 * math.cos(a0), y, c + s * 1.8 * math.sin(a0)), (1.88 * math.cos(a0), y, c + s * 1.88 * math.sin(a0)),
                   (1.88 * math.cos(a1), y, c + s * 1.88 * math.sin(a1)), (1.8 * math.cos(a1), y, c + s * 1.8 * math.sin(a1))]
            k.face(pts, "road_white", (0, 1, 0))
    # A hoop at the yard's west edge, facing the court (clear of the view to the school and of
    # the ring's camera at the far end).
    hx, hz = -14.6, -20
    k.cylinder((hx, 0, hz), (hx, 3.3, hz), 0.09, "metal_dark", sides=8)
    k.box((hx + 0.3, 3.25, hz), (0.7, 0.12, 0.12), "metal_dark")
    k.box((hx + 0.7, 3.4, hz), (0.06, 1.05, 1.8), "plastic_white")
    k.panel((hx + 0.735, 3.3, hz), (0.6, 0.45), "hoop_orange", "+x")
    k.panel((hx + 0.74, 3.3, hz), (0.5, 0.35), "plastic_white", "+x")
    rim = hx + 1.0
    for i in range(12):
        a0, a1 = 2 * math.pi * i / 12, 2 * math.pi * (i + 1) / 12
        p0 = (rim + 0.23 * math.cos(a0), 3.05, hz + 0.23 * math.sin(a0))
        p1 = (rim + 0.23 * math.cos(a1), 3.05, hz + 0.23 * math.sin(a1))
        k.cylinder(p0, p1, 0.02, "hoop_orange", sides=4, caps=False)
        k.cylinder(p0, (rim + (p0[0] - rim) * 0.6, 2.7, hz + (p0[2] - hz) * 0.6), 0.008, "net_white", sides=3, caps=False)
    # Hopscotch in chalk by the school side, and a drain.
    for n, (cx, cz) in enumerate(((-11, -10), (-11, -10.6), (-11.3, -11.2), (-10.7, -11.2), (-11, -11.8), (-11, -12.4))):
        k.slab((cx, y + 0.001, cz), (0.55, 0.55), "chalk_yellow" if n % 2 else "chalk")
        k.slab((cx, y + 0.0015, cz), (0.45, 0.45), "asphalt_light")
    k.slab((9, y + 0.001, -8), (0.6, 0.4), "metal_dark")
    # Benches along the yard's east side, and bins.
    for z in (-12, -18, -24):
        bench(k, 14, z, yaw=-90)
    for z in (-15, -21):
        k.cylinder((14.3, 0, z), (14.3, 0.8, z), 0.25, "bench_green", sides=8)
        k.slab((14.3, 0.81, z), (0.4, 0.4), "metal_dark")
    return moved(k, (0, 0.01, -18))


def bench_place():
    """School/Campus/Bench: the bench by the yard where Sam sits."""
    k = Kit()
    bench(k, -10, -14, yaw=180)
    return moved(k, (-10, 0.4, -14))


def tree_place():
    """The campus trees (their objects stand at their foot)."""
    k = Kit()
    tree(k, 0, 0, h=5.2, r=1.8)
    return k


def fence():
    """School/Campus/Fence: railings along z = -30 from x -20 to 20, a gate standing open in the
    middle, the school's sign on it."""
    k = Kit()
    z = -30
    for x0, x1 in ((-20, -1.6), (1.6, 20)):
        k.box(((x0 + x1) / 2, 1.1, z), (x1 - x0, 0.06, 0.06), "fence_green")
        k.box(((x0 + x1) / 2, 0.25, z), (x1 - x0, 0.06, 0.06), "fence_green")
        n = int((x1 - x0) / 0.25)
        for i in range(n + 1):  # each bar a flat strip both sides see: a quarter of a box's faces
            x = x0 + i * (x1 - x0) / n
            k.panel((x, 0.6, z), (0.035, 1.2), "fence_green", "-z")
        for x in (x0, x1):
            k.box((x, 0.7, z), (0.14, 1.4, 0.14), "fence_green")
            k.ball((x, 1.45, z), (0.09, 0.09, 0.09), "gold", segs=6, rings=3)
    # The gate's two leaves, swung open toward the street.
    for s in (-1, 1):
        hinge = s * 1.6
        for i in range(6):
            d = 0.25 * (i + 0.5)
            k.box((hinge - s * d * 0.5, 0.65, z - d * 0.87), (0.03, 1.1, 0.03), "metal_dark", yaw=s * 60)
        k.box((hinge - s * 0.35, 1.15, z - 0.6), (0.05, 0.05, 1.5), "metal_dark", yaw=s * 30)
        k.box((hinge - s * 0.35, 0.2, z - 0.6), (0.05, 0.05, 1.5), "metal_dark", yaw=s * 30)
    # The sign over the gate.
    for x in (-1.75, 1.75):
        k.box((x, 1.5, z), (0.12, 3.0, 0.12), "metal_dark")
    k.box((0, 2.75, z), (3.6, 0.6, 0.08), "sign_blue")
    k.strokes((-1.3, 2.65, z - 0.05), text_strokes("SCHOOL"), "sign_white", "-z", size=0.22)
    k.strokes((1.3, 2.65, z + 0.05), text_strokes("SCHOOL"), "sign_white", "+z", size=0.22)
    return moved(k, (0, 0.6, -30))


def street():
    """School/Campus/Street: the road x -45..45, z -40..-32 with its markings, pavements on both
    sides, a zebra crossing by the gate, lamp posts and cars parked on the far side."""
    k = Kit()
    k.box((0, 0.01, -36), (90, 0.02, 8), "asphalt")
    y = 0.021
    for i in range(30):
        k.slab((-43.5 + i * 3, y, -36), (1.6, 0.14), "road_white")
    for zz in (-32.4, -39.6):
        k.slab((0, y, zz), (90, 0.1), "road_yellow")
    for i in range(8):  # the crossing
        k.slab((-2.1 + i * 0.6, y + 0.001, -36), (0.35, 6.6), "road_white")
    # Pavements with kerbs.
    for zc, d in ((-31.5, 1.0), (-40.75, 1.5)):
        k.box((0, 0.08, zc), (90, 0.16, d), "paving")
        edge = zc + (-d / 2 if zc > -36 else d / 2)
        k.box((0, 0.09, edge), (90, 0.18, 0.12), "kerb")
    # Lamp posts along the far side.
    for x in range(-40, 41, 16):
        k.cylinder((x, 0.16, -41.1), (x, 4.2, -41.1), 0.07, "metal_dark", sides=6)
        k.box((x, 4.2, -40.7), (0.12, 0.08, 0.9), "metal_dark")
        k.box((x, 4.12, -40.3), (0.3, 0.1, 0.2), "light_yellow")
    # The bus shelter by the stop: a roof on posts, a glass back, a bench.
    for x in (24.0, 27.0):
        k.box((x, 1.2, -31.3), (0.08, 2.4, 0.08), "metal_dark")
        k.box((x, 1.2, -30.6), (0.08, 2.4, 0.08), "metal_dark")
    k.box((25.5, 2.45, -30.95), (3.3, 0.08, 1.1), "sign_blue")
    k.panel((25.5, 1.3, -30.58), (2.9, 1.9), "glass", "-z")
    k.box((25.5, 0.45, -30.8), (2.6, 0.06, 0.35), "wood")
    k.box((25.5, 2.6, -31.45), (2.0, 0.22, 0.04), "sign_blue")
    k.strokes((24.95, 2.53, -31.48), text_strokes("BUS"), "sign_white", "-z", size=0.1)
    # Parked cars on the far side of the road.
    for x, colour in ((-30, "car_red"), (-18, "car_blue"), (26, "car_green"), (36, "car_red")):
        car(k, x, -38.9, colour)
    return moved(k, (0, 0.02, -36))


def car(k, x, z, colour):
    """A small car along x, its wheels at rest."""
    k.box((x, 0.55, z), (3.6, 0.6, 1.6), colour)
    k.box((x - 0.2, 1.1, z), (2.0, 0.55, 1.45), colour)
    for dz in (-0.73, 0.73):
        k.panel((x - 0.2, 1.12, z + dz * 1.0), (1.7, 0.4), "glass_dark", "+z" if dz > 0 else "-z")
    k.panel((x + 0.81, 1.12, z), (1.2, 0.4), "glass_dark", "+x")
    k.panel((x - 1.21, 1.12, z), (1.2, 0.4), "glass_dark", "-x")
    for dx in (-1.2, 1.2):
        for dz in (-0.8, 0.8):
            k.cylinder((x + dx, 0.33, z + dz * 0.95), (x + dx, 0.33, z + dz * 1.1), 0.33, "tyre", sides=10)
    k.box((x + 1.81, 0.6, z), (0.04, 0.2, 1.3), "chrome")
    for dz in (-0.55, 0.55):
        k.box((x + 1.82, 0.72, z + dz), (0.03, 0.12, 0.25), "light_white")


def ground():
    """School/Campus/Ground: grass, paths between the places, hedges and trees round the edge."""
    k = Kit()
    k.box((0, -0.03, 0), (90, 0.06, 90), "grass")
    for x0, z0, x1, z1 in ((-44, -44, 44, -30.6), ):
        pass
    # Darker tufts of grass.
    for i in range(40):
        x = ((i * 37) % 80) - 40
        z = ((i * 53) % 80) - 40
        if -16 < x < 16 and -30 < z < 18:
            continue
        if -45 < x < 45 and -42 < z < -30:
            continue
        k.slab((x, 0.002, z), (2.5, 1.6), "grass_dark", yaw=(i * 23) % 90)
    # Paths: from the school door to the yard, and to the canteen.
    k.slab((0, 0.003, 1.5), (3.2, 11), "paving")
    k.slab((16.5, 0.003, 5), (15, 2.4), "paving", yaw=-35)
    k.slab((24, 0.003, 16), (3, 6), "paving")
    return k


def ground_trees(side):
    """The trees and hedges round the campus, one side a mesh (each its own bounds)."""
    def build():
        k = Kit()
        if side == "north":
            for x in range(-42, 43, 7):
                tree(k, x, 42, h=5 + (x % 3), r=1.9, colour="leaf" if x % 2 else "hedge")
        elif side == "west":
            for z in range(-26, 40, 8):
                tree(k, -42, z, h=5, r=1.8)
        elif side == "east":
            for z in range(-26, 40, 8):
                tree(k, 42, z, h=5.5, r=2.0, colour="hedge")
        elif side == "inner":
            for x, z in ((-22, 0), (-26, 12), (-20, 24), (34, 8), (10, 30), (-8, 30)):
                tree(k, x, z, h=5.5, r=2.0)
        else:  # along the fence, clear of the way round it to the stop
            for x0, x1, z in ((-44, -24, -29.2), (24, 44, -29.2)):
                k.box(((x0 + x1) / 2, 0.5, z), (x1 - x0, 1.0, 0.8), "hedge")
        return k
    return build


def school():
    """School/Campus/SchoolBuilding: brick, two floors of windows, the entrance with steps and a
    canopy, a sign, the roof. Its object stands at the building's middle (0, 4, 12)."""
    k = Kit()
    x0, x1, z0, z1 = -15, 15, 7, 17
    k.box((0, 4, 12), (30, 8, 10), "brick")
    k.box((0, 0.4, 6.95), (30.2, 0.8, 0.14), "stone")  # the base course
    for y in (3.95, 7.9):
        k.box((0, y, 6.95), (30.2, 0.18, 0.14), "stone")  # floor bands
    # The roof: an overhang and a low ridge.
    k.box((0, 8.3, 12), (31, 0.6, 11), "roof")
    k.box((0, 8.75, 12), (29, 0.3, 8), "roof")
    k.box((0, 8.62, 6.45), (31.2, 0.16, 0.12), "plaster_white")
    # Windows, two rows, skipping the entrance.
    for row, yc in enumerate((2.3, 5.9)):
        for i in range(10):
            x = -13.5 + i * 3
            if row == 0 and abs(x) < 3:
                continue
            k.box((x, yc, 6.93), (1.9, 1.9, 0.08), "frame_white")
            k.panel((x, yc, 6.88), (1.7, 1.7), "glass", "-z")
            k.box((x, yc, 6.86), (0.06, 1.7, 0.04), "frame_white")
            k.box((x, yc + 0.2, 6.86), (1.7, 0.06, 0.04), "frame_white")
            k.box((x, yc - 0.98, 6.85), (2.0, 0.08, 0.2), "stone")
    # The entrance: doors, a canopy on posts, steps, the sign.
    k.box((0, 1.6, 6.92), (3.4, 3.3, 0.1), "stone")
    for x in (-0.76, 0.76):
        k.box((x, 1.45, 6.86), (1.45, 2.9, 0.06), "door_green")
        k.panel((x, 1.9, 6.825), (0.9, 1.3), "glass_dark", "-z")
        k.box((x * 0.15, 1.4, 6.8), (0.06, 0.35, 0.05), "handle")
    k.box((0, 3.45, 5.6), (5.0, 0.18, 2.8), "plaster_white")
    for x in (-2.3, 2.3):
        k.box((x, 1.7, 4.4), (0.16, 3.4, 0.16), "plaster_white")
    for i, (d, h) in enumerate(((3.0, 0.15), (2.5, 0.3), (2.0, 0.45))):
        k.box((0, h / 2, 6.9 - d / 2), (5.0 - i * 0.4, h, d), "concrete")
    k.box((0, 4.6, 6.88), (7.0, 0.9, 0.1), "sign_blue")
    k.strokes((-3.0, 4.4, 6.82), text_strokes("RECESS SCHOOL"), "sign_white", "-z", size=0.3)
    # A clock over the sign, drain pipes at the corners.
    k.cylinder((0, 6.9, 6.9), (0, 6.9, 6.8), 0.45, "plastic_white", sides=14)
    k.box((0, 7.0, 6.78), (0.05, 0.3, 0.02), "ink")
    k.box((0.1, 6.9, 6.78), (0.22, 0.05, 0.02), "ink")
    for x in (-14.8, 14.8):
        k.cylinder((x, 0, 6.85), (x, 8.0, 6.85), 0.07, "metal_dark", sides=6)
    # The sides and back: a few windows each.
    for z in (9, 12, 15):
        for x, facing in ((-15.04, "-x"), (15.04, "+x")):
            for yc in (2.3, 5.9):
                k.panel((x + (0.01 if facing == "+x" else -0.01), yc, z), (1.7, 1.7), "glass", facing)
    return moved(k, (0, 4, 12))


def canteen():
    """School/Campus/Canteen: a low building whose hall shows through its big front windows
    (open frames: the palette has no see-through glass): the serving counter with its pans of
    food, a glass guard and a stack of trays, the menu board over it, long tables with benches
    and trays of lunch on them, lamps; the red sign and the door."""
    k = Kit()
    cx, cz = 24, 24
    # Walls: solid at the back and sides, the front open in two big windows beside the door.
    k.box((cx, 2.5, 29), (12, 5, 0.2), "wall_peach")
    for x in (18, 30):
        k.box((x, 2.5, cz), (0.2, 5, 10), "wall_peach")
    k.box((cx, 0.45, 19), (12, 0.9, 0.2), "wall_peach")
    k.box((cx, 4.2, 19), (12, 1.6, 0.2), "wall_peach")
    for x in (18.5, 20.5, 27.5, 29.5, 22.8, 25.2):
        k.box((x, 2.15, 19), (0.16, 2.5, 0.16), "frame_white")
    for x0, x1 in ((18.1, 22.8), (25.2, 29.9)):
        k.box(((x0 + x1) / 2, 2.15, 19), (x1 - x0, 0.08, 0.14), "frame_white")  # the transom
        k.box(((x0 + x1) / 2, 0.93, 18.86), (x1 - x0, 0.06, 0.3), "frame_white")  # the sill
        # Glints where the glass would catch the sky.
        for gx in (x0 + 0.8, x1 - 1.3):
            k.face([(gx, 1.3, 18.9), (gx + 0.07, 1.3, 18.9), (gx + 0.52, 3.0, 18.9), (gx + 0.45, 3.0, 18.9)],
                   "light_sky", (0, 0, -1))
    k.box((cx, 5.1, cz), (12.6, 0.3, 10.6), "roof")
    k.box((cx, 4.93, cz), (11.6, 0.04, 9.6), "ceiling")
    k.box((cx, 0.01, cz), (11.8, 0.02, 9.8), "tile_light")
    for i in range(6):
        for j in range(5):
            if (i + j) % 2:
                k.slab((18.9 + i * 2, 0.021, 19.9 + j * 2), (1.0, 1.0), "tile_dark")
    # The door (in the scene's place), the sign over it.
    k.box((cx, 1.5, 18.93), (2.4, 3.0, 0.08), "door_wood")
    k.panel((cx, 2.0, 18.88), (1.6, 1.2), "glass_dark", "-z")
    k.box((cx, 4.5, 18.88), (6, 1, 0.1), "poster_red")
    k.strokes((cx - 2.4, 4.3, 18.82), text_strokes("CANTEEN"), "sign_white", "-z", size=0.32)
    # The serving counter along the back: a front in two tones, a white top, pans of food under
    # a glass guard on posts, a stack of trays and a till at its ends.
    k.box((cx, 0.5, 27.5), (9, 1.0, 0.9), "metal", top="plastic_white")
    k.box((cx, 0.55, 27.04), (9.02, 0.22, 0.02), "poster_green")
    k.box((cx, 0.06, 27.06), (9.02, 0.12, 0.04), "metal_dark")
    foods = ("food", "poster_green", "poster_red", "poster_yellow", "food", "poster_orange")
    for i, colour in enumerate(foods):
        x = 20.9 + i * 1.0
        k.box((x, 1.02, 27.6), (0.85, 0.06, 0.5), "metal_dark")
        k.box((x, 1.055, 27.6), (0.75, 0.02, 0.42), colour)
        k.ball((x + 0.15, 1.08, 27.55), (0.1, 0.04, 0.08), colour, segs=5, rings=2)
    for x in (20.4, 23.4, 26.6):
        k.box((x, 1.3, 27.2), (0.04, 0.55, 0.04), "chrome")
    k.box((23.5, 1.58, 27.2), (6.4, 0.03, 0.06), "chrome")
    k.panel((23.5, 1.3, 27.18), (6.3, 0.5), "glass", "-z")
    for j in range(6):
        k.box((27.7, 1.03 + j * 0.035, 27.5), (0.5, 0.025, 0.36), "tray" if j % 2 else "poster_blue")
    k.box((20.0, 1.15, 27.5), (0.45, 0.28, 0.4), "ink")
    k.box((20.0, 1.33, 27.35), (0.4, 0.12, 0.05), "light_green")
    # The menu board on the wall over the counter, and the cook's door behind.
    k.box((cx, 3.2, 28.86), (4.6, 1.5, 0.06), "wood_dark")
    k.panel((cx, 3.2, 28.82), (4.3, 1.25), "board", "-z")
    k.strokes((cx - 0.9, 3.55, 28.81), text_strokes("MENU"), "chalk_yellow", "-z", size=0.2)
    for row in range(3):
        k.panel((cx - 0.6, 3.1 - row * 0.28, 28.81), (2.4 - row * 0.4, 0.05), "chalk", "-z")
        k.panel((cx + 1.6, 3.1 - row * 0.28, 28.81), (0.5, 0.05), "chalk_yellow", "-z")
    k.box((28.9, 1.1, 28.87), (1.0, 2.2, 0.06), "door_wood")
    # Long tables, each with a bench either side, trays of lunch on them.
    for tx in (20.9, 24.0, 27.1):
        for tz in (21.6, 24.6):
            k.box((tx, 0.74, tz), (2.2, 0.06, 1.0), "plastic_white", sides="metal")
            for dx in (-0.85, 0.85):
                k.box((tx + dx, 0.36, tz), (0.08, 0.72, 0.7), "metal_dark")
            for dz in (-0.78, 0.78):
                k.box((tx, 0.44, tz + dz), (2.0, 0.05, 0.32), "chair_red")
                for dx in (-0.8, 0.8):
                    k.box((tx + dx, 0.21, tz + dz), (0.06, 0.42, 0.26), "metal_dark")
            for n, (dx, dz) in enumerate(((-0.5, -0.22), (0.45, 0.24))):
                x, z = tx + dx, tz + dz
                k.box((x, 0.785, z), (0.5, 0.03, 0.36), "tray")
                k.cylinder((x - 0.08, 0.8, z), (x - 0.08, 0.815, z), 0.12, "plastic_white", sides=8)
                k.ball((x - 0.08, 0.83, z), (0.07, 0.03, 0.07), foods[(n + int(tx)) % len(foods)], segs=5, rings=2)
                k.cylinder((x + 0.16, 0.8, z + 0.08), (x + 0.16, 0.9, z + 0.08), 0.035, "poster_blue", sides=6)
    # Lamps in the hall's ceiling, seen through the windows.
    for tx in (20.9, 24.0, 27.1):
        for tz in (22.0, 26.0):
            k.box((tx, 4.88, tz), (1.2, 0.06, 0.3), "light_white")
    return moved(k, (24, 2.5, 24))


def corridor():
    """School/Corridor: x -102.5..-97.5, z -15..15. Lockers on the left, the mural wall on the
    right with primed panels where the paintings go, class room doors, a notice board, the
    library corner at the far end (its shelf and table are models of their own). Behind the
    start, past the scene's walls, the corridor runs on to the exit doors: the play camera
    stands there as a level starts, so it looks down a corridor, not out at the sky."""
    k = Kit()
    south = -21
    k.box((-100, 0, (south + 15) / 2), (5, 0.05, 15 - south), "lino")
    for i in range(10):
        for j in range(2 * (15 - south)):
            if (i + j) % 2:
                k.slab((-102.25 + i * 0.5, 0.026, south + 0.25 + j * 0.5), (0.5, 0.5), "lino_dark")
    wall_x(k, -102.5, south, 15, 0.2, +1, lower="wall_blue", gaps=[(5, 1.3, 0, 2.3), (12.5, 1.3, 0, 2.3)])
    wall_x(k, -97.5, south, 15, 0.2, -1, lower="wall_blue", gaps=[(-12, 1.3, 0, 2.3)])
    # The exit: double doors with windows, a push bar, the green sign over them.
    wall_z(k, south, -102.5, -97.5, 0.2, +1, lower="wall_blue", gaps=[(-100, 2.2, 0, 2.4)])
    for x in (-100.55, -99.45):
        k.box((x, 1.2, south + 0.05), (1.06, 2.4, 0.06), "door_green")
        k.panel((x, 1.65, south + 0.09), (0.6, 0.8), "light_sky", "+z")
        k.box((x, 1.05, south + 0.12), (0.8, 0.06, 0.05), "metal")
    for x in (-101.15, -98.85):
        k.box((x, 1.25, south + 0.12), (0.1, 2.5, 0.08), "frame_white")
    k.box((-100, 2.48, south + 0.12), (2.4, 0.1, 0.08), "frame_white")
    k.box((-100, 2.8, south + 0.14), (0.9, 0.3, 0.06), "light_green")
    k.strokes((-99.7, 2.72, south + 0.18), text_strokes("EXIT"), "sign_white", "+z", size=0.11)
    for zc, x, facing, s in ((5, -102.45, "+x", 1), (12.5, -102.45, "+x", 1), (-12, -97.55, "-x", -1)):
        k.box((x, 1.15, zc), (0.06, 2.3, 1.3), "door_wood")
        k.panel((x + s * 0.04, 1.75, zc), (0.5, 0.45), "light_sky", facing)
        for dz in (-0.7, 0.7):
            k.box((x + s * 0.03, 1.2, zc + dz), (0.08, 2.4, 0.1), "frame_white")
        k.box((x + s * 0.03, 2.36, zc), (0.08, 0.1, 1.5), "frame_white")
        k.box((x + s * 0.06, 1.05, zc - 0.45), (0.06, 0.05, 0.16), "handle")
    # The library's end has a wall and a window; the other end stays open, where the camera
    # stands behind the player as a level starts.
    wall_z(k, 15, -102.5, -97.5, 0.2, -1, lower="wall_blue", gaps=[(-100, 2.4, 1.2, 2.8)])
    window(k, -100, 2.0, 14.9, 2.4, 1.6, "-z")
    # The lockers, door by door, where the scene's lockers stand.
    for i in range(20):
        z = -8.75 + i * 0.5
        colour = "locker_blue" if i % 2 else "locker_dark"
        k.box((-102.1, 1.0, z), (0.6, 2.0, 0.48), colour)
        k.box((-101.79, 1.0, z), (0.02, 1.9, 0.44), colour)
        for dy in (1.7, 1.6, 1.5):
            k.box((-101.775, dy, z), (0.01, 0.03, 0.3), "metal_dark")
        k.box((-101.77, 1.05, z + 0.15), (0.02, 0.12, 0.03), "handle")
    k.box((-102.1, 2.02, -4), (0.62, 0.04, 10.0), "metal_dark")
    # The mural wall: three primed panels with pencil lines, where the paintings go.
    for z in (-8, -1, 6):
        k.box((-97.59, 1.6, z), (0.02, 1.5, 2.1), "wood_light")
        k.panel((-97.605, 1.6, z), (2.0, 1.4), "canvas", "-x")
        for dy, w in ((0.3, 1.2), (0.0, 1.6), (-0.35, 0.9)):
            k.panel((-97.607, 1.6 + dy, z), (w, 0.02), "ink", "-x")
    k.strokes((-97.6, 2.7, -3.6), text_strokes("ART"), "poster_purple", "-x", size=0.2)
    # A notice board by the far doors.
    k.box((-102.38, 1.7, -9.8), (0.04, 1.0, 1.5), "wood")
    k.panel((-102.355, 1.7, -9.8), (1.4, 0.9), "sand", "+x")
    for dz, dy, c in ((-0.4, 0.15, "paper"), (0.1, 0.2, "poster_yellow"), (0.45, -0.1, "poster_blue"), (-0.2, -0.2, "paper")):
        k.panel((-102.35, 1.7 + dy, -9.8 + dz), (0.35, 0.4), c, "+x")
    # The library corner: a sign, a rug under the table, a shelf on the left wall.
    k.box((-100, 3.1, 14.88), (2.6, 0.5, 0.06), "sign_blue")
    k.strokes((-101.0, 3.0, 14.84), text_strokes("LIBRARY"), "sign_white", "-z", size=0.17)
    k.slab((-100, 0.03, 9.5), (2.6, 3.2), "poster_red")
    k.slab((-100, 0.031, 9.5), (2.2, 2.8), "wood_light")
    shelf(k, -102.1, 9.0, 2.4, "+x")
    for z in (-6, 0, 8):
        plant(k, -98.0 if z != 8 else -102.0, z + 3.4 if z != 8 else 14.3, 0.8)
    return k


def shelf(k, x, z, width, facing, height=2.4):
    """A bookshelf against a wall at `x`, facing `facing`, full of books."""
    s = 1 if facing == "+x" else -1
    k.box((x, height / 2, z), (0.6, height, width), "wood", sides="wood_dark")
    colours = ["book_red", "book_blue", "book_green", "book_yellow", "book_brown", "book_teal"]
    n = 0
    for row in range(4):
        y = 0.12 + row * (height - 0.2) / 4
        k.box((x + s * 0.02, y, z), (0.56, 0.04, width - 0.06), "wood_dark")
        zz = z - width / 2 + 0.08
        while zz < z + width / 2 - 0.12:
            w = 0.06 + (n * 7 % 5) * 0.015
            h = 0.3 + (n * 3 % 4) * 0.04
            k.box((x + s * 0.05, y + 0.02 + h / 2, zz + w / 2), (0.44, h, w), colours[n % 6])
            zz += w + 0.008
            n += 1


def library_shelf():
    """School/Corridor/Bookshelf: against the right wall at the corridor's end."""
    k = Kit()
    shelf(k, -97.9, 10, 4, "-x")
    return moved(k, (-97.9, 1.2, 10))


def library_table():
    """School/Corridor/StudyTable: a reading table with books, a lamp and two chairs."""
    k = Kit()
    k.box((-100, 0.76, 9), (1.6, 0.06, 1.0), "wood_light", sides="wood")
    for dx in (-0.72, 0.72):
        for dz in (-0.42, 0.42):
            k.box((-100 + dx, 0.37, 9 + dz), (0.06, 0.74, 0.06), "wood_dark")
    k.box((-100.4, 0.82, 9.1), (0.3, 0.06, 0.4), "book_green", yaw=15)
    k.box((-100.38, 0.87, 9.1), (0.28, 0.05, 0.38), "book_yellow", yaw=-10)
    k.box((-99.6, 0.8, 8.85), (0.42, 0.02, 0.3), "paper", yaw=8)
    k.cylinder((-99.4, 0.79, 9.3), (-99.4, 1.15, 9.3), 0.02, "metal_dark", sides=5)
    k.cylinder((-99.4, 1.1, 9.3), (-99.4, 1.25, 9.3), 0.12, "poster_green", rb=0.06, sides=8)
    k.box((-99.4, 1.1, 9.3), (0.12, 0.01, 0.12), "light_yellow")
    chair(k, -100, 8.45, "chair_red")
    chair(k, -100, 9.55, "chair_red", yaw=180)
    return moved(k, (-100, 0.4, 9))


def bus_stop():
    """Levels/L11_Bus/BusStopSign: the stop's pole and round sign (its shelter is the street's)."""
    k = Kit()
    k.cylinder((0, -1.25, 0), (0, 1.1, 0), 0.05, "metal", sides=6)
    k.cylinder((0, 0.95, -0.04), (0, 0.95, 0.04), 0.3, "sign_blue", sides=14, cap_colour="sign_blue")
    k.cylinder((0, 0.95, -0.045), (0, 0.95, 0.045), 0.24, "sign_white", sides=14, caps=True)
    k.strokes((-0.16, 0.88, -0.05), text_strokes("BUS"), "sign_blue", "-z", size=0.09)
    k.strokes((0.16, 0.88, 0.05), text_strokes("BUS"), "sign_blue", "+z", size=0.09)
    k.box((0, 0.2, 0.0), (0.3, 0.4, 0.04), "plastic_white")  # the timetable
    return k


def bus():
    """Levels/L11_Bus/SchoolBus: a yellow school bus along x (it drives toward +x), 7 long; its
    object stands at its middle, 1.6 up; the wheels are models of their own."""
    k = Kit()
    k.box((0, -0.35, 0), (7, 1.3, 2.9), "bus_yellow")
    k.box((-0.3, 0.8, 0), (6.4, 1.0, 2.85), "bus_yellow")
    k.box((-0.3, 1.33, 0), (6.3, 0.06, 2.7), "plastic_white")  # the roof
    k.box((3.2, -0.05, 0), (0.6, 0.7, 2.8), "bus_yellow")  # the bonnet
    for side, facing in ((1.43, "+z"), (-1.43, "-z")):
        for i in range(6):
            k.panel((-3.0 + i * 0.95, 0.8, side), (0.8, 0.65), "glass_dark", facing)
        out = 1 if facing == "+z" else -1
        k.box((0, 0.22, out * 1.465), (7.0, 0.1, 0.02), "ink")
        k.box((0, -0.5, out * 1.465), (7.0, 0.1, 0.02), "ink")
        k.strokes((-2.4 * out, -0.3, out * 1.48), text_strokes("SCHOOL BUS"), "ink", facing, size=0.16)
    k.panel((2.91, 0.85, 0), (2.5, 0.75), "glass_dark", "+x")  # the windscreen
    k.panel((-3.51, 0.8, 0), (2.2, 0.6), "glass_dark", "-x")
    k.box((3.52, -0.6, 0), (0.08, 0.25, 2.9), "ink")  # bumpers
    k.box((-3.52, -0.6, 0), (0.08, 0.25, 2.9), "ink")
    for z in (-1.0, 1.0):
        k.box((3.53, -0.2, z), (0.04, 0.18, 0.35), "light_white")
        k.box((-3.53, -0.2, z), (0.04, 0.18, 0.3), "light_red")
    k.box((3.0, 0.1, 1.48), (0.05, 0.25, 0.4), "poster_red")  # the stop sign arm
    return k


def wheel():
    """A wheel of the bus, its axle along z: tyre, rim and hub, and spokes so a turn shows."""
    k = Kit()
    k.cylinder((0, 0, -0.15), (0, 0, 0.15), 0.5, "tyre", sides=14)
    for z, s in ((-0.155, -1), (0.155, 1)):
        k.cylinder((0, 0, z), (0, 0, z + s * 0.01), 0.3, "chrome", sides=12)
        for a in range(5):
            ang = a * 2 * math.pi / 5
            k.box((0.15 * math.cos(ang), 0.15 * math.sin(ang), z + s * 0.015), (0.3, 0.05, 0.01), "metal_dark",
                  yaw=0)
            last = len(k.verts) - 24
            c, sn = math.cos(ang), math.sin(ang)
            cx, cy = 0.15 * c, 0.15 * sn
            k.verts[last:] = [((x - cx) * c - (y - cy) * sn + cx, (x - cx) * sn + (y - cy) * c + cy, zz)
                              for x, y, zz in k.verts[last:]]
        k.cylinder((0, 0, z), (0, 0, z + s * 0.03), 0.08, "metal_dark", sides=8)
    return k


def stage():
    """Levels/L12_Assembly/Stage/Platform: the school fair's stage, 8 by 3, its top 0.8 up, with
    steps, speakers, a drum kit and a microphone; bunting along its front."""
    k = Kit()
    k.box((0, 0, 0), (8, 0.8, 3), "wood", top="wood_light")
    k.box((0, -0.1, -1.52), (8.02, 0.6, 0.04), "poster_red")  # the skirt
    for i, h in enumerate((0.27, 0.54)):
        k.box((4.4 - i * 0.0, -0.4 + h / 2, -1.0 + i * 0.35), (0.8, h, 0.35), "wood_dark")
    for x in (-3.6, 3.6):
        k.box((x, 0.95, 1.0), (0.6, 1.1, 0.5), "ink")
        for y in (0.75, 1.2):
            k.cylinder((x, y, 0.74), (x, y, 0.72), 0.16, "metal_dark", sides=10)
    # Drums by the drummer, a microphone by the singer.
    for dx, r in ((-2.4, 0.3), (-1.7, 0.22), (-2.0, 0.18)):
        k.cylinder((dx, 0.4, 0.2), (dx, 0.4 + r * 1.3, 0.2), r, "poster_blue", sides=10, cap_colour="plastic_white")
    k.cylinder((1.5, 0.4, -0.7), (1.5, 1.85, -0.7), 0.02, "metal_dark", sides=5)
    k.ball((1.5, 1.9, -0.7), (0.05, 0.06, 0.05), "ink", segs=6, rings=3)
    # Bunting on a line over the front edge.
    for i in range(16):
        x = -3.75 + i * 0.5
        colour = ("poster_red", "poster_yellow", "poster_blue", "poster_green")[i % 4]
        k.face([(x - 0.2, 1.9, -1.45), (x + 0.2, 1.9, -1.45), (x, 1.6, -1.45)], colour, (0, 0, -1))
    k.cylinder((-4, 1.9, -1.45), (4, 1.9, -1.45), 0.01, "ink", sides=3, caps=False)
    for x in (-4, 4):
        k.cylinder((x, 0.4, -1.45), (x, 1.95, -1.45), 0.03, "metal_dark", sides=5)
    return k


def door_leaf():
    """A sliding door's glass leaf, 1.2 by 2.8, in a metal frame with a handle bar."""
    k = Kit()
    k.panel((0, 0, 0), (1.1, 2.7), "glass", "-z")
    k.panel((0, 0, 0.001), (1.1, 2.7), "glass", "+z")
    for x in (-0.57, 0.57):
        k.box((x, 0, 0), (0.06, 2.8, 0.1), "metal")
    for y in (-1.37, 1.37, -0.4):
        k.box((0, y, 0), (1.2, 0.06, 0.1), "metal")
    k.box((0, 0.0, -0.07), (0.7, 0.04, 0.04), "chrome")
    return k


def race_flag():
    """A race waypoint (the object stands 1 up): a glowing ring on the grass, a white post and
    an orange pennant."""
    k = Kit()
    for i in range(24):
        a0, a1 = 2 * math.pi * i / 24, 2 * math.pi * (i + 1) / 24
        r0, r1 = 1.15, 1.3
        k.face([(r0 * math.cos(a0), -0.96, r0 * math.sin(a0)), (r1 * math.cos(a0), -0.96, r1 * math.sin(a0)),
                (r1 * math.cos(a1), -0.96, r1 * math.sin(a1)), (r0 * math.cos(a1), -0.96, r0 * math.sin(a1))],
               "light_orange", (0, 1, 0))
    k.cylinder((0, -1.0, 0), (0, 2.0, 0), 0.05, "post_white", sides=6)
    k.ball((0, 2.02, 0), (0.07, 0.07, 0.07), "gold", segs=6, rings=3)
    k.face([(0.05, 1.95, 0), (0.75, 1.7, 0), (0.05, 1.45, 0)], "flag_orange", (0, 0, -1))
    k.face([(0.05, 1.95, 0.005), (0.75, 1.7, 0.005), (0.05, 1.45, 0.005)], "flag_orange", (0, 0, 1))
    return k


def start_line():
    """Levels/L16_SportsDay/Course/StartLine: the white line, lane marks and START painted on."""
    k = Kit()
    k.slab((0, 0.0, 0), (5, 0.15), "road_white")
    for x in (-2.5, -1.25, 0, 1.25, 2.5):
        k.slab((x, 0.0005, -0.35), (0.08, 0.6), "road_white")
    k.strokes((-1.6, 0.001, -0.55), [((x0, y0), (x1, y1)) for (x0, y0), (x1, y1) in text_strokes("START")],
              "road_white", "+y", size=0.3)
    return k


def finish_line():
    """Levels/L16_SportsDay/Course/FinishLine (its object stands 1 up): a chequered strip, two
    red posts and the FINISH banner between them."""
    k = Kit()
    for i in range(20):
        for j in range(2):
            k.slab((-2.85 + i * 0.3, -0.97, -0.15 + j * 0.3), (0.3, 0.3), "plastic_white" if (i + j) % 2 else "ink")
    for x in (-3.1, 3.1):
        k.cylinder((x, -1, 0), (x, 2.3, 0), 0.08, "rope_red", sides=8)
    k.box((0, 2.0, 0), (6.3, 0.6, 0.06), "rope_red")
    k.strokes((-1.9, 1.88, -0.035), text_strokes("FINISH"), "sign_white", "-z", size=0.2)
    k.strokes((1.9, 1.88, 0.035), text_strokes("FINISH"), "sign_white", "+z", size=0.2)
    return k


def rounded_path(points, radius, step=0.5):
    """A path through `points` (x, z) with each corner rounded to an arc of `radius`, sampled
    about every `step` metres."""
    out = [points[0]]
    for i in range(1, len(points) - 1):
        p0, p1, p2 = points[i - 1], points[i], points[i + 1]
        a = (p0[0] - p1[0], p0[1] - p1[1])
        b = (p2[0] - p1[0], p2[1] - p1[1])
        la, lb = math.hypot(*a), math.hypot(*b)
        a, b = (a[0] / la, a[1] / la), (b[0] / lb, b[1] / lb)
        half = math.acos(max(-1.0, min(1.0, a[0] * b[0] + a[1] * b[1]))) / 2
        if half > math.pi / 2 - 1e-6:  # no corner: the path goes straight on
            out.append(p1)
            continue
        d = min(radius / math.tan(half), la / 2, lb / 2)
        r = d * math.tan(half)
        t0 = (p1[0] + a[0] * d, p1[1] + a[1] * d)
        t1 = (p1[0] + b[0] * d, p1[1] + b[1] * d)
        bis = (a[0] + b[0], a[1] + b[1])
        lbis = math.hypot(*bis)
        c = (p1[0] + bis[0] / lbis * r / math.sin(half), p1[1] + bis[1] / lbis * r / math.sin(half))
        out.append(t0)
        s0 = math.atan2(t0[1] - c[1], t0[0] - c[0])
        s1 = math.atan2(t1[1] - c[1], t1[0] - c[0])
        sweep = (s1 - s0 + math.pi) % (2 * math.pi) - math.pi
        n = max(2, int(abs(sweep) * r / step))
        out += [(c[0] + r * math.cos(s0 + sweep * k / n), c[1] + r * math.sin(s0 + sweep * k / n)) for k in range(1, n + 1)]
    out.append(points[-1])
    # Even steps along the straights too, so the lane lines bend where the path does.
    even = [out[0]]
    for q in out[1:]:
        p = even[-1]
        n = max(1, int(math.hypot(q[0] - p[0], q[1] - p[1]) / step))
        even += [(p[0] + (q[0] - p[0]) * k / n, p[1] + (q[1] - p[1]) * k / n) for k in range(1, n + 1)]
    return even


def strip(k, path, left, right, y, colour):
    """A band along `path` between the offsets `left` and `right` (metres to the path's left)."""
    def side(i, off):
        p = path[i]
        q0, q1 = path[max(i - 1, 0)], path[min(i + 1, len(path) - 1)]
        dx, dz = q1[0] - q0[0], q1[1] - q0[1]
        n = math.hypot(dx, dz) or 1
        return (p[0] - dz / n * off, y, p[1] + dx / n * off)
    for i in range(len(path) - 1):
        k.face([side(i, left), side(i + 1, left), side(i + 1, right), side(i, right)], colour, (0, 1, 0))


def sports_track():
    """Levels/L16_SportsDay/Track: sports day's running track painted on the yard, three lanes
    from the start line round the three flags to the finish, white lines between the lanes,
    their numbers behind the start and arrows along the way."""
    k = Kit()
    route = [(-10, -28.2), (-10, -26.2), (-12, -19), (0, -10), (12, -16), (12, -26), (12, -28.4)]
    path = rounded_path(route, 3.2)
    lane, lanes = 1.25, 3
    half = lane * lanes / 2
    strip(k, path, -half - 0.08, half + 0.08, 0.026, "track_red")
    for j in range(lanes + 1):
        off = -half + j * lane
        strip(k, path, off - 0.035, off + 0.035, 0.028, "road_white")
    # The lanes' numbers behind the start line, read by the runners (who face +z there).
    for j in range(lanes):
        x = -10 + half - (j + 0.5) * lane
        k.strokes((x - 0.16, 0.029, -27.9), text_strokes(str(j + 1)), "road_white", "+y", size=0.32)
    # Arrows down the middle lane, pointing the way.
    for i in range(12, len(path) - 12, 22):
        p, q = path[i], path[i + 1]
        dx, dz = q[0] - p[0], q[1] - p[1]
        n = math.hypot(dx, dz) or 1
        fx, fz, sx, sz = dx / n, dz / n, -dz / n, dx / n
        tip = (p[0] + fx * 0.45, 0.029, p[1] + fz * 0.45)
        k.face([(p[0] - sx * 0.35 - fx * 0.2, 0.029, p[1] - sz * 0.35 - fz * 0.2), tip,
                (p[0] + sx * 0.35 - fx * 0.2, 0.029, p[1] + sz * 0.35 - fz * 0.2)], "road_white", (0, 1, 0))
    return moved(k, (0, 0, -19))


def ring():
    """Levels/L17_Rematch/Ring: a boxing ring on the ground behind the gym, 8 by 8 round
    (-3, -21): the blue canvas, corner posts, three ropes a side, stools in two corners."""
    k = Kit()
    cx, cz = -3, -21
    k.box((cx, 0.025, cz), (8.4, 0.05, 8.4), "mat_edge")
    k.box((cx, 0.03, cz), (8, 0.05, 8), "mat_blue")
    k.slab((cx, 0.056, cz), (1.6, 1.6), "mat_edge", yaw=45)
    k.slab((cx, 0.057, cz), (1.4, 1.4), "mat_blue", yaw=45)
    corners = [(cx - 4, cz - 4, "rope_red"), (cx + 4, cz - 4, "post_white"), (cx + 4, cz + 4, "sign_blue"), (cx - 4, cz + 4, "post_white")]
    for x, z, c in corners:
        k.cylinder((x, 0, z), (x, 1.4, z), 0.08, c, sides=8)
        for y in (0.5, 0.8, 1.1):
            k.box((x, y, z), (0.2, 0.1, 0.2), "ink")
    for i in range(4):
        x0, z0, _ = corners[i]
        x1, z1, _ = corners[(i + 1) % 4]
        for y, c in ((0.5, "rope_red"), (0.8, "post_white"), (1.1, "rope_red")):
            k.cylinder((x0, y, z0), (x1, y, z1), 0.035, c, sides=5, caps=False)
    for x, z in ((cx - 4.6, cz - 4.6), (cx + 4.6, cz + 4.6)):
        k.cylinder((x, 0, z), (x, 0.5, z), 0.2, "wood_dark", sides=8)
    return moved(k, (0, 0, 0))


def guide_arrow():
    """The race's guide arrow over the player's head, pointing +z: a glowing yellow arrow."""
    k = Kit()
    k.box((0, 0, -0.15), (0.2, 0.08, 0.8), "light_yellow")
    k.face([(-0.4, 0.04, 0.25), (0.4, 0.04, 0.25), (0, 0.04, 0.85)], "light_yellow", (0, 1, 0))
    k.face([(-0.4, -0.04, 0.25), (0.4, -0.04, 0.25), (0, -0.04, 0.85)], "light_orange", (0, -1, 0))
    for (a, b) in (((-0.4, 0.25), (0.4, 0.25)), ((0.4, 0.25), (0, 0.85)), ((0, 0.85), (-0.4, 0.25))):
        k.face([(a[0], -0.04, a[1]), (b[0], -0.04, b[1]), (b[0], 0.04, b[1]), (a[0], 0.04, a[1])], "light_orange",
               ((a[0] + b[0]) / 2, 0, (a[1] + b[1]) / 2 - 0.45))
    return k


def merged(k, other, origin, yaw=0.0):
    """`other`'s faces added to `k`, turned `yaw` degrees about y and moved to `origin`."""
    a = math.radians(yaw)
    ca, sa = math.cos(a), math.sin(a)
    base = len(k.verts)
    k.verts += [(round(origin[0] + x * ca + z * sa, 4), round(origin[1] + y, 4), round(origin[2] - x * sa + z * ca, 4))
                for x, y, z in other.verts]
    k.faces += [tuple(i + base for i in f) for f in other.faces]
    k.colours += other.colours


def menu_backdrop():
    """Menu/Backdrop: what the menu and the level selection stand in front of: the school's
    front in the morning sun, its sign, a flag on its pole, trees, a bench and the yellow bus
    waiting on the drive. The menu camera's view is narrowest on a 4:3 tablet: the bus stands
    wholly inside it, so no screen shape cuts it, and the wider shapes show more trees."""
    k = Kit()
    k.box((0, -0.03, 4), (68, 0.06, 52), "grass")
    k.slab((0, 0.002, -2), (3.0, 16), "paving")
    k.slab((0, 0.003, 4.5), (10, 2.6), "paving")
    # The drive where the bus waits, off the path to the left.
    k.slab((-5.2, 0.0025, 2.6), (7.6, 4.2), "asphalt", yaw=62)
    # The front: brick, two rows of windows, the door, a canopy, the sign on top.
    k.box((0, 3, 8), (16, 6, 4), "brick")
    k.box((0, 6.2, 8), (16.6, 0.4, 4.6), "roof")
    k.box((0, 0.3, 5.95), (16.2, 0.6, 0.12), "stone")
    k.box((0, 3.05, 5.95), (16.2, 0.14, 0.12), "stone")
    for row, yc in enumerate((1.7, 4.4)):
        for i in range(6):
            x = -6.5 + i * 2.6
            if row == 0 and abs(x) < 2:
                continue
            k.box((x, yc, 5.94), (1.6, 1.5, 0.08), "frame_white")
            k.panel((x, yc, 5.89), (1.4, 1.3), "glass", "-z")
            k.box((x, yc, 5.87), (0.05, 1.3, 0.03), "frame_white")
            k.box((x, yc + 0.15, 5.87), (1.4, 0.05, 0.03), "frame_white")
    for x in (-0.52, 0.52):
        k.box((x, 1.5, 5.9), (1.0, 3.0, 0.1), "door_green")
        k.panel((x, 1.95, 5.84), (0.6, 1.2), "glass_dark", "-z")
    k.box((0, 3.35, 5.1), (3.4, 0.15, 1.8), "plastic_white")
    for x in (-1.55, 1.55):
        k.box((x, 1.65, 4.3), (0.12, 3.3, 0.12), "plastic_white")
    # The sign's board only: the menu's title stands over it.
    k.box((0, 5.4, 5.9), (6.4, 0.9, 0.1), "sign_blue")
    # The flag on its pole, on the right of the path (the bus is on the left).
    fx, fz = 5.4, 4.0
    k.cylinder((fx, 0, fz), (fx, 5.0, fz), 0.06, "post_white", sides=6)
    k.ball((fx, 5.05, fz), (0.09, 0.09, 0.09), "gold", segs=6, rings=3)
    for j in range(6):  # a flag caught by the wind, in strips
        x0 = fx + 0.06 + j * 0.28
        wave = 0.08 * math.sin(j * 1.1)
        k.panel((x0 + 0.14, 4.55, fz + wave), (0.28, 0.8), "poster_blue" if j < 2 else "poster_yellow", "-z")
    # Trees and bushes round it; the wider screens see the outer ones.
    for x, z, h in ((-11, 7, 5.5), (11, 7.5, 6), (-15, 2, 5), (15, 1, 5), (-12.5, -3.5, 4.2), (13, -4, 4.5),
                    (-19, 9, 6), (19.5, 9.5, 5.5), (-21, -1, 5), (21, 0, 5.2), (-26, 12, 6), (26, 12, 6)):
        tree(k, x, z, h=h, r=1.7)
    for x in (-7.5, -3.5, 3.5, 7.5):
        k.ball((x, 0.4, 5.6), (0.9, 0.5, 0.45), "hedge", segs=7, rings=4)
    bench(k, 6.8, 0.6, yaw=180, length=2.2)
    # Flower beds either side of the path.
    flowers = ("poster_red", "poster_yellow", "paint_pink", "plastic_white")
    for bx, bz in ((-2.6, 0.5), (2.6, 0.5)):
        k.box((bx, 0.08, bz), (1.4, 0.16, 2.4), "wood_dark", top="sand")
        for n in range(8):
            fx, fz = bx - 0.45 + (n % 3) * 0.45, bz - 0.9 + (n // 3) * 0.9
            k.ball((fx, 0.3, fz), (0.16, 0.14, 0.16), "leaf", segs=5, rings=3)
            k.ball((fx + 0.05, 0.42, fz), (0.08, 0.06, 0.08), flowers[(n + int(bx)) % 4], segs=5, rings=2)
    # The school bus, the street's own model, its front toward the path.
    at, turn = (-5.4, 1.6, 2.8), 62
    merged(k, bus(), at, turn)
    for wx, wz in ((2.5, 1.5), (2.5, -1.5), (-2.5, 1.5), (-2.5, -1.5)):
        a = math.radians(turn)
        merged(k, wheel(), (at[0] + wx * math.cos(a) + wz * math.sin(a), at[1] - 1.1,
                            at[2] - wx * math.sin(a) + wz * math.cos(a)), turn)
    return k


PLACES = {
    "classroom": classroom,
    "ground": ground,
    "ground_trees_north": ground_trees("north"),
    "ground_trees_west": ground_trees("west"),
    "ground_trees_east": ground_trees("east"),
    "ground_trees_inner": ground_trees("inner"),
    "ground_hedges": ground_trees("hedges"),
    "yard": yard,
    "bench": bench_place,
    "tree": tree_place,
    "fence": fence,
    "street": street,
    "school": school,
    "canteen": canteen,
    "corridor": corridor,
    "library_shelf": library_shelf,
    "library_table": library_table,
    "bus_stop": bus_stop,
    "bus": bus,
    "wheel": wheel,
    "stage": stage,
    "door_leaf": door_leaf,
    "race_flag": race_flag,
    "start_line": start_line,
    "finish_line": finish_line,
    "sports_track": sports_track,
    "ring": ring,
    "guide_arrow": guide_arrow,
    "menu_backdrop": menu_backdrop,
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
