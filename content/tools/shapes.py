# Building blocks of the gameplay scenes: boxes, trigger zones and people.
from common import obj, comp

BRICK = [0.8, 0.45, 0.35, 1]
WALL = [0.92, 0.9, 0.82, 1]
WOOD = [0.55, 0.35, 0.2, 1]
FLOOR = [0.7, 0.7, 0.72, 1]


def box(name, pos, size, color, children=(), rot=None, tag=None, active=None, comps=()):
    return obj(name, [comp("Renderer", shape="Box", size=list(size), color=color)] + list(comps),
               list(children), pos=pos, rot=rot, tag=tag, active=active)

def solid(size):
    """Level geometry the play camera keeps out of: a static box collider of the object's size."""
    return comp("BoxCollider", isStatic=True, size=list(size))

def wall(name, pos, size, color, children=(), rot=None):
    return box(name, pos, size, color, children, rot=rot, comps=[solid(size)])

def ceiling(name, pos, size):
    """A room's top, not drawn: the camera stays under it."""
    return obj(name, [solid(size)], pos=pos)

def zone(name, pos, size=(2, 2, 2), tag=None, color=(1, 0.9, 0.2, 0.5), shape="Box", active=None):
    return obj(name, [comp("BoxCollider", isTrigger=True, size=list(size)),
                      comp("Renderer", shape=shape, size=list(size), color=list(color))],
               pos=pos, tag=tag, active=active)

def person(name, pos, color, active=None, rot=None, tag=None, comps=()):
    return obj(name, [comp("Renderer", shape="Capsule", size=[0.7, 1.8, 0.7], offset=[0, 0.9, 0], color=color)]
               + list(comps),
               [obj("Head", [comp("Renderer", shape="Sphere", size=[0.45, 0.45, 0.45], color=[0.95, 0.8, 0.65, 1])],
                    pos=[0, 1.95, 0])], pos=pos, active=active, rot=rot, tag=tag)

