# The effects demonstration: a flat board seen through an orthographic camera, with the effects
# browser (click the board, or z / x and space) and the decorative behaviours around it.
from common import *
from shapes import box

def fx(name, parts):
    """An effect template: a burst of parts that drift or spin, gone after two seconds."""
    return {"template": name, "root": obj(name, [comp("SelfDestruct", selfdestruct_in=2)], parts)}

def part(name, pos, size, color, drift=None, spin=None, shape="Sphere"):
    comps = [comp("Renderer", shape=shape, size=list(size), color=color)]
    if drift: comps.append(comp("SOmobileFX_MoveBy", moveby=list(drift)))
    if spin: comps.append(comp("SOmobileFX_Rotate", rotation=list(spin)))
    return obj(name, comps, pos=pos)

YELLOW = [1, 0.85, 0.2, 1]
BLUE = [0.3, 0.6, 1, 1]
PINK = [1, 0.45, 0.7, 1]

effects = [
    fx("Sparks", [part("Spark%d" % i, [0, 0, 0], [0.25, 0.25, 0.25], YELLOW, drift=d)
                          for i, d in enumerate([(2, 1, 0), (-2, 1, 0), (0, 2.5, 0), (1, -2, 0), (-1, -2, 0)])]),
    fx("Pinwheel", [part("Blade%d" % i, [0, 0, 0], [1.6, 0.2, 0.1], BLUE, spin=(0, 0, 180 + 60 * i), shape="Box")
                          for i in range(3)]),
    fx("Bubbles", [part("Bubble%d" % i, [0.4 * i - 0.8, 0, 0], [0.3 + 0.1 * i, 0.3 + 0.1 * i, 0.3], PINK,
                              drift=(0, 1 + 0.3 * i, 0)) for i in range(5)]),
]
for e in effects:
    write(CONTENT + "/prefabs/%s.json" % e["template"], e)

def flat(name, pos, size, color, comps=()):
    """A board piece that takes clicks: a thin box drawn and probed in the x-y plane."""
    return box(name, pos, [size[0], size[1], 0.05], color,
               comps=[comp("BoxCollider2D", size=[size[0], size[1], 0])] + list(comps))

WOOD = [0.55, 0.35, 0.2, 1]

scene = {"scene": "Effects", "buildIndex": 3, "objects": [
    obj("Main Camera", [comp("Camera", orthographic=True, orthographicSize=5, nearClip=0.3,
                             background=[0.08, 0.08, 0.12, 1])], tag="MainCamera", pos=[0, 0, -10]),
    flat("BG", [0, 0, 1], [18, 10], [0.15, 0.17, 0.22, 1]),
    flat("UI-arrow-left", [-7.5, -4, -1], [1, 1], [0.9, 0.9, 0.9, 1]),
    flat("UI-arrow-right", [7.5, -4, -1], [1, 1], [0.9, 0.9, 0.9, 1]),
    flat("Instructions", [0, 3.8, -1], [12, 1.2], [0.25, 0.3, 0.4, 1], [
        comp("TextMesh", text="Click the board to place an effect. z / x or the arrows choose one, "
                              "space places it in the middle. Click here to hide this.",
             characterSize=0.3, color=[1, 1, 1, 1])]),
    obj("FxName", [comp("TextMesh", text="", characterSize=0.5, color=[1, 0.9, 0.4, 1])], pos=[0, -4, -1]),
    obj("GameManager", [comp("GameManager", text_fx_name="FxName",
                             fx_prefabs=["template:" + e["template"] for e in effects])]),
    # The decorative behaviours, in a corner of the board.
    box("Turntable", [-6, 1, 0], [1.5, 1.5, 0.2], [0.4, 0.7, 0.4, 1], comps=[comp("GroundRotate")]),
    obj("Kite", [comp("Renderer", shape="Box", size=[0.6, 0.6, 0.05], color=PINK),
                 comp("Move", points=[[5, 2, 0], [7, 0, 0], [5, -2, 0]], orients=[[0, 0, 0], [0, 0, 45]],
                      accuracy=0.01)], pos=[5, 0, 0]),
    obj("Cabinet", [comp("Renderer", shape="Box", size=[2, 2, 1], color=WOOD)], [
        obj("Drawer", [comp("Renderer", shape="Box", size=[0.6, 0.4, 0.9], color=[0.7, 0.5, 0.3, 1]),
                       comp("BoxCollider", size=[0.6, 0.4, 0.9]),
                       comp("h005_openAnim_S", Type="Drawer", Direction="Middle", open=True, animOn=True)],
            pos=[0, -0.5, -0.1]),
        obj("Door", [comp("Renderer", shape="Box", size=[1, 0.9, 0.05], offset=[0.5, 0, 0], color=[0.6, 0.4, 0.25, 1]),
                     comp("h005_openAnim_S", Type="Door", Direction="Right", open=True, animOn=True)],
            pos=[-1, 0.5, -0.55]),
    ], pos=[-6, -2, 0]),
]}
write(CONTENT + "/scenes/Effects.json", scene)
