#!/usr/bin/python3
"""Draws the drawing tool's pictures (our own simple drawings, PNG files)
under img/tool_img/: the five tool buttons (a line, a pad, an arc, a
polygon, a letter) and the grab button (a hand over a round pad) at 32 x 32,
the line page's shape marks (a line, a rectangle of lines) and the pad
page's shape marks (a circle, a square, a rectangle, an oval) at 18 x 18.

Run it from anywhere; it writes beside itself. Standard library only; the
rendering helpers are those of draw_images.py and draw_toolbar_images.py."""
import os

from draw_images import circle, polyline, render, ring, rounded_rect, write_png
from draw_toolbar_images import arc_points, outline, polygon

SIZE = 32
MARK = 18
DARK = (60, 60, 60, 255)
BLUE = (40, 110, 200, 255)
COPPER = (222, 160, 60, 255)
SKIN = (245, 205, 160, 255)


def shape_marks():
    """The 18 x 18 marks beside the shape choices."""
    return {
        "img/tool_img/line_type.png": [(polyline([(2, 16), (16, 2)], 2.2), COPPER)],
        "img/tool_img/rect_img.png": [(outline(2.5, 4.5, 15.5, 13.5, 2.0), COPPER)],
        "img/tool_img/pad.png": [(circle(9, 9, 6.5), COPPER)],
        "img/tool_img/square.png": [(rounded_rect(2.5, 2.5, 15.5, 15.5, 0.0), COPPER)],
        "img/tool_img/rect_2.png": [(rounded_rect(1.5, 5, 16.5, 13, 0.0), COPPER)],
        "img/tool_img/ellipse.png": [(rounded_rect(1.5, 5, 16.5, 13, 4.0), COPPER)],
    }


def pictures():
    hand = [(polygon([(14, 30), (9, 22), (9, 14), (12, 14), (13, 19), (13, 7), (16, 7), (16, 17), (17, 5),
                      (20, 5), (20, 17), (21, 7), (24, 7), (24, 19), (25, 12), (28, 12), (27, 24), (23, 30)]), SKIN),
            (polyline([(14, 30), (9, 22), (9, 14), (12, 14), (13, 19), (13, 7), (16, 7), (16, 17), (17, 5), (20, 5),
                       (20, 17), (21, 7), (24, 7), (24, 19), (25, 12), (28, 12), (27, 24), (23, 30), (14, 30)], 1.2),
             DARK)]
    tools = {
        "img/tool_img/line_img.png": [(polyline([(4, 26), (14, 12), (28, 8)], 3.2), COPPER)]
                                     + [(circle(x, y, 2.4), BLUE) for x, y in [(4, 26), (14, 12), (28, 8)]],
        "img/tool_img/pad_img.png": [(circle(10, 10, 6), COPPER), (rounded_rect(17, 4, 29, 16, 0.0), COPPER),
                                     (rounded_rect(4, 19, 28, 28, 4.5), COPPER)],
        "img/tool_img/arc_img.png": [(polyline(arc_points(16, 24, 12, 180, 0), 3.2), COPPER),
                                     (circle(4, 24, 2.4), BLUE), (circle(28, 24, 2.4), BLUE), (circle(16, 24, 1.6), DARK)],
        "img/tool_img/polugon_img.png": [(polygon([(4, 26), (8, 6), (22, 4), (28, 16), (18, 28)]), COPPER),
                                         (polyline([(4, 26), (8, 6), (22, 4), (28, 16), (18, 28), (4, 26)], 1.4), DARK)],
        "img/tool_img/text_img.png": [(polyline([(6, 28), (16, 4), (26, 28)], 3.0), DARK),
                                      (polyline([(10, 19), (22, 19)], 2.6), DARK)],
        "img/tool_img/grap_img.png": [(ring(11, 11, 3, 8), COPPER)] + hand,
    }
    return tools


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for size, drawings in ((SIZE, pictures()), (MARK, shape_marks())):
        for name, layers in drawings.items():
            path = os.path.join(here, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            write_png(path, size, render(size, layers))


if __name__ == "__main__":
    main()
