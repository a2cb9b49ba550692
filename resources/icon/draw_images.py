#!/usr/bin/python3
"""Draws the program's built-in pictures (our own simple drawings) as PNG files:
img/tool_img/corvane_icon.png (the dialogs' window icon: a board with copper
tracks and a check mark), img/hide.png and img/display.png (the password
field's eye button: a struck-through eye and an open eye).

Run it from anywhere; it writes beside itself. Standard library only."""
import math
import os
import struct
import zlib

SUPERSAMPLE = 4


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        qx = max(x0 + r - x, 0.0, x - (x1 - r))
        qy = max(y0 + r - y, 0.0, y - (y1 - r))
        return qx * qx + qy * qy <= r * r and x0 <= x <= x1 and y0 <= y <= y1
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r_in, r_out):
    return lambda x, y: r_in * r_in <= (x - cx) ** 2 + (y - cy) ** 2 <= r_out * r_out


def polyline(points, width):
    half = width / 2.0
    pairs = list(zip(points, points[1:]))
    return lambda x, y: any(seg_dist(x, y, a[0], a[1], b[0], b[1]) <= half for a, b in pairs)


def lens(cx, cy, half_width, half_height):
    """An eye outline: the intersection of two circles through the corners."""
    r = (half_width * half_width + half_height * half_height) / (2.0 * half_height)
    off = r - half_height
    upper = circle(cx, cy + off, r)
    lower = circle(cx, cy - off, r)
    return lambda x, y: upper(x, y) and lower(x, y)


def difference(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def render(size, layers):
    """Layers of (shape, (r, g, b, a)) painted in order over transparency."""
    rows = []
    n = SUPERSAMPLE
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(n):
                for sx in range(n):
                    x = px + (sx + 0.5) / n
                    y = py + (sy + 0.5) / n
                    col = (0, 0, 0, 0)
                    for shape, paint in layers:
                        if shape(x, y):
                            col = over(paint, col)
                    a = col[3] / 255.0
                    acc[0] += col[0] * a
                    acc[1] += col[1] * a
                    acc[2] += col[2] * a
                    acc[3] += a
            alpha = acc[3] / (n * n)
            if alpha > 0:
                rgb = [int(round(acc[i] / acc[3])) for i in range(3)]
            else:
                rgb = [0, 0, 0]
            row += bytes(rgb + [int(round(alpha * 255))])
        rows.append(bytes(row))
    return rows


def over(top, bottom):
    ta, ba = top[3] / 255.0, bottom[3] / 255.0
    out_a = ta + ba * (1 - ta)
    if out_a == 0:
        return (0, 0, 0, 0)
    mix = [(top[i] * ta + bottom[i] * ba * (1 - ta)) / out_a for i in range(3)]
    return (int(round(mix[0])), int(round(mix[1])), int(round(mix[2])), int(round(out_a * 255)))


def write_png(path, size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    data = zlib.compress(b"".join(rows), 9)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data) + chunk(b"IEND", b""))


BOARD = (28, 110, 66, 255)
COPPER = (222, 160, 60, 255)
HOLE = (20, 40, 28, 255)
CHECK = (255, 255, 255, 255)
EYE = (110, 110, 110, 255)


def board_icon(size=64):
    s = size / 64.0
    tracks = [[(12, 18), (26, 18), (34, 26), (50, 26)], [(12, 46), (22, 46), (30, 38), (30, 30)]]
    layers = [(rounded_rect(2 * s, 2 * s, 62 * s, 62 * s, 10 * s), BOARD)]
    for t in tracks:
        layers.append((polyline([(x * s, y * s) for x, y in t], 4 * s), COPPER))
    for cx, cy in [(12, 18), (50, 26), (12, 46), (30, 30)]:
        layers.append((circle(cx * s, cy * s, 5 * s), COPPER))
        layers.append((circle(cx * s, cy * s, 2 * s), HOLE))
    layers.append((polyline([(34 * s, 46 * s), (42 * s, 54 * s), (56 * s, 38 * s)], 6 * s), CHECK))
    return layers


def eye(size, struck):
    s = size / 32.0
    outline = difference(lens(16 * s, 16 * s, 14 * s, 8 * s), lens(16 * s, 16 * s, 11.5 * s, 5.8 * s))
    layers = [(outline, EYE), (circle(16 * s, 16 * s, 4.5 * s), EYE)]
    if struck:
        layers.append((polyline([(5 * s, 27 * s), (27 * s, 5 * s)], 2.6 * s), EYE))
    return layers


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    pictures = [("img/tool_img/corvane_icon.png", 64, board_icon(64)),
                ("img/hide.png", 32, eye(32, True)),
                ("img/display.png", 32, eye(32, False))]
    for name, size, layers in pictures:
        path = os.path.join(here, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write_png(path, size, render(size, layers))


if __name__ == "__main__":
    main()
