#!/usr/bin/env python3
"""Draws the pause button's picture and the ant on the title screen into
data/ui/, in the look of the HUD's other round buttons (draw_hud_sprites.py).

Run it again after changing a shape; the PNGs are committed."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw_hud_sprites import DARK, WHITE, box, disc, draw, layers  # noqa: E402

BODY = (0.16, 0.1, 0.06, 1)
SHINE = (0.42, 0.28, 0.16, 1)


def ellipse(cx, cy, rx, ry, colour):
    return lambda x, y: colour if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1 else (0, 0, 0, 0)


def segment(x0, y0, x1, y1, width, colour):
    """A straight stroke from (x0, y0) to (x1, y1)."""
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def f(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        return colour if math.hypot(x - x0 - t * dx, y - y0 - t * dy) <= width else (0, 0, 0, 0)
    return f


def ant():
    # Seen from the side, walking right: abdomen, waist, thorax, head,
    # a feeler and three legs a side.
    parts = [ellipse(-0.5, 0.0, 0.36, 0.27, BODY), ellipse(-0.58, 0.08, 0.12, 0.07, SHINE),
             ellipse(-0.08, 0.04, 0.1, 0.08, BODY), ellipse(0.2, 0.06, 0.22, 0.13, BODY),
             ellipse(0.56, 0.14, 0.16, 0.15, BODY), ellipse(0.6, 0.2, 0.05, 0.04, SHINE),
             segment(0.62, 0.26, 0.74, 0.56, 0.025, BODY), segment(0.74, 0.56, 0.92, 0.62, 0.025, BODY),
             segment(0.5, 0.26, 0.5, 0.58, 0.025, BODY), segment(0.5, 0.58, 0.66, 0.7, 0.025, BODY)]
    for hip, knee, foot in [(0.06, -0.12, -0.3), (0.2, 0.22, 0.14), (0.32, 0.5, 0.62)]:
        parts.append(segment(hip, 0.0, knee, 0.2, 0.03, BODY))
        parts.append(segment(knee, 0.2, foot, -0.42, 0.03, BODY))
    return layers(*parts)


def main():
    draw("pause", 96, layers(disc(0.97, DARK), box(-0.36, -0.42, -0.1, 0.42, WHITE),
                             box(0.1, -0.42, 0.36, 0.42, WHITE)))
    draw("title_ant", 256, ant())


if __name__ == "__main__":
    main()
