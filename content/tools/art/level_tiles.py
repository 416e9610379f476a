# The level selection's tile pictures: each level's place rendered with Cycles on the CPU (few
# samples) from the same builders as the game's models, with the level's people posed in its
# clips, then laid into the tile: rounded corners, a frame in the tile's colour, a shade under
# the level's number and a light band under its name, so both stay readable on any picture.
#   blender -b --factory-startup --python content/tools/art/level_tiles.py -- OUT_FOLDER
# writes OUT_FOLDER/level_01.png .. level_18.png. The scene file says where things stand; the
# models' mapping file says which mesh a scene object wears.
import json
import math
import os
import sys

import bpy
import numpy as np
from mathutils import Euler, Vector

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import people  # noqa: E402
import places  # noqa: E402
import scenery  # noqa: E402
import scenery_blender  # noqa: E402
import things  # noqa: E402

CONTENT = os.path.join(HERE, "..", "..")
SIZE = 160      # pixels square: a tile is about this big on a large phone screen
SAMPLES = 12
FRAME = (242, 178, 64)    # the tile's own colour, round the picture
BAND = (250, 243, 224)    # under the level's name
# Rows of the tile (0 at the top) that its texts use, as shares of its height: the number's,
# then the name's for a name of one line and of two.
CAPTION_END = 0.30
BAND_ONE, BAND_TWO = (0.37, 0.54), (0.30, 0.61)
# The name's box is 124 of the tile's 130 units wide, its letters about 9.5 units each.
NAME_LETTERS = 124 / 9.5
# Where the picture's subject shows, as a share of the height from the top.
SUBJECT_AT = 0.74

# --- the scene: where each object stands -----------------------------------------------------


def load_scene():
    with open(os.path.join(CONTENT, "scenes", "School.json")) as f:
        roots = json.load(f)["objects"]
    out = {}

    def walk(o, path, at, yaw, ancestors):
        p = o.get("position", [0, 0, 0])
        a = math.radians(yaw)
        world = (at[0] + p[0] * math.cos(a) + p[2] * math.sin(a), at[1] + p[1],
                 at[2] - p[0] * math.sin(a) + p[2] * math.cos(a))
        turn = yaw + (o.get("rotation") or [0, 0, 0])[1]
        here = path + "/" + o["name"] if path else o["name"]
        out[here] = dict(obj=o, at=world, yaw=turn, ancestors=ancestors)
        for c in o.get("children", []):
            walk(c, here, world, turn, [o["name"]] + ancestors)

    for o in roots:
        walk(o, "", (0, 0, 0), 0.0, [])
    return out


def is_person(o):
    return any(c["type"] == "Renderer" and c.get("fields", {}).get("shape") == "Capsule"
               for c in o.get("components", []))


def matches(rule, name, tag, ancestors):
    if rule.get("name") and rule["name"] != name:
        return False
    if rule.get("nameHas") and rule["nameHas"] not in name:
        return False
    if rule.get("tag") and rule["tag"] != tag:
        return False
    if rule.get("under") and rule["under"] not in ancestors:
        return False
    return True


# --- the levels: what each picture shows -----------------------------------------------------
# root: the scene objects the level brings (its active ones, and `show`'s); camera: from, the
# subject (the game's axes), the lens's vertical field in degrees; player: where the player stands, facing
# (degrees about y), doing (a clip and its key); pose: clips for the level's own people; hide:
# names or paths left out.
L = "Levels/"
LEVELS = [
    dict(root=[L + "L1_Homework"], cam=((95.2, 3.1, -5.6), (100.0, 0.8, -0.5), 50),
         player=((99.0, 0, -3.4), 20, "walk", 0)),
    dict(root=[L + "L2_Canteen"], cam=((18.6, 2.6, 5.0), (21.0, 0.9, 10.5), 50),
         player=((21.0, 0, 10.5), 20, "run", 0)),
    dict(root=[L + "L3_Class"], show=[L + "L3_Class/Friend"], cam=((-2.8, 2.2, -15.5), (-5.25, 1.0, -10.5), 50),
         player=((-6, 0, -10.5), 90, "talk", 1), pose={"Friend": ("talk", 0)}),
    dict(root=[L + "L4_Study"], cam=((-98.6, 2.5, 0.5), (-100.4, 0.9, 5.2), 55),
         player=((-100.4, 0, 5.2), 10, "walk", 0)),
    dict(root=[L + "L5_Fight"], extra=[("bully_a", (-1.6, 0, -19.6), 150, "punch_a", 1),
                                       ("bully_b", (2.2, 0, -20.4), -150, "idle", 0),
                                       ("bully_c", (0.4, 0, -23.0), 180, "run", 0)],
         cam=((-1.5, 3.6, -11.5), (0.4, 0.9, -19.5), 50), player=((0.2, 0, -17.4), 180, "punch_a", 1)),
    dict(root=[L + "L6_Friend"], cam=((-5.6, 2.2, -20.6), (-10, 0.7, -15.2), 45),
         player=((-9.2, 0, -17.8), 20, "idle", 0)),
    dict(root=[L + "L7_BadNews"], cam=((-98.4, 2.4, -9.5), (-101.4, 0.9, -4.2), 50),
         player=((-101.4, 0, -4.2), 90, "sad", 0), pose={"teacher_MsReed": ("talk", 1)}),
    dict(root=[L + "L8_Daydream"], cam=((-7.4, 1.8, -9.6), (-10, 0.7, -13.85), 45),
         player=((-10, 0, -13.85), 0, "sit", 0)),
    dict(root=[L + "L9_TidyUp"], show=[L + "L9_TidyUp/Janitor"], cam=((99.4, 2.6, -0.8), (102.6, 0.8, 3.6), 50),
         player=((102.4, 0, 3.2), 60, "sweep", 1), broom=True),
    dict(root=[L + "L10_Recess"], show=[L + "L10_Recess/Sheets"], cam=((6.0, 2.2, -6.6), (10.6, 0.9, -12.6), 50),
         player=((11.6, 0, -13.9), -35, "run", 0)),
    dict(root=[L + "L11_Bus"], place={"SchoolBus": (8, 1.6, -36)}, cam=((29.5, 2.6, -31.6), (17, 1.0, -33.5), 50),
         player=((19.5, 0, -32.4), 90, "run", 2)),
    dict(root=[L + "L12_Assembly"], cam=((0.8, 2.2, -10.5), (-0.2, 1.3, -3.5), 45),
         pose={"Drummer": ("cheer", 1), "Singer": ("talk", 1)}, player=((-2.2, 0, -7.8), 160, "cheer", 1)),
    dict(root=[L + "L13_Books"], cam=((-101.2, 2.3, -11.0), (-100.0, 0.9, -5.0), 50),
         player=((-100.3, 0, -6.8), 20, "walk", 0)),
    dict(root=[L + "L14_Gang"], show=[L + "L14_Gang/Gang"], cam=((1.0, 2.6, -13.5), (0, 0.9, -19.5), 50),
         player=((-0.8, 0, -17.0), 180, "punch_a", 1), pose={"gang_bully1": ("punch_b", 1), "gang_bully2": ("idle", 0)},
         place={"gang_bully1": (-1.8, 0, -21.5), "gang_bully2": (1.8, 0, -22.0), "Max": (1.3, 0, -17.5)},
         turn={"gang_bully1": 160, "gang_bully2": 200, "Max": 180}),
    dict(root=[L + "L15_NewKid"], cam=((15.5, 2.2, 9.5), (19.8, 0.9, 15.2), 45),
         player=((18.8, 0, 13.4), 20, "walk", 0), pose={"Alex": ("idle", 0)}),
    dict(root=[L + "L16_SportsDay"], show=[L + "L16_SportsDay/Course"], cam=((-17.0, 5.5, -31.0), (-10.4, 0.9, -24.6), 50),
         player=((-11.2, 0, -25.0), 10, "run", 0), hide=["JoWaiting", L + "L16_SportsDay/Course/Track"],
         place={"sidemission_racer_Jo": (-9.4, 0, -24.3)}, pose={"sidemission_racer_Jo": ("run", 2)}),
    dict(root=[L + "L17_Rematch"], show=[L + "L17_Rematch/Ring"], hide=["RexWaiting"],
         cam=((-0.5, 3.0, -29.0), (-3.1, 0.9, -21.2), 45), player=((-3.4, 0, -22.4), 10, "punch_a", 1),
         pose={"sidemission_bully_Rex": ("punch_b", 1)}, place={"sidemission_bully_Rex": (-2.8, 0, -20.0)}),
    dict(root=[L + "L16_Mural"], show=[L + "L16_Mural/Painting1", L + "L16_Mural/Painting2"],
         cam=((-100.6, 2.3, -12.5), (-98.6, 0.9, -1.2), 50), player=((-98.6, 0, -1.2), 90, "paint", 1)),
]

# Places every picture may see (the campus and the two rooms, far apart from each other).
PLACES = [("classroom", "School/ClassRoom"), ("ground", "School/Campus/Ground"), ("yard", "School/Campus/Yard"),
          ("bench", "School/Campus/Bench"), ("tree", "School/Campus/Tree1"), ("tree", "School/Campus/Tree2"),
          ("fence", "School/Campus/Fence"), ("street", "School/Campus/Street"),
          ("school", "School/Campus/SchoolBuilding"), ("canteen", "School/Campus/Canteen"),
          ("corridor", "School/Corridor"), ("library_shelf", "School/Corridor/Bookshelf"),
          ("library_table", "School/Corridor/StudyTable")]
# Meshes that stand for trigger zones and the sky's sun: not part of a picture.
LEFT_OUT = {"zone_marker", "sun"}
# Things to find show larger and unlit, as bright as the game's glow makes them.
FINDS = 1.8


def builders():
    out = dict(places.PLACES)
    out.update(things.THINGS)
    return out


# --- Blender -----------------------------------------------------------------------------------


def to_blender(p):
    return scenery_blender.to_blender(p)


def light_material():
    """The light cells glow as the window draws them: unlit, in their own colour."""
    mat = bpy.data.materials.new("SceneryLight")
    mat.use_nodes = True
    nodes = mat.node_tree.nodes
    nodes.remove(nodes["Principled BSDF"])
    emit = nodes.new("ShaderNodeEmission")
    tex = nodes.new("ShaderNodeTexImage")
    tex.image = bpy.data.images["scenery"]
    tex.interpolation = "Closest"
    mat.node_tree.links.new(tex.outputs["Color"], emit.inputs["Color"])
    mat.node_tree.links.new(emit.outputs["Emission"], nodes["Material Output"].inputs["Surface"])
    return mat


def place_mesh(label, kit, at, yaw=0.0, scale=(1, 1, 1), glows=False):
    """A mesh from `kit` standing at `at`; its light cells unlit, all of it when it `glows`."""
    scenery_blender.make_mesh(label, kit, 10 ** 6)
    ob = bpy.data.objects[label]
    mesh = ob.data
    mesh.materials.append(bpy.data.materials["SceneryLight"])
    lights = {name for name, _ in scenery.LIGHTS}
    for poly, colour in zip(mesh.polygons, kit.colours):
        if glows or colour in lights:
            poly.material_index = 1
    ob.location = to_blender(at)
    ob.rotation_euler = (0, 0, -math.radians(yaw))
    ob.scale = (scale[0], scale[2], scale[1])
    return ob


def pose(rig, clip, key):
    """The rig held in one key of a clip, as the people's generator keys it."""
    k = people.CLIPS[clip][2][key][1]
    for name in people.BONES:
        pb = rig.pose.bones[name]
        pb.rotation_mode = "QUATERNION"
        e = k.get(name, (0, 0, 0))
        if name.startswith(("upper_arm", "shoulder")):
            e = (e[0], e[1] - e[2], 0)
        b = rig.data.bones[name].matrix_local.to_quaternion()
        pb.rotation_quaternion = b.inverted() @ Euler(tuple(math.radians(a) for a in e), "XYZ").to_quaternion() @ b
        if name == "root":
            pb.location = b.inverted() @ Vector(k.get("root@", (0, 0, 0)))


def place_person(label, mesh, at, yaw, clip, key, scale=1.0):
    rig = people.make_rig()
    rig.name = label + "_rig"
    people.make_mesh(label, people.PEOPLE[mesh], rig)
    pose(rig, clip, key)
    rig.location = to_blender(at)
    rig.rotation_euler = (0, 0, -math.radians(yaw))
    rig.scale = (scale, scale, scale)
    return [rig, bpy.data.objects[label]]


def level_objects(n, level, scene, wears, build):
    """Blender objects for what level `n` brings: its mapped things and its people."""
    made = []
    counts = {}
    hide = set(level.get("hide", []))
    paths = [p for p in scene if any(p == r or p.startswith(r + "/") for r in level["root"])]
    shown = level.get("show", [])

    def active(path):
        # Every object on the way down from the level's root must be on, unless shown.
        for r in level["root"]:
            if path == r or path.startswith(r + "/"):
                parts = path[len(r):].strip("/").split("/") if path != r else []
                at = r
                for part in parts:
                    at += "/" + part
                    if scene[at]["obj"].get("active") is False and not any(at == s or at.startswith(s + "/") for s in shown):
                        return False
                return True
        return False

    covered = set()
    for path in sorted(paths):
        info = scene[path]
        o = info["obj"]
        name = o["name"]
        # A person under a mapped place is still drawn as a person, as the window does.
        if not active(path) or name in hide or path in hide or (not is_person(o) and any(path.startswith(c + "/") for c in covered)):
            continue
        at = level.get("place", {}).get(name, info["at"])
        yaw = level.get("turn", {}).get(name, info["yaw"])
        if is_person(o):
            for rule in wears["rules"]:
                if rule.get("any") or matches(rule, name, o.get("tag", ""), info["ancestors"]):
                    meshes = rule.get("meshes") or [rule["mesh"]]
                    i = counts.get(tuple(meshes), 0)
                    counts[tuple(meshes)] = i + 1
                    clip, key = level.get("pose", {}).get(name, (rule.get("clip", "idle"), 0))
                    made += place_person(f"L{n}_{name}", meshes[i % len(meshes)], at, yaw, clip, key,
                                         rule.get("scale", 1.0))
                    break
            covered.add(path)
            continue
        for rule in wears["places"]:
            if matches(rule, name, o.get("tag", ""), info["ancestors"]):
                if rule["mesh"] not in LEFT_OUT and not rule.get("fit"):
                    find = rule["mesh"].startswith("find_")
                    made.append(place_mesh(f"L{n}_{name}", build[rule["mesh"]](), at, yaw, (FINDS if find else 1,) * 3,
                                           glows=find))
                    covered.add(path)
                break
    spot, yaw, clip, key = level["player"]
    made += place_person(f"L{n}_player", "player", spot, yaw, clip, key)
    for mesh, spot, yaw, clip, key in level.get("extra", []):
        made += place_person(f"L{n}_{mesh}", mesh, spot, yaw, clip, key, 1.04)
    return made


def setup(scene):
    scene.render.engine = "CYCLES"
    scene.cycles.device = "CPU"
    scene.cycles.samples = SAMPLES
    scene.cycles.use_denoising = False
    scene.cycles.seed = 0
    scene.cycles.max_bounces = 2
    scene.render.resolution_x = scene.render.resolution_y = SIZE
    scene.render.resolution_percentage = 100
    scene.render.image_settings.file_format = "PNG"
    scene.render.image_settings.color_mode = "RGB"
    scene.view_settings.view_transform = "Standard"
    scene.render.threads_mode = "FIXED"
    scene.render.threads = 2
    world = bpy.data.worlds.new("Sky")
    world.use_nodes = True
    world.node_tree.nodes["Background"].inputs["Color"].default_value = (0.42, 0.62, 0.92, 1)
    world.node_tree.nodes["Background"].inputs["Strength"].default_value = 0.75
    scene.world = world
    # A high sun to one side, as in the game.
    sun = bpy.data.objects.new("Sun", bpy.data.lights.new("Sun", "SUN"))
    sun.data.energy = 2.6
    sun.rotation_euler = (math.radians(38), math.radians(18), math.radians(150))
    scene.collection.objects.link(sun)
    cam = bpy.data.objects.new("Camera", bpy.data.cameras.new("Camera"))
    cam.data.sensor_fit = "VERTICAL"
    cam.data.clip_start = 0.1
    cam.data.clip_end = 300
    scene.collection.objects.link(cam)
    scene.camera = cam
    return cam


def aim(cam, frm, subject, fov):
    """The camera at `frm`, turned so that `subject` shows below the name's band."""
    d = [subject[i] - frm[i] for i in range(3)]
    heading, pitch = math.atan2(d[0], d[2]), math.atan2(d[1], math.hypot(d[0], d[2]))
    pitch += math.atan((SUBJECT_AT - 0.5) * 2 * math.tan(math.radians(fov) / 2))
    look = (math.sin(heading) * math.cos(pitch), math.sin(pitch), math.cos(heading) * math.cos(pitch))
    a = Vector(to_blender(frm))
    cam.location = a
    cam.rotation_euler = (Vector(to_blender([frm[i] + look[i] for i in range(3)])) - a).to_track_quat("-Z", "Y").to_euler()
    cam.data.angle = math.radians(fov)


# --- the tile ----------------------------------------------------------------------------------


def tile_mask(size, sub=4):
    """Coverage of the tile's rounded square per pixel (rows from the top), sampled `sub` by
    `sub` times a pixel so its edge is smooth."""
    s = (np.arange(size * sub) + 0.5) / (size * sub) * 2 - 1
    x, y = np.meshgrid(s, s)
    hw, r = 0.96, 0.28
    dx, dy = np.maximum(np.abs(x) - hw + r, 0), np.maximum(np.abs(y) - hw + r, 0)
    inside = (np.hypot(dx, dy) <= r) & (np.abs(x) <= hw) & (np.abs(y) <= hw)
    return inside.reshape(size, sub, size, sub).mean(axis=(1, 3))


def compose(picture, name):
    """The tile from a rendered picture (rows from the top, RGB 0..1) and the level's name."""
    size = picture.shape[0]
    mask = tile_mask(size)
    inner = tile_mask(size - 12)
    frame = np.ones((size, size))
    frame[6:-6, 6:-6] = 1 - inner
    rows = (np.arange(size) + 0.5) / size
    shade = 1 - 0.5 * np.clip(1 - rows / CAPTION_END, 0, 1) ** 1.5
    img = picture * shade[:, None, None]
    top, bottom = BAND_TWO if len(name) > NAME_LETTERS else BAND_ONE
    band = np.clip(np.minimum(rows - top, bottom - rows) / 0.03 + 0.5, 0, 1) * 0.62
    img = img * (1 - band[:, None, None]) + np.array(BAND) / 255 * band[:, None, None]
    img = img * (1 - frame[..., None]) + np.array(FRAME) / 255 * frame[..., None]
    return np.dstack([img, mask])


def save(path, rgba):
    size = rgba.shape[0]
    im = bpy.data.images.new(os.path.basename(path), size, size, alpha=True)
    im.pixels.foreach_set(np.ascontiguousarray(rgba[::-1]).astype(np.float32).ravel())
    im.filepath_raw = path
    im.file_format = "PNG"
    im.save()
    bpy.data.images.remove(im)


def load(path):
    im = bpy.data.images.load(path)
    w, h = im.size
    px = np.empty(w * h * 4, dtype=np.float32)
    im.pixels.foreach_get(px)
    bpy.data.images.remove(im)
    return px.reshape(h, w, 4)[::-1, :, :3]


def main():
    out = sys.argv[sys.argv.index("--") + 1] if "--" in sys.argv else "."
    only = [int(a) for a in sys.argv[sys.argv.index("--") + 2:]] if "--" in sys.argv else []
    os.makedirs(out, exist_ok=True)
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scenery_blender.make_palette()
    people.make_palette()
    light_material()
    scene_objects = load_scene()
    with open(os.path.join(CONTENT, "models", "wears.map")) as f:
        wears = json.load(f)
    build = builders()
    with open(os.path.join(CONTENT, "prefabs", "MainParent.json")) as f:
        names = next(c["fields"]["levelNames"] for c in json.load(f)["root"]["components"] if c["type"] == "LevelManger")
    for mesh, path in PLACES:
        info = scene_objects[path]
        place_mesh(f"{mesh}@{path}", build[mesh](), info["at"])
        for rule in wears["places"]:
            if rule.get("mesh") == mesh:
                for extra in rule.get("with", []):
                    place_mesh(f"{extra}@{path}", build[extra](), info["at"])
                break
    scene = bpy.context.scene
    cam = setup(scene)
    per_level = [level_objects(n, lv, scene_objects, wears, build) for n, lv in enumerate(LEVELS, 1)]
    for n, level in enumerate(LEVELS, 1):
        if only and n not in only:
            continue
        for m, objs in enumerate(per_level, 1):
            for ob in objs:
                ob.hide_render = m != n
        aim(cam, *level["cam"])
        raw = os.path.join(out, f".level_{n:02d}_raw.png")
        scene.render.filepath = raw
        bpy.ops.render.render(write_still=True)
        save(os.path.join(out, f"level_{n:02d}.png"), compose(load(raw), names[n - 1]))
        os.remove(raw)
        print(f"tiles: level {n}")


if __name__ == "__main__":
    main()
