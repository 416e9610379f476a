"""Compares two folders of .glb models: the same files, equal glTF JSON, every index buffer and
every other non-float block (images) byte for byte, float accessors within a tolerance (Blender
may write the last bits of a float differently from one run to the next).
    python3 compare.py MADE CHECKED_IN [--tolerance 1e-5]
Exits 1 and says which file, accessor and element differ."""
import json
import os
import struct
import sys


def read_glb(path):
    with open(path, "rb") as f:
        data = f.read()
    magic, version, length = struct.unpack_from("<4sII", data, 0)
    if magic != b"glTF" or version != 2 or length != len(data):
        raise ValueError(f"{path}: not a glTF 2.0 binary")
    at, doc, binary = 12, None, b""
    while at < length:
        size, kind = struct.unpack_from("<I4s", data, at)
        chunk = data[at + 8:at + 8 + size]
        if kind == b"JSON":
            doc = json.loads(chunk)
        elif kind == b"BIN\0":
            binary = chunk
        at += 8 + size
    if doc is None:
        raise ValueError(f"{path}: no JSON chunk")
    return doc, binary


COMPONENTS = {5120: ("b", 1), 5121: ("B", 1), 5122: ("h", 2), 5123: ("H", 2), 5125: ("I", 4), 5126: ("f", 4)}
WIDTH = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT2": 4, "MAT3": 9, "MAT4": 16}


def accessor_values(doc, binary, i):
    a = doc["accessors"][i]
    view = doc["bufferViews"][a["bufferView"]]
    fmt, size = COMPONENTS[a["componentType"]]
    n = WIDTH[a["type"]]
    stride = view.get("byteStride", size * n)
    start = view.get("byteOffset", 0) + a.get("byteOffset", 0)
    out = []
    for k in range(a["count"]):
        out.extend(struct.unpack_from(f"<{n}{fmt}", binary, start + k * stride))
    return a["componentType"], out


def compare_file(name, made, kept, tolerance):
    doc_a, bin_a = read_glb(made)
    doc_b, bin_b = read_glb(kept)
    if doc_a != doc_b:
        for key in sorted(set(doc_a) | set(doc_b)):
            if doc_a.get(key) != doc_b.get(key):
                return f"{name}: the glTF JSON differs in \"{key}\""
        return f"{name}: the glTF JSON differs"
    in_accessor = set()
    for i, a in enumerate(doc_a.get("accessors", [])):
        if "bufferView" not in a:
            continue
        in_accessor.add(a["bufferView"])
        kind, va = accessor_values(doc_a, bin_a, i)
        _, vb = accessor_values(doc_b, bin_b, i)
        for k, (x, y) in enumerate(zip(va, vb)):
            if (kind == 5126 and abs(x - y) > tolerance) or (kind != 5126 and x != y):
                return f"{name}: accessor {i} ({a.get('name', a['type'])}) differs at element {k}: {x} against {y}"
    for i, view in enumerate(doc_a.get("bufferViews", [])):
        if i in in_accessor:
            continue
        s, e = view.get("byteOffset", 0), view.get("byteOffset", 0) + view["byteLength"]
        if bin_a[s:e] != bin_b[s:e]:
            return f"{name}: buffer view {i} (not floats) differs"
    return None


def main(argv):
    tolerance = 1e-5
    if "--tolerance" in argv:
        k = argv.index("--tolerance")
        tolerance = float(argv[k + 1])
        del argv[k:k + 2]
    made, kept = argv[1], argv[2]
    files_a = sorted(f for f in os.listdir(made) if f.endswith(".glb"))
    files_b = sorted(f for f in os.listdir(kept) if f.endswith(".glb"))
    problems = []
    for f in sorted(set(files_a) ^ set(files_b)):
        problems.append(f"{f}: " + ("made but not checked in" if f in files_a else "checked in but no generator makes it"))
    for f in sorted(set(files_a) & set(files_b)):
        p = compare_file(f, os.path.join(made, f), os.path.join(kept, f), tolerance)
        if p:
            problems.append(p)
    for p in problems:
        print("art: " + p, file=sys.stderr)
    if not problems:
        print(f"art: {len(files_a)} models equal to the checked-in ones")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(list(sys.argv)))
