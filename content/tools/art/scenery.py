# The palette of places and things, and the kit they are built with. Plain Python (no bpy), so a
# check outside Blender can read the palette; `Kit` collects faces in the game's own axes (y up,
# left-handed, as the scenes place objects) and the generator turns them into Blender's.
#
# The palette is a grid of flat colour cells like the people's; the last two rows are light:
# the window draws those faces unlit (lamps, glowing rings, a sparkle), so they stay bright in
# shade and fog alike.
import math

GRID = 16   # cells across and down
CELL = 2    # pixels per cell edge
LIGHT_FROM = GRID * (GRID - 2)  # cells from here on are unlit

COLOURS = [
    # floors and ground
    ("grass", (92, 150, 72)), ("grass_dark", (70, 124, 58)), ("asphalt", (78, 80, 86)), ("asphalt_light", (104, 106, 112)),
    ("paving", (176, 170, 156)), ("kerb", (196, 192, 182)), ("track_red", (178, 76, 60)), ("sand", (214, 188, 132)),
    ("wood_floor", (186, 138, 92)), ("wood_floor_dark", (160, 114, 74)), ("lino", (170, 182, 176)), ("lino_dark", (134, 148, 142)),
    ("tile_light", (222, 220, 210)), ("tile_dark", (150, 150, 146)), ("mat_blue", (52, 82, 160)), ("mat_edge", (220, 220, 226)),
    # walls
    ("wall_cream", (236, 226, 196)), ("wall_green", (128, 168, 140)), ("wall_blue", (132, 160, 196)), ("wall_peach", (232, 176, 140)),
    ("brick", (184, 92, 70)), ("brick_dark", (150, 72, 56)), ("stone", (190, 184, 170)), ("roof", (90, 52, 46)),
    ("skirting", (96, 72, 56)), ("ceiling", (240, 238, 232)), ("plaster_white", (246, 244, 238)), ("concrete", (160, 160, 156)),
    # wood and furniture
    ("wood", (150, 100, 60)), ("wood_dark", (104, 68, 42)), ("wood_light", (206, 160, 104)), ("metal", (150, 156, 166)),
    ("metal_dark", (70, 74, 82)), ("chair_blue", (60, 104, 184)), ("chair_red", (196, 70, 60)), ("plastic_white", (236, 236, 232)),
    # boards, glass, paper
    ("board", (34, 74, 56)), ("chalk", (240, 244, 236)), ("chalk_yellow", (246, 226, 120)), ("glass", (150, 200, 236)),
    ("glass_dark", (96, 140, 180)), ("frame_white", (232, 232, 228)), ("paper", (250, 248, 236)), ("ink", (40, 48, 80)),
    # posters and signs
    ("poster_red", (220, 70, 64)), ("poster_yellow", (250, 204, 64)), ("poster_blue", (60, 130, 220)), ("poster_green", (80, 180, 100)),
    ("poster_purple", (150, 90, 190)), ("poster_orange", (246, 146, 50)), ("sign_blue", (40, 80, 170)), ("sign_white", (246, 246, 246)),
    # plants
    ("leaf", (64, 138, 62)), ("leaf_light", (110, 170, 74)), ("bark", (108, 76, 52)), ("hedge", (52, 112, 56)),
    # street and vehicles
    ("road_white", (236, 236, 230)), ("road_yellow", (240, 200, 60)), ("bus_yellow", (246, 190, 40)), ("tyre", (34, 34, 38)),
    ("car_red", (200, 50, 50)), ("car_blue", (50, 100, 190)), ("car_green", (60, 150, 90)), ("chrome", (200, 204, 210)),
    # books
    ("book_red", (180, 52, 52)), ("book_blue", (52, 80, 160)), ("book_green", (52, 130, 80)), ("book_yellow", (220, 180, 60)),
    ("book_brown", (130, 84, 50)), ("book_teal", (40, 140, 150)), ("tray", (140, 160, 170)), ("food", (220, 160, 80)),
    # sports and the ring
    ("rope_red", (210, 40, 40)), ("post_white", (240, 240, 240)), ("flag_orange", (250, 110, 30)), ("hoop_orange", (240, 110, 40)),
    ("net_white", (230, 230, 230)), ("fence_green", (56, 100, 70)), ("fence_metal", (120, 130, 136)), ("bench_green", (70, 120, 80)),
    # paint
    ("paint_orange", (236, 110, 50)), ("paint_blue", (50, 150, 230)), ("paint_green", (80, 190, 90)), ("paint_pink", (236, 110, 170)),
    ("paint_yellow", (250, 220, 70)), ("paint_purple", (140, 80, 200)), ("canvas", (240, 234, 220)), ("easel", (170, 120, 70)),
    # coins and money
    ("gold", (236, 184, 40)), ("gold_dark", (186, 132, 26)), ("cash_green", (110, 180, 100)), ("locker_blue", (70, 110, 180)),
    ("locker_dark", (50, 80, 140)), ("door_wood", (140, 92, 54)), ("door_green", (60, 120, 100)), ("handle", (210, 200, 150)),
]

# The light cells (drawn unlit), from LIGHT_FROM on.
LIGHTS = [
    ("light_white", (255, 252, 236)), ("light_yellow", (255, 230, 110)), ("light_cyan", (120, 230, 255)), ("light_orange", (255, 170, 60)),
    ("light_green", (140, 255, 150)), ("light_pink", (255, 150, 220)), ("light_sky", (200, 230, 255)), ("light_red", (255, 80, 60)),
    ("light_gold", (255, 214, 80)), ("light_paper", (255, 255, 240)), ("light_blue", (90, 160, 255)), ("sun", (255, 244, 190)),
]

assert len(COLOURS) <= LIGHT_FROM
assert len(LIGHTS) <= GRID * GRID - LIGHT_FROM
INDEX = {name: i for i, (name, _) in enumerate(COLOURS)}
INDEX.update({name: LIGHT_FROM + i for i, (name, _) in enumerate(LIGHTS)})


def rgb(i):
    if i < len(COLOURS):
        return COLOURS[i][1]
    if LIGHT_FROM <= i < LIGHT_FROM + len(LIGHTS):
        return LIGHTS[i - LIGHT_FROM][1]
    return (255, 0, 255)


def cell_uv(name):
    """The middle of a colour's cell, in glTF's texture coordinates (v down from the top)."""
    i = INDEX[name]
    return ((i % GRID + 0.5) / GRID, (i // GRID + 0.5) / GRID)


def pixels():
    """RGBA rows from the top, GRID * CELL square; unused cells are magenta."""
    size = GRID * CELL
    return [[rgb((y // CELL) * GRID + x // CELL) + (255,) for x in range(size)] for y in range(size)]


class Kit:
    """Faces of one palette colour each, in the game's axes: x right, y up, z forward."""

    def __init__(self):
        self.verts, self.faces, self.colours = [], [], []

    def _v(self, p):
        self.verts.append(tuple(round(c, 4) for c in p))
        return len(self.verts) - 1

    def face(self, pts, colour, out):
        """A flat polygon whose front looks along `out` (it is turned round if wound the other way)."""
        n = _cross([pts[1][i] - pts[0][i] for i in range(3)], [pts[2][i] - pts[0][i] for i in range(3)])
        if sum(n[i] * out[i] for i in range(3)) < 0:
            pts = list(reversed(pts))
        self.faces.append(tuple(self._v(p) for p in pts))
        self.colours.append(colour)

    def box(self, c, s, colour, yaw=0.0, top=None, sides=None):
        """A box of size `s` centred at `c`, turned `yaw` degrees about y (as the scenes turn
        objects); `top` colours its upper face, `sides` its four sides."""
        a = math.radians(yaw)
        ca, sa = math.cos(a), math.sin(a)

        def at(dx, dy, dz):
            x, z = dx * s[0] / 2, dz * s[2] / 2
            return (c[0] + x * ca + z * sa, c[1] + dy * s[1] / 2, c[2] - x * sa + z * ca)

        p = {(dx, dy, dz): at(dx, dy, dz) for dx in (-1, 1) for dy in (-1, 1) for dz in (-1, 1)}
        q = lambda *ks: [p[k] for k in ks]
        side = sides or colour
        for ks, col in ((((-1, 1, -1), (-1, 1, 1), (1, 1, 1), (1, 1, -1)), top or colour),
                        (((-1, -1, -1), (1, -1, -1), (1, -1, 1), (-1, -1, 1)), colour),
                        (((-1, -1, -1), (-1, 1, -1), (1, 1, -1), (1, -1, -1)), side),
                        (((-1, -1, 1), (1, -1, 1), (1, 1, 1), (-1, 1, 1)), side),
                        (((-1, -1, -1), (-1, -1, 1), (-1, 1, 1), (-1, 1, -1)), side),
                        (((1, -1, -1), (1, 1, -1), (1, 1, 1), (1, -1, 1)), side)):
            pts = q(*ks)
            self.face(pts, col, _away(pts, c))

    def slab(self, c, s, colour, yaw=0.0):
        """A flat thing on a floor (a marking, a rug): its top face only, facing up."""
        a = math.radians(yaw)
        ca, sa = math.cos(a), math.sin(a)
        pts = []
        for dx, dz in ((-1, -1), (-1, 1), (1, 1), (1, -1)):
            x, z = dx * s[0] / 2, dz * s[1] / 2
            pts.append((c[0] + x * ca + z * sa, c[1], c[2] - x * sa + z * ca))
        self.face(pts, colour, (0, 1, 0))

    def panel(self, c, s, colour, facing):
        """A flat rectangle on a wall (a poster, chalk writing): its face only, looking along
        `facing` ("+x", "-x", "+z", "-z"); `s` is its width and height."""
        w, h = s[0] / 2, s[1] / 2
        x, y, z = c
        if facing in ("+z", "-z"):
            pts = [(x - w, y - h, z), (x + w, y - h, z), (x + w, y + h, z), (x - w, y + h, z)]
        else:
            pts = [(x, y - h, z - w), (x, y - h, z + w), (x, y + h, z + w), (x, y + h, z - w)]
        self.face(pts, colour, FACING[facing])

    def cylinder(self, a, b, r, colour, sides=8, caps=True, rb=None, cap_colour=None):
        """A prism from point `a` to `b` (any direction), radius `r` (then `rb` at `b`)."""
        rb = r if rb is None else rb
        ax = [b[i] - a[i] for i in range(3)]
        n = math.sqrt(sum(v * v for v in ax)) or 1
        ax = [v / n for v in ax]
        ref = (0, 1, 0) if abs(ax[1]) < 0.9 else (1, 0, 0)
        u = _norm(_cross(ax, ref))
        v = _cross(ax, u)
        ring = lambda p, rr: [tuple(p[i] + (u[i] * math.cos(2 * math.pi * (k + 0.5) / sides)
                                            + v[i] * math.sin(2 * math.pi * (k + 0.5) / sides)) * rr for i in range(3))
                              for k in range(sides)]
        r0, r1 = ring(a, r), ring(b, rb)
        for k in range(sides):
            j = (k + 1) % sides
            pts = [r0[k], r0[j], r1[j], r1[k]]
            self.face(pts, colour, _away(pts, a, axis=ax))
        if caps:
            self.face(r0, cap_colour or colour, [-v for v in ax])
            self.face(r1, cap_colour or colour, ax)

    def ball(self, c, r, colour, segs=8, rings=5):
        """A low-poly ellipsoid of radii `r` (x, y, z)."""
        rows = []
        for k in range(rings + 1):
            lat = math.pi * k / rings
            if k == 0 or k == rings:
                rows.append([(c[0], c[1] + (r[1] if k == 0 else -r[1]), c[2])])
                continue
            rows.append([(c[0] + r[0] * math.sin(lat) * math.cos(2 * math.pi * (i + 0.5) / segs),
                          c[1] + r[1] * math.cos(lat),
                          c[2] + r[2] * math.sin(lat) * math.sin(2 * math.pi * (i + 0.5) / segs)) for i in range(segs)])
        for k in range(rings):
            up, down = rows[k], rows[k + 1]
            for i in range(segs):
                j = (i + 1) % segs
                if len(up) == 1:
                    pts = [up[0], down[j], down[i]]
                elif len(down) == 1:
                    pts = [up[i], up[j], down[0]]
                else:
                    pts = [up[i], up[j], down[j], down[i]]
                self.face(pts, colour, _away(pts, c))

    def strokes(self, origin, lines, colour, facing, size=0.12):
        """Chalk or paint writing: each line a list of strokes ((x0, y0), (x1, y1)) in letter
        units, drawn as thin panels on a wall facing `facing`, starting at `origin`."""
        for (x0, y0), (x1, y1) in lines:
            mx, my = (x0 + x1) / 2 * size, (y0 + y1) / 2 * size
            length = math.hypot(x1 - x0, y1 - y0) * size + size * 0.18
            ang = math.atan2(y1 - y0, x1 - x0)
            self._stroke(origin, mx, my, length, size * 0.16, ang, colour, facing)

    def _stroke(self, o, mx, my, length, width, ang, colour, facing):
        ca, sa = math.cos(ang), math.sin(ang)
        pts2 = [(-length / 2, -width / 2), (length / 2, -width / 2), (length / 2, width / 2), (-length / 2, width / 2)]
        pts = []
        for px, py in pts2:
            lx, ly = mx + px * ca - py * sa, my + px * sa + py * ca
            if facing == "-z":    # seen from -z: right is +x
                pts.append((o[0] + lx, o[1] + ly, o[2]))
            elif facing == "+z":  # seen from +z: right is -x
                pts.append((o[0] - lx, o[1] + ly, o[2]))
            elif facing == "+y":  # on the ground, read from the south: right is +x, up is +z
                pts.append((o[0] + lx, o[1], o[2] + ly))
            elif facing == "+x":  # seen from +x: right is +z
                pts.append((o[0], o[1] + ly, o[2] + lx))
            else:                 # seen from -x: right is -z
                pts.append((o[0], o[1] + ly, o[2] - lx))
        self.face(pts, colour, FACING[facing])

    def triangles(self):
        return sum(len(f) - 2 for f in self.faces)


FACING = {"+x": (1, 0, 0), "-x": (-1, 0, 0), "+z": (0, 0, 1), "-z": (0, 0, -1), "+y": (0, 1, 0)}


def _centre(pts):
    return [sum(p[i] for p in pts) / len(pts) for i in range(3)]


def _away(pts, c, axis=None):
    """From `c` (or from the axis through it) out to the middle of `pts`."""
    m = _centre(pts)
    d = [m[i] - c[i] for i in range(3)]
    if axis:
        along = sum(d[i] * axis[i] for i in range(3))
        d = [d[i] - along * axis[i] for i in range(3)]
    return d


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _norm(a):
    n = math.sqrt(sum(v * v for v in a)) or 1
    return tuple(v / n for v in a)


# A few letters and digits as strokes on a 0..1 x 0..1.4 cell: enough for sums and a date.
GLYPHS = {
    "0": [((0, 0), (1, 0)), ((1, 0), (1, 1.4)), ((1, 1.4), (0, 1.4)), ((0, 1.4), (0, 0))],
    "1": [((0.5, 0), (0.5, 1.4)), ((0.2, 1.1), (0.5, 1.4))],
    "2": [((0, 1.4), (1, 1.4)), ((1, 1.4), (1, 0.7)), ((1, 0.7), (0, 0.7)), ((0, 0.7), (0, 0)), ((0, 0), (1, 0))],
    "3": [((0, 1.4), (1, 1.4)), ((1, 1.4), (1, 0)), ((1, 0), (0, 0)), ((0.3, 0.7), (1, 0.7))],
    "4": [((0, 1.4), (0, 0.7)), ((0, 0.7), (1, 0.7)), ((0.8, 1.4), (0.8, 0))],
    "5": [((1, 1.4), (0, 1.4)), ((0, 1.4), (0, 0.7)), ((0, 0.7), (1, 0.7)), ((1, 0.7), (1, 0)), ((1, 0), (0, 0))],
    "7": [((0, 1.4), (1, 1.4)), ((1, 1.4), (0.3, 0))],
    "8": [((0, 0), (1, 0)), ((1, 0), (1, 1.4)), ((1, 1.4), (0, 1.4)), ((0, 1.4), (0, 0)), ((0, 0.7), (1, 0.7))],
    "+": [((0, 0.7), (1, 0.7)), ((0.5, 0.2), (0.5, 1.2))],
    "=": [((0, 0.5), (1, 0.5)), ((0, 0.9), (1, 0.9))],
    "x": [((0, 0.2), (1, 1.2)), ((0, 1.2), (1, 0.2))],
    "A": [((0, 0), (0.5, 1.4)), ((0.5, 1.4), (1, 0)), ((0.25, 0.6), (0.75, 0.6))],
    "B": [((0, 0), (0, 1.4)), ((0, 1.4), (0.8, 1.4)), ((0.8, 1.4), (0.8, 0.7)), ((0, 0.7), (1, 0.7)), ((1, 0.7), (1, 0)), ((1, 0), (0, 0))],
    "C": [((1, 1.4), (0, 1.4)), ((0, 1.4), (0, 0)), ((0, 0), (1, 0))],
    "E": [((1, 1.4), (0, 1.4)), ((0, 1.4), (0, 0)), ((0, 0), (1, 0)), ((0, 0.7), (0.7, 0.7))],
    "H": [((0, 0), (0, 1.4)), ((1, 0), (1, 1.4)), ((0, 0.7), (1, 0.7))],
    "I": [((0.5, 0), (0.5, 1.4))],
    "L": [((0, 1.4), (0, 0)), ((0, 0), (1, 0))],
    "M": [((0, 0), (0, 1.4)), ((0, 1.4), (0.5, 0.7)), ((0.5, 0.7), (1, 1.4)), ((1, 1.4), (1, 0))],
    "N": [((0, 0), (0, 1.4)), ((0, 1.4), (1, 0)), ((1, 0), (1, 1.4))],
    "O": [((0, 0), (1, 0)), ((1, 0), (1, 1.4)), ((1, 1.4), (0, 1.4)), ((0, 1.4), (0, 0))],
    "P": [((0, 0), (0, 1.4)), ((0, 1.4), (1, 1.4)), ((1, 1.4), (1, 0.7)), ((1, 0.7), (0, 0.7))],
    "R": [((0, 0), (0, 1.4)), ((0, 1.4), (1, 1.4)), ((1, 1.4), (1, 0.7)), ((1, 0.7), (0, 0.7)), ((0.4, 0.7), (1, 0))],
    "S": [((1, 1.4), (0, 1.4)), ((0, 1.4), (0, 0.7)), ((0, 0.7), (1, 0.7)), ((1, 0.7), (1, 0)), ((1, 0), (0, 0))],
    "T": [((0, 1.4), (1, 1.4)), ((0.5, 1.4), (0.5, 0))],
    "U": [((0, 1.4), (0, 0)), ((0, 0), (1, 0)), ((1, 0), (1, 1.4))],
    "X": [((0, 0), (1, 1.4)), ((0, 1.4), (1, 0))],
    "Z": [((0, 1.4), (1, 1.4)), ((1, 1.4), (0, 0)), ((0, 0), (1, 0))],
    "Y": [((0, 1.4), (0.5, 0.7)), ((1, 1.4), (0.5, 0.7)), ((0.5, 0.7), (0.5, 0))],
}


def text_strokes(text, advance=1.5):
    """The strokes of `text` in letter units, left to right from x = 0."""
    out = []
    for k, ch in enumerate(text):
        for (x0, y0), (x1, y1) in GLYPHS.get(ch, []):
            out.append(((x0 + k * advance, y0), (x1 + k * advance, y1)))
    return out
