#!/usr/bin/python3
"""Draws the cross-section pictures of the impedance calculator's eight
structure pages (our own simple drawings) as PNG files in
img/impedance/mode/: outsingle, insingle, outdiff, indiff, outcoplanarsingle,
outcoplanardiff, incoplanarsingle and incoplanardiff (.png), 424 x 256 with a
transparent background. Each shows the trace or the pair on its dielectric
over a copper plane (inner structures also under an upper dielectric and
plane, outer ones under a solder-mask coat; the coplanar ones with ground
copper beside the traces) and names every dimension of its page by the
symbol the page shows (W1, W2, T1, H1, Er1, H2, Er2, S1, D1, C1, C2, C3, CEr).

Run it from anywhere; it writes beside itself. Standard library only (and
the PNG writer of draw_images.py beside it)."""
import os

from draw_images import write_png

WIDTH, HEIGHT = 424, 256
COPPER = (214, 128, 54, 255)
COPPER_EDGE = (150, 84, 28, 255)
LOWER_DIELECTRIC = (196, 210, 150, 255)
UPPER_DIELECTRIC = (214, 222, 178, 255)
MASK = (46, 140, 84, 170)
INK = (30, 30, 30, 255)

# A 5 x 7 font of the characters the symbols use; "#" is ink.
GLYPHS = {
    "W": ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"],
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "r": [".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "3": ["####.", "....#", "....#", ".###.", "....#", "....#", "####."],
}
SCALE = 2  # each font dot is 2 x 2 pixels: letters 10 x 14


class Canvas:
    def __init__(self):
        self.pixels = [[(0, 0, 0, 0)] * WIDTH for _ in range(HEIGHT)]

    def put(self, x, y, colour):
        if not (0 <= x < WIDTH and 0 <= y < HEIGHT):
            return
        r, g, b, a = colour
        if a == 255:
            self.pixels[y][x] = colour
            return
        br, bg, bb, ba = self.pixels[y][x]
        out = a + ba * (255 - a) // 255
        if out == 0:
            return
        mix = lambda s, d: (s * a + d * ba * (255 - a) // 255) // out
        self.pixels[y][x] = (mix(r, br), mix(g, bg), mix(b, bb), out)

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.put(x, y, colour)

    def trapezoid(self, base_left, base_right, inset, top, bottom, colour):
        """A trace: base at `bottom`, top narrower by `inset` on each side."""
        height = bottom - top
        for y in range(top, bottom):
            step = inset * (bottom - y) // height
            for x in range(base_left + step, base_right - step):
                self.put(x, y, colour)

    def hline(self, x0, x1, y, colour=INK):
        for x in range(min(x0, x1), max(x0, x1) + 1):
            self.put(x, y, colour)

    def vline(self, x, y0, y1, colour=INK):
        for y in range(min(y0, y1), max(y0, y1) + 1):
            self.put(x, y, colour)

    def harrow(self, x0, x1, y):
        """A dimension line from x0 to x1 with arrow heads and end ticks."""
        self.hline(x0, x1, y)
        for d in range(1, 5):
            self.vline(x0 + d, y - d, y + d)
            self.vline(x1 - d, y - d, y + d)
        self.vline(x0, y - 5, y + 5)
        self.vline(x1, y - 5, y + 5)

    def varrow(self, x, y0, y1):
        self.vline(x, y0, y1)
        for d in range(1, min(5, max(1, (y1 - y0) // 2))):
            self.hline(x - d, x + d, y0 + d)
            self.hline(x - d, x + d, y1 - d)
        self.hline(x - 5, x + 5, y0)
        self.hline(x - 5, x + 5, y1)

    def text(self, x, y, word, colour=INK):
        """Writes `word` with its top left corner at (x, y)."""
        for glyph in word:
            for row, line in enumerate(GLYPHS[glyph]):
                for col, dot in enumerate(line):
                    if dot == "#":
                        self.rect(x + col * SCALE, y + row * SCALE, x + (col + 1) * SCALE, y + (row + 1) * SCALE,
                                  colour)
            x += 6 * SCALE

    def save(self, path):
        write_png(path, WIDTH, [b"\x00" + b"".join(bytes(p) for p in row) for row in self.pixels], HEIGHT)


def text_width(word):
    return len(word) * 6 * SCALE - SCALE


def plane(canvas, top, bottom):
    canvas.rect(16, top, WIDTH - 16, bottom, COPPER)
    canvas.hline(16, WIDTH - 17, top, COPPER_EDGE)
    canvas.hline(16, WIDTH - 17, bottom - 1, COPPER_EDGE)


def traces_of(diff, coplanar):
    """The base spans of the traces and of the ground copper beside them."""
    if diff:
        traces = [(132, 196), (236, 300)] if coplanar else [(116, 196), (236, 316)]
    else:
        traces = [(176, 256)] if coplanar else [(164, 268)]
    grounds = [(16, traces[0][0] - 44), (traces[-1][1] + 44, WIDTH - 16)] if coplanar else []
    return traces, grounds


def draw(outer, diff, coplanar):
    c = Canvas()
    # Heights: the trace layer's base lies on the lower dielectric.
    if outer:
        plane_top, base, trace_top = 212, 140, 116
    else:
        plane_top, base, trace_top = 220, 150, 126
        upper_top = 58
    inset, thick = 12, base - trace_top
    traces, grounds = traces_of(diff, coplanar)

    plane(c, plane_top, plane_top + 16)
    c.rect(16, base, WIDTH - 16, plane_top, LOWER_DIELECTRIC)
    if not outer:
        c.rect(16, upper_top, WIDTH - 16, base, UPPER_DIELECTRIC)
        plane(c, upper_top - 16, upper_top)
    if outer:
        coat = 12
        # The solder mask under the copper drawn next: C1 over the
        # dielectric, C2 over the traces and the ground copper.
        c.rect(16, base - coat, WIDTH - 16, base, MASK)
        for left, right in traces:
            c.trapezoid(left - 8, right + 8, inset, trace_top - coat, base, MASK)
        for left, right in grounds:
            c.rect(left, trace_top - coat, right, base - coat, MASK)
    for left, right in traces:
        c.trapezoid(left, right, inset, trace_top, base, COPPER)
    for left, right in grounds:
        c.rect(left, trace_top, right, base, COPPER)

    # The dielectric heights on the left, their constants on the right.
    c.varrow(30, base, plane_top)
    c.text(38, (base + plane_top) // 2 - 7, "H1")
    c.text(WIDTH - 24 - text_width("Er1"), (base + plane_top) // 2 - 7, "Er1")
    if not outer:
        c.varrow(30, upper_top, base)
        c.text(38, (upper_top + trace_top) // 2 - 14, "H2")
        c.text(WIDTH - 24 - text_width("Er2"), (upper_top + trace_top) // 2 - 14, "Er2")

    # The widths and the thickness of the first trace.
    left, right = traces[0]
    c.harrow(left, right, base + 10)
    c.text((left + right - text_width("W1")) // 2, base + 16, "W1")
    top_y = trace_top - (24 if outer else 8)
    c.harrow(left + inset, right - inset, top_y)
    c.text((left + right - text_width("W2")) // 2, top_y - 18, "W2")
    last_right = traces[-1][1]
    if coplanar:
        # Beside the pair the gap holds C1: T1 is shown on the ground copper,
        # which is as thick as the trace.
        t_x = WIDTH - 36
        c.varrow(t_x, trace_top, base)
        c.text(t_x - 30, trace_top + (thick - 14) // 2, "T1")
    else:
        t_x = last_right + 10
        c.varrow(t_x, trace_top, base)
        c.text(t_x + 6, trace_top + (thick - 14) // 2, "T1")

    if diff:
        gap_l, gap_r = traces[0][1], traces[1][0]
        c.harrow(gap_l, gap_r, base + 10)
        c.text((gap_l + gap_r - text_width("S1")) // 2, base + 16, "S1")
    if coplanar:
        # The gap in the trace layer between the ground copper and the trace.
        ground_r = grounds[0][1]
        d_y = base - 6
        c.harrow(ground_r, left, d_y)
        c.text((ground_r + left - text_width("D1")) // 2, base + 16, "D1")

    if outer:
        # C1 beside the trace over bare dielectric, C2 over the trace, C3 in the gap, CEr the coat.
        c1_x = (last_right + grounds[1][0]) // 2 if coplanar else 96
        c.vline(c1_x, base - 12, base)
        c.text(c1_x - text_width("C1") // 2, base - 34, "C1")
        c.vline(c1_x, base - 18, base - 12)
        mid = (left + right) // 2
        c.text(mid - text_width("C2") // 2, trace_top - 12 + 1, "C2", (255, 255, 255, 255))
        if diff:
            gap_mid = (traces[0][1] + traces[1][0]) // 2
            c.text(gap_mid - text_width("C3") // 2, base - 34, "C3")
            c.vline(gap_mid, base - 18, base)
        if coplanar:
            cer_x = (grounds[1][0] + WIDTH - 16) // 2
            c.text(cer_x - text_width("CEr") // 2, trace_top - 34, "CEr")
            c.vline(cer_x, trace_top - 18, trace_top - 6)
        else:
            cer_x = (WIDTH - 16 + last_right) // 2 + 6
            c.text(cer_x - text_width("CEr") // 2, base - 34, "CEr")
            c.vline(cer_x, base - 18, base)
    return c


PICTURES = {
    "outsingle": (True, False, False),
    "insingle": (False, False, False),
    "outdiff": (True, True, False),
    "indiff": (False, True, False),
    "outcoplanarsingle": (True, False, True),
    "outcoplanardiff": (True, True, True),
    "incoplanarsingle": (False, False, True),
    "incoplanardiff": (False, True, True),
}


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "img", "impedance", "mode")
    os.makedirs(folder, exist_ok=True)
    for name, shape in PICTURES.items():
        draw(*shape).save(os.path.join(folder, name + ".png"))


if __name__ == "__main__":
    main()
