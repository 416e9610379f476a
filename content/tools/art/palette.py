# The one palette every model shares: a grid of colour cells in one small texture, each face's
# UVs pointing at the middle of its cell, so most of the game is one material.
# Plain Python (no bpy): the generators import it, and so can a check outside Blender.

GRID = 8    # cells across and down
CELL = 4    # pixels per cell edge: the texture is GRID * CELL square

# name -> (r, g, b) in 0..255, in cell order (row by row from the top-left).
COLOURS = [
    # skin tones
    ("skin_light", (246, 214, 184)), ("skin_fair", (233, 190, 150)), ("skin_tan", (196, 140, 96)),
    ("skin_brown", (141, 92, 60)), ("skin_dark", (92, 60, 42)),
    # hair
    ("hair_black", (40, 34, 34)), ("hair_brown", (104, 66, 38)), ("hair_blond", (226, 186, 98)),
    ("hair_red", (178, 78, 40)), ("hair_grey", (170, 170, 176)),
    # face
    ("eye", (30, 28, 40)), ("eye_white", (250, 250, 246)), ("mouth", (150, 54, 60)), ("brow", (58, 42, 36)),
    # the player's own colour: no one else wears it
    ("player_shirt", (40, 140, 255)), ("player_trousers", (36, 48, 92)),
    # classmates
    ("shirt_green", (88, 170, 96)), ("shirt_yellow", (240, 200, 70)), ("shirt_orange", (240, 140, 60)),
    ("shirt_pink", (232, 130, 170)), ("shirt_teal", (60, 170, 170)), ("shirt_white", (236, 236, 228)),
    ("trousers_khaki", (170, 150, 110)), ("trousers_grey", (110, 110, 118)), ("trousers_denim", (70, 90, 130)),
    ("skirt_plaid", (150, 60, 70)),
    # the gang: one colour, dark trousers
    ("gang_jacket", (150, 40, 170)), ("gang_trousers", (44, 36, 50)), ("gang_bandana", (230, 60, 60)),
    # adults
    ("coat_brown", (130, 90, 60)), ("coat_grey", (90, 96, 110)), ("tie_red", (190, 40, 40)),
    # companion, rival, Rex
    ("max_hoodie", (250, 160, 30)), ("max_cap", (40, 160, 80)), ("jo_track", (230, 230, 60)),
    ("jo_stripe", (30, 30, 30)), ("rex_vest", (200, 30, 30)), ("rex_shorts", (30, 30, 30)),
    # shoes and bits
    ("shoe_dark", (36, 32, 32)), ("shoe_white", (240, 240, 240)), ("sock", (230, 230, 230)),
    ("backpack", (200, 70, 50)), ("belt", (60, 44, 30)),
]

assert len(COLOURS) <= GRID * GRID
INDEX = {name: i for i, (name, _) in enumerate(COLOURS)}


def cell_uv(name):
    """The middle of a colour's cell, in glTF's texture coordinates (v down from the top)."""
    i = INDEX[name]
    col, row = i % GRID, i // GRID
    return ((col + 0.5) / GRID, (row + 0.5) / GRID)


def pixels():
    """RGBA rows from the top, 0..255, GRID * CELL square; unused cells are magenta."""
    size = GRID * CELL
    out = []
    for y in range(size):
        row = []
        for x in range(size):
            i = (y // CELL) * GRID + x // CELL
            r, g, b = COLOURS[i][1] if i < len(COLOURS) else (255, 0, 255)
            row.append((r, g, b, 255))
        out.append(row)
    return out
