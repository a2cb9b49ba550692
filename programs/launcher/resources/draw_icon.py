#!/usr/bin/env python3
"""Draws the launcher's 64 x 64 icon: a five-pointed star on a round badge,
anti-aliased by 4 x 4 supersampling, on a transparent background. Writes an
RGBA PNG with the standard library only (zlib and struct).

Usage: draw_icon.py OUTPUT.png
"""
import math
import struct
import sys
import zlib

SIZE = 64
SAMPLES = 4
CENTRE = (SIZE - 1) / 2.0
BADGE_RADIUS = 30.5
RIM = 2.5
STAR_OUTER = 24.0
STAR_INNER = 9.6

BADGE = (22, 78, 130)      # dark board blue
RIM_COLOUR = (196, 160, 58)  # copper
STAR = (245, 206, 66)      # gold


def star_polygon():
    points = []
    for i in range(10):
        radius = STAR_OUTER if i % 2 == 0 else STAR_INNER
        angle = -math.pi / 2 + i * math.pi / 5
        points.append((CENTRE + radius * math.cos(angle), CENTRE + 1.5 + radius * math.sin(angle)))
    return points


def inside(polygon, x, y):
    """Even-odd point-in-polygon test."""
    result = False
    j = len(polygon) - 1
    for i, (xi, yi) in enumerate(polygon):
        xj, yj = polygon[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            result = not result
        j = i
    return result


def sample(polygon, x, y):
    """Colour and coverage (0 or 1) of one sub-pixel sample."""
    r = math.hypot(x - CENTRE, y - CENTRE)
    if r > BADGE_RADIUS:
        return (0, 0, 0), 0
    if inside(polygon, x, y):
        return STAR, 1
    if r > BADGE_RADIUS - RIM:
        return RIM_COLOUR, 1
    # A light falling from the upper left brightens the badge a little.
    shade = 1.0 + 0.25 * (1.0 - (x + y) / (2.0 * SIZE))
    return tuple(min(255, int(c * shade)) for c in BADGE), 1


def pixel(polygon, px, py):
    total = [0.0, 0.0, 0.0]
    covered = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            colour, hit = sample(polygon, px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
            if hit:
                covered += 1
                for k in range(3):
                    total[k] += colour[k]
    if covered == 0:
        return (0, 0, 0, 0)
    rgb = tuple(int(round(t / covered)) for t in total)
    return rgb + (int(round(255 * covered / (SAMPLES * SAMPLES))),)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, rows):
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in rows)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    polygon = star_polygon()
    rows = [[pixel(polygon, x, y) for x in range(SIZE)] for y in range(SIZE)]
    write_png(sys.argv[1], rows)


if __name__ == "__main__":
    main()
