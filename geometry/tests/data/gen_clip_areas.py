#!/usr/bin/python3
"""Writes clip_areas.csv: random sets of discs and squares combined in order
by union (positive) and difference (negative), with the area of the result
computed independently by GEOS (shapely), discs flattened with 512 segments
per quarter.

Run with Debian's Python and python3-shapely:
    /usr/bin/python3 gen_clip_areas.py > clip_areas.csv

Rows:
    S, set, polarity, kind, x, y, r   one input shape, in order; polarity "+"
                                      (union) or "-" (difference); kind "C"
                                      (disc of radius r about x, y) or "Q"
                                      (square of half side r about x, y)
    A, set, area                      GEOS area of the combined set (mm^2)
"""
import random

from shapely.geometry import Point, box


def shape(kind, x, y, r):
    if kind == "C":
        return Point(x, y).buffer(r, resolution=512)
    return box(x - r, y - r, x + r, y + r)


def main():
    rng = random.Random(20240604)
    print("# discs and squares united and subtracted in order, areas from GEOS; see gen_clip_areas.py")
    for s in range(8):
        count = rng.randint(10, 40)
        extent = rng.choice([5.0, 10.0, 40.0])
        result = None
        for i in range(count):
            kind = "Q" if rng.random() < 0.3 else "C"
            x = round(rng.uniform(0, extent), 4)
            y = round(rng.uniform(0, extent), 4)
            r = round(rng.uniform(0.2, extent / 4), 4)
            polarity = "-" if i > 0 and rng.random() < 0.25 else "+"
            g = shape(kind, x, y, r)
            if result is None:
                result = g
            elif polarity == "+":
                result = result.union(g)
            else:
                result = result.difference(g)
            print("S,%d,%s,%s,%r,%r,%r" % (s, polarity, kind, x, y, r))
        print("A,%d,%r" % (s, result.area))


if __name__ == "__main__":
    main()
