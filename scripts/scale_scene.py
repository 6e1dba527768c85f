#!/usr/bin/env python3
"""Makes a bigger copy of the game's data for load measurements.

    scale_scene.py DATA_DIR FACTOR OUT_DIR [--meadow] [--enemies]

Copies DATA_DIR to OUT_DIR, then gives scene 1 FACTOR times its world: the
original stays where it is (the game starts and plays there) and FACTOR - 1
copies stand beside it on a grid of tiles, each copy under one tile object.
Copied are the world's objects (ground, water, shores, stones, reeds:
world.json and what it includes, but the meadow) and the resource nodes, loot
points, recycler and shelter (nodes.json); --meadow adds the meadow around
the play area and --enemies the enemy spawn points (each copy then spawns
enemies of its own). Objects that hold a one-per-scene manager and
screen canvases are not copied: a second manager would take over the first.
References in the copies find the original objects (the loader resolves a
name to its first object), so the copies run but do not change the game in
the original tile. Strips of ground join neighbouring tiles, so that the
whole world is one walkable area, as a bigger world would be. Prints the
number of scene objects scene 1 then has.
"""
import copy
import json
import math
import os
import shutil
import sys

TILE = 130.0  # metres between tile centres; the meadow reaches about 58 out
HALF = 60.0  # half the ground's side
TILES_FILE = "scale_tiles.json"
SCENE = "scene1.json"

# Files copied, in order; the meadow only when asked for.
WORLD = ["world.json", "nodes.json"]
OPTIONAL = {"--meadow": "meadow.json", "--enemies": "enemies.json"}

# Scripts of which a scene holds one: their objects stay single.
SINGLE = {"BoxController", "LootBox", "RoadAntWithBox"}


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def count(objects, scene_dir):
    n = 0
    for o in objects:
        if "include" in o:
            n += count(load(os.path.join(scene_dir, o["include"])).get("objects", []), scene_dir)
        else:
            n += 1 + count(o.get("children", []), scene_dir)
    return n


def strip_ids(o):
    # Ids name one object; in a copy they would only draw "used twice" warnings.
    o.pop("id", None)
    for c in o.get("children", []):
        if "include" not in c:
            strip_ids(c)


def world_objects(scene_dir, files):
    out = []
    for name in files:
        for o in load(os.path.join(scene_dir, name)).get("objects", []):
            if "include" in o:
                if o["include"] not in OPTIONAL.values():
                    out.extend(world_objects(scene_dir, [o["include"]]))
                continue
            types = {c.get("type") for c in o.get("components", []) if isinstance(c, dict)}
            if types & SINGLE or "Canvas" in types:
                continue
            o = copy.deepcopy(o)
            strip_ids(o)
            out.append(o)
    return out


def tile_cells(n):
    # The n cells nearest the origin's cell, ring by ring, the origin excluded.
    side = math.ceil(math.sqrt(n + 1)) + 2
    cells = [(x, z) for x in range(-side, side + 1) for z in range(-side, side + 1) if (x, z) != (0, 0)]
    cells.sort(key=lambda c: (max(abs(c[0]), abs(c[1])), c[0], c[1]))
    return cells[:n]


def ground_piece(scene_dir):
    # The meadow's ground, whose look and height the joins take.
    for o in load(os.path.join(scene_dir, "world.json")).get("objects", []):
        if o.get("name") == "Ground North":
            return o
    raise SystemExit("scale_scene: world.json has no 'Ground North'")


def joins(cells, ground):
    # Ground over the gap between each two neighbouring tiles, so that the
    # copies make one walkable area with the original, as a bigger world
    # would, and the original keeps its navigation mesh.
    taken = set(cells)
    gap = TILE - 2 * HALF
    out = []
    for (x, z) in cells:
        for dx, dz in ((1, 0), (0, 1)):
            if (x + dx, z + dz) not in taken:
                continue
            o = copy.deepcopy(ground)
            o["name"] = "Join %d %d %d %d" % (x, z, x + dx, z + dz)
            y = o["position"][1]
            size = [gap, 6, 2 * HALF] if dx else [2 * HALF, 6, gap]
            o["position"] = [x * TILE + dx * (HALF + gap / 2), y, z * TILE + dz * (HALF + gap / 2)]
            for c in o.get("components", []):
                if "size" in c:
                    c["size"] = size
            out.append(o)
    return out


def main(argv):
    args = [a for a in argv if not a.startswith("--")]
    flags = {a for a in argv if a.startswith("--")}
    if len(args) != 3 or flags - set(OPTIONAL):
        sys.stderr.write(__doc__)
        return 2
    data_dir, factor, out_dir = args[0], int(args[1]), args[2]
    if factor < 1:
        sys.stderr.write("FACTOR must be at least 1\n")
        return 2
    if os.path.realpath(data_dir) == os.path.realpath(out_dir):
        sys.stderr.write("OUT_DIR must differ from DATA_DIR\n")
        return 2
    if os.path.exists(out_dir):
        shutil.rmtree(out_dir)
    shutil.copytree(data_dir, out_dir)
    scene_dir = os.path.join(out_dir, "scenes")

    files = WORLD + [OPTIONAL[f] for f in sorted(flags)]
    one = world_objects(scene_dir, files)
    tiles = []
    for k, (x, z) in enumerate(tile_cells(factor - 1), start=1):
        tiles.append({
            "name": "Tile %d" % k,
            "position": [x * TILE, 0, z * TILE],
            "children": copy.deepcopy(one),
        })
    tiles.extend(joins([(0, 0)] + tile_cells(factor - 1), ground_piece(scene_dir)))
    with open(os.path.join(scene_dir, TILES_FILE), "w", encoding="utf-8") as f:
        json.dump({"objects": tiles}, f, separators=(",", ":"))

    scene_path = os.path.join(scene_dir, SCENE)
    scene = load(scene_path)
    if factor > 1:
        scene["objects"].append({"include": TILES_FILE})
    with open(scene_path, "w", encoding="utf-8") as f:
        json.dump(scene, f, indent=1)
    print(count(scene["objects"], scene_dir))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
