#!/usr/bin/env python3
"""Lays out the meadow around scene 1's play area: low hills, grass blades as
tall as trees, pebbles like boulders and fallen twigs, into
data/scenes/meadow.json.

Seeded, so the same file comes out every time; run it again after changing
the numbers. Keeps clear of the play area near the start.
"""
import json
import math
import os
import random

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "scenes", "meadow.json")
rng = random.Random(7)

# Places to keep free: (x, z, radius).
CLEAR = [(0, 5, 9), (10, 10, 6), (0, 20, 4), (-18, -6, 10), (18, -6, 10), (0, -20, 5), (-5, 8, 4)]


def free(x, z, r):
    return all(math.hypot(x - cx, z - cz) > cr + r for cx, cz, cr in CLEAR) and abs(x) < 58 and abs(z) < 58


def spot(rmin, rmax, pad):
    for _ in range(200):
        a = rng.uniform(0, 2 * math.pi)
        d = rng.uniform(rmin, rmax)
        x, z = d * math.sin(a), 5 + d * math.cos(a)
        if free(x, z, pad):
            return x, z
    return None


def r3(v):
    return [round(c, 3) for c in v]


objects = []
# Hills: the caps of big spheres sunk into the ground, gentle enough to walk
# up (about 34 degrees at the foot).
for i in range(5):
    p = spot(20, 50, 7)
    if not p:
        continue
    radius, depth = rng.uniform(11, 14), rng.uniform(8.5, 10)
    CLEAR.append((p[0], p[1], 7))
    objects.append({
        "name": "Hill", "position": r3([p[0], -depth, p[1]]),
        "components": [
            {"type": "MeshRenderer", "mesh": "sphere", "size": r3([2 * radius] * 3), "color": [0.78, 0.7, 0.48, 1],
             "texture": "soil", "tiling": [12, 6]},
            {"type": "SphereCollider", "radius": round(radius, 3)}]})
greens = [(0.32, 0.62, 0.22), (0.38, 0.7, 0.25), (0.28, 0.55, 0.2), (0.45, 0.68, 0.28)]
for i in range(140):
    p = spot(12, 56, 0.6)
    if not p:
        continue
    h = rng.uniform(6, 15)
    g = rng.choice(greens)
    objects.append({
        "name": "Grass", "position": r3([p[0], h / 2, p[1]]), "euler": r3([rng.uniform(-4, 4), rng.uniform(0, 360), 0]),
        "components": [
            {"type": "MeshRenderer", "mesh": "blade", "size": r3([rng.uniform(0.5, 0.9), h, 0.2]), "color": r3(list(g) + [1]),
             "texture": "grass", "tiling": [1, 2]},
            {"type": "BoxCollider", "size": r3([0.35, h, 0.2])}]})
for i in range(26):
    p = spot(10, 55, 2.5)
    if not p:
        continue
    s = rng.uniform(1.5, 4.5)
    grey = rng.uniform(0.45, 0.65)
    objects.append({
        "name": "Pebble", "position": r3([p[0], s * 0.35, p[1]]),
        "scale": r3([1, rng.uniform(0.6, 0.85), rng.uniform(0.85, 1.15)]),
        "components": [
            {"type": "MeshRenderer", "mesh": "sphere", "size": r3([s, s, s]),
             "color": r3([grey + 0.2, grey * 0.98 + 0.2, grey * 0.92 + 0.2, 1]), "texture": "stone"},
            {"type": "SphereCollider", "radius": round(s / 2, 3)}]})
for i in range(12):
    p = spot(14, 54, 4)
    if not p:
        continue
    length = rng.uniform(7, 14)
    objects.append({
        "name": "Twig", "position": r3([p[0], 0.35, p[1]]), "euler": r3([0, rng.uniform(0, 180), 90]),
        "components": [
            {"type": "MeshRenderer", "mesh": "cylinder", "size": r3([0.7, length, 0.7]), "color": [0.66, 0.48, 0.3, 1],
             "texture": "bark", "tiling": [2, round(length / 1.5, 2)]},
            {"type": "BoxCollider", "size": r3([0.7, length, 0.7])}]})

# Pebbles are sunk spheres whose sides lean over the ground, so a gap
# between one and another solid that is open but narrower than a walk
# through is a notch that the body is led into and wedged in. Between a
# pebble and any other solid there is either no gap (they meet) or PASS at
# least (rims at their widest); a pebble that leaves a notch is moved, by a
# random source of its own so that everything else comes out as before.
PASS = 1.0
# Solids of the play area itself: (x, z) segments with a half thickness.
WORLD = [((-10, 20), (10, 20), 0.5),   # the bark wall
         ((8, 10), (12, 10), 2.0)]     # the stone


def footprint(o):
    """A solid's footprint: a segment (a, b) and a half width."""
    x, _, z = o["position"]
    if o["name"] == "Pebble":
        r = o["components"][1]["radius"] * max(o["scale"][0], o["scale"][2])
        return (x, z), (x, z), r
    box = o["components"][1]["size"]
    yaw = math.radians(o["euler"][1])
    if o["name"] == "Twig":  # a cylinder laid along its local y, turned flat
        half = box[1] / 2
        dx, dz = math.cos(yaw) * half, -math.sin(yaw) * half
        return (x - dx, z - dz), (x + dx, z + dz), box[0] / 2
    return (x, z), (x, z), math.hypot(box[0], box[2]) / 2  # a grass blade


def segment_distance(p, a, b):
    ax, az = b[0] - a[0], b[1] - a[1]
    length = ax * ax + az * az
    t = 0 if length == 0 else max(0, min(1, ((p[0] - a[0]) * ax + (p[1] - a[1]) * az) / length))
    return math.hypot(p[0] - a[0] - t * ax, p[1] - a[1] - t * az)


def clear_of_others(i, x, z, r):
    for j, o in enumerate(objects):
        if j == i or o["name"] == "Hill":
            continue
        a, b, w = footprint(o)
        if 0 < segment_distance((x, z), a, b) - w - r < PASS:
            return False
    return all(not 0 < segment_distance((x, z), a, b) - w - r < PASS for a, b, w in WORLD)


moved = random.Random(11)
for i, o in enumerate(objects):
    if o["name"] != "Pebble":
        continue
    _, _, r = footprint(o)
    x, _, z = o["position"]
    tries = 0
    while not clear_of_others(i, x, z, r):
        tries += 1
        assert tries < 2000, "no room for a pebble"
        a, d = moved.uniform(0, 2 * math.pi), moved.uniform(10, 55)
        x, z = d * math.sin(a), 5 + d * math.cos(a)
        if not free(x, z, 2.5):
            x, z = o["position"][0], o["position"][2]
    o["position"] = r3([x, o["position"][1], z])

# Litter on the ground: crumbs, bits of leaf and fallen seeds, the small
# things that make the soil read as a backyard at an ant's height. No
# colliders (the body walks over them); each kind is one mesh, so the
# renderer draws each kind in one instanced call. A random source of its own,
# so that the solids above come out as before.
litter = random.Random(23)
POOLS = [(-24.5, -12.5, -11.5, 0.5), (11.5, -12.5, 24.5, 0.5)]  # x0, z0, x1, z1


def on_bare_ground(x, z):
    if any(x0 < x < x1 and z0 < z < z1 for x0, z0, x1, z1 in POOLS):
        return False
    if 7.5 < x < 12.5 and 7.5 < z < 12.5:  # the stone
        return False
    if -9.3 < x < -4.7 and -2.3 < z < 2.3:  # the shelter
        return False
    return abs(x) < 57 and abs(z) < 57 and not (-10.5 < x < 10.5 and 19.3 < z < 20.7)


def litter_spot(rmin, rmax):
    while True:
        a, d = litter.uniform(0, 2 * math.pi), rmin + (rmax - rmin) * litter.random()  # denser near the start
        x, z = d * math.sin(a), 5 + d * math.cos(a)
        if on_bare_ground(x, z):
            return x, z


CRUMBS = [(0.88, 0.74, 0.5), (0.8, 0.62, 0.38), (0.93, 0.86, 0.7)]
for i in range(120):
    x, z = litter_spot(2.5, 32)
    c, k = litter.choice(CRUMBS), litter.uniform(0.12, 0.32)
    objects.append({
        "name": "Crumb", "position": r3([x, k * 0.3, z]),
        "euler": r3([litter.uniform(-25, 25), litter.uniform(0, 360), litter.uniform(-25, 25)]),
        "components": [{"type": "MeshRenderer", "mesh": "box",
                        "size": r3([k * litter.uniform(0.8, 1.4), k * 0.8, k * litter.uniform(0.8, 1.3)]),
                        "color": r3(list(c) + [1])}]})
LEAVES = [(0.55, 0.62, 0.3), (0.66, 0.55, 0.28), (0.5, 0.4, 0.24), (0.45, 0.6, 0.3)]
for i in range(50):
    x, z = litter_spot(2.5, 32)
    c, k = litter.choice(LEAVES), litter.uniform(0.5, 1.4)
    objects.append({
        # A blade laid flat: tapered and a little curled, where a plane would be a tile.
        "name": "Leaf Bit", "position": r3([x, 0.04, z]), "euler": [90, round(litter.uniform(0, 360), 1), 0],
        "components": [{"type": "MeshRenderer", "mesh": "blade", "size": r3([k * litter.uniform(0.5, 0.8), k, 0.06]),
                        "color": r3(list(c) + [1]), "texture": "leaf"}]})
for i in range(35):
    x, z = litter_spot(2.5, 28)
    k = litter.uniform(0.18, 0.3)
    objects.append({
        "name": "Fallen Seed", "position": r3([x, k * 0.3, z]),
        "euler": r3([90, litter.uniform(0, 360), 0]),
        "components": [{"type": "MeshRenderer", "mesh": "sphere", "size": r3([k * 0.7, k * 1.6, k * 0.6]),
                        "color": r3([0.72 + litter.uniform(-0.06, 0.06), 0.56, 0.3, 1])}]})

with open(OUT, "w") as f:
    json.dump({"objects": objects}, f, indent=1)
    f.write("\n")
print(f"{len(objects)} objects")
