# The shop's item pictures, rendered from the wearables' own meshes with Cycles on the CPU: a
# few samples at 64 pixels square, a clear background, the item seen from above and in front.
#   blender -b --factory-startup --python content/tools/art/item_icons.py -- OUT_FOLDER
# writes OUT_FOLDER/item_<name>.png for every shop item (the names the catalogue gives them).
import math
import os
import sys

import bpy
from mathutils import Vector

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import people  # noqa: E402
import wearables  # noqa: E402

SIZE = 64
SAMPLES = 16

# The catalogue's picture name -> the wearable it shows.
ICONS = {
    "item_old_glove": "OldGlove", "item_bracers": "Bracers", "item_spiked_collar": "Collar",
    "item_fighter_glove": "Glove", "item_punk_bracers": "PunkBracers", "item_ruler": "Ruler", "item_bat": "Bat",
    "item_hockey_stick": "HockeyStick", "item_pebble": "Pebble", "item_rock": "Rock", "item_lucky_stone": "LuckyStone",
    "item_bandana": "Bandana", "item_cap": "Cap", "item_beanie": "Beanie", "item_digital_watch": "DigitalWatch",
    "item_gold_watch": "GoldWatch",
}


def setup(scene):
    scene.render.engine = "CYCLES"
    scene.cycles.device = "CPU"
    scene.cycles.samples = SAMPLES
    scene.cycles.use_denoising = False
    scene.cycles.seed = 0
    scene.cycles.max_bounces = 2
    scene.render.resolution_x = scene.render.resolution_y = SIZE
    scene.render.resolution_percentage = 100
    scene.render.film_transparent = True
    scene.render.image_settings.file_format = "PNG"
    scene.render.image_settings.color_mode = "RGBA"
    scene.view_settings.view_transform = "Standard"
    scene.render.threads_mode = "FIXED"
    scene.render.threads = 2
    world = bpy.data.worlds.new("Sky")
    world.use_nodes = True
    world.node_tree.nodes["Background"].inputs["Color"].default_value = (0.55, 0.58, 0.65, 1)
    world.node_tree.nodes["Background"].inputs["Strength"].default_value = 1.3
    scene.world = world
    sun = bpy.data.objects.new("Sun", bpy.data.lights.new("Sun", "SUN"))
    sun.data.energy = 4.0
    sun.rotation_euler = (math.radians(40), math.radians(-20), math.radians(30))
    scene.collection.objects.link(sun)
    cam = bpy.data.objects.new("Camera", bpy.data.cameras.new("Camera"))
    cam.data.type = "ORTHO"
    scene.collection.objects.link(cam)
    scene.camera = cam
    return cam


# Where each item is best seen from (Blender's axes; the front is -y): a watch from its face's side.
VIEWS = {"DigitalWatch": (1.0, -0.45, 0.35), "GoldWatch": (1.0, -0.45, 0.35)}


def frame(cam, ob):
    """The camera looks at the item from the front, above and to one side, wide enough for all
    of it with a small margin."""
    corners = [ob.matrix_world @ Vector(c) for c in ob.bound_box]
    centre = sum(corners, Vector()) / 8
    direction = Vector(VIEWS.get(ob.name, (0.55, -1.0, 0.7))).normalized()
    cam.location = centre + direction * 5
    cam.rotation_euler = (-direction).to_track_quat("-Z", "Y").to_euler()
    bpy.context.view_layer.update()
    view = cam.matrix_world.inverted()
    pts = [view @ c for c in corners]
    span = max(max(p.x for p in pts) - min(p.x for p in pts), max(p.y for p in pts) - min(p.y for p in pts))
    cam.data.ortho_scale = span * 1.15
    mid = Vector(((max(p.x for p in pts) + min(p.x for p in pts)) / 2, (max(p.y for p in pts) + min(p.y for p in pts)) / 2, 0))
    cam.location = cam.matrix_world @ mid  # centred on the item as seen


def main():
    out = sys.argv[sys.argv.index("--") + 1] if "--" in sys.argv else "."
    os.makedirs(out, exist_ok=True)
    bpy.ops.wm.read_factory_settings(use_empty=True)
    people.make_palette()
    scene = bpy.context.scene
    cam = setup(scene)
    made = {}
    for name, build in wearables.ITEMS.items():
        wearables.make_item(name, build)
        made[name] = bpy.data.objects[name]
    for icon, item in ICONS.items():
        for n, ob in made.items():
            ob.hide_render = n != item
        frame(cam, made[item])
        scene.render.filepath = os.path.join(out, icon + ".png")
        bpy.ops.render.render(write_still=True)
        print(f"icons: {icon} from {item}")


if __name__ == "__main__":
    main()
