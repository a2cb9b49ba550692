#!/usr/bin/python3
"""Draws the program's built-in pictures (our own simple drawings) as PNG files:
img/tool_img/corvane_icon.png (the dialogs' window icon: a board with copper
tracks and a check mark), img/hide.png and img/display.png (the password
field's eye button: a struck-through eye and an open eye), the audit tiles'
state pictures img/test1.png, img/test2.png and img/test3.png (a green check,
a yellow exclamation mark, a red cross) and img/test0.gif (an animated ring
of dots for an item that is still running), img/loading.gif (the busy
dialog's spinner: twelve spokes whose bright head goes round), and img/title_bar_img/close_app.png
(the close button of frameless dialogs: a grey cross), the main window's
window buttons img/title_bar_img/minimize.png, maximize.png and normal.png
(a bar, a square, two overlapping squares), its user button img/user.png
(a head and shoulders) and its tab backgrounds
img/title_bar_img/shap_normal.png and tab_active.png (a grey and a light
rounded tab).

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


def write_png(path, size, rows, height=None):
    """Writes RGBA `rows` (each led by its filter byte) of `size` square, or
    `size` wide and `height` high."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", size, height or size, 8, 6, 0, 0, 0)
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


PASS = (46, 160, 67, 255)
WARN = (230, 170, 20, 255)
FAIL = (210, 50, 45, 255)
WHITE = (255, 255, 255, 255)


def state_picture(size, colour, mark):
    """A filled disc with a white mark: "check", "exclamation" or "cross"."""
    s = size / 64.0
    layers = [(circle(32 * s, 32 * s, 29 * s), colour)]
    if mark == "check":
        layers.append((polyline([(18 * s, 33 * s), (28 * s, 43 * s), (46 * s, 23 * s)], 7 * s), WHITE))
    elif mark == "exclamation":
        layers.append((polyline([(32 * s, 15 * s), (32 * s, 37 * s)], 7 * s), WHITE))
        layers.append((circle(32 * s, 47 * s, 4.5 * s), WHITE))
    else:
        layers.append((polyline([(21 * s, 21 * s), (43 * s, 43 * s)], 7 * s), WHITE))
        layers.append((polyline([(43 * s, 21 * s), (21 * s, 43 * s)], 7 * s), WHITE))
    return layers


def close_cross(size):
    s = size / 32.0
    return [(polyline([(8 * s, 8 * s), (24 * s, 24 * s)], 2.6 * s), EYE),
            (polyline([(24 * s, 8 * s), (8 * s, 24 * s)], 2.6 * s), EYE)]


def frame(x0, y0, x1, y1, width):
    """The outline of an axis-parallel rectangle, `width` thick."""
    outer = rounded_rect(x0, y0, x1, y1, 0.5)
    inner = rounded_rect(x0 + width, y0 + width, x1 - width, y1 - width, 0.1)
    return difference(outer, inner)


def window_button(size, kind):
    """A window button's mark: "minimize" a bar, "maximize" a square,
    "normal" two overlapping squares."""
    s = size / 32.0
    if kind == "minimize":
        return [(rounded_rect(9 * s, 20 * s, 23 * s, 22.4 * s, 0.5), EYE)]
    if kind == "maximize":
        return [(frame(9 * s, 9 * s, 23 * s, 23 * s, 2.2 * s), EYE)]
    return [(frame(12 * s, 8 * s, 24 * s, 20 * s, 2.2 * s), EYE),
            (rounded_rect(8 * s, 12 * s, 20 * s, 24 * s, 0.5), (183, 183, 183, 255)),
            (frame(8 * s, 12 * s, 20 * s, 24 * s, 2.2 * s), EYE)]


def user_figure(size):
    s = size / 32.0
    return [(circle(16 * s, 11 * s, 6 * s), EYE),
            (lens(16 * s, 28 * s, 11 * s, 8 * s), EYE)]


def tab_shape(size, fill, edge):
    """A tab's background with a rounded top and a one-pixel edge."""
    return [(rounded_rect(0, 1, size, size + 6, 4), edge),
            (rounded_rect(1, 2, size - 1, size + 6, 3), fill)]


def lzw_literals(indices):
    """GIF image data of 8-bit colour indices without compression: a clear
    code before every 100 literals keeps the code width at 9 bits."""
    clear, end = 256, 257
    codes = []
    for i in range(0, len(indices), 100):
        codes.append(clear)
        codes.extend(indices[i:i + 100])
    codes.append(end)
    out = bytearray()
    acc, bits = 0, 0
    for c in codes:
        acc |= c << bits
        bits += 9
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8
    if bits:
        out.append(acc & 0xFF)
    blocks = bytearray([8])
    for i in range(0, len(out), 255):
        part = out[i:i + 255]
        blocks += bytes([len(part)]) + part
    return bytes(blocks + b"\x00")


def spinner_frames(size, count):
    """Frames of eight dots on a ring; the bright dot moves one place a frame.
    Index 0 is transparent, 1..8 are blues from bright to pale."""
    frames = []
    for f in range(count):
        pixels = []
        dots = []
        for d in range(8):
            angle = 2 * math.pi * d / 8 - math.pi / 2
            cx = size / 2 + math.cos(angle) * size * 0.34
            cy = size / 2 + math.sin(angle) * size * 0.34
            dots.append((cx, cy, 1 + (f - d) % 8))
        for py in range(size):
            for px in range(size):
                value = 0
                for cx, cy, shade in dots:
                    if (px + 0.5 - cx) ** 2 + (py + 0.5 - cy) ** 2 <= (size * 0.1) ** 2:
                        value = shade
                pixels.append(value)
        frames.append(pixels)
    return frames


def spoke_frames(size, count):
    """Frames of `count` spokes round the centre; the brightest spoke moves
    one place a frame and the ones behind it fade. Index 0 is transparent,
    1..8 are shades from bright to pale (the last four spokes share 8)."""
    frames = []
    for f in range(count):
        spokes = []
        for d in range(count):
            angle = 2 * math.pi * d / count - math.pi / 2
            c, s = math.cos(angle), math.sin(angle)
            inner, outer = size * 0.22, size * 0.44
            spokes.append((size / 2 + c * inner, size / 2 + s * inner,
                           size / 2 + c * outer, size / 2 + s * outer, min(8, 1 + (f - d) % count)))
        pixels = []
        for py in range(size):
            for px in range(size):
                value = 0
                for ax, ay, bx, by, shade in spokes:
                    if seg_dist(px + 0.5, py + 0.5, ax, ay, bx, by) <= size * 0.045:
                        value = shade
                pixels.append(value)
        frames.append(pixels)
    return frames


def blue_shades():
    return [(int(20 + t * 180), int(110 + t * 110), int(220 + t * 30)) for t in (i / 7.0 for i in range(8))]


def write_gif(path, size, frames, delay_cs, shades=None):
    palette = bytearray(256 * 3)
    for shade, rgb in enumerate(shades or blue_shades(), start=1):
        palette[shade * 3:shade * 3 + 3] = bytes(rgb)
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", size, size, 0xF7, 0, 0) + palette
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for pixels in frames:
        out += b"\x21\xF9\x04" + struct.pack("<BHB", 0x09, delay_cs, 0) + b"\x00"
        out += b"\x2C" + struct.pack("<HHHHB", 0, 0, size, size, 0)
        out += lzw_literals(pixels)
    out += b"\x3B"
    with open(path, "wb") as f:
        f.write(out)


def searched_mark(size):
    """The background of a part number the shop has found: a pale pill."""
    return [(rounded_rect(1, 4, size - 1, size - 4, 6), (0, 0, 255, 255)),
            (rounded_rect(2, 5, size - 2, size - 5, 5), (226, 236, 255, 255))]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    pictures = [("img/tool_img/corvane_icon.png", 64, board_icon(64)),
                ("img/hide.png", 32, eye(32, True)),
                ("img/display.png", 32, eye(32, False)),
                ("img/test1.png", 64, state_picture(64, PASS, "check")),
                ("img/test2.png", 64, state_picture(64, WARN, "exclamation")),
                ("img/test3.png", 64, state_picture(64, FAIL, "cross")),
                ("img/title_bar_img/close_app.png", 32, close_cross(32)),
                ("img/bomsearch.png", 32, searched_mark(32)),
                ("img/title_bar_img/minimize.png", 32, window_button(32, "minimize")),
                ("img/title_bar_img/maximize.png", 32, window_button(32, "maximize")),
                ("img/title_bar_img/normal.png", 32, window_button(32, "normal")),
                ("img/user.png", 32, user_figure(32)),
                ("img/title_bar_img/shap_normal.png", 24, tab_shape(24, (200, 200, 200, 255), (150, 150, 150, 255))),
                ("img/title_bar_img/tab_active.png", 24, tab_shape(24, (244, 244, 244, 255), (150, 150, 150, 255)))]
    for name, size, layers in pictures:
        path = os.path.join(here, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write_png(path, size, render(size, layers))
    write_gif(os.path.join(here, "img/test0.gif"), 64, spinner_frames(64, 8), 10)
    write_gif(os.path.join(here, "img/loading.gif"), 66, spoke_frames(66, 12), 8)


if __name__ == "__main__":
    main()
