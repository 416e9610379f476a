# Compares the pictures Cycles made again with the checked-in ones: the same files (the shop's
# item_*.png and the level tiles' level_NN.png), the same size, and a mean difference per
# channel (alpha too) of at most 2/255 each (Cycles' noise is not the same on every machine).
# Blender reads the PNG files.
#   blender -b --factory-startup --python compare_icons.py -- MADE CHECKED_IN
import os
import re
import sys

import bpy

LIMIT = 2 / 255


def pixels(path):
    im = bpy.data.images.load(path)
    size = tuple(im.size)
    px = list(im.pixels)
    bpy.data.images.remove(im)
    return size, px


def main():
    made, kept = sys.argv[sys.argv.index("--") + 1:][:2]
    files = sorted(f for f in os.listdir(made) if f.endswith(".png"))
    problems = []
    for f in files:
        if not os.path.exists(os.path.join(kept, f)):
            problems.append(f"{f}: made but not checked in")
            continue
        (sa, a), (sb, b) = pixels(os.path.join(made, f)), pixels(os.path.join(kept, f))
        if sa != sb:
            problems.append(f"{f}: {sa[0]}x{sa[1]} made, {sb[0]}x{sb[1]} checked in")
            continue
        mean = sum(abs(x - y) for x, y in zip(a, b)) / len(a)
        if mean > LIMIT:
            problems.append(f"{f}: differs by {mean * 255:.2f}/255 on average (at most 2/255)")
    # A picture checked in that the generators no longer make is stale.
    ours = re.compile(r"^(item_\w+|level_\d\d)\.png$")
    for f in sorted(set(os.listdir(kept)) - set(files)):
        if ours.match(f):
            problems.append(f"{f}: checked in but no longer made")
    for p in problems:
        print("art: " + p, file=sys.stderr)
    if not problems:
        print(f"art: {len(files)} pictures within 2/255 of the checked-in ones")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
