#!/usr/bin/python3
"""Draws the stack-up layer pictures of the impedance calculator (our own
simple drawings) as PNG files in img/impedance/stack/: pp.png (a prepreg:
glass weave in resin), mid-copper.png (a copper foil), core.png (a core with
copper on both sides) and nocore.png (a core without copper). Each picture is
stretched over a table cell, so it is a wide strip.

Run it from anywhere; it writes beside itself. Standard library only."""
import os
import struct
import zlib

WIDTH, HEIGHT = 250, 24
COPPER = (214, 128, 54)
COPPER_EDGE = (160, 88, 30)
RESIN = (204, 214, 160)
WEAVE = (170, 184, 120)
CORE = (150, 170, 110)
LIGHT = (196, 190, 150)


def png(path, pixel):
    rows = b""
    for y in range(HEIGHT):
        rows += b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(WIDTH))
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
                  chunk(b"IEND", b""))


def copper(x, y):
    return COPPER_EDGE if y in (0, HEIGHT - 1) else COPPER


def prepreg(x, y):
    # Threads of glass running both ways through the resin.
    return WEAVE if (x // 6 + y // 6) % 2 == 0 and (x + y) % 3 == 0 else RESIN


def core(x, y):
    band = HEIGHT // 6
    if y < band or y >= HEIGHT - band:
        return copper(x, 0 if y in (0, HEIGHT - 1) else 1)
    return CORE if (x + y) % 4 else WEAVE


def nocore(x, y):
    return LIGHT if (x + y) % 4 else WEAVE


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "img", "impedance", "stack")
    os.makedirs(folder, exist_ok=True)
    for name, pixel in (("pp.png", prepreg), ("mid-copper.png", copper), ("core.png", core), ("nocore.png", nocore)):
        png(os.path.join(folder, name), pixel)


if __name__ == "__main__":
    main()
