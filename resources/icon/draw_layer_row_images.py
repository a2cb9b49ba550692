#!/usr/bin/python3
"""Draws the small marks of the layer panel's rows (our own simple drawings):
the closed eye of a hidden layer (13 x 10), the pencil of the work layer
(12 x 12) and the arrow of a layer with selected features (10 x 10), under
img/title_bar_img/ and img/tool_img/.

Run it from anywhere; it writes beside itself. Standard library only; the
rendering helpers are those of draw_images.py and draw_toolbar_images.py."""
import os

from draw_images import lens, polyline, render, write_png
from draw_toolbar_images import polygon

GREY = (150, 150, 150, 255)
DARK = (40, 40, 40, 255)
BLUE = (30, 90, 200, 255)


def closed_eye():
    # An eye shut: the lower lid's curve with three lashes below it.
    lid = [(1, 3.5), (3, 5.2), (6.5, 6.2), (10, 5.2), (12, 3.5)]
    lashes = [polyline([(3.5, 5.6), (2.5, 8.5)], 1.0), polyline([(6.5, 6.4), (6.5, 9.3)], 1.0),
              polyline([(9.5, 5.6), (10.5, 8.5)], 1.0)]
    return [(polyline(lid, 1.4), GREY)] + [(l, GREY) for l in lashes]


def pencil():
    body = polyline([(3, 9), (9.5, 2.5)], 3.0)
    tip = lens(2.2, 9.8, 1.3, 1.3)
    return [(body, BLUE), (tip, DARK)]


def selection_arrow():
    return [(polygon([(1, 1), (9, 4.5), (5.2, 5.2), (4.5, 9)]), DARK)]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    pictures = [("img/title_bar_img/eye_close.png", 13, 10, closed_eye()),
                ("img/title_bar_img/work.png", 12, 12, pencil()),
                ("img/tool_img/select_layer_work.png", 10, 10, selection_arrow())]
    for name, width, height, layers in pictures:
        path = os.path.join(here, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        # The square rendering cut to the picture's height.
        write_png(path, width, render(width, layers)[:height], height)


if __name__ == "__main__":
    main()
