/*
 * Builds custom symbols from shape dimensions, as surfaces bounded by straight and arc edges about
 * the origin. A builder starts with an empty symbol that already carries its kind, works out
 * vertices from half the sizes and passes finished loops to AddSurface. The three square thermals
 * go through SquareThermal instead, which combines positive and negative shapes with Contourize
 * and copies the resulting surfaces. The donuts and thermals check their numbers first and return
 * the symbol without surfaces when these leave nothing to draw. Only constants are shared, so the
 * builders can be called in any order.
 */
#include "jobarchive/OdbSymbolShapes.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "boardkit/model/ZrSymbolDiy.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoBoolean.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

const double kPi = 3.14159265358979323846;
const AcGePoint2d kO(0.0, 0.0);

// The kind is set before a builder checks its parameters, so even a symbol left empty reports
// which shape was asked for.
ZrSymbolDiy* NewSymbol(OdbShapeKind kind) {
    ZrSymbolDiy* symbol = ZrSymbolDiy::Create();
    symbol->SetSymbolType(static_cast<SymbolType>(kind));
    return symbol;
}

// A loop of straight vertices.
ZrGeoLoop* StraightLoop(std::initializer_list<AcGePoint2d> points) {
    ZrGeoLoop* loop = ZrGeoLoop::Create();
    for (const AcGePoint2d& p : points) loop->AppendVertex(p);
    return loop;
}

// The outline must be appended before the hole, since a surface's first loop is taken as its
// outline. Callers give the hole the opposite direction to the outline, and do not release loops
// they have handed over.
void AddSurface(ZrSymbolDiy* symbol, ZrGeoLoop* outline, ZrGeoLoop* hole = nullptr) {
    ZrGeoSurface* surface = ZrGeoSurface::Create();
    surface->AppendLoop(outline);
    if (hole) surface->AppendLoop(hole);
    symbol->AppendSurface(surface);
}

AcGePoint2d Polar(double radius, double angle) {
    return AcGePoint2d(radius * std::cos(angle), radius * std::sin(angle));
}

// NaN and infinity fail as well as zero and negative values, so a size that passes can be divided
// by.
bool Positive(double v) { return std::isfinite(v) && v > 0.0; }

// The corner or chamfer size, cut to half the shorter side.
double CornerSize(double w, double h, double c) {
    // A missing or negative size means a sharp corner. With sides 4 and 2, a size of 3 is cut to
    // 1, where the two corners on the short side just meet instead of crossing. The absolute
    // values keep the limit from going negative when a side does.
    if (!std::isfinite(c) || c < 0.0) return 0.0;
    return std::min(c, 0.5 * std::min(std::fabs(w), std::fabs(h)));
}

// asin for arguments that may leave [-1, 1] by rounding.
double SafeAsin(double v) { return std::asin(std::max(-1.0, std::min(1.0, v))); }

// The plain ring between the two diameters, the shape a round thermal has
// without spokes; nothing when the hole covers it.
void AddRing(ZrSymbolDiy* symbol, double outer, double inner) {
    // A hole size that is not finite does not stop the ring: it fails Positive on the next line,
    // and the disc is drawn solid.
    if (!Positive(outer) || (std::isfinite(inner) && inner >= outer)) return;
    AddSurface(symbol, CircleToLoop(kO, outer / 2, true), Positive(inner) ? CircleToLoop(kO, inner / 2, false) : nullptr);
}

// Wraps a loop as an operand for Contourize. Here the sign decides whether the area is added or
// cut, not the loop's direction: the squares, round holes and spoke gaps passed in all run
// counter-clockwise. The caller releases the shape.
ZrGeoShape* ShapeOf(ZrGeoLoop* loop, bool positive) {
    ZrGeoSurface* surface = ZrGeoSurface::Create();
    surface->AppendLoop(loop);
    ZrGeoShape* shape = ZrGeoShape::Create(surface);
    shape->SetPositive(positive);
    return shape;
}

ZrGeoLoop* SquareLoop(double size) {
    const double h = size / 2;
    return StraightLoop({{h, h}, {-h, h}, {-h, -h}, {h, -h}});
}

// The gap of one spoke: a strip of the width from the origin outwards.
ZrGeoLoop* SpokeGap(double theta, double gap, double length) {
    // The points r and l lie half a gap to the right and left of the origin, seen along the spoke.
    // For theta 0 and gap 0.2 they are (0, -0.1) and (0, 0.1), and the strip runs along the
    // positive x axis.
    const AcGePoint2d r(std::sin(theta) * gap / 2, -std::cos(theta) * gap / 2);
    const AcGePoint2d l(-std::sin(theta) * gap / 2, std::cos(theta) * gap / 2);
    const AcGeVector2d far(std::cos(theta) * length, std::sin(theta) * length);
    return StraightLoop({r, r + far, l + far, l, r});
}

// The corner square that a spoke of an open-corner thermal cuts; empty for
// angles that point to no corner.
ZrGeoLoop* OpenCornerGap(long degrees, double outer, double inner, double gap) {
    // Whole steps of 45 degrees: 1, 3, 5 and 7 are the diagonals to the top right, top left,
    // bottom left and bottom right corners. 135 degrees gives 3, the top left.
    const long k = degrees / 45;
    // The square's side is the ring's width plus the reach of a 45 degree strip past the hole's
    // corner, measured along the hole's side. With outer 2, inner 1 and gap 0.2 that is 0.5 +
    // 0.141 = 0.641, so the top right cut runs from 0.359 to 1 on both axes and opens into the
    // hole, whose corner is at 0.5.
    const double m = gap / std::sqrt(2.0) + (outer - inner) / 2;
    const double h = outer / 2;
    switch (k) {
        case 1:
            return StraightLoop({{h, h}, {h - m, h}, {h - m, h - m}, {h, h - m}});
        case 3:
            return StraightLoop({{-h, h}, {-h, h - m}, {m - h, h - m}, {m - h, h}});
        case 5:
            return StraightLoop({{-h, -h}, {m - h, -h}, {m - h, m - h}, {-h, m - h}});
        case 7:
            return StraightLoop({{h, -h}, {h, m - h}, {h - m, m - h}, {h - m, -h}});
        default:
            return ZrGeoLoop::Create();
    }
}

enum class SquareHole { kSquare, kRound };

// Works by subtraction: the outer square is the one positive shape, and the hole and each spoke
// gap are negative ones. Gaps may therefore overlap each other and the hole, with no need to work
// out where their edges cross. With no spokes or no gap, only the hole is cut.
ZrSymbolDiy* SquareThermal(OdbShapeKind kind, SquareHole holeKind, bool openCorners, double outer, double inner,
                           double angle, int spokes, double gap) {
    ZrSymbolDiy* symbol = NewSymbol(kind);
    if (!Positive(outer) || !std::isfinite(inner) || !std::isfinite(angle) || !std::isfinite(gap) ||
        spokes > kMaxThermalSpokes)
        return symbol;
    std::vector<ZrGeoShape*> in;
    in.push_back(ShapeOf(SquareLoop(outer), true));
    if (inner > 0.0) {
        if (holeKind == SquareHole::kSquare) {
            in.push_back(ShapeOf(SquareLoop(inner), false));
        } else {
            // The circle is closed by two half arcs, so that each arc has distinct end points and
            // a definite sweep.
            ZrGeoLoop* circle = ZrGeoLoop::Create();
            circle->AppendVertex(AcGePoint2d(inner / 2, 0.0));
            circle->AppendArcVertex(AcGePoint2d(-inner / 2, 0.0), kO, true);
            circle->AppendArcVertex(AcGePoint2d(inner / 2, 0.0), kO, true);
            in.push_back(ShapeOf(circle, false));
        }
    }
    if (gap > 0.0) {
        for (int i = 0; i < spokes; ++i) {
            // Spokes is above zero inside this loop, so the division is sound for a count of zero
            // or less too.
            const double theta = angle + i * 2 * kPi / spokes;
            ZrGeoLoop* cut = nullptr;
            // Rounding to whole degrees absorbs the error of the radian sums, so that a spoke
            // meant for 90 degrees gives a remainder of exactly 0. Spokes along the axes keep the
            // straight strip even with open corners.
            const long degrees = std::lround(theta * 180.0 / kPi);
            // The strip's length is the full outer size. A corner lies only about 0.71 of that
            // from the origin, so the strip passes the outline in every direction.
            if (!openCorners || degrees % 90 == 0)
                cut = SpokeGap(theta, gap, outer);
            else
                cut = OpenCornerGap(degrees, outer, inner, gap);
            in.push_back(ShapeOf(cut, false));
        }
    }
    std::vector<ZrGeoShape*> out;
    Contourize(in, out);
    // The symbol receives clones, which leaves both the results and the operands to be released
    // here. Results that are not surfaces are dropped.
    for (ZrGeoShape* shape : out) {
        ZrGeo* geo = shape->GetGeoRef();
        if (geo && geo->GetGeoType() == GEO_SURFACE) symbol->AppendSurface(static_cast<ZrGeoSurface*>(geo)->Clone());
        shape->Release();
    }
    for (ZrGeoShape* shape : in) shape->Release();
    return symbol;
}

}  // namespace

// Walks the corners clockwise, starting at the top right. A selected corner is replaced by two
// points, each r away from it along a side, joined by a clockwise arc or, when not rounded, by a
// straight chamfer. Other corners stay single vertices.
ZrSymbolDiy* CreateSymbolRoundRect(double w, double h, double r, bool rounded, int k) {
    ZrSymbolDiy* symbol = NewSymbol(ODB_SHAPE_ROUND_RECT);
    r = CornerSize(w, h, r);
    // Corner flags in loop order: top right, bottom right, bottom left, top left.
    bool corner[4] = {k == 0, k == 0, k == 0, k == 0};
    // Digits are taken from the right and their order does not matter: 13 and 31 both select the
    // bottom left and top right corners. Digits other than 1 to 4 are ignored, so k = 5 leaves all
    // four corners sharp.
    for (int digits = k < 0 ? -k : k; digits > 0; digits /= 10) {
        switch (digits % 10) {
            case 1:
                corner[0] = true;
                break;
            case 2:
                corner[3] = true;
                break;
            case 3:
                corner[2] = true;
                break;
            case 4:
                corner[1] = true;
                break;
            default:
                break;
        }
    }
    const double x = w / 2;
    const double y = h / 2;
    struct Corner {
        AcGePoint2d point, first, second, centre;
    };
    const Corner corners[4] = {
        {{x, y}, {x - r, y}, {x, y - r}, {x - r, y - r}},
        {{x, -y}, {x, r - y}, {x - r, -y}, {x - r, r - y}},
        {{-x, -y}, {r - x, -y}, {-x, r - y}, {r - x, r - y}},
        {{-x, y}, {-x, y - r}, {r - x, y}, {r - x, y - r}},
    };
    ZrGeoLoop* loop = ZrGeoLoop::Create();
    for (int i = 0; i < 4; ++i) {
        const Corner& c = corners[i];
        if (!corner[i]) {
            loop->AppendVertex(c.point);
            continue;
        }
        loop->AppendVertex(c.first);
        if (rounded)
            loop->AppendArcVertex(c.second, c.centre, false);
        else
            loop->AppendVertex(c.second);
    }
    AddSurface(symbol, loop);
    return symbol;
}

ZrSymbolDiy* CreateSymbolDiamond(double w, double h) {
    ZrSymbolDiy* symbol = NewSymbol(ODB_SHAPE_DIAMOND);
    AddSurface(symbol, StraightLoop({{0, h / 2}, {w / 2, 0}, {0, -h / 2}, {-w / 2, 0}}));
    return symbol;
}

ZrSymbolDiy* CreateSymbolOctagon(double w, double h, double c) {
    ZrSymbolDiy* symbol = NewSymbol(ODB_SHAPE_OCTAGON);
    // The cut may take up half the shorter side, at which point the two vertices on that side
    // coincide.
    c = CornerSize(w, h, c);
    const double x = w / 2;
    const double y = h / 2;
    AddSurface(symbol, StraightLoop({{x - c, y},
                                     {x, y - c},
                                     {x, c - y},
                                     {x - c, -y},
                                     {c - x, -y},
                                     {-x, c - y},
                                     {-x, y - c},
                                     {c - x, y}}));
    return symbol;
}

ZrSymbolDiy* CreateSymbolDonutR(double outer, double inner) {
    ZrSymbolDiy* symbol = NewSymbol(ODB_SHAPE_DONUT_R);
    AddRing(symbol, outer, inner);
    return symbol;
}

ZrSymbolDiy* CreateSymbolDonutS(double outer, double inner) {
    ZrSymbolDiy* symbol = NewSymbol(ODB_SHAPE_DONUT_S);
    if (!Positive(outer) || (std::isfinite(inner) && inner >= outer)) return symbol;
    AddSurface(symbol, RectangleToLoop(kO, outer, outer, true),
               Positive(inner) ? RectangleToLoop(kO, inner, inner, false) : nullptr);
    return symbol;
}

ZrSymbolDiy* CreateSymbolDonutSR(double outer, double inner) {
    ZrSymbolDiy* symbol = NewSymbol(ODB_SHAPE_DONUT_SR);
    // A round hole covers the square only when it reaches the corners, so the limit is the
    // diagonal: for an outer size of 2, a diameter of about 2.83.
    if (!Positive(outer) || (std::isfinite(inner) && inner >= outer * std::sqrt(2.0))) return symbol;
    AddSurface(symbol, RectangleToLoop(kO, outer, outer, true),
               Positive(inner) ? CircleToLoop(kO, inner / 2, false) : nullptr);
    return symbol;
}

namespace {

// A rectangle about the origin with all four corners rounded by r (cut to
// half the shorter side), counter-clockwise or clockwise.
ZrGeoLoop* RoundedRectLoop(double w, double h, double r, bool ccw) {
    r = CornerSize(w, h, r);
    // Without a radius, an arc's start, end and centre would fall on the same point, so the plain
    // rectangle is used.
    if (r <= 0.0) return RectangleToLoop(kO, w, h, ccw);
    const double x = w / 2;
    const double y = h / 2;
    // Corners counter-clockwise from the top right: where the corner's arc
    // starts when running counter-clockwise, its centre and its end.
    struct Corner {
        AcGePoint2d start, centre, end;
    };
    const Corner corners[4] = {
        {{x, y - r}, {x - r, y - r}, {x - r, y}},
        {{r - x, y}, {r - x, y - r}, {-x, y - r}},
        {{-x, r - y}, {r - x, r - y}, {r - x, -y}},
        {{x - r, -y}, {x - r, r - y}, {x, r - y}},
    };
    ZrGeoLoop* loop = ZrGeoLoop::Create();
    for (int i = 0; i < 4; ++i) {
        // The clockwise loop visits the same corners in reverse and swaps the ends of each arc,
        // which gives the same outline run backwards.
        const Corner& c = corners[ccw ? i : 3 - i];
        loop->AppendVertex(ccw ? c.start : c.end);
        loop->AppendArcVertex(ccw ? c.end : c.start, c.centre, ccw);
    }
    return loop;
}

}  // namespace

ZrSymbolDiy* CreateSymbolDonutRC(double w, double h, double line, double radius) {
    ZrSymbolDiy* symbol = NewSymbol(ODB_SHAPE_DONUT_RC);
    if (!Positive(w) || !Positive(h) || !std::isfinite(line) || line < 0.0) return symbol;
    // The line is taken off on both sides: 10 by 6 with a line of 1 leaves a hole of 8 by 4.
    const double hw = w - 2 * line;
    const double hh = h - 2 * line;
    if (hw <= 0.0 || hh <= 0.0) {
        // The line fills the hole: a plain (rounded) rectangle.
        AddSurface(symbol, RoundedRectLoop(w, h, radius, true));
        return symbol;
    }
    const double r = std::isfinite(radius) ? radius : 0.0;
    AddSurface(symbol, RoundedRectLoop(w, h, r, true), line > 0.0 ? RoundedRectLoop(hw, hh, r - line, false) : nullptr);
    return symbol;
}

ZrSymbolDiy* CreateSymbolHexL(double w, double h, double c) {
    ZrSymbolDiy* symbol = NewSymbol(ODB_SHAPE_HEX_L);
    // Only the width limits the cut, as the slanted sides run to the middle of the height whatever
    // the cut is. A width of 4, height of 1 and cut of 1 keep the full 1, where the shorter side
    // would have allowed 0.5.
    c = CornerSize(w, w, c);
    const double x = w / 2;
    const double y = h / 2;
    AddSurface(symbol, StraightLoop({{x - c, y}, {x, 0}, {x - c, -y}, {c - x, -y}, {-x, 0}, {c - x, y}}));
    return symbol;
}

ZrSymbolDiy* CreateSymbolHexS(double w, double h, double c) {
    ZrSymbolDiy* symbol = NewSymbol(ODB_SHAPE_HEX_S);
    // The same as in CreateSymbolHexL with the axes exchanged: the points are at the top and
    // bottom, so the cut is measured along the height.
    c = CornerSize(h, h, c);
    const double x = w / 2;
    const double y = h / 2;
    AddSurface(symbol, StraightLoop({{0, y}, {x, y - c}, {x, c - y}, {0, -y}, {-x, c - y}, {-x, y - c}}));
    return symbol;
}

// Two opposite quarter discs, upper left and lower right, that touch only at the origin. They are
// separate surfaces, since one outline would have to pass through that point twice.
ZrSymbolDiy* CreateSymbolButterflyR(double s) {
    ZrSymbolDiy* symbol = NewSymbol(ODB_SHAPE_BUTTERFLY_R);
    const double h = s / 2;
    ZrGeoLoop* upperLeft = ZrGeoLoop::Create();
    upperLeft->AppendVertex(AcGePoint2d(-h, 0));
    upperLeft->AppendArcVertex(AcGePoint2d(0, h), kO, false);
    upperLeft->AppendVertex(kO);
    AddSurface(symbol, upperLeft);
    ZrGeoLoop* lowerRight = ZrGeoLoop::Create();
    lowerRight->AppendVertex(kO);
    lowerRight->AppendVertex(AcGePoint2d(h, 0));
    lowerRight->AppendArcVertex(AcGePoint2d(0, -h), kO, false);
    AddSurface(symbol, lowerRight);
    return symbol;
}

ZrSymbolDiy* CreateSymbolButterflyS(double s) {
    ZrSymbolDiy* symbol = NewSymbol(ODB_SHAPE_BUTTERFLY_S);
    const double h = s / 2;
    AddSurface(symbol, StraightLoop({{-h, 0}, {-h, h}, {0, h}, kO}));
    AddSurface(symbol, StraightLoop({kO, {h, 0}, {h, -h}, {0, -h}}));
    return symbol;
}

ZrSymbolDiy* CreateSymbolTriangle(double w, double h) {
    ZrSymbolDiy* symbol = NewSymbol(ODB_SHAPE_TRIANGLE);
    AddSurface(symbol, StraightLoop({{0, h / 2}, {w / 2, -h / 2}, {-w / 2, -h / 2}}));
    return symbol;
}

ZrSymbolDiy* CreateSymbolHalfOval(double w, double h) {
    ZrSymbolDiy* symbol = NewSymbol(ODB_SHAPE_HALF_OVAL);
    const double x = w / 2;
    const double y = h / 2;
    ZrGeoLoop* loop = ZrGeoLoop::Create();
    loop->AppendVertex(AcGePoint2d(-x, y));
    // The round end has a radius of half the height and its centre at x - y. For 6 by 4 the arc
    // runs from (1, 2) to (1, -2) about (1, 0) and reaches the right edge at 3.
    loop->AppendVertex(AcGePoint2d(x - y, y));
    loop->AppendArcVertex(AcGePoint2d(x - y, -y), AcGePoint2d(x - y, 0), false);
    loop->AppendVertex(AcGePoint2d(-x, -y));
    AddSurface(symbol, loop);
    return symbol;
}

// Draws one ring section between each pair of neighbouring gaps, with half circles as its ends.
// The angles are worked out on the ring's middle circle, where those half circles have their
// centres.
ZrSymbolDiy* CreateSymbolThermalR(double outer, double inner, double angle, int spokes, double gap) {
    ZrSymbolDiy* symbol = NewSymbol(ODB_SHAPE_THERMAL_R);
    if (!Positive(outer) || !std::isfinite(inner) || inner < 0.0 || inner >= outer || !std::isfinite(angle) ||
        !std::isfinite(gap) || spokes > kMaxThermalSpokes)
        return symbol;
    if (spokes <= 0) {
        AddRing(symbol, outer, inner);
        return symbol;
    }
    const double step = 2 * kPi / spokes;
    // The radius of the ring's middle circle, then the radius of a section's round end, which is
    // half the ring's width.
    const double rm = (outer + inner) * 0.25;
    const double rc = (outer - inner) * 0.25;
    // A gap as wide as the ring's middle circle leaves no section.
    if (std::fabs(gap) * 0.5 >= rm) return symbol;
    // Half the gap, as an angle on the middle circle, and the further angle by which a round end's
    // centre must stand back so that its bulge stays out of the gap. With outer 2, inner 1 and gap
    // 0.3, rm is 0.75 and rc 0.25, so the angles are about 0.201 and 0.335. Of four spokes'
    // quarter turn, 1.571, about 0.498 is left between the two centres.
    const double e1 = std::asin(gap * 0.5 / rm);
    const double e2 = 2 * SafeAsin(rc * 0.5 / rm);
    for (int i = 0; i < spokes; ++i) {
        const double s = i * step + angle + e1 + e2;
        const double t = (i + 1) * step + angle - e1 - e2;
        // Gaps and round ends use up the whole step, so there is no section to draw. Without this
        // the arcs would run backwards.
        if (t <= s) continue;
        const AcGePoint2d p1 = Polar(inner / 2, s);
        const AcGePoint2d p2 = Polar(outer / 2, s);
        const AcGePoint2d c1 = Polar(rm, s);
        const AcGePoint2d p3 = Polar(outer / 2, t);
        const AcGePoint2d p4 = Polar(inner / 2, t);
        const AcGePoint2d c2 = Polar(rm, t);
        ZrGeoLoop* loop = ZrGeoLoop::Create();
        loop->AppendVertex(p1);
        // The inner to outer arc bulges back into the gap before the section, and the later outer
        // to inner arc into the gap after it. Both are counter-clockwise; only the inner edge is
        // run clockwise, to get back to the start.
        loop->AppendArcVertex(p2, c1, true);
        loop->AppendArcVertex(p3, kO, true);
        loop->AppendArcVertex(p4, c2, true);
        loop->AppendArcVertex(p1, kO, false);
        AddSurface(symbol, loop);
    }
    return symbol;
}

// Draws the sections between square-cut gaps. How a section closes towards the middle depends on
// the gaps: by a chord, by the corner where two gap edges meet, or by an arc of the hole.
ZrSymbolDiy* CreateSymbolThermalS(double outer, double inner, double angle, int spokes, double gap) {
    ZrSymbolDiy* symbol = NewSymbol(ODB_SHAPE_THERMAL_S);
    if (!Positive(outer) || !std::isfinite(inner) || inner < 0.0 || inner >= outer || !std::isfinite(angle) ||
        !std::isfinite(gap) || gap < 0.0 || spokes > kMaxThermalSpokes)
        return symbol;
    if (spokes <= 0) {
        AddRing(symbol, outer, inner);
        return symbol;
    }
    // A gap as wide as the outline leaves nothing.
    if (gap >= outer) return symbol;
    const double step = 2 * kPi / spokes;
    // Half the gap seen from the centre at the outer circle: half the gap over half the diameter,
    // so the halves cancel. The check on the gap above keeps the argument below 1.
    const double q = std::asin(gap / outer);
    const double ro = outer / 2;
    for (int i = 0; i < spokes; ++i) {
        const double from = i * step + angle;
        const double to = (i + 1) * step + angle;
        // Neighbouring gaps meet at or before the outline. With outer 2 and gap 1 the half angle
        // is 30 degrees, so six spokes, 60 degrees apart, leave nothing.
        if (to - q <= from + q) continue;
        ZrGeoLoop* loop = ZrGeoLoop::Create();
        const AcGePoint2d p1 = Polar(ro, from + q);
        const AcGePoint2d p2 = Polar(ro, to - q);
        // The gap is wider than the hole, so the hole does not appear in the outline. With two
        // spokes the chord is the gap's own edge, half a gap from the centre.
        if (gap > inner && spokes <= 2) {
            loop->AppendVertex(p1);
            loop->AppendArcVertex(p2, kO, true);
            loop->AppendVertex(p1);
        } else if (gap >= inner / std::sqrt(2.0) && spokes > 2) {
            // The corner where the two gap edges meet.
            const AcGeVector2d u1(std::cos(from), std::sin(from));
            const AcGeVector2d u2(std::cos(to), std::sin(to));
            // Sine of the angle between the spokes. It is not zero here, because more than two
            // spokes stand less than half a turn apart.
            const double cross = u1.x * u2.y - u1.y * u2.x;
            const AcGeVector2d d = p2 - p1;
            // Solves for the point reached from p1 along the first spoke and from p2 along the
            // second. With outer 2, gap 1 and spokes at 0 and 90 degrees, p1 is (0.866, 0.5) and
            // p2 (0.5, 0.866); along is -0.366 and the corner (0.5, 0.5).
            const double along = (d.x * u2.y - d.y * u2.x) / cross;
            const AcGePoint2d corner = p1 + u1 * along;
            loop->AppendVertex(p1);
            loop->AppendArcVertex(p2, kO, true);
            loop->AppendVertex(corner);
            loop->AppendVertex(p1);
        } else {
            // The same half angle at the hole's circle. A hole of 0 gets here only with a gap of 0
            // and at most two spokes, where the division would give NaN.
            const double v = inner > 0.0 ? SafeAsin(gap / inner) : 0.0;
            const double ri = inner / 2;
            // This loop has not been handed to a surface yet, so it must be released here.
            if (to - v <= from + v) {
                loop->Release();
                continue;
            }
            loop->AppendVertex(Polar(ri, from + v));
            loop->AppendVertex(p1);
            loop->AppendArcVertex(p2, kO, true);
            loop->AppendVertex(Polar(ri, to - v));
            loop->AppendArcVertex(Polar(ri, from + v), kO, false);
        }
        AddSurface(symbol, loop);
    }
    return symbol;
}

ZrSymbolDiy* CreateSymbolSquareThermal(double outer, double inner, double angle, int spokes, double gap) {
    return SquareThermal(ODB_SHAPE_SQUARE_THERMAL, SquareHole::kSquare, false, outer, inner, angle, spokes, gap);
}

ZrSymbolDiy* CreateSymbolSquareThermalOpen(double outer, double inner, double angle, int spokes, double gap) {
    return SquareThermal(ODB_SHAPE_SQUARE_THERMAL_OPEN, SquareHole::kSquare, true, outer, inner, angle, spokes, gap);
}

ZrSymbolDiy* CreateSymbolSquareRoundThermal(double outer, double inner, double angle, int spokes, double gap) {
    return SquareThermal(ODB_SHAPE_SQUARE_ROUND_THERMAL, SquareHole::kRound, false, outer, inner, angle, spokes, gap);
}

// Differs from a shape refused for its numbers only in the kind: those have no surfaces either,
// but keep their own kind.
ZrSymbolDiy* CreateSymbolNull() { return NewSymbol(ODB_SHAPE_NULL); }
