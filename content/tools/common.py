# Helpers of the content generators: python3 ui.py && python3 enemies.py && python3 scenes.py &&
# python3 school.py && python3 effects.py && python3 icons.py && python3 ui_icons.py
# rewrite prefabs/ and scenes/ from these scripts; the JSON files are what the game reads.
import json, os

# RECESS_CONTENT_OUT writes elsewhere (the tests compare that with the bundled files).
CONTENT = os.environ.get("RECESS_CONTENT_OUT") or os.path.normpath(
    os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

def obj(name, comps=(), children=(), tag=None, active=None, pos=None, rot=None, scale=None):
    o = {"name": name}
    if tag is not None: o["tag"] = tag
    if active is not None: o["active"] = active
    if pos is not None: o["position"] = list(pos)
    if rot is not None: o["rotation"] = list(rot)
    if scale is not None: o["scale"] = list(scale)
    if comps: o["components"] = list(comps)
    if children: o["children"] = list(children)
    return o

def comp(type_, enabled=None, **fields):
    c = {"type": type_}
    if enabled is not None: c["enabled"] = enabled
    if fields: c["fields"] = fields
    return c

def show(target, on):
    return {"target": target, "kind": "SetActive", "boolValue": on}

def call(target, op, arg=None, **vals):
    a = {"target": target, "kind": "Call", "operation": op}
    if arg: a["arg"] = arg
    a.update(vals)
    return a

def text(s, size=24, color=None, align="MiddleCenter"):
    f = {"text": s, "fontSize": size, "color": color or [1, 1, 1, 1], "alignment": align}
    return comp("Text", **f)

# A rectangle placed by its anchors inside its parent (both at the middle unless given, as
# (x, y) of the parent's width and height): an element anchored at a corner or an edge keeps its
# distance from it whatever the screen's shape.
def rect(x=0, y=0, w=100, h=40, anchor=None, anchor_max=None, pivot=None):
    f = {"anchoredPosition": [x, y, 0], "sizeDelta": [w, h, 0]}
    if anchor is not None:
        hi = anchor_max if anchor_max is not None else anchor
        f["anchorMin"] = [anchor[0], anchor[1], 0]
        f["anchorMax"] = [hi[0], hi[1], 0]
    if pivot is not None: f["pivot"] = [pivot[0], pivot[1], 0]
    return comp("RectTransform", **f)

# Fills its parent, whatever the screen's shape.
def fill():
    return rect(0, 0, 0, 0, (0, 0), (1, 1))

def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=2)
        f.write("\n")
