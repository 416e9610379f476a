# The things to find and use: homework sheets and library books that float and glow, the coins a
# beaten bully drops, the rings of the action spots with each action's icon over them, the
# marker of a trigger zone and the sun. One mesh each, in its scene object's own frame (the
# object's pivot is the mesh's origin), on the scenery palette; the window makes them bob, spin
# and glow.
#   blender -b --factory-startup --python content/tools/art/things.py -- OUT_FOLDER
# writes OUT_FOLDER/things.glb.
import math
import os
import sys

import bpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scenery_blender  # noqa: E402
from scenery import Kit, text_strokes  # noqa: E402

MAX_TRIANGLES = 1500  # each: a thing is small


def tilted(pitch, roll=0.0):
    """Points of the kit's faces from `start` on turned `pitch` degrees about x, then `roll`
    about z (a sheet caught in the air)."""
    p, r = math.radians(pitch), math.radians(roll)

    def turn(v):
        x, y, z = v
        y, z = y * math.cos(p) - z * math.sin(p), y * math.sin(p) + z * math.cos(p)
        x, y = x * math.cos(r) - y * math.sin(r), x * math.sin(r) + y * math.cos(r)
        return (x, y, z)

    return turn


def transform_from(k, start, fn):
    k.verts[start:] = [tuple(round(c, 4) for c in fn(v)) for v in k.verts[start:]]


def sheet():
    """Two sheets of homework, fanned and tipped toward the camera, lines of writing on each."""
    k = Kit()
    for n, (dx, yaw, colour) in enumerate(((-0.03, -8, "paper"), (0.04, 10, "paper"))):
        start = len(k.verts)
        k.box((dx, n * 0.012, 0), (0.34, 0.008, 0.44), colour, yaw=yaw)
        for line in range(6):
            z = -0.15 + line * 0.055
            k.box((dx - 0.02 + (line % 2) * 0.02, n * 0.012 + 0.006, z), (0.22 - (line % 3) * 0.04, 0.002, 0.014),
                  "ink", yaw=yaw)
        k.box((dx + 0.1, n * 0.012 + 0.006, -0.18), (0.06, 0.002, 0.06), "poster_red", yaw=yaw)  # a mark
        transform_from(k, start, tilted(-40, 12 - n * 20))
    return k


def book():
    """A library book, tipped on its corner."""
    k = Kit()
    k.box((0, 0, 0), (0.36, 0.08, 0.46), "book_red", sides="paper")
    k.box((-0.175, 0, 0), (0.02, 0.085, 0.465), "book_red")  # the spine
    k.box((0.02, 0.041, 0.08), (0.2, 0.002, 0.12), "poster_yellow")  # a label on the cover
    transform_from(k, 0, tilted(-35, 20))
    return k


def coin():
    """A gold coin standing on its edge, a star on each face (it spins about its upright axis)."""
    k = Kit()
    k.cylinder((0, 0, -0.03), (0, 0, 0.03), 0.2, "gold_dark", sides=14, cap_colour="gold")
    for s in (-1, 1):
        z = s * 0.032
        for a in range(5):
            ang = math.pi / 2 + a * 2 * math.pi / 5
            tip = (0.11 * math.cos(ang), 0.11 * math.sin(ang), z)
            k.face([(0, 0, z), (0.045 * math.cos(ang - 0.63), 0.045 * math.sin(ang - 0.63), z), tip], "light_gold", (0, 0, s))
            k.face([(0, 0, z), tip, (0.045 * math.cos(ang + 0.63), 0.045 * math.sin(ang + 0.63), z)], "light_gold", (0, 0, s))
    return k


def ring(k, y, r, width, colour, sides=24):
    """A flat ring on the floor at height `y`."""
    for i in range(sides):
        a0, a1 = 2 * math.pi * i / sides, 2 * math.pi * (i + 1) / sides
        pts = [(r * math.cos(a0), y, r * math.sin(a0)), ((r - width) * math.cos(a0), y, (r - width) * math.sin(a0)),
               ((r - width) * math.cos(a1), y, (r - width) * math.sin(a1)), (r * math.cos(a1), y, r * math.sin(a1))]
        k.face(pts, colour, (0, 1, 0))


# An action spot's object stands 1 m above the floor; its shape is a mat on the floor 1.6 across.
FLOOR = -0.96
ICON_AT = 0.75


def spot(icon, colour="light_cyan"):
    def build():
        k = Kit()
        ring(k, FLOOR, 0.78, 0.12, colour)
        ring(k, FLOOR + 0.005, 0.55, 0.05, colour, sides=20)
        for a in range(4):  # four arrows pointing in
            ang = a * math.pi / 2 + math.pi / 4
            c, s = math.cos(ang), math.sin(ang)
            k.face([(0.5 * c - 0.08 * s, FLOOR + 0.006, 0.5 * s + 0.08 * c), (0.36 * c, FLOOR + 0.006, 0.36 * s),
                    (0.5 * c + 0.08 * s, FLOOR + 0.006, 0.5 * s - 0.08 * c)], colour, (0, 1, 0))
        # The icon over the ring, on a round badge seen from every side.
        k.cylinder((0, ICON_AT, -0.012), (0, ICON_AT, 0.012), 0.3, "plastic_white", sides=16, cap_colour="light_white")
        icon(k, ICON_AT)
        return k
    return build


def icon_talk(k, y):
    k.ball((0, y + 0.02, 0), (0.2, 0.14, 0.07), "light_blue", segs=10, rings=5)
    k.face([(-0.08, y - 0.08, 0.05), (-0.16, y - 0.2, 0.05), (-0.01, y - 0.1, 0.05)], "light_blue", (0, 0, 1))
    k.face([(-0.08, y - 0.08, -0.05), (-0.16, y - 0.2, -0.05), (-0.01, y - 0.1, -0.05)], "light_blue", (0, 0, -1))
    for dx in (-0.09, 0, 0.09):
        k.box((dx, y + 0.02, 0), (0.05, 0.05, 0.16), "light_white")


def icon_sad(k, y):
    k.ball((0, y + 0.05, 0), (0.2, 0.11, 0.08), "sign_blue", segs=10, rings=4)
    for dx in (-0.1, 0, 0.1):
        k.ball((dx, y - 0.14 + abs(dx) * 0.3, 0), (0.03, 0.05, 0.03), "light_blue", segs=5, rings=3)


def icon_idle(k, y):
    """Zzz: three letters, smaller as they rise."""
    for dx, dy, size in ((-0.16, -0.14, 0.14), (0.0, -0.02, 0.1), (0.12, 0.1, 0.07)):
        for facing, z in (("-z", -0.035), ("+z", 0.035)):
            k.strokes((dx, y + dy, z), text_strokes("Z"), "light_yellow", facing, size=size)


def icon_clean(k, y):
    k.cylinder((-0.14, y + 0.18, 0), (0.08, y - 0.08, 0), 0.035, "wood_dark", sides=6)
    k.cylinder((0.08, y - 0.08, 0), (0.16, y - 0.2, 0), 0.05, "light_orange", rb=0.1, sides=8)


def icon_paint(k, y):
    k.ball((0, y, 0), (0.2, 0.15, 0.05), "wood_light", segs=10, rings=3)
    for (dx, dy), c in zip(((-0.1, 0.05), (0, 0.09), (0.1, 0.05), (-0.06, -0.06)),
                           ("light_red", "light_yellow", "light_blue", "light_green")):
        k.cylinder((dx, y + dy, -0.065), (dx, y + dy, 0.065), 0.035, c, sides=6)
    k.cylinder((0.05, y - 0.05, 0), (0.24, y - 0.22, 0), 0.03, "wood_dark", sides=5)


def icon_race(k, y):
    k.cylinder((-0.12, y - 0.22, 0), (-0.12, y + 0.22, 0), 0.03, "metal_dark", sides=5)
    for i in range(3):
        for j in range(2):
            k.box((-0.06 + i * 0.09, y + 0.16 - j * 0.09, 0), (0.09, 0.09, 0.1),
                  "light_white" if (i + j) % 2 == 0 else "ink")


def icon_fight(k, y):
    k.ball((0, y + 0.02, 0), (0.14, 0.12, 0.1), "light_red", segs=8, rings=4)
    k.ball((-0.12, y - 0.02, 0.02), (0.06, 0.07, 0.06), "light_red", segs=6, rings=3)
    k.box((0.02, y - 0.14, 0), (0.16, 0.08, 0.12), "poster_red")


def zone_marker():
    """A glowing outline on the floor and short corner posts, in a unit box (the window fits it
    to the zone's size): where walking in does something."""
    k = Kit()
    y = -0.5
    for (x0, z0, x1, z1) in ((-0.5, -0.5, 0.5, -0.44), (-0.5, 0.44, 0.5, 0.5), (-0.5, -0.44, -0.44, 0.44), (0.44, -0.44, 0.5, 0.44)):
        k.face([(x0, y + 0.01, z0), (x0, y + 0.01, z1), (x1, y + 0.01, z1), (x1, y + 0.01, z0)], "light_green", (0, 1, 0))
    for x in (-0.47, 0.47):
        for z in (-0.47, 0.47):
            k.box((x, y + 0.15, z), (0.04, 0.3, 0.04), "light_green")
    k.box((0, y + 0.005, 0), (0.3, 0.006, 0.3), "light_white", yaw=45)  # a diamond in the middle
    return k


def sun():
    k = Kit()
    k.ball((0, 0, 0), (2, 2, 2), "sun", segs=12, rings=8)
    return k


def painting(kind):
    """A finished mural panel (the object stands at its middle, on the right-hand wall, facing
    -x): 2 wide, 1.4 high, in bright paint."""
    def build():
        k = Kit()
        k.box((0, 0, 0), (0.05, 1.4, 2.0), "canvas")
        x = -0.03
        sky, ground = {"sun": ("paint_blue", "paint_green"), "sea": ("paint_yellow", "paint_blue"),
                       "city": ("paint_pink", "paint_purple")}[kind]
        k.panel((x, 0.3, 0), (1.96, 0.76), sky, "-x")
        k.panel((x, -0.4, 0), (1.96, 0.56), ground, "-x")
        if kind == "sun":
            for i in range(10):
                a0, a1 = 2 * math.pi * i / 10, 2 * math.pi * (i + 1) / 10
                k.face([(x - 0.005, 0.35, 0.5), (x - 0.005, 0.35 + 0.25 * math.sin(a0), 0.5 + 0.25 * math.cos(a0)),
                        (x - 0.005, 0.35 + 0.25 * math.sin(a1), 0.5 + 0.25 * math.cos(a1))], "paint_yellow", (-1, 0, 0))
            for dz in (-0.6, -0.2):  # two trees
                k.panel((x - 0.005, -0.2, dz), (0.08, 0.5), "wood_dark", "-x")
                k.panel((x - 0.006, 0.1, dz), (0.35, 0.3), "paint_green", "-x")
        elif kind == "sea":
            for i in range(5):
                k.panel((x - 0.005, -0.3 + (i % 2) * 0.1, -0.8 + i * 0.4), (0.3, 0.05), "plastic_white", "-x")
            k.face([(x - 0.006, -0.05, -0.3), (x - 0.006, 0.5, 0.0), (x - 0.006, -0.05, 0.3)], "plastic_white", (-1, 0, 0))
            k.panel((x - 0.006, -0.1, 0), (0.1, 0.12), "paint_orange", "-x")
        else:
            for i, h in enumerate((0.5, 0.8, 0.4, 0.65, 0.55)):
                k.panel((x - 0.005, -0.12 + h / 2, -0.8 + i * 0.4), (0.3, h), "ink", "-x")
                for j in range(int(h / 0.2)):
                    k.panel((x - 0.006, -0.05 + j * 0.18, -0.8 + i * 0.4), (0.08, 0.06), "paint_yellow", "-x")
        k.box((0, 0.72, 0), (0.07, 0.05, 2.06), "wood_light")
        k.box((0, -0.72, 0), (0.07, 0.05, 2.06), "wood_light")
        return k
    return build


def easel():
    """The easel by the first panel, a tin of paint at its foot (its object stands at its middle,
    0.8 up)."""
    k = Kit()
    for dx, dz in ((-0.2, -0.12), (0.2, -0.12)):
        k.cylinder((dx, -0.8, dz), (dx * 0.3, 0.8, 0.0), 0.025, "easel", sides=5)
    k.cylinder((0, -0.8, 0.22), (0, 0.7, 0.0), 0.025, "easel", sides=5)
    k.box((0, 0.05, -0.05), (0.45, 0.04, 0.08), "easel")
    k.box((0, 0.3, -0.08), (0.42, 0.5, 0.02), "canvas")
    k.panel((0, 0.35, -0.095), (0.3, 0.2), "paint_orange", "-z")
    k.cylinder((0.22, -0.8, -0.25), (0.22, -0.65, -0.25), 0.08, "metal", sides=8, cap_colour="paint_blue")
    return k


def banner():
    """The finale's banner over the corridor's end: WELL DONE in gold on red."""
    k = Kit()
    k.box((0, 0, 0), (4.6, 0.8, 0.06), "poster_red")
    k.strokes((-1.85, -0.14, -0.035), text_strokes("WELL DONE"), "light_gold", "-z", size=0.2)
    k.strokes((1.85, -0.14, 0.035), text_strokes("WELL DONE"), "light_gold", "+z", size=0.2)
    for x in (-2.2, 2.2):
        k.cylinder((x, 0.4, 0), (x * 1.05, 1.2, 0), 0.01, "metal_dark", sides=3)
    return k


def report_sheet():
    """The test taped to the locker: a sheet with a big red D (facing +x, off the locker)."""
    k = Kit()
    k.box((0, 0, 0), (0.01, 0.4, 0.3), "paper")
    k.strokes((0.006, 0.02, -0.05), [((0, 0), (0, 1.4)), ((0, 1.4), (0.7, 1.2)), ((0.7, 1.2), (1, 0.7)),
                                     ((1, 0.7), (0.7, 0.2)), ((0.7, 0.2), (0, 0))], "poster_red", "+x", size=0.1)
    for i in range(4):
        k.panel((0.006, -0.1 - i * 0.03, 0), (0.22, 0.01), "ink", "+x")
    k.panel((0.006, 0.19, 0), (0.1, 0.03), "plastic_white", "+x")  # the tape
    return k


def litter_paper():
    k = Kit()
    k.ball((-0.05, 0, 0), (0.09, 0.06, 0.08), "paper", segs=6, rings=4)
    k.ball((0.08, -0.02, 0.04), (0.06, 0.04, 0.06), "plastic_white", segs=5, rings=3)
    k.box((0.02, -0.045, -0.05), (0.2, 0.01, 0.12), "paper", yaw=30)
    return k


def litter_can():
    k = Kit()
    k.cylinder((-0.1, 0, 0), (0.1, 0, 0), 0.05, "poster_red", sides=8, cap_colour="metal")
    k.box((0.05, -0.045, 0.06), (0.12, 0.01, 0.09), "paper", yaw=-20)
    return k


THINGS = {
    "find_sheet": sheet,
    "find_book": book,
    "coin": coin,
    "spot_talk": spot(icon_talk),
    "spot_sad": spot(icon_sad, "light_blue"),
    "spot_idle": spot(icon_idle, "light_yellow"),
    "spot_clean": spot(icon_clean, "light_green"),
    "spot_paint": spot(icon_paint, "light_pink"),
    "spot_race": spot(icon_race, "light_orange"),
    "spot_fight": spot(icon_fight, "light_red"),
    "zone_marker": zone_marker,
    "sun": sun,
    "mural_1": painting("sun"),
    "mural_2": painting("sea"),
    "mural_3": painting("city"),
    "easel": easel,
    "finale_banner": banner,
    "report_sheet": report_sheet,
    "litter_paper": litter_paper,
    "litter_can": litter_can,
}


def main():
    out = sys.argv[sys.argv.index("--") + 1] if "--" in sys.argv else "."
    os.makedirs(out, exist_ok=True)
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scenery_blender.make_palette()
    for name, build in THINGS.items():
        tris = scenery_blender.make_mesh(name, build(), MAX_TRIANGLES)
        print(f"things: {name}: {tris} triangles")
    scenery_blender.export(out, "things.glb")


if __name__ == "__main__":
    main()
