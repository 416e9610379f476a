# The Blender side of the places and things: the scenery palette as a material, a mesh from a
# `scenery.Kit`, and the export every family of them uses. Imported by the generators, which
# Blender runs (bpy is there).
import os

import bpy

import scenery


def make_palette():
    size = scenery.GRID * scenery.CELL
    img = bpy.data.images.new("scenery", size, size, alpha=False)
    flat = []
    for row in reversed(scenery.pixels()):  # Blender's rows start at the bottom
        for r, g, b, a in row:
            flat += [r / 255, g / 255, b / 255, a / 255]
    img.pixels = flat
    img.file_format = "PNG"
    img.pack()
    mat = bpy.data.materials.new("Scenery")
    mat.use_nodes = True
    bsdf = mat.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Roughness"].default_value = 1.0
    bsdf.inputs["Specular"].default_value = 0.0
    tex = mat.node_tree.nodes.new("ShaderNodeTexImage")
    tex.image = img
    tex.interpolation = "Closest"
    mat.node_tree.links.new(tex.outputs["Color"], bsdf.inputs["Base Color"])
    return mat


def to_blender(p):
    """The game's axes (x right, y up, z forward, left-handed) to Blender's (z up, forward -y);
    the window's loader turns them back."""
    return (-p[0], -p[2], p[1])


def make_mesh(name, kit, limit):
    """A mesh object `name` from the kit's faces; asserts it stays within `limit` triangles."""
    tris = kit.triangles()
    assert tris <= limit, (name, tris, limit)
    verts = [to_blender(v) for v in kit.verts]
    faces = [tuple(reversed(f)) for f in kit.faces]  # the mirror turns a face round
    mesh = bpy.data.meshes.new(name)
    mesh.from_pydata(verts, [], faces)
    mesh.validate()
    uv = mesh.uv_layers.new(name="UVMap")
    for poly, colour in zip(mesh.polygons, kit.colours):
        u, v = scenery.cell_uv(colour)
        for li in poly.loop_indices:
            uv.data[li].uv = (u, 1 - v)
        poly.use_smooth = False
    mesh.materials.append(bpy.data.materials["Scenery"])
    ob = bpy.data.objects.new(name, mesh)
    bpy.context.scene.collection.objects.link(ob)
    return tris


def export(out, file_name):
    bpy.ops.export_scene.gltf(filepath=os.path.join(out, file_name), export_format="GLB", export_animations=False,
                              export_apply=False, export_yup=True, export_skins=False, export_morph=False,
                              export_colors=False, export_extras=False, export_cameras=False, export_lights=False)
