#!/usr/bin/python3
"""Acceptance check of a board report result file.

Reads the result JSON (code page 936, one line), and checks the board size of
the size item against the box of the outline Gerber file's centre line, and
the layer count of the layer item against the number of copper layers.

    report_acceptance.py RESULT.json --outline BOARD.gko --copper-layers 2

Exit status 0 when every check passes, 1 with a message per failed check.
"""

import argparse
import json
import re
import sys

SIZE_KEY = "尺寸"
LAYER_KEY = "层信息"
TOLERANCE_MM = 0.01


def outline_box(path):
    """Box (min x, min y, max x, max y) in mm of the coordinates of a Gerber file.

    Handles the format statement, the unit and modal X/Y coordinates; arcs are
    taken by their end points.
    """
    with open(path, "rb") as f:
        text = f.read().decode("latin-1")
    unit = 25.4
    if "%MOMM" in text:
        unit = 1.0
    fs = re.search(r"%FS([LTD]?)([AI]?)X(\d)(\d)Y(\d)(\d)", text)
    if not fs:
        raise ValueError("no format statement in %s" % path)
    zeros, xi, xd, yi, yd = fs.group(1), int(fs.group(3)), int(fs.group(4)), int(fs.group(5)), int(fs.group(6))

    def value(digits, integer, decimals):
        sign = -1.0 if digits.startswith("-") else 1.0
        digits = digits.lstrip("+-")
        if "." in digits:
            return sign * float(digits) * unit
        if zeros == "T":  # trailing zeros omitted: pad on the right
            digits = digits.ljust(integer + decimals, "0")
        return sign * int(digits) / (10 ** decimals) * unit

    x = y = None
    xs, ys = [], []
    for block in text.replace("\r", "").replace("\n", "").split("*"):
        if block.startswith("%") or block.startswith("G04"):
            continue
        m = re.match(r"^(?:G0?[1-3])?(?:X([+-]?[\d.]+))?(?:Y([+-]?[\d.]+))?(?:I[+-]?[\d.]+)?(?:J[+-]?[\d.]+)?(D0?[1-3])$",
                     block)
        if not m:
            continue
        if m.group(1) is not None:
            x = value(m.group(1), xi, xd)
        if m.group(2) is not None:
            y = value(m.group(2), yi, yd)
        if x is not None and y is not None and m.group(3) in ("D01", "D1", "D02", "D2"):
            xs.append(x)
            ys.append(y)
    if not xs:
        raise ValueError("no coordinates in %s" % path)
    return min(xs), min(ys), max(xs), max(ys)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("result")
    parser.add_argument("--outline", required=True, help="Gerber file of the board outline")
    parser.add_argument("--copper-layers", type=int, required=True, help="number of copper layers of the set")
    args = parser.parse_args()

    with open(args.result, "rb") as f:
        report = json.loads(f.read().decode("cp936"))

    failures = []
    size = report.get(SIZE_KEY)
    if not isinstance(size, dict):
        failures.append("no size item")
    else:
        minx, miny, maxx, maxy = outline_box(args.outline)
        for key, expected in (("XSize", maxx - minx), ("YSize", maxy - miny)):
            got = float(size.get(key, "nan"))
            if not abs(got - expected) <= TOLERANCE_MM:
                failures.append("%s is %.3f, the outline gives %.3f" % (key, got, expected))
    layers = report.get(LAYER_KEY)
    if not isinstance(layers, dict):
        failures.append("no layer item")
    elif layers.get("LayerCount") != args.copper_layers:
        failures.append("LayerCount is %r, expected %d" % (layers.get("LayerCount"), args.copper_layers))
    if "remark" not in report:
        failures.append("no remark")

    for failure in failures:
        print("report_acceptance: " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
