#!/usr/bin/env python3
"""Breaks the straight edges of the pond and the puddle into irregular shores:
flattened lumps of wet soil along each edge, bigger ones rounding the
corners, into data/scenes/shores.json (included by world.json).

A lump that reaches over the water stands on a flat box collider a little
smaller than it, so that ground that looks solid is solid. The walk-out
shallows are left clear. Seeded: the same file comes out every time.
"""
import json
import math
import os
import random

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "scenes", "shores.json")
rng = random.Random(11)

MUD = [0.42, 0.32, 0.22, 1]
HALF = 6.0  # both pools are 12 x 12 holes in the ground
DEPTH = 6.0  # of a lump's collider: as deep as the ground, so no overhang to swim under
# (name, centre x, centre z, the shallow's span to keep clear: edge, from, to)
POOLS = [("Pond", -18.0, -6.0, ("west", -10.5, -4.5)), ("Puddle", 18.0, -6.0, ("east", -4.3, -0.1))]


def r3(v):
    return [round(c, 3) for c in v]


def edge_point(cx, cz, t):
    """A point on the square's edge at perimeter distance t, with the edge's
    name, its inward normal (into the water) and the direction along it."""
    side = int(t // (2 * HALF)) % 4
    s = t % (2 * HALF) - HALF
    if side == 0:
        return "north", (cx + s, cz + HALF), (0.0, -1.0)
    if side == 1:
        return "east", (cx + HALF, cz - s), (-1.0, 0.0)
    if side == 2:
        return "south", (cx - s, cz - HALF), (0.0, 1.0)
    return "west", (cx - HALF, cz + s), (1.0, 0.0)


def lump(name, x, z, along, across, height, yaw, top):
    # The body's centre sits so that its top is at `top`; the collider is a
    # deep block whose top is the ground's, so that the walk over it stays
    # smooth and a swimmer meets a bank, not a ledge to slip under.
    centre = top - height / 2
    return {
        "name": name,
        "position": r3([x, centre, z]),
        "euler": [0, round(yaw, 1), 0],
        "components": [
            {"type": "MeshRenderer", "mesh": "sphere", "size": r3([along, height, across]),
             "color": MUD, "texture": "soil", "tiling": [1, 1]},
            {"type": "BoxCollider", "size": r3([along * 0.62, DEPTH, across * 0.62]),
             "center": [0, round(-centre - DEPTH / 2, 3), 0]},
        ],
    }


objects = []
for pool, cx, cz, (clear_edge, clear_from, clear_to) in POOLS:
    t = rng.uniform(0, 1.0)
    while t < 8 * HALF:
        edge, (x, z), (nx, nz) = edge_point(cx, cz, t)
        coord = z if edge in ("west", "east") else x
        step = rng.uniform(1.3, 2.1)
        near_corner = min(t % (2 * HALF), 2 * HALF - t % (2 * HALF)) < 1.2
        if not (edge == clear_edge and clear_from - 1.0 < coord < clear_to + 1.0) and not near_corner:
            reach = rng.uniform(-0.3, 1.1)  # how far the lump pushes into the water
            along = rng.uniform(1.6, 3.0)
            across = rng.uniform(1.2, 2.2)
            yaw = math.degrees(math.atan2(nx, nz)) + rng.uniform(-12, 12)
            objects.append(lump(pool + " Shore", x + nx * reach, z + nz * reach, along, across,
                                rng.uniform(0.7, 1.0), yaw, rng.uniform(0.02, 0.1)))
        t += step
    # Corners rounded by a big lump sitting across each.
    for sx, sz in ((1, 1), (1, -1), (-1, 1), (-1, -1)):
        if pool == "Puddle" and sx == 1 and sz == 1:
            continue  # beside the puddle's shallow
        reach = rng.uniform(0.6, 1.2)
        x = cx + sx * (HALF - reach)
        z = cz + sz * (HALF - reach)
        size = rng.uniform(3.0, 3.8)
        objects.append(lump(pool + " Shore", x, z, size, size * rng.uniform(0.8, 1.0), 0.9,
                            rng.uniform(0, 180), 0.05))

with open(OUT, "w") as f:
    json.dump({"objects": objects}, f, indent=1)
    f.write("\n")
print(f"{len(objects)} shore lumps -> {os.path.relpath(OUT)}")
