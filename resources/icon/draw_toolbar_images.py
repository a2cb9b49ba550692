#!/usr/bin/python3
"""Draws the document window's toolbar and menu pictures (our own simple
drawings, 24 x 24 PNG files) under img/title_bar_img/, img/tool_img/ and img/:
folders, pages, selection cursors and boxes, nets, a ruler, panels, pads, a
resistor, magnifiers, arrows (undo and redo also greyed), a house, envelopes and contact badges.

Run it from anywhere; it writes beside itself. Standard library only; the
rendering helpers are those of draw_images.py."""
import math
import os

from draw_images import circle, difference, polyline, render, ring, rounded_rect, write_png

SIZE = 24
DARK = (60, 60, 60, 255)
BLUE = (40, 110, 200, 255)
RED = (210, 50, 45, 255)
GREEN = (46, 160, 67, 255)
COPPER = (222, 160, 60, 255)
WHITE = (255, 255, 255, 255)
PALE = (200, 220, 245, 255)
GREY = (170, 170, 170, 255)


def polygon(points):
    def inside(x, y):
        hit = False
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                hit = not hit
        return hit
    return inside


def box(x0, y0, x1, y1):
    return rounded_rect(x0, y0, x1, y1, 0.0)


def outline(x0, y0, x1, y1, w=1.6):
    return polyline([(x0, y0), (x1, y0), (x1, y1), (x0, y1), (x0, y0)], w)


def dashed(x0, y0, x1, y1, w=1.4, dash=2.5):
    parts = []
    for (ax, ay), (bx, by) in [((x0, y0), (x1, y0)), ((x1, y0), (x1, y1)), ((x1, y1), (x0, y1)), ((x0, y1), (x0, y0))]:
        length = math.hypot(bx - ax, by - ay)
        t = 0.0
        while t < length:
            e = min(t + dash, length)
            parts.append(polyline([(ax + (bx - ax) * t / length, ay + (by - ay) * t / length),
                                   (ax + (bx - ax) * e / length, ay + (by - ay) * e / length)], w))
            t += 2 * dash
    return lambda x, y: any(p(x, y) for p in parts)


def arc_points(cx, cy, r, a0, a1, n=16):
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy - r * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


def arrow(direction):
    shaft = {"up": [(12, 20), (12, 6)], "down": [(12, 4), (12, 18)],
             "left": [(20, 12), (6, 12)], "right": [(4, 12), (18, 12)]}[direction]
    head = {"up": [(12, 2), (5, 10), (19, 10)], "down": [(12, 22), (5, 14), (19, 14)],
            "left": [(2, 12), (10, 5), (10, 19)], "right": [(22, 12), (14, 5), (14, 19)]}[direction]
    return [(polyline(shaft, 3.0), BLUE), (polygon(head), BLUE)]


def magnifier(sign=None):
    layers = [(ring(10, 10, 5.5, 7.5), DARK), (polyline([(15.5, 15.5), (21, 21)], 3.2), DARK)]
    if sign:
        layers.append((polyline([(7, 10), (13, 10)], 1.8), BLUE))
        if sign == "+":
            layers.append((polyline([(10, 7), (10, 13)], 1.8), BLUE))
    return layers


def cursor(dx=0.0, dy=0.0):
    pts = [(5, 3), (5, 19), (9, 15), (12, 21), (14.5, 20), (11.5, 14), (17, 14)]
    return [(polygon([(x + dx, y + dy) for x, y in pts]), DARK)]


def nodes(points, colour, r=2.4):
    return [(circle(x, y, r), colour) for x, y in points]


def curved_arrow(redo, colour=BLUE):
    pts = arc_points(12, 14, 7, 160, 20) if redo else arc_points(12, 14, 7, 20, 160)
    tip = pts[-1]
    if redo:
        head = [(tip[0] + 4, tip[1] + 1), (tip[0] - 3, tip[1] + 3), (tip[0] + 1, tip[1] - 4)]
    else:
        head = [(tip[0] - 4, tip[1] + 1), (tip[0] + 3, tip[1] + 3), (tip[0] - 1, tip[1] - 4)]
    return [(polyline(pts, 2.6), colour), (polygon(head), colour)]


def page(x0=5, y0=2, x1=19, y1=22):
    return [(box(x0, y0, x1, y1), WHITE), (outline(x0, y0, x1, y1, 1.4), DARK)]


def pictures():
    net = [(4, 18), (12, 6), (20, 16)]
    return {
        "img/title_bar_img/open_url.png": [(polygon([(2, 6), (9, 6), (11, 8), (22, 8), (22, 20), (2, 20)]), COPPER),
                                           (outline(2, 8, 22, 20, 1.2), DARK)],
        "img/title_bar_img/PDF_print.png": page() + [(box(3, 11, 21, 17), RED)],
        # A parts list: rows of a bill of materials with their check marks.
        "img/title_bar_img/bom_analysis.png": page(4, 2, 20, 22)
                                              + [(box(7, 6 + 4 * i, 13, 7.6 + 4 * i), DARK) for i in range(4)]
                                              + [(box(15, 6 + 4 * i, 17, 7.6 + 4 * i), GREEN) for i in range(4)],
        "img/title_bar_img/select_view_box.png": [(dashed(2, 2, 22, 22), DARK), (box(7, 7, 17, 17), PALE)],
        "img/title_bar_img/point_select.png": cursor(),
        "img/title_bar_img/select_area.png": [(dashed(2, 2, 16, 14), DARK)] + cursor(5, 3),
        "img/title_bar_img/select_network2.png": [(polyline(net, 2.0), COPPER)] + nodes(net, BLUE),
        "img/title_bar_img/select_layer_network.png": [(box(2, 16, 22, 19), PALE), (box(2, 9, 22, 12), PALE),
                                                       (polyline([(6, 17), (12, 10), (18, 17)], 2.0), COPPER)]
                                                      + nodes([(6, 17), (12, 10), (18, 17)], BLUE),
        "img/title_bar_img/SelectTrackSegments.png": [(polyline([(2, 18), (8, 18), (14, 10), (22, 10)], 3.0), COPPER)]
                                                     + nodes([(8, 18), (14, 10)], DARK, 1.8),
        "img/title_bar_img/measure.png": [(polygon([(2, 16), (16, 2), (22, 8), (8, 22)]), COPPER)]
                                         + [(polyline([(5 + 3 * i, 13 - 3 * i), (7 + 3 * i, 15 - 3 * i)], 1.2), DARK)
                                            for i in range(4)],
        "img/title_bar_img/panel_tool.png": [(box(2, 2, 11, 11), GREEN), (box(13, 2, 22, 11), GREEN),
                                             (box(2, 13, 11, 22), GREEN), (box(13, 13, 22, 22), GREEN)],
        "img/title_bar_img/calculate_soldering_pads.png": nodes([(6, 6), (12, 6), (18, 6), (6, 12), (12, 12),
                                                                 (18, 12), (6, 18), (12, 18), (18, 18)], COPPER, 2.3),
        "img/title_bar_img/impedance.png": [(polyline([(1, 12), (5, 12), (7, 6), (10, 18), (13, 6), (16, 18),
                                                       (18, 12), (23, 12)], 1.8), BLUE)],
        "img/title_bar_img/up.png": arrow("up"),
        "img/title_bar_img/down.png": arrow("down"),
        "img/title_bar_img/left.png": arrow("left"),
        "img/title_bar_img/right.png": arrow("right"),
        "img/title_bar_img/zoom_in.png": magnifier("+"),
        "img/title_bar_img/zoom.png": magnifier("-"),
        # Undo and redo while they can act ("_btn") and while they cannot
        # ("_enable", greyed).
        "img/title_bar_img/undo_btn.png": curved_arrow(False),
        "img/title_bar_img/redo_btn.png": curved_arrow(True),
        "img/title_bar_img/undo_enable.png": curved_arrow(False, GREY),
        "img/title_bar_img/redo_enable.png": curved_arrow(True, GREY),
        "img/title_bar_img/home.png": [(polygon([(12, 2), (22, 11), (19, 11), (19, 21), (5, 21), (5, 11), (2, 11)]),
                                        BLUE), (box(10, 14, 14, 21), WHITE)],
        "img/title_bar_img/search.png": magnifier(),
        "img/title_bar_img/area_img.png": [(polygon([(3, 18), (6, 5), (14, 3), (21, 9), (18, 20)]), COPPER),
                                           (polyline([(3, 18), (6, 5), (14, 3), (21, 9), (18, 20), (3, 18)], 1.4),
                                            DARK)],
        "img/tool_img/compare_img.png": page(2, 2, 14, 18) + page(10, 6, 22, 22)
                                        + [(polyline([(13, 14), (19, 14)], 1.5), BLUE)],
        "img/tool_img/character_pad2.png": [(box(3, 3, 21, 21), COPPER),
                                            (polyline([(7, 18), (12, 6), (17, 18)], 2.2), WHITE),
                                            (polyline([(9, 14), (15, 14)], 2.0), WHITE)],
        "img/tool_img/whatapp.png": [(circle(12, 12, 10), GREEN), (ring(12, 12, 5, 7), WHITE)],
        "img/ICP_Comparison.png": [(polyline([(3, 6), (10, 6)], 2.0), COPPER), (polyline([(14, 6), (21, 6)], 2.0),
                                                                               COPPER),
                                   (polyline([(6, 14), (18, 14)], 2.0), BLUE), (polyline([(6, 19), (18, 19)], 2.0),
                                                                                BLUE)]
                                  + nodes([(3, 6), (10, 6), (14, 6), (21, 6)], DARK, 2.0),
        "img/email.png": [(box(2, 5, 22, 19), WHITE), (outline(2, 5, 22, 19, 1.4), DARK),
                          (polyline([(2, 5), (12, 13), (22, 5)], 1.4), DARK)],
        "img/skype.png": [(circle(12, 12, 10), BLUE),
                          (polyline(arc_points(12, 9, 3.2, 0, 270, 12) + arc_points(12, 15.4, 3.2, 90, -180, 12)[1:],
                                    2.0), WHITE)],
    }


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, layers in pictures().items():
        path = os.path.join(here, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write_png(path, SIZE, render(SIZE, layers))


if __name__ == "__main__":
    main()
