#!/usr/bin/env python3
"""Draws the game's own advertisement that the offline ad service shows:
the full-screen picture (house_ad.png: the ant carrying a leaf home to its
hill, with clear sky at the top for the name and the line that the overlay
writes over it) and the banner (house_banner.png: the ant's head at the left
of a light strip, room for the text at the right), into data/ui/.

Run it again after changing a shape; the PNGs are committed. Pure Python."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw_hud_sprites import OUT, png  # noqa: E402

NONE = (0, 0, 0, 0)
ANT = (0.33, 0.14, 0.07, 1)
ANT_LIGHT = (0.52, 0.25, 0.12, 1)
LEAF = (0.35, 0.68, 0.22, 1)
LEAF_VEIN = (0.24, 0.5, 0.15, 1)
SOIL = (0.55, 0.38, 0.22, 1)
SOIL_DARK = (0.42, 0.28, 0.16, 1)
HILL = (0.62, 0.43, 0.25, 1)
GRASS = (0.3, 0.6, 0.2, 1)


def draw(name, w, h, ss, shade):
    """shade(x, y) -> rgba for a point in picture units: x 0..w/h, y 0..1 up."""
    aspect = w / h
    px = []
    for j in range(h):
        for i in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sj in range(ss):
                for si in range(ss):
                    x = (i + (si + 0.5) / ss) / h
                    y = 1 - (j + (sj + 0.5) / ss) / h
                    r, g, b, a = shade(min(x, aspect), y)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            a = acc[3] / (ss * ss)
            if a > 0:
                px += [round(acc[0] / acc[3] * 255), round(acc[1] / acc[3] * 255),
                       round(acc[2] / acc[3] * 255), round(a * 255)]
            else:
                px += [0, 0, 0, 0]
    png(os.path.join(OUT, name + ".png"), w, h, px)


def ellipse(cx, cy, rx, ry, colour, angle=0.0):
    c, s = math.cos(angle), math.sin(angle)

    def f(x, y):
        dx, dy = x - cx, y - cy
        u, v = dx * c + dy * s, -dx * s + dy * c
        return colour if (u / rx) ** 2 + (v / ry) ** 2 <= 1 else NONE
    return f


def segment(x0, y0, x1, y1, width, colour):
    def f(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        return colour if math.hypot(x - x0 - t * dx, y - y0 - t * dy) <= width / 2 else NONE
    return f


def limb(points, width, colour):
    parts = [segment(*a, *b, width, colour) for a, b in zip(points, points[1:])]
    return layers(*parts)


def layers(*fs):
    def f(x, y):
        for g in reversed(fs):
            c = g(x, y)
            if c[3] > 0:
                return c
        return NONE
    return f


def bounded(x0, y0, x1, y1, f):
    # Skips the shapes of a part for points far from it: the picture is big.
    return lambda x, y: f(x, y) if x0 <= x <= x1 and y0 <= y <= y1 else NONE


def ant(cx, cy, s):
    """An ant walking to the right, centred on its thorax, body length ~3.4 s."""
    legs = []
    for k, (hip, knee, foot) in enumerate([((0.15, -0.05), (0.55, 0.35), (0.95, -0.55)),
                                           ((0.0, -0.1), (0.05, 0.3), (0.1, -0.6)),
                                           ((-0.15, -0.05), (-0.6, 0.3), (-1.0, -0.55))]):
        pts = [(cx + px * s, cy + py * s) for px, py in (hip, knee, foot)]
        legs.append(limb(pts, 0.12 * s, ANT))
    antennae = [limb([(cx + 1.15 * s, cy + 0.25 * s), (cx + 1.35 * s, cy + 0.75 * s),
                      (cx + 1.75 * s, cy + 0.95 * s)], 0.06 * s, ANT),
                limb([(cx + 1.2 * s, cy + 0.2 * s), (cx + 1.55 * s, cy + 0.6 * s),
                      (cx + 1.95 * s, cy + 0.62 * s)], 0.06 * s, ANT)]
    body = [
        ellipse(cx - 1.05 * s, cy + 0.05 * s, 0.75 * s, 0.5 * s, ANT, 0.25),   # abdomen
        ellipse(cx - 1.15 * s, cy + 0.2 * s, 0.35 * s, 0.16 * s, ANT_LIGHT, 0.25),
        ellipse(cx - 0.3 * s, cy, 0.22 * s, 0.15 * s, ANT),                     # waist
        ellipse(cx + 0.2 * s, cy + 0.05 * s, 0.45 * s, 0.25 * s, ANT, -0.15),   # thorax
        ellipse(cx + 1.0 * s, cy + 0.15 * s, 0.38 * s, 0.32 * s, ANT),          # head
        ellipse(cx + 1.12 * s, cy + 0.25 * s, 0.09 * s, 0.09 * s, (0.95, 0.9, 0.8, 1)),
        ellipse(cx + 1.14 * s, cy + 0.25 * s, 0.045 * s, 0.045 * s, (0.05, 0.03, 0.02, 1)),
        limb([(cx + 1.3 * s, cy - 0.02 * s), (cx + 1.45 * s, cy - 0.12 * s)], 0.08 * s, ANT),
    ]
    return layers(*legs, *antennae, *body)


def leaf(cx, cy, s, angle):
    c, si = math.cos(angle), math.sin(angle)
    blade = ellipse(cx, cy, 1.2 * s, 0.55 * s, LEAF, angle)
    vein = segment(cx - 1.1 * s * c, cy - 1.1 * s * si, cx + 1.1 * s * c, cy + 1.1 * s * si,
                   0.06 * s, LEAF_VEIN)
    return layers(blade, vein)


def blade(x0, width, height, lean, colour=GRASS):
    return lambda x, y: (colour if 0 <= y <= height and
                         abs(x - (x0 + lean * (y / height) ** 2)) <= width * (1 - y / height) / 2
                         else NONE)


def sky(x, y):
    t = max(0.0, min(1.0, (y - 0.3) / 0.7))
    return (0.99 - 0.02 * t, 0.95 - 0.1 * t, 0.83 - 0.25 * t, 1)


def ground(x, y):
    if y > 0.3 + 0.015 * math.sin(x * 7):
        return NONE
    return SOIL_DARK if (math.sin(x * 53) * math.sin(y * 71) > 0.85 or y < 0.05) else SOIL


def house_ad():
    w = 16 / 9
    ant_part = bounded(0.3, 0.08, 1.35, 0.62, layers(
        limb([(0.99, 0.27), (1.03, 0.36)], 0.012, LEAF_VEIN),  # the leaf's stem, in the jaws
        leaf(1.1, 0.44, 0.1, 0.55),
        ant(0.78, 0.25, 0.14)))
    hill = bounded(1.15, 0.0, w, 0.6, layers(
        ellipse(1.5, 0.26, 0.3, 0.25, HILL),
        ellipse(1.5, 0.43, 0.05, 0.03, SOIL_DARK)))
    grass = [blade(x, 0.045, h, lean) for x, h, lean in
             [(0.05, 0.62, 0.06), (0.12, 0.5, -0.04), (0.2, 0.7, 0.08), (1.68, 0.66, -0.07),
              (1.74, 0.52, 0.03), (1.28, 0.42, 0.05)]]
    return layers(sky, *grass, hill, ground, ant_part)


def house_banner():
    w = 728 / 90

    def strip(x, y):
        t = y
        edge = x < 0.025 or x > w - 0.025 or y < 0.03 or y > 0.97
        return (0.55, 0.4, 0.2, 1) if edge else (0.99 - 0.03 * t, 0.95 - 0.05 * t, 0.82 - 0.1 * t, 1)
    icon = layers(ellipse(0.5, 0.5, 0.4, 0.4, (0.92, 0.82, 0.6, 1)),
                  ant(0.4, 0.45, 0.2))
    return layers(strip, bounded(0, 0, 1, 1, icon))


def main():
    os.makedirs(OUT, exist_ok=True)
    draw("house_banner", 728, 90, 3, house_banner())
    draw("house_ad", 800, 450, 2, house_ad())


if __name__ == "__main__":
    main()
