#!/usr/bin/env python3
"""Draws the item icons and the pictures of the hand slots, the inventory
screen and the action button into data/ui/ as 64x64 PNGs (pure Python, no
image library). Run it again after changing a drawing."""
import math, struct, sys, zlib, os

N = 64
SS = 3  # supersamples per axis


def png(path, px):
    raw = b''.join(b'\x00' + bytes(v for p in row for v in p) for row in px)
    def chunk(t, d):
        c = struct.pack('>I', len(d)) + t + d
        return c + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', N, N, 8, 6, 0, 0, 0))
    data += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    open(path, 'wb').write(data)


class Canvas:
    def __init__(self):
        self.px = [[[0.0, 0.0, 0.0, 0.0] for _ in range(N)] for _ in range(N)]

    def paint(self, inside, color):
        r, g, b, a = color
        for y in range(N):
            for x in range(N):
                hits = 0
                for sy in range(SS):
                    for sx in range(SS):
                        u = (x + (sx + 0.5) / SS) / N
                        v = (y + (sy + 0.5) / SS) / N
                        if inside(u, v):
                            hits += 1
                if hits:
                    cov = a * hits / (SS * SS)
                    p = self.px[y][x]
                    out_a = cov + p[3] * (1 - cov)
                    for i, c in enumerate((r, g, b)):
                        p[i] = (c * cov + p[i] * p[3] * (1 - cov)) / out_a if out_a else 0
                    p[3] = out_a

    def save(self, path):
        rows = [[tuple(int(round(max(0, min(1, c)) * 255)) for c in p) for p in row] for row in self.px]
        png(path, rows)


# Shapes in unit coordinates, (0,0) top-left, y down.
def circle(cx, cy, r):
    return lambda u, v: (u - cx) ** 2 + (v - cy) ** 2 <= r * r

def ring(cx, cy, r0, r1):
    return lambda u, v: r0 * r0 <= (u - cx) ** 2 + (v - cy) ** 2 <= r1 * r1

def ellipse(cx, cy, rx, ry, angle=0.0):
    ca, sa = math.cos(angle), math.sin(angle)
    def f(u, v):
        du, dv = u - cx, v - cy
        x, y = du * ca + dv * sa, -du * sa + dv * ca
        return (x / rx) ** 2 + (y / ry) ** 2 <= 1
    return f

def rect(x0, y0, x1, y1):
    return lambda u, v: x0 <= u <= x1 and y0 <= v <= y1

def rounded(x0, y0, x1, y1, r):
    def f(u, v):
        if not (x0 <= u <= x1 and y0 <= v <= y1):
            return False
        cx = min(max(u, x0 + r), x1 - r)
        cy = min(max(v, y0 + r), y1 - r)
        return (u - cx) ** 2 + (v - cy) ** 2 <= r * r
    return f

def segment(ax, ay, bx, by, w):
    def f(u, v):
        dx, dy = bx - ax, by - ay
        t = max(0, min(1, ((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy)))
        px, py = ax + t * dx, ay + t * dy
        return (u - px) ** 2 + (v - py) ** 2 <= (w / 2) ** 2
    return f

def polygon(pts):
    def f(u, v):
        inside = False
        j = len(pts) - 1
        for i in range(len(pts)):
            xi, yi = pts[i]
            xj, yj = pts[j]
            if (yi > v) != (yj > v) and u < (xj - xi) * (v - yi) / (yj - yi) + xi:
                inside = not inside
            j = i
        return inside
    return f

def both(a, b):
    return lambda u, v: a(u, v) and b(u, v)

def minus(a, b):
    return lambda u, v: a(u, v) and not b(u, v)


def rgb(h, a=1.0):
    return (int(h[0:2], 16) / 255, int(h[2:4], 16) / 255, int(h[4:6], 16) / 255, a)

DARK = rgb('2a1e12', 0.9)


def icon(name, layers):
    c = Canvas()
    for shape, color in layers:
        c.paint(shape, color)
    c.save(os.path.join(OUT, name + '.png'))


def drop(cx, cy, r):
    # A drop: a circle with a point on top.
    return lambda u, v: circle(cx, cy, r)(u, v) or polygon(
        [(cx - r * 0.92, cy - r * 0.35), (cx, cy - r * 2.1), (cx + r * 0.92, cy - r * 0.35)])(u, v)


def main():
    icons = {
        'item_fibre': [
            (segment(0.3, 0.85, 0.42, 0.15, 0.07), rgb('5c8f2e')),
            (segment(0.45, 0.88, 0.55, 0.12, 0.07), rgb('78ad3a')),
            (segment(0.6, 0.85, 0.7, 0.2, 0.07), rgb('5c8f2e')),
            (segment(0.25, 0.62, 0.75, 0.5, 0.06), rgb('c8b46a')),
        ],
        'item_leaf': [
            (ellipse(0.5, 0.5, 0.38, 0.2, -0.7), rgb('3f8a2a')),
            (segment(0.24, 0.78, 0.76, 0.22, 0.035), rgb('a7d46a')),
        ],
        'item_twig': [
            (segment(0.15, 0.82, 0.85, 0.2, 0.13), rgb('6b4423')),
            (segment(0.55, 0.47, 0.7, 0.75, 0.08), rgb('6b4423')),
            (segment(0.18, 0.8, 0.82, 0.22, 0.04), rgb('8e6238')),
        ],
        'item_pebble': [
            (ellipse(0.5, 0.56, 0.33, 0.25, 0.3), rgb('8c8c86')),
            (ellipse(0.42, 0.48, 0.12, 0.07, 0.3), rgb('b9b9b2')),
        ],
        'item_seed': [
            (ellipse(0.5, 0.55, 0.22, 0.32, 0.5), rgb('c79b52')),
            (segment(0.42, 0.32, 0.6, 0.74, 0.03), rgb('8a6330')),
        ],
        'item_sap': [
            (drop(0.5, 0.6, 0.24), rgb('d98a1c')),
            (circle(0.42, 0.58, 0.07), rgb('f5c66a')),
        ],
        'item_berry': [
            (circle(0.38, 0.6, 0.2), rgb('b3202c')),
            (circle(0.62, 0.55, 0.2), rgb('c92a36')),
            (circle(0.56, 0.48, 0.05), rgb('f07a80')),
            (segment(0.5, 0.38, 0.6, 0.15, 0.05), rgb('3f6e22')),
        ],
        'item_mushroom': [
            (rect(0.42, 0.45, 0.58, 0.85), rgb('eadfc4')),
            (both(ellipse(0.5, 0.48, 0.36, 0.3), rect(0, 0, 1, 0.5)), rgb('a8442a')),
            (circle(0.38, 0.35, 0.05), rgb('f1e6d0')),
            (circle(0.6, 0.3, 0.04), rgb('f1e6d0')),
        ],
        'item_dew': [
            (drop(0.5, 0.62, 0.25), rgb('5aa9e6', 0.9)),
            (circle(0.42, 0.58, 0.07), rgb('e5f4ff')),
        ],
        'item_honeydew': [
            (drop(0.5, 0.62, 0.25), rgb('c9d94a', 0.95)),
            (circle(0.43, 0.6, 0.06), rgb('fbffd0')),
            (circle(0.58, 0.7, 0.03), rgb('fbffd0')),
        ],
        'item_axe': [
            (segment(0.25, 0.88, 0.62, 0.2, 0.09), rgb('7a5230')),
            (polygon([(0.45, 0.12), (0.85, 0.2), (0.8, 0.48), (0.5, 0.38)]), rgb('8d8d88')),
            (segment(0.46, 0.3, 0.6, 0.34, 0.07), rgb('3b2a19')),
        ],
        'item_pick': [
            (segment(0.3, 0.9, 0.55, 0.2, 0.08), rgb('7a5230')),
            (polygon([(0.2, 0.3), (0.55, 0.15), (0.9, 0.05), (0.62, 0.3)]), rgb('d4d0b0')),
            (circle(0.55, 0.22, 0.06), rgb('3b2a19')),
        ],
        'item_helmet': [
            (both(circle(0.5, 0.62, 0.34), rect(0, 0, 1, 0.62)), rgb('9b6a36')),
            (rect(0.14, 0.55, 0.86, 0.68), rgb('6e4822')),
            (segment(0.5, 0.3, 0.5, 0.16, 0.06), rgb('6e4822')),
        ],
        'item_vest': [
            (ellipse(0.5, 0.55, 0.3, 0.36), rgb('2f5f52')),
            (segment(0.5, 0.22, 0.5, 0.9, 0.04), rgb('173630')),
            (ellipse(0.4, 0.42, 0.07, 0.1), rgb('5f9c8a')),
        ],
        'item_leggings': [
            (polygon([(0.3, 0.15), (0.7, 0.15), (0.74, 0.88), (0.56, 0.88), (0.5, 0.4), (0.44, 0.88), (0.26, 0.88)]),
             rgb('5e8a35')),
            (rect(0.3, 0.15, 0.7, 0.24), rgb('3f6322')),
        ],
        'item_backpack': [
            (rounded(0.22, 0.25, 0.78, 0.88, 0.12), rgb('6f9a38')),
            (ring(0.5, 0.26, 0.1, 0.16), rgb('4e7327')),
            (rounded(0.32, 0.55, 0.68, 0.78, 0.06), rgb('4e7327')),
        ],
        'item_lantern': [
            (circle(0.5, 0.55, 0.32), rgb('f7e36a', 0.35)),
            (ellipse(0.5, 0.56, 0.14, 0.22), rgb('f2d84a')),
            (rect(0.4, 0.2, 0.6, 0.34), rgb('6b4423')),
        ],
        'item_twig_bundle': [
            (segment(0.18, 0.7, 0.82, 0.38, 0.09), rgb('6b4423')),
            (segment(0.18, 0.56, 0.82, 0.56, 0.09), rgb('7d5229')),
            (segment(0.18, 0.42, 0.82, 0.72, 0.09), rgb('6b4423')),
            (rect(0.44, 0.36, 0.56, 0.76), rgb('c8b46a')),
        ],
        'item_leaf_panel': [
            (rounded(0.16, 0.2, 0.84, 0.8, 0.06), rgb('3f8a2a')),
            (segment(0.5, 0.2, 0.5, 0.8, 0.025), rgb('c8b46a')),
            (segment(0.16, 0.5, 0.84, 0.5, 0.025), rgb('c8b46a')),
            (ellipse(0.33, 0.35, 0.1, 0.06, -0.6), rgb('6fb64a')),
            (ellipse(0.67, 0.65, 0.1, 0.06, -0.6), rgb('6fb64a')),
        ],
        'item_pebble_footing': [
            (rounded(0.14, 0.52, 0.86, 0.84, 0.06), rgb('d98a1c', 0.85)),
            (ellipse(0.3, 0.56, 0.14, 0.1), rgb('8c8c86')),
            (ellipse(0.52, 0.52, 0.14, 0.11), rgb('9c9c95')),
            (ellipse(0.72, 0.57, 0.13, 0.1), rgb('8c8c86')),
            (ellipse(0.41, 0.38, 0.13, 0.1), rgb('a9a9a2')),
            (ellipse(0.62, 0.37, 0.12, 0.09), rgb('8c8c86')),
        ],
        'item_seed_cake': [
            (ellipse(0.5, 0.62, 0.36, 0.16), rgb('a8773c')),
            (rect(0.14, 0.45, 0.86, 0.62), rgb('c79b52')),
            (ellipse(0.5, 0.45, 0.36, 0.16), rgb('e0b96e')),
            (circle(0.4, 0.43, 0.04), rgb('8a6330')),
            (circle(0.58, 0.47, 0.04), rgb('8a6330')),
            (circle(0.52, 0.4, 0.035), rgb('8a6330')),
        ],
        'item_berry_juice': [
            (ellipse(0.5, 0.6, 0.22, 0.28), rgb('c79b52')),
            (ellipse(0.5, 0.6, 0.17, 0.23), rgb('a3172b')),
            (rect(0.42, 0.18, 0.58, 0.36), rgb('8a6330')),
            (circle(0.44, 0.54, 0.05), rgb('f07a80')),
        ],
        'icon_craft': [
            (segment(0.3, 0.85, 0.62, 0.4, 0.09), rgb('f3e2c4')),
            (polygon([(0.45, 0.28), (0.7, 0.12), (0.88, 0.36), (0.64, 0.52)]), rgb('ffffff')),
            (segment(0.14, 0.88, 0.86, 0.88, 0.05), rgb('f3e2c4')),
        ],
        'icon_take': [
            (rounded(0.3, 0.4, 0.72, 0.85, 0.12), rgb('f3e2c4')),
            (segment(0.36, 0.44, 0.36, 0.16, 0.09), rgb('f3e2c4')),
            (segment(0.47, 0.42, 0.47, 0.1, 0.09), rgb('f3e2c4')),
            (segment(0.58, 0.42, 0.58, 0.13, 0.09), rgb('f3e2c4')),
            (segment(0.68, 0.46, 0.68, 0.22, 0.08), rgb('f3e2c4')),
            (segment(0.3, 0.62, 0.16, 0.44, 0.1), rgb('f3e2c4')),
        ],
        'icon_attack': [
            (segment(0.22, 0.88, 0.6, 0.22, 0.1), rgb('f3e2c4')),
            (polygon([(0.42, 0.12), (0.88, 0.2), (0.82, 0.5), (0.5, 0.38)]), rgb('ffffff')),
            (ring(0.5, 0.5, 0.42, 0.47), rgb('ffffff', 0.6)),
        ],
        'icon_bag': [
            (rounded(0.2, 0.3, 0.8, 0.88, 0.12), rgb('f3e2c4')),
            (ring(0.5, 0.3, 0.1, 0.17), rgb('f3e2c4')),
            (rect(0.2, 0.5, 0.8, 0.56), rgb('8e6238')),
        ],
        'icon_plus': [
            (rect(0.42, 0.18, 0.58, 0.82), rgb('ffffff')),
            (rect(0.18, 0.42, 0.82, 0.58), rgb('ffffff')),
        ],
        'icon_lock': [
            (ring(0.5, 0.42, 0.13, 0.2), rgb('d8d2c4')),
            (rounded(0.28, 0.45, 0.72, 0.82, 0.06), rgb('d8d2c4')),
            (circle(0.5, 0.6, 0.05), rgb('2a1e12')),
        ],
        'crosshair': [
            (ring(0.5, 0.5, 0.3, 0.4), rgb('ffffff', 0.85)),
        ],
        'door_ring': [
            (ring(0.5, 0.5, 0.36, 0.48), rgb('ffffff')),
        ],
        'slot': [
            (rounded(0.04, 0.04, 0.96, 0.96, 0.14), rgb('ffffff', 0.55)),
            (rounded(0.1, 0.1, 0.9, 0.9, 0.1), rgb('ffffff', 0.35)),
        ],
        'slot_frame': [
            (minus(rounded(0.0, 0.0, 1.0, 1.0, 0.16), rounded(0.08, 0.08, 0.92, 0.92, 0.1)), rgb('ffd24a')),
        ],
    }
    icons['slot_empty'] = []
    icons['count_box'] = [(rounded(0.0, 0.1, 1.0, 0.9, 0.25), rgb('1a140c', 0.9))]
    for kind, colour in [('resource', 'b9a27a'), ('food', 'c2584e'), ('tool', '8c9aa8'), ('armour', '6f8f5a')]:
        icons['slot_' + kind] = [
            (rounded(0.04, 0.04, 0.96, 0.96, 0.14), rgb(colour, 0.8)),
            (rounded(0.1, 0.1, 0.9, 0.9, 0.1), rgb(colour, 0.45)),
        ]
    for name, layers in icons.items():
        icon(name, layers)


OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), '..', 'data', 'ui')
main()
