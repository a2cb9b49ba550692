#!/usr/bin/python3
"""Draws the pictures of the online-services bar (our own simple drawings) as
PNG files beside itself: under img/title_bar_img/assist_bar/ the back,
forward and reload buttons in their normal, hover and disabled shades and
the page icons (home, order, PCB, SMT, BOM, component, mall), and
img/extension.png. The forward button's disabled picture is named
"go_forward_gray.png.png": the bar's style sheet asks for that name.

Run it from anywhere. Standard library only; the drawing helpers are those
of draw_images.py."""
import math
import os

from draw_images import circle, difference, polyline, render, rounded_rect, write_png

NORMAL = (120, 120, 120, 255)
SELECT = (30, 30, 30, 255)
GRAY = (205, 205, 205, 255)
ICON = (90, 110, 140, 255)
ACCENT = (230, 120, 40, 255)


def chevron(size, left, paint):
    s = size / 24.0
    pts = [(15, 5), (8, 12), (15, 19)] if left else [(9, 5), (16, 12), (9, 19)]
    return [(polyline([(x * s, y * s) for x, y in pts], 2.6 * s), paint)]


def reload_arrow(size, paint):
    s = size / 24.0
    arc = [(12 * s + 7 * s * math.cos(math.radians(a)), 12 * s + 7 * s * math.sin(math.radians(a)))
           for a in range(-60, 241, 10)]
    end = arc[0]
    head = polyline([(end[0] - 4 * s, end[1] - 1 * s), end, (end[0] + 1 * s, end[1] + 4 * s)], 2.4 * s)
    return [(polyline(arc, 2.4 * s), paint), (head, paint)]


def house(size):
    s = size / 20.0
    return [(polyline([(3 * s, 10 * s), (10 * s, 3 * s), (17 * s, 10 * s)], 2 * s), ICON),
            (difference(rounded_rect(5 * s, 9 * s, 15 * s, 17 * s, 1 * s), rounded_rect(8.5 * s, 12 * s, 11.5 * s, 17.5 * s, 0.1)), ICON)]


def document(size):
    s = size / 20.0
    layers = [(difference(rounded_rect(4 * s, 2 * s, 16 * s, 18 * s, 2 * s), rounded_rect(5.5 * s, 3.5 * s, 14.5 * s, 16.5 * s, 1 * s)), ICON)]
    for y in (7, 10, 13):
        layers.append((polyline([(7.5 * s, y * s), (12.5 * s, y * s)], 1.4 * s), ICON))
    return layers


def board(size):
    s = size / 20.0
    return [(rounded_rect(2 * s, 4 * s, 18 * s, 16 * s, 2 * s), ICON),
            (polyline([(5 * s, 8 * s), (10 * s, 8 * s), (13 * s, 12 * s), (15 * s, 12 * s)], 1.4 * s), ACCENT),
            (circle(5 * s, 8 * s, 1.6 * s), ACCENT), (circle(15 * s, 12 * s, 1.6 * s), ACCENT)]


def chip(size):
    s = size / 20.0
    layers = [(rounded_rect(5 * s, 5 * s, 15 * s, 15 * s, 1.5 * s), ICON)]
    for t in (7.5, 10, 12.5):
        for a, b in (((t, 1.5), (t, 5)), ((t, 15), (t, 18.5)), ((1.5, t), (5, t)), ((15, t), (18.5, t))):
            layers.append((polyline([(a[0] * s, a[1] * s), (b[0] * s, b[1] * s)], 1.2 * s), ICON))
    layers.append((circle(8 * s, 8 * s, 1.2 * s), ACCENT))
    return layers


def bill(size):
    s = size / 20.0
    layers = []
    for y in (5, 10, 15):
        layers.append((circle(4 * s, y * s, 1.5 * s), ACCENT))
        layers.append((polyline([(8 * s, y * s), (17 * s, y * s)], 1.8 * s), ICON))
    return layers


def component(size):
    s = size / 20.0
    return [(polyline([(1.5 * s, 10 * s), (18.5 * s, 10 * s)], 1.6 * s), ICON),
            (rounded_rect(5.5 * s, 6.5 * s, 14.5 * s, 13.5 * s, 2 * s), ICON),
            (polyline([(8 * s, 6.5 * s), (8 * s, 13.5 * s)], 1.2 * s), ACCENT),
            (polyline([(11.5 * s, 6.5 * s), (11.5 * s, 13.5 * s)], 1.2 * s), ACCENT)]


def bag(size):
    s = size / 20.0
    handle = [(10 * s + 3.5 * s * math.cos(math.radians(a)), 8 * s + 4 * s * math.sin(math.radians(a)))
              for a in range(180, 361, 15)]
    return [(rounded_rect(3 * s, 7 * s, 17 * s, 18 * s, 2 * s), ICON), (polyline(handle, 1.6 * s), ICON),
            (circle(10 * s, 12.5 * s, 1.8 * s), ACCENT)]


def extension(size):
    s = size / 32.0
    return [(circle(16 * s, 16 * s, 14 * s), ACCENT),
            (polyline([(16 * s, 9 * s), (16 * s, 23 * s)], 3.2 * s), (255, 255, 255, 255)),
            (polyline([(9 * s, 16 * s), (23 * s, 16 * s)], 3.2 * s), (255, 255, 255, 255))]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    bar = "img/title_bar_img/assist_bar/"
    pictures = []
    for name, left in (("go_back", True), ("go_forward", False)):
        gray_name = name + ("_gray.png.png" if name == "go_forward" else "_gray.png")
        pictures += [(bar + name + "_normal.png", 24, chevron(24, left, NORMAL)),
                     (bar + name + "_select.png", 24, chevron(24, left, SELECT)),
                     (bar + gray_name, 24, chevron(24, left, GRAY))]
    pictures += [(bar + "update_normal.png", 24, reload_arrow(24, NORMAL)),
                 (bar + "update_select.png", 24, reload_arrow(24, SELECT)),
                 (bar + "home_nav.png", 20, house(20)), (bar + "order.png", 20, document(20)),
                 (bar + "pcb_nav.png", 20, board(20)), (bar + "smt_nav.png", 20, chip(20)),
                 (bar + "bom_nav.png", 20, bill(20)), (bar + "com_nav.png", 20, component(20)),
                 (bar + "mall_nav.png", 20, bag(20)), ("img/extension.png", 32, extension(32))]
    for name, size, layers in pictures:
        path = os.path.join(here, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write_png(path, size, render(size, layers))


if __name__ == "__main__":
    main()
