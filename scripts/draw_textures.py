#!/usr/bin/env python3
"""Draws the surface pictures of the world into data/textures/.

Each picture tiles seamlessly (its noise wraps around) and is drawn near
white, so that a MeshRenderer's colour still decides the hue and the picture
adds the detail an ant sees up close: soil grain and pebbles, leaf veins,
bark fibres, speckled stone, a grass blade's veins and ragged edge, the
ripples of water (a normal map), the fluted rim of a bottle cap. Run it again
after changing a picture; the PNGs are committed. Pure Python (zlib).
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw_hud_sprites import png  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "textures")


class Noise:
    """Value noise on a lattice that wraps every `period` cells, so that a
    picture made of it tiles."""

    def __init__(self, seed, period):
        rng = random.Random(seed)
        self.period = period
        self.v = [rng.random() for _ in range(period * period)]

    def at(self, x, y):
        p = self.period
        x0, y0 = math.floor(x), math.floor(y)
        fx, fy = x - x0, y - y0
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        x0, y0 = x0 % p, y0 % p
        x1, y1 = (x0 + 1) % p, (y0 + 1) % p
        v = self.v
        a = v[y0 * p + x0] + (v[y0 * p + x1] - v[y0 * p + x0]) * fx
        b = v[y1 * p + x0] + (v[y1 * p + x1] - v[y1 * p + x0]) * fx
        return a + (b - a) * fy


def fbm(seed, base, octaves):
    """Sum of octaves of wrapping noise; u, v in 0..1 -> about 0..1."""
    layers = [Noise(seed + i, base << i) for i in range(octaves)]

    def f(u, v):
        s, amp, total = 0.0, 1.0, 0.0
        for i, n in enumerate(layers):
            s += n.at(u * (base << i), v * (base << i)) * amp
            total += amp
            amp *= 0.5
        return s / total
    return f


def clamp(x, lo=0.0, hi=1.0):
    return lo if x < lo else hi if x > hi else x


def wrap_d(a, b):
    d = abs(a - b) % 1.0
    return min(d, 1.0 - d)


def save(name, w, h, shade):
    """shade(u, v) -> (r, g, b, a) in 0..1; v = 0 is the picture's bottom row."""
    px = []
    for j in range(h):
        v = 1.0 - (j + 0.5) / h
        for i in range(w):
            u = (i + 0.5) / w
            r, g, b, a = shade(u, v)
            px += [round(clamp(r) * 255), round(clamp(g) * 255), round(clamp(b) * 255),
                   round(clamp(a) * 255)]
    png(os.path.join(OUT, name + ".png"), w, h, px)


def scatter(seed, count, rmin, rmax):
    rng = random.Random(seed)
    return [(rng.random(), rng.random(), rng.uniform(rmin, rmax), rng.random())
            for _ in range(count)]


def soil():
    grain = fbm(11, 8, 5)
    fine = Noise(12, 128)
    stones = scatter(13, 45, 0.006, 0.022)

    def shade(u, v):
        g = grain(u, v)
        f = fine.at(u * 128, v * 128)
        l = 0.62 + 0.45 * (g - 0.5) + 0.22 * (f - 0.5)
        r, gg, b = l * 1.04, l * 0.98, l * 0.9
        for (sx, sy, sr, tone) in stones:
            dx, dy = wrap_d(u, sx), wrap_d(v, sy)
            d = math.hypot(dx, dy) / sr
            if d < 1.0:
                # A pebble: lighter and greyer, lit from the top left, with a
                # dark rim where it sits in the soil.
                lift = math.sqrt(1.0 - d * d)
                k = 0.5 + 0.2 * tone + 0.12 * lift
                rim = 0.55 if d > 0.85 else 1.0
                r, gg, b = k * rim, k * 0.97 * rim, k * 0.93 * rim
                break
        return r, gg, b, 1.0
    save("soil", 256, 256, shade)


def grass():
    # A blade, foot (v = 0) to tip (v = 1): a pale midrib, fine parallel
    # veins and an edge whose alpha frays for alpha-to-coverage.
    streak = Noise(21, 64)

    def shade(u, v):
        x = abs(u - 0.5) * 2.0  # 0 at the midrib, 1 at the edge
        l = 0.82 + 0.1 * (1.0 - x)
        l += 0.05 * math.cos(u * math.pi * 18.0)  # parallel veins
        l += 0.08 * (streak.at(u * 4, v * 64) - 0.5)
        if x < 0.06:
            l += 0.12 * (1.0 - x / 0.06)  # the midrib
        l *= 0.8 + 0.2 * v  # darker at the foot
        edge = 0.93 + 0.025 * math.sin(v * 190.0)
        a = clamp((edge - x) / 0.08)
        return l * 0.95, l, l * 0.85, a
    save("grass", 64, 256, shade)


def leaf():
    tone = fbm(31, 4, 4)

    def shade(u, v):
        l = 0.8 + 0.2 * (tone(u, v) - 0.5)
        d_mid = wrap_d(u, 0.5)
        vein = 0.0
        if d_mid < 0.012:
            vein = 1.0 - d_mid / 0.012
        # Side veins run out from the midrib towards the tip.
        side = (v - d_mid * 0.9) * 8.0
        ds = abs(side - round(side)) / 8.0
        if ds < 0.006:
            vein = max(vein, 0.7 * (1.0 - ds / 0.006))
        l += 0.18 * vein
        return l * 0.96, l, l * 0.86, 1.0
    save("leaf", 256, 256, shade)


def bark():
    fibre = fbm(41, 4, 4)
    knots = scatter(42, 6, 0.03, 0.06)

    def shade(u, v):
        # Fibres run along v: stretch the noise across u.
        f = fibre(u, v * 0.125)
        groove = 0.5 + 0.5 * math.sin((u + 0.05 * fibre(v, u)) * math.pi * 2 * 14)
        l = 0.55 + 0.3 * f + 0.18 * groove
        for (kx, ky, kr, _) in knots:
            d = math.hypot(wrap_d(u, kx), wrap_d(v, ky) * 0.6) / kr
            if d < 1.0:
                l *= 0.6 + 0.4 * d  # a knot where a twig grew
        return l, l * 0.94, l * 0.86, 1.0
    save("bark", 256, 256, shade)


def stone():
    base = fbm(51, 4, 5)
    rng = random.Random(52)
    speck = [rng.random() for _ in range(256 * 256)]

    def shade(u, v):
        l = 0.75 + 0.3 * (base(u, v) - 0.5)
        s = speck[int(v * 255.999) * 256 + int(u * 255.999)]
        if s > 0.96:
            l += 0.2
        elif s < 0.04:
            l -= 0.25
        return l, l * 0.99, l * 0.97, 1.0
    save("stone", 256, 256, shade)


def water():
    # A normal map of small wind ripples (rgb = normal * 0.5 + 0.5, z up),
    # height in alpha. Waves of whole cycles across the picture keep it tiling.
    waves = [(3, 1, 0.5), (-2, 5, 0.35), (7, -3, 0.25), (1, 9, 0.15), (11, 6, 0.1)]
    wobble = fbm(61, 4, 3)

    def height(u, v):
        h = 0.0
        for (kx, ky, amp) in waves:
            h += amp * math.sin(2 * math.pi * (kx * u + ky * v) + 3.0 * wobble(u, v))
        return h

    e = 1.0 / 256

    def shade(u, v):
        h = height(u, v)
        dx = (height(u + e, v) - height(u - e, v)) / (2 * e)
        dy = (height(u, v + e) - height(u, v - e)) / (2 * e)
        n = (-dx * 0.01, -dy * 0.01, 1.0)
        ln = math.sqrt(n[0] ** 2 + n[1] ** 2 + n[2] ** 2)
        return (n[0] / ln * 0.5 + 0.5, n[1] / ln * 0.5 + 0.5, n[2] / ln * 0.5 + 0.5,
                0.5 + 0.35 * h)
    save("water", 128, 128, shade)


def cap():
    # A bottle cap's skirt around u: flutes of the crimped rim, with a bright
    # ridge near the top edge and scuffed paint.
    scuff = fbm(71, 8, 4)

    def shade(u, v):
        flute = 0.5 + 0.5 * math.cos(u * math.pi * 2 * 21)
        l = 0.72 + 0.22 * flute + 0.1 * (scuff(u, v) - 0.5)
        if 0.86 < v < 0.94:
            l = 1.0  # the ridge catches the light
        elif v >= 0.94:
            l = 0.85
        return l, l, l, 1.0
    save("cap", 256, 128, shade)


def main():
    os.makedirs(OUT, exist_ok=True)
    for f in (soil, grass, leaf, bark, stone, water, cap):
        f()


if __name__ == "__main__":
    main()
