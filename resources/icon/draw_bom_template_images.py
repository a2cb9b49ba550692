#!/usr/bin/python3
"""Draws the buttons of the BOM export template dialog's rows (our own simple
drawings, 16 x 16): the up and down arrows img/up.png and img/down.png (grey),
their hover forms img/up1.png and img/down1.png (blue) and disabled forms
img/up2.png and img/down2.png (pale), and the row's close button
img/bomclose2.png (a grey cross in a light disc) with its hover form
img/bomclose1.png (a white cross in a red disc).

Run it from anywhere; it writes beside itself. Standard library only; the
rendering helpers are those of draw_images.py."""
import os

from draw_images import circle, polyline, render, write_png

SIZE = 16
SHADES = {"": (110, 110, 110, 255), "1": (22, 155, 213, 255), "2": (200, 200, 200, 255)}


def chevron(up, colour):
    tip, base = (4.5, 10.5) if up else (10.5, 4.5)
    return [(polyline([(3, base), (8, tip), (13, base)], 2.2), colour)]


def close_mark(disc, cross):
    return [(circle(8, 8, 7.2), disc),
            (polyline([(5.2, 5.2), (10.8, 10.8)], 1.8), cross),
            (polyline([(10.8, 5.2), (5.2, 10.8)], 1.8), cross)]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    pictures = []
    for suffix, colour in SHADES.items():
        pictures.append(("img/up%s.png" % suffix, chevron(True, colour)))
        pictures.append(("img/down%s.png" % suffix, chevron(False, colour)))
    pictures.append(("img/bomclose2.png", close_mark((225, 225, 225, 255), (120, 120, 120, 255))))
    pictures.append(("img/bomclose1.png", close_mark((220, 60, 60, 255), (255, 255, 255, 255))))
    for name, layers in pictures:
        write_png(os.path.join(here, name), SIZE, render(SIZE, layers))


if __name__ == "__main__":
    main()
