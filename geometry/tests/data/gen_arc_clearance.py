#!/usr/bin/python3
"""Writes arc_clearance.csv: random segment/arc and arc/arc pairs with their
clearance measured independently by GEOS (shapely), arcs flattened with a
chord tolerance of 1e-5 mm.

Run with Debian's Python and python3-shapely:
    /usr/bin/python3 gen_arc_clearance.py > arc_clearance.csv

Columns:
    kind  "S" (segment against arc) or "A" (arc against arc)
    cx, cy, r, start, end, ccw, full        the first arc
    S:  x1, y1, x2, y2                      the segment
    A:  cx2, cy2, r2, start2, end2, ccw2, full2   the second arc
    dist                                    GEOS distance (mm)
    hit                                     1 when GEOS reports an intersection
Pairs whose GEOS distance lies within the flattening error of contact
(0 < dist < 5e-5) are left out: neither answer would be decisive there.
"""
import math
import random

from shapely.geometry import LineString

CHORD_TOL = 1e-5
TWO_PI = 2.0 * math.pi


def sweep_of(start, end, ccw, full):
    if full:
        return TWO_PI
    if ccw:
        return end - start if start < end else end + TWO_PI - start
    return start - end if end < start else start + TWO_PI - end


def arc_line(cx, cy, r, start, end, ccw, full):
    sweep = sweep_of(start, end, ccw, full)
    step = 2.0 * math.acos(1.0 - CHORD_TOL / r)
    n = int(math.ceil(sweep / step)) + 1
    sign = 1.0 if ccw else -1.0
    pts = []
    for i in range(n):
        a = start + sign * sweep * i / (n - 1)
        if i == n - 1 and not full:
            a = end
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    if full:
        pts[-1] = pts[0]
    return LineString(pts)


def random_arc(rng, cx, cy):
    r = math.exp(rng.uniform(math.log(0.05), math.log(50.0)))
    full = rng.random() < 0.1
    ccw = rng.random() < 0.5
    if full:
        return (cx, cy, r, 0.0, 0.0, False, True)
    start = rng.uniform(0.0, TWO_PI)
    sweep = rng.uniform(0.02, TWO_PI - 0.02)
    end = math.fmod(start + (sweep if ccw else -sweep) + TWO_PI, TWO_PI)
    return (cx, cy, r, start, end, ccw, False)


def fmt(v):
    if isinstance(v, bool):
        return "1" if v else "0"
    return repr(float(v))


def main():
    rng = random.Random(20240603)
    rows = []
    seg_rows = arc_rows = 0
    while seg_rows < 300 or arc_rows < 300:
        arc = random_arc(rng, rng.uniform(-10, 10), rng.uniform(-10, 10))
        cx, cy, r = arc[0], arc[1], arc[2]
        line1 = arc_line(*arc)
        if seg_rows < 300:
            rho = rng.uniform(0.5, 1.5)
            phi = rng.uniform(0.0, TWO_PI)
            length = math.exp(rng.uniform(math.log(0.01), math.log(2.0 * r)))
            dirn = rng.uniform(0.0, TWO_PI)
            x1 = cx + r * rho * math.cos(phi)
            y1 = cy + r * rho * math.sin(phi)
            x2 = x1 + length * math.cos(dirn)
            y2 = y1 + length * math.sin(dirn)
            seg = LineString([(x1, y1), (x2, y2)])
            dist = line1.distance(seg)
            hit = line1.intersects(seg)
            if hit or dist >= 5e-5:
                rows.append(["S"] + [fmt(v) for v in arc] + [fmt(v) for v in (x1, y1, x2, y2)] +
                            [fmt(0.0 if hit else dist), "1" if hit else "0"])
                seg_rows += 1
        if arc_rows < 300:
            r2 = math.exp(rng.uniform(math.log(0.05), math.log(50.0)))
            rho = rng.uniform(0.2, 1.2)
            phi = rng.uniform(0.0, TWO_PI)
            other = random_arc(rng, cx + (r + r2) * rho * math.cos(phi), cy + (r + r2) * rho * math.sin(phi))
            other = (other[0], other[1], r2) + other[3:]
            line2 = arc_line(*other)
            dist = line1.distance(line2)
            hit = line1.intersects(line2)
            if hit or dist >= 5e-5:
                rows.append(["A"] + [fmt(v) for v in arc] + [fmt(v) for v in other] +
                            [fmt(0.0 if hit else dist), "1" if hit else "0"])
                arc_rows += 1
    print("# segment/arc and arc/arc clearances from GEOS; see gen_arc_clearance.py")
    for row in rows:
        print(",".join(row))


if __name__ == "__main__":
    main()
