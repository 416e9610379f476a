# What the people wear and hold: every shop item, the broom, the backpack, a paintbrush and a
# sheet of homework, one small low-poly mesh each on the shared palette, unskinned. Each mesh sits
# in its scene object's own frame (its origin is the object's pivot, about the size of the shape it
# stands for), so the window puts it where that object already follows its bone; the brush and the
# homework have no scene object: their origin is the fist, the window's hand bone at rest.
#   blender -b --factory-startup --python content/tools/art/wearables.py -- OUT_FOLDER
# writes OUT_FOLDER/wearables.glb. Blender's axes as the people's: z up, forward -y, right -x.
import math
import os
import sys

import bmesh
import bpy
from mathutils import Vector

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import palette  # noqa: E402
import people  # noqa: E402

MAX_TRIANGLES = 400  # each: a held thing is seen small


class Shifted:
    """A builder whose parts are all moved by `by` (the held things' pivots stand off the hand)."""

    def __init__(self, m, by):
        self.m, self.by = m, Vector(by)

    def prism(self, a, b, *args, **kw):
        self.m.prism(Vector(a) + self.by, Vector(b) + self.by, *args, **kw)

    def ellipsoid(self, c, *args, **kw):
        self.m.ellipsoid(Vector(c) + self.by, *args, **kw)

    def box(self, c, *args, **kw):
        self.m.box(Vector(c) + self.by, *args, **kw)


def glove(m, colour, r):
    m.ellipsoid((0, -0.01, 0), (r, r * 1.1, r * 1.15), None, colour, segs=8, rings=5)
    m.ellipsoid((-r * 0.8, -r * 0.45, r * 0.1), (r * 0.38, r * 0.38, r * 0.55), None, colour, segs=6, rings=3)  # thumb
    m.prism((0, 0, r * 0.7), (0, 0, r * 1.35), r * 0.75, r * 0.7, None, "shirt_white", sides=8)  # cuff


def bracer(m, colour, band, h, r, spikes=False):
    m.prism((0, 0, -h / 2), (0, 0, h / 2), r, r * 1.08, None, colour, sides=8)
    for z in (-h * 0.32, h * 0.32):
        m.prism((0, 0, z - 0.015), (0, 0, z + 0.015), r * 1.12, r * 1.12, None, band, sides=8)
    if spikes:
        for k in range(4):
            a = 2 * math.pi * (k + 0.5) / 4
            base = Vector((math.cos(a) * r, math.sin(a) * r, 0))
            m.prism(base, base * 1.45, 0.025, 0.004, None, "hair_grey", sides=4)


def watch(m, strap, face, screen):
    m.prism((0, 0, -0.022), (0, 0, 0.022), 0.064, 0.064, None, strap, sides=8)
    m.box((0.068, 0, 0), (0.03, 0.075, 0.065), None, face)  # the face looks outward (left of the left wrist)
    m.box((0.084, 0, 0), (0.004, 0.055, 0.046), None, screen)


def stone(m, colour, r, squash):
    m.ellipsoid((0, 0, 0), (r, r * 0.9, r * squash), None, colour, segs=6, rings=4)


def bat(m):
    m = Shifted(m, (0, 0.26, 0))  # from where the shape stood, back into the hand
    m.prism((0, 0, -0.45), (0, 0, -0.15), 0.022, 0.026, None, "shoe_dark", sides=6)  # the grip
    m.prism((0, 0, -0.15), (0, 0, 0.38), 0.026, 0.05, None, "coat_brown", sides=8)
    m.ellipsoid((0, 0, 0.38), (0.05, 0.05, 0.06), None, "coat_brown", segs=8, rings=4, top_only=1e-6)
    m.prism((0, 0, -0.47), (0, 0, -0.44), 0.036, 0.036, None, "coat_brown", sides=6)  # the knob


def hockey_stick(m):
    m = Shifted(m, (0, 0.26, 0))
    m.box((0, 0, 0.05), (0.035, 0.025, 1.0), None, "trousers_grey")
    m.box((0, -0.1, -0.5), (0.035, 0.24, 0.07), None, "trousers_grey")  # the blade, pointing forward
    m.box((0, -0.1, -0.5), (0.04, 0.12, 0.075), None, "shoe_white")     # its tape
    m.box((0, 0, 0.5), (0.04, 0.03, 0.1), None, "shoe_dark")


def ruler(m):
    m = Shifted(m, (0, 0.1, -0.2))  # its end in the fist, pointing forward
    m.box((0, 0, 0), (0.045, 0.6, 0.012), None, "jo_track")
    for k in range(7):
        m.box((0.012, -0.27 + k * 0.09, 0.007), (0.02, 0.008, 0.002), None, "jo_stripe")


def broom(m):
    m = Shifted(m, (0, 0.17, 0))
    m.prism((0, 0, -0.45), (0, 0, 0.7), 0.022, 0.022, None, "coat_brown", sides=6)
    m.prism((0, 0, -0.46), (0, 0, -0.4), 0.04, 0.04, None, "belt", sides=6)
    m.prism((0, 0, -0.46), (0, 0, -0.72), 0.045, 0.11, None, "hair_blond", sides=8, squash=(1.0, 0.45))


def bandana(m):
    m.prism((0, 0, -0.05), (0, 0, 0.05), 0.245, 0.24, None, "gang_bandana", sides=10, caps=False)
    m.box((0, 0.25, 0), (0.07, 0.05, 0.07), None, "gang_bandana")  # the knot at the back
    m.prism((0, 0.26, -0.02), (0.04, 0.3, -0.16), 0.03, 0.01, None, "gang_bandana", sides=4)


def cap(m):
    m.ellipsoid((0, 0, -0.07), (0.25, 0.25, 0.18), None, "player_shirt", segs=10, rings=6, top_only=1e-6)
    m.prism((0, 0, -0.08), (0, 0, -0.04), 0.252, 0.252, None, "player_trousers", sides=10, caps=False)
    m.box((0, -0.3, -0.08), (0.34, 0.22, 0.03), None, "player_shirt")  # the peak, forward
    m.ellipsoid((0, 0, 0.11), (0.025, 0.025, 0.02), None, "player_trousers", segs=4, rings=2)


def beanie(m):
    m.ellipsoid((0, 0, -0.08), (0.25, 0.25, 0.22), None, "max_hoodie", segs=10, rings=6, top_only=1e-6)
    m.prism((0, 0, -0.1), (0, 0, -0.02), 0.26, 0.26, None, "shirt_white", sides=10, caps=False)
    m.ellipsoid((0, 0, 0.16), (0.06, 0.06, 0.06), None, "shirt_white", segs=6, rings=4)  # the bobble


def collar(m):
    m.prism((0, 0, -0.04), (0, 0, 0.04), 0.1, 0.1, None, "shoe_dark", sides=8, caps=False)
    for k in range(6):
        a = 2 * math.pi * (k + 0.5) / 6
        base = Vector((math.cos(a) * 0.1, math.sin(a) * 0.1, 0))
        m.prism(base, base * 1.3, 0.02, 0.003, None, "hair_grey", sides=4)


def backpack(m):
    # Its front against the wearer's back (the object stands 0.4 behind the body's middle), its
    # top at the shoulders (the object stands lower, at the small of the back).
    m = Shifted(m, (0, 0, 0.12))
    m.box((0, -0.13, 0), (0.36, 0.18, 0.44), None, "backpack")
    m.box((0, -0.13, 0.2), (0.37, 0.19, 0.08), None, "tie_red")   # the flap
    m.box((0, -0.01, -0.08), (0.26, 0.08, 0.2), None, "tie_red")  # the front pocket, at the back
    for x in (-0.11, 0.11):
        m.box((x, -0.225, 0.02), (0.05, 0.02, 0.44), None, "belt")  # the straps
        m.box((x, -0.3, 0.23), (0.05, 0.16, 0.02), None, "belt")    # over the shoulders


def brush(m):
    # A paintbrush, its handle in the fist and its wet end forward (raised at a wall, upwards).
    m.prism((0, 0.06, 0), (0, -0.2, 0), 0.018, 0.022, None, "coat_brown", sides=6)
    m.prism((0, -0.2, 0), (0, -0.25, 0), 0.028, 0.03, None, "hair_grey", sides=6)  # the ferrule
    m.box((0, -0.3, 0), (0.075, 0.1, 0.03), None, "tie_red")  # the bristles, in paint


def homework(m):
    # A sheet held by its near edge, forward from the hand, written over in lines.
    m.box((0, -0.17, 0), (0.22, 0.3, 0.006), None, "shirt_white")
    for k in range(5):
        m.box((0.01, -0.08 - k * 0.045, 0.004), (0.16, 0.007, 0.002), None, "jo_stripe")


# Scene object name (or, for the brush and the homework, what the window shows in the hand while
# painting and writing) -> how its mesh is made.
ITEMS = {
    "Glove": lambda m: glove(m, "tie_red", 0.12),
    "OldGlove": lambda m: glove(m, "coat_brown", 0.1),
    "Bracers": lambda m: bracer(m, "belt", "coat_brown", 0.26, 0.07),
    "PunkBracers": lambda m: bracer(m, "shoe_dark", "hair_grey", 0.3, 0.075, spikes=True),
    "Collar": collar,
    "DigitalWatch": lambda m: watch(m, "shoe_dark", "shoe_dark", "shirt_teal"),
    "GoldWatch": lambda m: watch(m, "hair_blond", "hair_blond", "eye_white"),
    "Ruler": ruler,
    "Bat": bat,
    "HockeyStick": hockey_stick,
    "Pebble": lambda m: stone(m, "hair_grey", 0.06, 0.75),
    "Rock": lambda m: stone(m, "trousers_grey", 0.1, 0.8),
    "LuckyStone": lambda m: stone(m, "hair_blond", 0.075, 0.85),
    "Bandana": bandana,
    "Cap": cap,
    "Beanie": beanie,
    "Broom": broom,
    "Backpack": backpack,
    "Brush": brush,
    "Homework": homework,
}


def make_item(name, build):
    b = people.Builder()
    build(b)
    mesh = bpy.data.meshes.new(name)
    mesh.from_pydata(b.verts, [], b.faces)
    mesh.validate()
    bm = bmesh.new()
    bm.from_mesh(mesh)
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces)  # every part outward, however it was wound
    bm.to_mesh(mesh)
    bm.free()
    uv = mesh.uv_layers.new(name="UVMap")
    for poly, colour in zip(mesh.polygons, b.colours):
        u, v = palette.cell_uv(colour)
        for li in poly.loop_indices:
            uv.data[li].uv = (u, 1 - v)
        poly.use_smooth = False
    mesh.materials.append(bpy.data.materials["Palette"])
    ob = bpy.data.objects.new(name, mesh)
    bpy.context.scene.collection.objects.link(ob)
    return sum(len(p.vertices) - 2 for p in mesh.polygons)


def main():
    out = sys.argv[sys.argv.index("--") + 1] if "--" in sys.argv else "."
    os.makedirs(out, exist_ok=True)
    bpy.ops.wm.read_factory_settings(use_empty=True)
    people.make_palette()
    for name, build in ITEMS.items():
        tris = make_item(name, build)
        assert tris <= MAX_TRIANGLES, (name, tris)
        print(f"wearables: {name}: {tris} triangles")
    bpy.ops.export_scene.gltf(filepath=os.path.join(out, "wearables.glb"), export_format="GLB", export_animations=False,
                              export_apply=False, export_yup=True, export_skins=False, export_morph=False,
                              export_colors=False, export_extras=False, export_cameras=False, export_lights=False)


if __name__ == "__main__":
    main()
