#!/usr/bin/env python3
"""Draws the pictures of the on-screen controls and the HUD into data/ui/.

Run it again after changing a shape; the PNGs are committed. Pure Python
(zlib), 4x4 supersampling for smooth edges.
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "ui")
SS = 4


def png(path, w, h, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * w * 4:(y + 1) * w * 4]) for y in range(h))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def draw(name, size, shade):
    """shade(x, y) -> (r, g, b, a) in 0..1 for a point in -1..1 (y up)."""
    w = h = size
    px = []
    for j in range(h):
        for i in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sj in range(SS):
                for si in range(SS):
                    x = ((i + (si + 0.5) / SS) / w) * 2 - 1
                    y = 1 - ((j + (sj + 0.5) / SS) / h) * 2
                    r, g, b, a = shade(x, y)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SS * SS
            a = acc[3] / n
            if a > 0:
                px += [round(acc[0] / acc[3] * 255), round(acc[1] / acc[3] * 255),
                       round(acc[2] / acc[3] * 255), round(a * 255)]
            else:
                px += [0, 0, 0, 0]
    png(os.path.join(OUT, name + ".png"), w, h, px)


def ring(r0, r1, colour):
    def f(x, y):
        d = math.hypot(x, y)
        return colour if r0 <= d <= r1 else (0, 0, 0, 0)
    return f


def layers(*fs):
    def f(x, y):
        for g in reversed(fs):
            c = g(x, y)
            if c[3] > 0:
                return c
        return (0, 0, 0, 0)
    return f


def disc(r, colour, cx=0.0, cy=0.0):
    return lambda x, y: colour if math.hypot(x - cx, y - cy) <= r else (0, 0, 0, 0)


def poly(points, colour):
    def inside(x, y):
        c = False
        n = len(points)
        for k in range(n):
            (x1, y1), (x2, y2) = points[k], points[(k + 1) % n]
            if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
                c = not c
        return c
    return lambda x, y: colour if inside(x, y) else (0, 0, 0, 0)


def box(x0, y0, x1, y1, colour):
    return lambda x, y: colour if x0 <= x <= x1 and y0 <= y <= y1 else (0, 0, 0, 0)


WHITE = (1, 1, 1, 1)
DARK = (0.1, 0.12, 0.1, 0.55)
AMBER = (0.98, 0.78, 0.25, 1)


def main():
    os.makedirs(OUT, exist_ok=True)
    draw("joystick_pad", 128, layers(disc(0.98, DARK), ring(0.86, 0.98, (1, 1, 1, 0.85))))
    draw("joystick_handle", 64, layers(disc(0.95, (1, 1, 1, 0.9)), disc(0.6, (0.85, 0.85, 0.85, 1))))
    draw("run_field", 128, layers(box(-0.98, -0.7, 0.98, 0.7, DARK),
                                  poly([(-0.5, -0.45), (0.0, 0.45), (0.5, -0.45), (0.0, -0.15)], AMBER)))
    draw("jump", 96, layers(disc(0.97, DARK), poly([(-0.45, -0.1), (0, 0.5), (0.45, -0.1)], WHITE),
                            box(-0.15, -0.5, 0.15, -0.1, WHITE)))
    draw("sit", 96, layers(disc(0.97, DARK), poly([(-0.45, 0.1), (0, -0.5), (0.45, 0.1)], WHITE),
                           box(-0.45, 0.3, 0.45, 0.45, WHITE)))

    def gear(x, y):
        d = math.hypot(x, y)
        a = math.atan2(y, x)
        tooth = 0.72 + (0.14 if math.cos(8 * a) > 0.2 else 0)
        if d < 0.28:
            return (0, 0, 0, 0)
        return WHITE if d <= tooth else (0, 0, 0, 0)
    draw("settings", 96, layers(disc(0.97, DARK), gear))

    def cross(x, y):
        return WHITE if (abs(x - y) < 0.18 or abs(x + y) < 0.18) and abs(x) < 0.6 and abs(y) < 0.6 else (0, 0, 0, 0)
    draw("close", 64, layers(disc(0.97, (0.6, 0.15, 0.1, 0.9)), cross))
    star = [(0.9 * math.sin(k * math.pi / 5) * (1 if k % 2 == 0 else 0.45),
             0.9 * math.cos(k * math.pi / 5) * (1 if k % 2 == 0 else 0.45)) for k in range(10)]
    draw("x2exp", 96, layers(disc(0.97, (0.2, 0.15, 0.4, 0.85)), poly(star, AMBER)))

    def syringe(x, y):
        u, v = (x + y) / math.sqrt(2), (y - x) / math.sqrt(2)  # along the diagonal
        if -0.55 <= u <= 0.45 and abs(v) <= 0.17:
            return (0.75, 0.9, 1, 1) if u > -0.2 else (0.3, 0.85, 0.4, 1)
        if 0.45 < u <= 0.85 and abs(v) <= 0.03:
            return WHITE
        if -0.75 <= u < -0.55 and abs(v) <= 0.3:
            return WHITE
        return (0, 0, 0, 0)
    draw("syringe", 64, syringe)
    draw("admin", 64, layers(disc(0.97, DARK), box(-0.5, -0.1, 0.5, 0.1, WHITE), box(-0.1, -0.5, 0.1, 0.5, WHITE)))
    bubbles = [ring(r * 0.72, r, (0.85, 0.95, 1, 0.75)) for r in (0.22, 0.16, 0.12, 0.1, 0.08)]
    centres = [(-0.5, -0.5), (0.3, -0.1), (-0.1, 0.4), (0.55, 0.55), (0.6, -0.65)]
    draw("bubbles", 128, layers(*[(lambda f, cx, cy: lambda x, y: f(x - cx, y - cy))(f, cx, cy)
                                  for f, (cx, cy) in zip(bubbles, centres)]))


if __name__ == "__main__":
    main()
