#!/usr/bin/python3
"""Writes data/geos_pairs.txt: random pairs of board shapes with their
clearance as computed by GEOS (Debian's python3-shapely), the independent
reference of the shape distance tests.

Run once by hand from this folder (/usr/bin/python3 make_geos_pairs.py); the
output is committed. Every shape is a core (a centre line, a centre arc, a
centre point or an area) grown by a round tool of radius r (half width,
circle radius, or 0 for areas), so the clearance of two shapes is
max(0, distance(core A, core B) - rA - rB), which GEOS computes exactly for
straight geometry. Arcs are sampled with a chord tolerance of 1e-5 mm.

Line format, one pair per line, fields separated by blanks:
  <shape A> | <shape B> | <clearance> <1 when the shapes overlap or touch, else 0>
Shapes:
  seg x1 y1 x2 y2 h
  arc sx sy ex ey cx cy ccw full h        (ccw and full are 0 or 1)
  circle cx cy r
  quad x0 y0 x1 y1 x2 y2 x3 y3
  surface n <loop>...                     (the first loop is the outline)
  loop: poly k x y ... | circle cx cy r   (a circle loop is a clockwise hole)
"""

import math
import random

from shapely.geometry import LineString, Point, Polygon

ARC_TOL = 1e-5
PAIRS = 400
# Decision points (end points, corners, centres, first vertices) closer than
# this to the other shape's boundary are avoided: there a containment test
# may go either way.
MARGIN = 0.01
# Pairs whose clearance lies this close to 0 are avoided, so that touching
# is never decided by rounding.
TOUCH_MARGIN = 1e-3

rng = random.Random(20240601)


def fmt(v):
    return repr(float(v))


def arc_points(c, r, a0, sweep, ccw):
    step = 2 * math.acos(1 - ARC_TOL / r)
    n = max(2, int(math.ceil(abs(sweep) / step)) + 1)
    sign = 1 if ccw else -1
    return [(c[0] + r * math.cos(a0 + sign * sweep * k / (n - 1)),
             c[1] + r * math.sin(a0 + sign * sweep * k / (n - 1))) for k in range(n)]


class Shape:
    """A core geometry, a tool radius, decision points and the text form."""

    def __init__(self, core, radius, points, text):
        self.core, self.radius, self.points, self.text = core, radius, points, text


def seg(at):
    a = rng.uniform(0, 2 * math.pi)
    length = rng.choice([0.0, rng.uniform(0.2, 4)])
    h = rng.choice([0.0, rng.uniform(0.02, 0.4)])
    s = (at[0] + rng.uniform(-1, 1), at[1] + rng.uniform(-1, 1))
    e = (s[0] + length * math.cos(a), s[1] + length * math.sin(a))
    core = LineString([s, e]) if length > 0 else Point(s)
    return Shape(core, h, [s, e], "seg " + " ".join(fmt(v) for v in (*s, *e, h)))


def arc(at):
    r = rng.uniform(0.5, 3)
    h = rng.choice([0.0, rng.uniform(0.02, min(0.4, r / 2))])
    c = (at[0] + rng.uniform(-1, 1), at[1] + rng.uniform(-1, 1))
    a0 = rng.uniform(0, 2 * math.pi)
    full = rng.random() < 0.1
    sweep = 2 * math.pi if full else rng.uniform(0.2, 2 * math.pi - 0.2)
    ccw = rng.random() < 0.5
    pts = arc_points(c, r, a0, sweep, ccw)
    s = pts[0]
    e = s if full else pts[-1]
    text = "arc " + " ".join(fmt(v) for v in (*s, *e, *c)) + " %d %d %s" % (ccw, full, fmt(h))
    return Shape(LineString(pts), h, [s, e], text)


def circle(at):
    c = (at[0] + rng.uniform(-1, 1), at[1] + rng.uniform(-1, 1))
    r = rng.uniform(0.05, 1.5)
    return Shape(Point(c), r, [c], "circle %s %s %s" % (fmt(c[0]), fmt(c[1]), fmt(r)))


def quad(at):
    c = (at[0] + rng.uniform(-1, 1), at[1] + rng.uniform(-1, 1))
    a, b = rng.uniform(0.1, 2), rng.uniform(0.1, 2)
    t = rng.uniform(0, math.pi)
    ct, st = math.cos(t), math.sin(t)
    corners = [(c[0] + x * ct - y * st, c[1] + x * st + y * ct) for x, y in ((-a, -b), (a, -b), (a, b), (-a, b))]
    if rng.random() < 0.5:
        corners.reverse()
    return Shape(Polygon(corners), 0.0, corners[:1] + corners, "quad " + " ".join(fmt(v) for p in corners for v in p))


def surface(at):
    while True:
        c = (at[0] + rng.uniform(-1, 1), at[1] + rng.uniform(-1, 1))
        n = rng.randint(5, 12)
        outline = []
        for k in range(n):
            t = 2 * math.pi * (k + rng.uniform(-0.3, 0.3)) / n
            rr = rng.uniform(2.2, 4)
            outline.append((c[0] + rr * math.cos(t), c[1] + rr * math.sin(t)))
        loops = ["poly %d %s" % (n, " ".join(fmt(v) for p in outline for v in p))]
        holes = []
        for dx in rng.sample([-1.0, 1.0], rng.randint(0, 2)):
            hc = (c[0] + dx, c[1] + rng.uniform(-0.3, 0.3))
            if rng.random() < 0.5:
                hr = rng.uniform(0.2, 0.8)
                holes.append(arc_points(hc, hr, 0, 2 * math.pi, False)[:-1])
                loops.append("circle %s %s %s" % (fmt(hc[0]), fmt(hc[1]), fmt(hr)))
            else:
                k = rng.randint(3, 6)
                pts = [(hc[0] + 0.7 * math.cos(2 * math.pi * i / k + 0.3),
                        hc[1] + 0.7 * math.sin(2 * math.pi * i / k + 0.3)) for i in range(k)]
                holes.append(pts)
                loops.append("poly %d %s" % (k, " ".join(fmt(v) for p in pts for v in p)))
        poly = Polygon(outline, holes)
        if poly.is_valid:
            return Shape(poly, 0.0, [outline[0]], "surface %d %s" % (len(loops), " ".join(loops)))


MAKERS = [seg, arc, circle, quad, surface]


def boundary(shape):
    return shape.core.boundary if shape.core.geom_type == "Polygon" else shape.core


def ambiguous(a, b):
    for s, o in ((a, b), (b, a)):
        edge = boundary(o)
        for p in s.points:
            # Near the other's boundary, or, for a grown core, near the edge of its tool.
            d = Point(p).distance(edge if o.radius == 0 else o.core)
            if abs(d - o.radius) < MARGIN:
                return True
    return False


def main():
    lines = []
    combos = [(ma, mb) for ma in MAKERS for mb in MAKERS]
    while len(lines) < PAIRS:
        make_a, make_b = combos[len(lines) % len(combos)]
        want_touching = rng.random() < 1 / 3
        while True:
            a = make_a((0.0, 0.0))
            # The partner near a, sometimes in one of a's holes.
            t, d = rng.uniform(0, 2 * math.pi), rng.uniform(0, 8)
            at = (d * math.cos(t), d * math.sin(t))
            if a.core.geom_type == "Polygon" and a.core.interiors and rng.random() < 0.5:
                at = rng.choice(list(a.core.interiors)).centroid.coords[0]
            b = make_b(at)
            gap = a.core.distance(b.core) - a.radius - b.radius
            if gap > 3 or (gap <= 0) != want_touching or ambiguous(a, b):
                continue
            # Areas and bare lines that meet have gap 0: keep clear overlaps
            # and crossings, drop grazing contacts.
            if gap == 0:
                common = a.core.intersection(b.core)
                if common.area < 1e-3 and common.length < 1e-3 and common.geom_type not in ("Point", "MultiPoint"):
                    continue
            elif abs(gap) < TOUCH_MARGIN:
                continue
            break
        lines.append("%s | %s | %s %d" % (a.text, b.text, fmt(max(0.0, gap)), gap <= 0))
    with open("data/geos_pairs.txt", "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
