# The people of the school: one humanoid rig (20 bones) that everyone shares, one low-poly mesh
# per person on it (build, face, hair, skin tone, clothes), and every clip the window plays.
#   blender -b --factory-startup --python content/tools/art/people.py -- OUT_FOLDER
# writes OUT_FOLDER/people.glb. Blender's axes: z up, the people face -y, their right is -x.
import math
import os
import sys

import bpy
from mathutils import Euler, Matrix, Quaternion, Vector

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import palette  # noqa: E402

FPS = 30

# --- the rig -----------------------------------------------------------------------------
# name: (head, tail, parent). Left is +x.
def _sided(name, head, tail, parent):
    out = {}
    for side, s in (("L", 1), ("R", -1)):
        p = parent.replace("#", side)
        out[f"{name}.{side}"] = ((s * head[0], head[1], head[2]), (s * tail[0], tail[1], tail[2]), p)
    return out

BONES = {
    "root": ((0, 0, 0), (0, 0, 0.3), None),
    "hips": ((0, 0, 0.95), (0, 0, 1.1), "root"),
    "spine": ((0, 0, 1.1), (0, 0, 1.34), "hips"),
    "chest": ((0, 0, 1.34), (0, 0, 1.62), "spine"),
    "neck": ((0, 0, 1.62), (0, 0, 1.7), "chest"),
    "head": ((0, 0, 1.7), (0, 0, 2.15), "neck"),
}
BONES.update(_sided("shoulder", (0.06, 0, 1.56), (0.26, 0, 1.56), "chest"))
BONES.update(_sided("upper_arm", (0.3, 0, 1.56), (0.36, 0, 1.24), "shoulder.#"))
BONES.update(_sided("forearm", (0.36, 0, 1.24), (0.41, 0, 0.96), "upper_arm.#"))
BONES.update(_sided("hand", (0.41, 0, 0.96), (0.42, 0, 0.82), "forearm.#"))
BONES.update(_sided("thigh", (0.11, 0, 0.95), (0.11, 0, 0.52), "hips"))
BONES.update(_sided("shin", (0.11, 0, 0.52), (0.11, 0, 0.1), "thigh.#"))
BONES.update(_sided("foot", (0.11, 0, 0.1), (0.11, -0.16, 0.03), "shin.#"))
assert len(BONES) == 20


def make_rig():
    data = bpy.data.armatures.new("Rig")
    rig = bpy.data.objects.new("Rig", data)
    bpy.context.scene.collection.objects.link(rig)
    bpy.context.view_layer.objects.active = rig
    bpy.ops.object.mode_set(mode="EDIT")
    for name, (head, tail, parent) in BONES.items():  # parents come before children
        b = data.edit_bones.new(name)
        b.head, b.tail = head, tail
        b.roll = 0
        if parent:
            b.parent = data.edit_bones[parent]
    bpy.ops.object.mode_set(mode="OBJECT")
    return rig


# --- meshes --------------------------------------------------------------------------------
class Builder:
    """Faces with one palette colour and one bone each (rigid parts: the low-poly look)."""

    def __init__(self):
        self.verts, self.faces, self.colours, self.bones = [], [], [], []

    def _v(self, p, bone):
        self.verts.append(tuple(round(c, 5) for c in p))
        self.bones.append(bone)
        return len(self.verts) - 1

    def face(self, ids, colour):
        self.faces.append(tuple(ids))
        self.colours.append(colour)

    def prism(self, a, b, ra, rb, bone, colour, sides=6, squash=(1.0, 1.0), caps=True, cap_colour=None):
        a, b = Vector(a), Vector(b)
        axis = (b - a).normalized()
        ref = Vector((0, 0, 1)) if abs(axis.z) < 0.9 else Vector((0, 1, 0))
        u = axis.cross(ref).normalized()
        v = axis.cross(u).normalized()
        if abs(axis.z) >= 0.9:  # upright parts: width along x, depth along y
            u, v = Vector((1, 0, 0)), Vector((0, 1, 0))
        ring = lambda c, r: [self._v(c + (u * math.cos(2 * math.pi * (i + 0.5) / sides) * squash[0]
                                         + v * math.sin(2 * math.pi * (i + 0.5) / sides) * squash[1]) * r, bone)
                             for i in range(sides)]
        r0, r1 = ring(a, ra), ring(b, rb)
        for i in range(sides):
            j = (i + 1) % sides
            self.face((r0[i], r0[j], r1[j], r1[i]), colour)
        if caps:
            self.face(tuple(reversed(r0)), cap_colour or colour)
            self.face(tuple(r1), cap_colour or colour)

    def ellipsoid(self, c, r, bone, colour, segs=8, rings=6, top_only=0.0, colour_below=None, below_z=None):
        """`top_only` > 0 keeps the rings above that share of the height (a hair cap)."""
        c = Vector(c)
        lats = [math.pi * k / rings for k in range(rings + 1)]
        if top_only:
            lats = [l for l in lats if math.cos(l) >= top_only - 1e-6]
        rows = []
        for l in lats:
            if l == 0:
                rows.append([self._v(c + Vector((0, 0, r[2])), bone)])
                continue
            if abs(l - math.pi) < 1e-9:
                rows.append([self._v(c - Vector((0, 0, r[2])), bone)])
                continue
            rows.append([self._v(c + Vector((r[0] * math.sin(l) * math.cos(2 * math.pi * (i + 0.5) / segs),
                                              r[1] * math.sin(l) * math.sin(2 * math.pi * (i + 0.5) / segs),
                                              r[2] * math.cos(l))), bone) for i in range(segs)])
        for k in range(len(rows) - 1):
            up, down = rows[k], rows[k + 1]
            z = self.verts[down[0]][2]
            col = colour_below if (colour_below and below_z is not None and z < below_z) else colour
            for i in range(segs):
                j = (i + 1) % segs
                if len(up) == 1:
                    self.face((up[0], down[i], down[j]), col)
                elif len(down) == 1:
                    self.face((up[i], down[0], up[j]), col)
                else:
                    self.face((up[i], down[i], down[j], up[j]), col)
        if top_only and len(rows[-1]) > 1:
            self.face(tuple(reversed(rows[-1])), colour)

    def box(self, c, s, bone, colour, turn_y=0.0):
        c = Vector(c)
        rot = Matrix.Rotation(math.radians(turn_y), 3, "Y")
        ids = []
        for dz in (-1, 1):
            for dy in (-1, 1):
                for dx in (-1, 1):
                    ids.append(self._v(c + rot @ Vector((dx * s[0] / 2, dy * s[1] / 2, dz * s[2] / 2)), bone))
        for f in ((0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5)):
            self.face(tuple(ids[i] for i in f), colour)


def build_person(p):
    """A person from its description `p` (see PEOPLE)."""
    m = Builder()
    w, d, limb = p.get("width", 1.0), p.get("depth", 1.0), p.get("limb", 1.0)
    skin, shirt, legs = p["skin"], p["shirt"], p["trousers"]
    sleeve_lower = skin if p.get("short_sleeves") else shirt
    # legs: thigh, shin, a shoe pointing forward
    for side, s in (("L", 1), ("R", -1)):
        x = s * 0.11 * max(1.0, w * 0.9)
        lower = skin if p.get("shorts") or p.get("skirt") else legs
        upper = skin if p.get("skirt") else legs
        m.prism((x, 0, 0.98), (x, 0, 0.5), 0.1 * limb, 0.085 * limb, f"thigh.{side}", upper)
        m.prism((x, 0, 0.54), (x, 0, 0.1), 0.085 * limb, 0.07 * limb, f"shin.{side}", lower)
        m.box((x, -0.04, 0.05), (0.14 * limb, 0.28, 0.1), f"foot.{side}", p.get("shoes", "shoe_dark"))
    # torso: hips, belly, chest (wider at the shoulders for the broad)
    m.prism((0, 0, 0.9), (0, 0, 1.12), 0.2 * w, 0.21 * w, "hips", legs if not p.get("coat") else shirt,
            sides=8, squash=(1.0, 0.72 * d))
    m.prism((0, 0, 1.1), (0, 0, 1.36), 0.2 * w, 0.22 * w, "spine", shirt, sides=8, squash=(1.0, 0.72 * d))
    m.prism((0, 0, 1.34), (0, 0, 1.64), 0.22 * w, 0.25 * w * p.get("shoulders", 1.0), "chest", shirt,
            sides=8, squash=(1.0, 0.66 * d))
    if p.get("coat"):  # to the knees, on the hips
        m.prism((0, 0, 1.0), (0, 0, 0.5), 0.23 * w, 0.27 * w, "hips", shirt, sides=8, squash=(1.0, 0.72 * d), caps=False)
    if p.get("skirt"):
        m.prism((0, 0, 0.96), (0, 0, 0.62), 0.22 * w, 0.3 * w, "hips", legs, sides=8, squash=(1.0, 0.8 * d))
    if p.get("tie"):
        m.box((0, -0.165 * d * w, 1.45), (0.06, 0.02, 0.26), "chest", p["tie"])
    if p.get("stripe"):  # a track suit's stripe across the chest
        m.box((0, -0.16 * d * w, 1.5), (0.46 * w, 0.02, 0.06), "chest", p["stripe"])
    # neck and arms
    m.prism((0, 0, 1.6), (0, 0, 1.76), 0.07 * limb, 0.07 * limb, "neck", skin, sides=6)
    out = 0.06 * (w - 1) if w > 1 else 0
    for side, s in (("L", 1), ("R", -1)):
        m.ellipsoid((s * (0.28 + out), 0, 1.56), (0.09 * limb, 0.09 * limb, 0.08 * limb), f"upper_arm.{side}", shirt, segs=6, rings=4)
        m.prism((s * (0.3 + out), 0, 1.58), (s * (0.36 + out), 0, 1.22), 0.075 * limb, 0.065 * limb,
                f"upper_arm.{side}", skin if p.get("vest") else shirt)
        m.prism((s * (0.36 + out), 0, 1.27), (s * (0.41 + out), 0, 0.95), 0.062 * limb, 0.052 * limb,
                f"forearm.{side}", sleeve_lower)
        m.ellipsoid((s * (0.415 + out), -0.01, 0.88), (0.055 * limb, 0.05 * limb, 0.075 * limb), f"hand.{side}", skin,
                    segs=6, rings=4)
    # head: big for the young; eyes, brows, a mouth on its front
    hr = p.get("head", 0.25)
    hc = Vector((0, 0, 1.72 + hr * 0.92))
    r = (hr * 0.95, hr * 0.92, hr)
    m.ellipsoid(hc, r, "head", skin, segs=10, rings=8)
    m.ellipsoid(hc + Vector((0, 0, -hr * 0.05)), (hr * 0.25, hr * 0.2, hr * 0.15), "head", skin, segs=4, rings=2)

    def front(x, z):  # a point on the face at (x, z) from the head's middle
        q = 1 - (x / r[0]) ** 2 - (z / r[2]) ** 2
        return -r[1] * math.sqrt(max(q, 0.05))

    brow_turn = p.get("brow_turn", 0)
    for s in (1, -1):
        ex, ez = s * hr * 0.36, hr * 0.08
        m.box(hc + Vector((ex, front(ex, ez) + 0.004, ez)), (hr * 0.3, 0.03, hr * 0.34), "head", "eye_white")
        m.box(hc + Vector((ex * 1.02, front(ex, ez) - 0.006, ez - hr * 0.02)), (hr * 0.17, 0.03, hr * 0.24), "head", "eye")
        bz = ez + hr * 0.3
        m.box(hc + Vector((ex, front(ex, bz) + 0.002, bz)), (hr * 0.36, 0.03, hr * 0.08), "head", p.get("brow", "brow"),
              turn_y=s * brow_turn)
    mz = -hr * 0.42
    m.box(hc + Vector((0, front(0, mz) + 0.006, mz)), (hr * 0.42, 0.03, hr * 0.08), "head", "mouth")
    # hair
    hair, style = p.get("hair"), p.get("style", "short")
    if hair and style != "bald":
        cap = (r[0] * 1.08, r[1] * 1.1, r[2] * 1.08)
        m.ellipsoid(hc + Vector((0, 0.02, 0.0)), cap, "head", hair, segs=10, rings=8, top_only=0.25)
        if style in ("long", "bun", "ponytail"):
            m.box(hc + Vector((0, hr * 0.6, -hr * (0.55 if style == "long" else 0.25))),
                  (hr * 1.7, hr * 0.5, hr * (1.3 if style == "long" else 0.8)), "head", hair)
        if style == "bun":
            m.ellipsoid(hc + Vector((0, hr * 0.55, hr * 0.75)), (hr * 0.38,) * 3, "head", hair, segs=6, rings=4)
        if style == "ponytail":
            m.prism(hc + Vector((0, hr * 1.0, hr * 0.2)), hc + Vector((0, hr * 1.4, -hr * 1.1)), hr * 0.2, hr * 0.1,
                    "head", hair)
        if style == "spiky":
            for k in range(5):
                a = math.radians(-60 + 30 * k)
                base = hc + Vector((math.sin(a) * hr * 0.6, hr * 0.15, hr * 0.8))
                tip = base + Vector((math.sin(a) * hr * 0.4, hr * 0.3, hr * 0.55))
                m.prism(base, tip, hr * 0.22, hr * 0.02, "head", hair, sides=4)
    if p.get("cap"):  # a cap with its peak forward
        m.ellipsoid(hc + Vector((0, 0.01, hr * 0.12)), (r[0] * 1.12, r[1] * 1.12, r[2] * 1.05), "head", p["cap"],
                    segs=10, rings=8, top_only=0.35)
        m.box(hc + Vector((0, -hr * 1.05, hr * 0.38)), (hr * 1.3, hr * 0.7, 0.03), "head", p["cap"])
    if p.get("bandana"):
        m.prism(hc + Vector((0, 0, hr * 0.28)), hc + Vector((0, 0, hr * 0.52)), hr * 1.02, hr * 0.98, "head",
                p["bandana"], sides=10, squash=(0.97, 0.94), caps=False)
    if p.get("backpack"):
        m.box((0, 0.22 * d * w, 1.3), (0.4, 0.16, 0.5), "chest", p["backpack"])
    return m


def make_mesh(name, person, rig):
    b = build_person(person)
    mesh = bpy.data.meshes.new(name)
    mesh.from_pydata(b.verts, [], b.faces)
    mesh.validate()
    uv = mesh.uv_layers.new(name="UVMap")
    for poly, colour in zip(mesh.polygons, b.colours):
        u, v = palette.cell_uv(colour)
        for li in poly.loop_indices:
            uv.data[li].uv = (u, 1 - v)  # Blender's v goes up; the exporter turns it back
        poly.use_smooth = False
    mesh.materials.append(bpy.data.materials["Palette"])
    ob = bpy.data.objects.new(name, mesh)
    bpy.context.scene.collection.objects.link(ob)
    groups = {n: ob.vertex_groups.new(name=n) for n in BONES}
    for i, bone in enumerate(b.bones):
        groups[bone].add([i], 1.0, "REPLACE")
    ob.parent = rig
    mod = ob.modifiers.new("Armature", "ARMATURE")
    mod.object = rig
    return len(mesh.polygons), sum(len(p.vertices) - 2 for p in mesh.polygons)


def make_palette():
    size = palette.GRID * palette.CELL
    img = bpy.data.images.new("palette", size, size, alpha=False)
    flat = []
    for row in reversed(palette.pixels()):  # Blender's rows start at the bottom
        for r, g, b, a in row:
            flat += [r / 255, g / 255, b / 255, a / 255]
    img.pixels = flat
    img.file_format = "PNG"
    img.pack()
    mat = bpy.data.materials.new("Palette")
    mat.use_nodes = True
    nodes = mat.node_tree.nodes
    bsdf = nodes["Principled BSDF"]
    bsdf.inputs["Roughness"].default_value = 1.0
    bsdf.inputs["Specular"].default_value = 0.0
    tex = nodes.new("ShaderNodeTexImage")
    tex.image = img
    tex.interpolation = "Closest"
    mat.node_tree.links.new(tex.outputs["Color"], bsdf.inputs["Base Color"])


# --- who is who ----------------------------------------------------------------------------
STUDENT = dict(head=0.25)
PEOPLE = {
    "player": dict(STUDENT, skin="skin_fair", hair="hair_brown", style="short", shirt="player_shirt",
                   trousers="player_trousers", shoes="shoe_white"),
    "classmate_a": dict(STUDENT, skin="skin_tan", hair="hair_black", style="long", shirt="shirt_green",
                        trousers="skirt_plaid", skirt=True, shoes="shoe_dark", width=0.92),
    "classmate_b": dict(STUDENT, skin="skin_dark", hair="hair_black", style="short", shirt="shirt_yellow",
                        trousers="trousers_denim", shoes="shoe_white"),
    "classmate_c": dict(STUDENT, skin="skin_light", hair="hair_blond", style="ponytail", shirt="shirt_pink",
                        trousers="trousers_grey", width=0.92),
    "classmate_d": dict(STUDENT, skin="skin_brown", hair="hair_red", style="spiky", shirt="shirt_teal",
                        trousers="trousers_khaki", short_sleeves=True),
    "classmate_e": dict(STUDENT, skin="skin_fair", hair="hair_brown", style="bun", shirt="shirt_orange",
                        trousers="trousers_denim", width=0.95),
    "teacher_a": dict(head=0.21, skin="skin_tan", hair="hair_grey", style="bun", shirt="coat_grey",
                      trousers="trousers_grey", coat=True, width=0.9, limb=0.9),
    "teacher_b": dict(head=0.21, skin="skin_light", hair="hair_brown", style="short", shirt="coat_brown",
                      trousers="trousers_khaki", coat=True, tie="tie_red", width=0.95, limb=0.95),
    "bully_a": dict(STUDENT, skin="skin_fair", hair="hair_black", style="short", shirt="gang_jacket",
                    trousers="gang_trousers", bandana="gang_bandana", width=1.4, depth=1.2, limb=1.45,
                    shoulders=1.15, brow="hair_black", brow_turn=18),
    "bully_b": dict(STUDENT, skin="skin_brown", hair="hair_black", style="bald", shirt="gang_jacket",
                    trousers="gang_trousers", bandana="gang_bandana", width=1.45, depth=1.25, limb=1.5,
                    shoulders=1.15, brow="hair_black", brow_turn=18),
    "bully_c": dict(STUDENT, skin="skin_tan", hair="hair_red", style="spiky", shirt="gang_jacket",
                    trousers="gang_trousers", bandana="gang_bandana", width=1.35, depth=1.2, limb=1.4,
                    shoulders=1.15, brow="hair_black", brow_turn=18),
    "max": dict(STUDENT, skin="skin_light", hair="hair_blond", style="short", shirt="max_hoodie",
                trousers="trousers_denim", cap="max_cap", shoes="shoe_white", width=0.95),
    "jo": dict(STUDENT, skin="skin_tan", hair="hair_red", style="ponytail", shirt="jo_track", trousers="jo_track",
               stripe="jo_stripe", shoes="shoe_white", width=0.92),
    "rex": dict(STUDENT, skin="skin_dark", hair="hair_black", style="spiky", shirt="rex_vest", trousers="rex_shorts",
                vest=True, short_sleeves=True, shorts=True, width=1.5, depth=1.25, limb=1.55, shoulders=1.2,
                brow="hair_black", brow_turn=22),
}


# --- clips -----------------------------------------------------------------------------------
# Each: (seconds, loops, keys); a key is (time, {bone: (x, y, z) degrees about the rig's axes,
# "root@": (x, y, z) metres the root moves}). Forward swings of legs and arms are negative x;
# for the body and head (bones pointing up) positive x bends forward. For the
# arms, z is how far out from the side they swing (left: positive), turned into the rotation
# about the rig's front-to-back axis that does it.
def sym(bone, l, r):
    return {f"{bone}.L": l, f"{bone}.R": r}


def stride(a, arm, knee, lift=0.0):
    k = {}
    k.update(sym("thigh", (-a, 0, 0), (a, 0, 0)))
    k.update(sym("shin", (knee if a < 0 else 0, 0, 0), (knee if a > 0 else 0, 0, 0)))
    k.update(sym("upper_arm", (arm, 0, 8), (-arm, 0, -8)))
    k.update(sym("forearm", (-20, 0, 0), (-20, 0, 0)))
    k["root@"] = (0, 0, lift)
    return k


ARMS_DOWN = dict(sym("upper_arm", (0, 0, 6), (0, 0, -6)))

CLIPS = {
    "idle": (2.0, True, [(0, dict(ARMS_DOWN, chest=(0, 0, 0))), (1.0, dict(ARMS_DOWN, chest=(-3, 0, 0), head=(2, 0, 0))),
                         (2.0, dict(ARMS_DOWN, chest=(0, 0, 0)))]),
    "walk": (1.0, True, [(0, stride(25, 22, 30)), (0.25, dict(stride(0, 0, 0), **{"root@": (0, 0, 0.03)})),
                         (0.5, stride(-25, -22, 30)), (0.75, dict(stride(0, 0, 0), **{"root@": (0, 0, 0.03)})),
                         (1.0, stride(25, 22, 30))]),
    "run": (0.6, True, [(0, dict(stride(45, 50, 70), spine=(12, 0, 0), **sym("forearm", (-80, 0, 0), (-80, 0, 0)))),
                        (0.15, dict(stride(0, 0, 40, 0.08), spine=(12, 0, 0), **sym("forearm", (-80, 0, 0), (-80, 0, 0)))),
                        (0.3, dict(stride(-45, -50, 70), spine=(12, 0, 0), **sym("forearm", (-80, 0, 0), (-80, 0, 0)))),
                        (0.45, dict(stride(0, 0, 40, 0.08), spine=(12, 0, 0), **sym("forearm", (-80, 0, 0), (-80, 0, 0)))),
                        (0.6, dict(stride(45, 50, 70), spine=(12, 0, 0), **sym("forearm", (-80, 0, 0), (-80, 0, 0))))]),
    # the right arm punches (right is .R), then the left
    "punch_a": (0.5, False, [(0, dict(ARMS_DOWN, **sym("upper_arm", (-40, 0, 10), (-40, 0, -10)),
                                      **sym("forearm", (-90, 0, 0), (-90, 0, 0)))),
                             (0.15, dict(chest=(0, 0, -25), **sym("upper_arm", (-40, 0, 10), (-90, 0, 0)),
                                         **sym("forearm", (-90, 0, 0), (0, 0, 0)))),
                             (0.5, dict(ARMS_DOWN, **sym("forearm", (-20, 0, 0), (-20, 0, 0))))]),
    "punch_b": (0.5, False, [(0, dict(ARMS_DOWN, **sym("upper_arm", (-40, 0, 10), (-40, 0, -10)),
                                      **sym("forearm", (-90, 0, 0), (-90, 0, 0)))),
                             (0.15, dict(chest=(0, 0, 25), **sym("upper_arm", (-90, 0, 0), (-40, 0, -10)),
                                         **sym("forearm", (0, 0, 0), (-90, 0, 0)))),
                             (0.5, dict(ARMS_DOWN, **sym("forearm", (-20, 0, 0), (-20, 0, 0))))]),
    "throw": (0.7, False, [(0, dict(ARMS_DOWN)),
                           (0.25, dict(chest=(8, 0, 20), **sym("upper_arm", (0, 0, 10), (30, 0, -150)),
                                       **sym("forearm", (0, 0, 0), (-60, 0, 0)))),
                           (0.4, dict(chest=(-10, 0, -20), **sym("upper_arm", (0, 0, 10), (-110, 0, -10)),
                                      **sym("forearm", (0, 0, 0), (0, 0, 0)))),
                           (0.7, dict(ARMS_DOWN))]),
    "hit": (0.4, False, [(0, dict(ARMS_DOWN)), (0.1, dict(ARMS_DOWN, spine=(-15, 0, 0), head=(-20, 0, 0),
                                                           **sym("upper_arm", (-30, 0, 30), (-30, 0, -30)))),
                         (0.4, dict(ARMS_DOWN))]),
    # backwards onto the ground, then lying on the back
    "fall": (0.8, False, [(0, dict(ARMS_DOWN)), (0.3, dict(root=(-30, 0, 0), spine=(10, 0, 0),
                                                             **sym("upper_arm", (-60, 0, 40), (-60, 0, -40)))),
                          (0.7, dict(root=(-90, 0, 0), **{"root@": (0, 0, 0.13)}, **sym("upper_arm", (0, 0, 60), (0, 0, -60)))),
                          (0.8, dict(root=(-90, 0, 0), **{"root@": (0, 0, 0.13)}, **sym("upper_arm", (0, 0, 50), (0, 0, -50))))]),
    "lie": (2.0, True, [(0, dict(root=(-90, 0, 0), **{"root@": (0, 0, 0.13)}, **sym("upper_arm", (0, 0, 50), (0, 0, -50)))),
                        (1.0, dict(root=(-90, 0, 0), **{"root@": (0, 0, 0.13)}, head=(0, 0, 10), **sym("upper_arm", (0, 0, 52), (0, 0, -52)))),
                        (2.0, dict(root=(-90, 0, 0), **{"root@": (0, 0, 0.13)}, **sym("upper_arm", (0, 0, 50), (0, 0, -50))))]),
    "get_up": (1.0, False, [(0, dict(root=(-90, 0, 0), **{"root@": (0, 0, 0.13)}, **sym("upper_arm", (0, 0, 50), (0, 0, -50)))),
                            (0.4, dict(root=(-45, 0, 0), spine=(40, 0, 0), **{"root@": (0, 0, 0.05)},
                                       **sym("upper_arm", (-40, 0, 20), (-40, 0, -20)),
                                       **sym("thigh", (-60, 0, 0), (-60, 0, 0)), **sym("shin", (90, 0, 0), (90, 0, 0)))),
                            (0.75, dict(spine=(25, 0, 0), **{"root@": (0, 0, -0.25)},
                                        **sym("thigh", (-70, 0, 0), (-70, 0, 0)), **sym("shin", (110, 0, 0), (110, 0, 0)))),
                            (1.0, dict(ARMS_DOWN))]),
    # on a chair: the seat at about knee height
    "sit": (2.0, True, [(t, dict(**{"root@": (0, 0, -0.43)}, **sym("thigh", (-90, 0, 0), (-90, 0, 0)),
                                 **sym("shin", (90, 0, 0), (90, 0, 0)), head=(h, 0, 0),
                                 **sym("upper_arm", (-25, 0, 5), (-25, 0, -5)), **sym("forearm", (-50, 0, 0), (-50, 0, 0))))
                        for t, h in ((0, 0), (1.0, 4), (2.0, 0))]),
    "talk": (2.0, True, [(0, dict(ARMS_DOWN, head=(0, 0, 0))),
                         (0.5, dict(head=(-5, 0, 8), **sym("upper_arm", (-30, 0, 15), (0, 0, -6)), **sym("forearm", (-60, 0, 0), (-20, 0, 0)))),
                         (1.0, dict(ARMS_DOWN, head=(3, 0, -5))),
                         (1.5, dict(head=(-3, 0, 0), **sym("upper_arm", (0, 0, 6), (-35, 0, -15)), **sym("forearm", (-20, 0, 0), (-70, 0, 0)))),
                         (2.0, dict(ARMS_DOWN, head=(0, 0, 0)))]),
    "sad": (2.0, True, [(t, dict(head=(h, 0, 0), chest=(12, 0, 0), **sym("shoulder", (0, 8, -10), (0, -8, 10)),
                                 **sym("upper_arm", (5, 0, 2), (5, 0, -2))))
                        for t, h in ((0, 30), (1.0, 34), (2.0, 30))]),
    "cheer": (0.8, True, [(0, dict(**sym("upper_arm", (0, 0, 160), (0, 0, -160)), **{"root@": (0, 0, 0)})),
                          (0.4, dict(**sym("upper_arm", (0, 0, 140), (0, 0, -140)), **{"root@": (0, 0, 0.15)},
                                     **sym("thigh", (-20, 0, 0), (-20, 0, 0)), **sym("shin", (30, 0, 0), (30, 0, 0)))),
                          (0.8, dict(**sym("upper_arm", (0, 0, 160), (0, 0, -160)), **{"root@": (0, 0, 0)}))]),
    # a broom held low in both hands, swept from side to side
    "sweep": (1.2, True, [(t, dict(chest=(10, 0, z), spine=(10, 0, 0), **sym("upper_arm", (-40, 0, -20), (-40, 0, 20)),
                                   **sym("forearm", (-30, 0, 0), (-30, 0, 0))))
                          for t, z in ((0, 25), (0.6, -25), (1.2, 25))]),
    # the right hand up at a wall, brushing up and down
    "paint": (1.0, True, [(t, dict(ARMS_DOWN, **sym("upper_arm", (0, 0, 6), (a, 0, -10)), **sym("forearm", (0, 0, 0), (-40, 0, 0))))
                          for t, a in ((0, -120), (0.5, -80), (1.0, -120))]),
    # head down over a sheet, the right hand moving a little
    "write": (1.0, True, [(t, dict(head=(25, 0, 0), chest=(10, 0, 0), **sym("upper_arm", (-30, 0, -10), (-35, 0, 10)),
                                   **sym("forearm", (-70, 0, 10), (-70, 0, z))))
                          for t, z in ((0, -10), (0.5, 10), (1.0, -10))]),
}


def make_clips(rig):
    rig.animation_data_create()
    pose = rig.pose
    rest = {b.name: b.matrix_local.to_quaternion() for b in rig.data.bones}
    for clip, (length, loops, keys) in CLIPS.items():
        action = bpy.data.actions.new(clip)
        rig.animation_data.action = action
        bones = sorted({b for _, k in keys for b in k if b != "root@"} | {"root"})
        for t, k in keys:
            frame = 1 + round(t * FPS)
            for name in BONES:
                pb = pose.bones[name]
                pb.rotation_mode = "QUATERNION"
                e = k.get(name, (0, 0, 0))
                if name.startswith(("upper_arm", "shoulder")):
                    e = (e[0], e[1] - e[2], 0)
                q = Euler(tuple(math.radians(a) for a in e), "XYZ").to_quaternion()
                b = rest[name]
                pb.rotation_quaternion = b.inverted() @ q @ b
                pb.keyframe_insert("rotation_quaternion", frame=frame)
                if name == "root":
                    pb.location = b.inverted() @ Vector(k.get("root@", (0, 0, 0)))
                    pb.keyframe_insert("location", frame=frame)
        for fc in action.fcurves:
            for kp in fc.keyframe_points:
                kp.interpolation = "LINEAR" if not loops else "BEZIER"
        track = rig.animation_data.nla_tracks.new()
        track.name = clip
        track.strips.new(clip, 1, action)
        rig.animation_data.action = None
        del bones


def main():
    out = sys.argv[sys.argv.index("--") + 1] if "--" in sys.argv else "."
    os.makedirs(out, exist_ok=True)
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = FPS
    make_palette()
    rig = make_rig()
    for name, person in PEOPLE.items():
        faces, tris = make_mesh(name, person, rig)
        assert tris <= 3000, (name, tris)
        print(f"people: {name}: {tris} triangles")
    make_clips(rig)
    scene.frame_start, scene.frame_end = 1, 1 + round(max(c[0] for c in CLIPS.values()) * FPS)
    bpy.ops.export_scene.gltf(filepath=os.path.join(out, "people.glb"), export_format="GLB", export_animations=True,
                              export_nla_strips=True, export_force_sampling=True, export_apply=False,
                              export_yup=True, export_skins=True, export_morph=False, export_colors=False,
                              export_extras=False, export_cameras=False, export_lights=False)


if __name__ == "__main__":  # the other families import the builder and the palette
    main()
