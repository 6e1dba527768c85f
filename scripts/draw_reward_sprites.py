#!/usr/bin/env python3
"""Draws the pictures of the reward screens into data/ui/: the gift, random
gift, postbox and shop buttons, the coin of the gift cards and the taken mark.

Run it again after changing a shape; the PNGs are committed. Uses the PNG
writer and shapes of draw_hud_sprites.py."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw_hud_sprites import DARK, WHITE, AMBER, OUT, box, disc, draw, layers, poly  # noqa: E402

RED = (0.82, 0.2, 0.18, 1)
GREEN = (0.3, 0.75, 0.35, 1)
BROWN = (0.55, 0.36, 0.18, 1)
CREAM = (0.96, 0.92, 0.8, 1)


def gift_box():
    # A wrapped box with a ribbon and a bow.
    return layers(box(-0.55, -0.55, 0.55, 0.15, RED), box(-0.62, 0.15, 0.62, 0.38, RED),
                  box(-0.1, -0.55, 0.1, 0.38, AMBER), box(-0.62, 0.22, 0.62, 0.3, AMBER),
                  disc(0.16, AMBER, -0.18, 0.5), disc(0.16, AMBER, 0.18, 0.5), disc(0.08, RED, 0, 0.45))


def surprise_box():
    # The random gift: a green box whose contents are a surprise, a "?" on it.
    def mark(x, y):
        r = math.hypot(x, y + 0.02)
        hook = 0.13 <= r <= 0.24 and not (x < -0.02 and y < -0.02)
        stem = abs(x) <= 0.055 and -0.32 <= y <= -0.1
        dot = math.hypot(x, y + 0.45) <= 0.065
        return WHITE if hook or stem or dot else (0, 0, 0, 0)
    return layers(box(-0.55, -0.6, 0.55, 0.2, GREEN), box(-0.62, 0.2, 0.62, 0.42, GREEN),
                  disc(0.14, AMBER, -0.16, 0.54), disc(0.14, AMBER, 0.16, 0.54), mark)


def envelope(x, y):
    if abs(x) <= 0.62 and abs(y) <= 0.42:
        # The flap: two edges from the top corners to the middle.
        on_flap = abs(y - (0.42 - (0.62 - abs(x)) * 0.75)) < 0.06 and y > -0.05
        return (0.3, 0.25, 0.2, 1) if on_flap else CREAM
    return (0, 0, 0, 0)


def basket():
    return layers(poly([(-0.65, 0.05), (0.65, 0.05), (0.48, -0.6), (-0.48, -0.6)], BROWN),
                  box(-0.7, 0.05, 0.7, 0.15, (0.4, 0.25, 0.12, 1)),
                  (lambda x, y: (0.4, 0.25, 0.12, 1) if 0.4 <= math.hypot(x, y - 0.1) <= 0.5 and y > 0.15 else (0, 0, 0, 0)),
                  disc(0.16, GREEN, -0.25, 0.22), disc(0.16, RED, 0.2, 0.24))


def coin():
    def face(x, y):
        d = math.hypot(x, y)
        if d > 0.9:
            return (0, 0, 0, 0)
        if d > 0.74:
            return (0.8, 0.55, 0.1, 1)
        # A small ant head stamped in the middle.
        if math.hypot(x, y - 0.12) < 0.22 or math.hypot(x, y + 0.25) < 0.16:
            return (0.8, 0.55, 0.1, 1)
        return AMBER
    return face


def check(x, y):
    # A white tick on a green disc.
    d = math.hypot(x, y)
    if d > 0.95:
        return (0, 0, 0, 0)
    on1 = abs((y + 0.15) + (x + 0.2)) < 0.16 and -0.5 <= x <= -0.05
    on2 = abs((y + 0.2) - (x + 0.05) * 1.3) < 0.16 and -0.1 <= x <= 0.5
    return WHITE if on1 or on2 else GREEN


def main():
    os.makedirs(OUT, exist_ok=True)
    draw("gift", 96, layers(disc(0.97, DARK), gift_box()))
    draw("surprise", 96, layers(disc(0.97, DARK), surprise_box()))
    draw("postbox", 96, layers(disc(0.97, DARK), envelope))
    draw("shop", 96, layers(disc(0.97, DARK), basket()))
    draw("coin", 96, coin())
    draw("taken", 64, check)


if __name__ == "__main__":
    main()
