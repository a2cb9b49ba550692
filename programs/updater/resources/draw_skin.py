#!/usr/bin/python3
"""Draws the updater's grey-theme pictures (our own simple drawings) beside
itself: skin/main.ico (the window icon: a grey disc with a downward arrow)
and skin/image/*.png (message pictures: error, question, info; the ok and
close buttons; the title bar's minimise, maximise and close buttons).
Standard library only."""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SS = 4  # supersampling per axis


def png_bytes(size, pixel):
    rows = []
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(SS):
                for sx in range(SS):
                    r, g, b, a = pixel((x + (sx + 0.5) / SS) / size, (y + (sy + 0.5) / SS) / size)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            alpha = acc[3] / (SS * SS)
            if acc[3] > 0:
                row += bytes([round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]), round(alpha)])
            else:
                row += bytes([0, 0, 0, 0])
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) +
            chunk(b"IEND", b""))


def seg(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def disc_with(colour, strokes, width=0.08):
    def pixel(x, y):
        if math.hypot(x - 0.5, y - 0.5) > 0.46:
            return (0, 0, 0, 0)
        for (ax, ay, bx, by) in strokes:
            if seg(x, y, ax, ay, bx, by) < width:
                return (255, 255, 255, 255)
        return colour + (255,)
    return pixel


def glyph(strokes, colour=(80, 80, 80), width=0.07):
    def pixel(x, y):
        for (ax, ay, bx, by) in strokes:
            if seg(x, y, ax, ay, bx, by) < width:
                return colour + (255,)
        return (0, 0, 0, 0)
    return pixel


CROSS = [(0.32, 0.32, 0.68, 0.68), (0.68, 0.32, 0.32, 0.68)]
PICTURES = {
    "msg_error.png": (32, disc_with((200, 60, 50), CROSS)),
    "msg_question.png": (32, disc_with((70, 120, 190), [(0.38, 0.36, 0.5, 0.26), (0.5, 0.26, 0.62, 0.36),
                                                        (0.62, 0.36, 0.5, 0.5), (0.5, 0.5, 0.5, 0.6),
                                                        (0.5, 0.72, 0.5, 0.73)])),
    "msg_info.png": (32, disc_with((70, 150, 90), [(0.5, 0.28, 0.5, 0.29), (0.5, 0.42, 0.5, 0.72)])),
    "btn_ok.png": (16, glyph([(0.2, 0.55, 0.42, 0.75), (0.42, 0.75, 0.8, 0.28)], (60, 140, 70))),
    "btn_close.png": (16, glyph(CROSS, (170, 60, 50))),
    "titlemini.png": (16, glyph([(0.25, 0.7, 0.75, 0.7)])),
    "titlemax.png": (16, glyph([(0.25, 0.25, 0.75, 0.25), (0.75, 0.25, 0.75, 0.75), (0.75, 0.75, 0.25, 0.75),
                                (0.25, 0.75, 0.25, 0.25)], width=0.05)),
    "titleclose.png": (16, glyph(CROSS)),
}
ICON = disc_with((120, 120, 120), [(0.5, 0.22, 0.5, 0.72), (0.32, 0.55, 0.5, 0.74), (0.68, 0.55, 0.5, 0.74)])


def main():
    out = os.path.join(HERE, "skin", "image")
    os.makedirs(out, exist_ok=True)
    for name, (size, pixel) in PICTURES.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(png_bytes(size, pixel))
    png = png_bytes(32, ICON)
    # An ICO file holding one PNG image.
    ico = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 32, 32, 0, 0, 1, 32, len(png), 22) + png
    with open(os.path.join(HERE, "skin", "main.ico"), "wb") as f:
        f.write(ico)


if __name__ == "__main__":
    main()
