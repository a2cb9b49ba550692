#!/usr/bin/python3
"""Draws the pictures of the PDF reports (our own simple drawings) as PNG
files in img/tool_img/: DFM_LOGO.png (the report logo: the board icon),
DFM_PUBLIC.png (the public-account picture: a square code-like pattern of
modules with three corner marks), checkbox_checked.png (a ticked box) and
warring.png (a warning disc with an exclamation mark).

Run it from anywhere; it writes beside itself. Standard library only; the
shapes and the PNG writer come from draw_images.py."""
import os
import random

from draw_images import (PASS, WARN, WHITE, board_icon, polyline, render, rounded_rect,
                         state_picture, write_png)

INK = (30, 30, 30, 255)
PAPER = (255, 255, 255, 255)


def union(shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def square(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def account_code(size=200, modules=25):
    """A white card with a deterministic pattern of dark modules."""
    cell = size / float(modules + 4)
    origin = 2 * cell
    rng = random.Random(20240229)
    dark = []

    def mark(cx, cy):
        # A corner mark: 7 x 7 ring with a 3 x 3 centre.
        x0, y0 = origin + cx * cell, origin + cy * cell
        ring_outer = square(x0, y0, x0 + 7 * cell, y0 + 7 * cell)
        ring_inner = square(x0 + cell, y0 + cell, x0 + 6 * cell, y0 + 6 * cell)
        centre = square(x0 + 2 * cell, y0 + 2 * cell, x0 + 5 * cell, y0 + 5 * cell)
        return lambda x, y: (ring_outer(x, y) and not ring_inner(x, y)) or centre(x, y)

    marks = [(0, 0), (modules - 7, 0), (0, modules - 7)]
    for i in range(modules):
        for j in range(modules):
            if any(mx - 1 <= i <= mx + 7 and my - 1 <= j <= my + 7 for mx, my in marks):
                continue
            if rng.random() < 0.45:
                dark.append(square(origin + i * cell, origin + j * cell,
                                   origin + (i + 1) * cell, origin + (j + 1) * cell))
    shapes = dark + [mark(mx, my) for mx, my in marks]
    cells = union(shapes)
    return [(square(0, 0, size, size), PAPER), (cells, INK)]


def ticked_box(size=64):
    s = size / 64.0
    return [(rounded_rect(4 * s, 4 * s, 60 * s, 60 * s, 8 * s), PASS),
            (polyline([(17 * s, 33 * s), (28 * s, 44 * s), (47 * s, 22 * s)], 7 * s), WHITE)]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    pictures = [("img/tool_img/DFM_LOGO.png", 96, board_icon(96)),
                ("img/tool_img/DFM_PUBLIC.png", 200, account_code(200)),
                ("img/tool_img/checkbox_checked.png", 64, ticked_box(64)),
                ("img/tool_img/warring.png", 64, state_picture(64, WARN, "exclamation"))]
    for name, size, layers in pictures:
        write_png(os.path.join(here, name), size, render(size, layers))


if __name__ == "__main__":
    main()
