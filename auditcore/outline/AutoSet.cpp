#include "auditcore/outline/AutoSet.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoCircle.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "geometry/AcGeLineSeg2d.h"
#include "geometry/ZrMath.h"

namespace {

constexpr double kDefaultLineWidth = 0.1524;  // 6 mil
constexpr double kCornerRadius = 1.0;

// Index for a new symbol on the layer: one above the largest held, at least 10.
int NextSymbolIndex(ZrLayerref* layer) {
    const int next = layer->GetMaxSymbolIndex() + 1;
    return next < 10 ? 10 : next;
}

ZrSymbol* NewCircleSymbol(ZrLayerref* layer, double radius) {
    ZrSymbolCircle* symbol = ZrSymbolCircle::Create();
    symbol->SetRadius(radius);
    symbol->SetSymbolIndex(NextSymbolIndex(layer));
    layer->AppendSymbol(symbol);
    return symbol;
}

ZrSeg* NewLine(AcGePoint2d start, AcGePoint2d end, ZrSymbol* symbol) {
    ZrSeg* seg = ZrSeg::Create();
    seg->SetStartPoint(start);
    seg->SetEndPoint(end);
    seg->SetSymbol(symbol);
    return seg;
}

ZrArc* NewArc(AcGePoint2d start, AcGePoint2d end, AcGePoint2d centre, bool ccw, bool circle, ZrSymbol* symbol) {
    ZrArc* arc = ZrArc::Create();
    arc->SetStartPoint(start);
    arc->SetEndPoint(end);
    arc->SetCenterPoint(centre);
    arc->SetCCW(ccw);
    arc->SetCircle(circle);
    arc->SetSymbol(symbol);
    return arc;
}

// A full circle drawn with the line symbol, starting and ending at its
// rightmost point.
ZrArc* NewCircle(AcGePoint2d centre, double radius, ZrSymbol* symbol) {
    const AcGePoint2d right(centre.x + radius, centre.y);
    return NewArc(right, right, centre, true, true, symbol);
}

// One board entity per edge of a profile element, drawn with the line
// symbol: segments as lines, arcs and circles as arcs, and every loop of a
// profile surface edge by edge.
void AppendProfileEntities(ZrGeo* geo, ZrSymbol* symbol, std::vector<ZrEntity*>& out) {
    if (!geo) return;
    switch (geo->GetGeoType()) {
        case GEO_SEG: {
            ZrGeoSeg* seg = static_cast<ZrGeoSeg*>(geo);
            out.push_back(NewLine(seg->GetStartPoint(), seg->GetEndPoint(), symbol));
            break;
        }
        case GEO_ARC: {
            ZrGeoArc* arc = static_cast<ZrGeoArc*>(geo);
            out.push_back(NewArc(arc->GetStartPoint(), arc->GetEndPoint(), arc->GetCenterPoint(), arc->IsCCW(),
                                 arc->IsCircle(), symbol));
            break;
        }
        case GEO_CIRCLE: {
            ZrGeoCircle* circle = static_cast<ZrGeoCircle*>(geo);
            out.push_back(NewCircle(circle->GetCenterPoint(), circle->GetRadius(), symbol));
            break;
        }
        case GEO_SURFACE: {
            ZrGeoSurface* surface = static_cast<ZrGeoSurface*>(geo);
            list_head* loops = surface->GetLoopHead();
            for (list_head* l = loops->next; l != loops; l = l->next) {
                ZrGeoLoop* loop = ZrGeoLoop::FromLink(l);
                list_head* vertices = loop->GetVertexHead();
                for (list_head* v = vertices->next; v != vertices; v = v->next) {
                    ZrGeoVertex* vertex = ZrGeoVertex::FromLink(v);
                    AppendProfileEntities(vertex->TransToCurve(), symbol, out);
                }
            }
            break;
        }
        default:
            break;
    }
}

bool Present(double width) {
    return width > 1e-8;
}

}  // namespace

double AutoSet::GetLineWidth() {
    outlineLayer->NetExtract(0.4);
    const std::map<std::int32_t, std::vector<ZrGeoShape*>>& nets = outlineLayer->GetNets();
    const std::vector<ZrGeoShape*>* chosen = nullptr;
    double chosenArea = 0.0;
    for (const auto& net : nets) {
        // The box is grown from the zero box, so it always holds the origin.
        BoundBox box(0.0, 0.0, 0.0, 0.0);
        for (ZrGeoShape* shape : net.second) box.Combine(shape->GetBoundBox());
        const double area = box.Area();
        if (!chosen || area > chosenArea) {
            chosen = &net.second;
            chosenArea = area;
        }
    }
    if (!chosen) return kDefaultLineWidth;

    // Half widths in micro-inch units.
    std::map<int, int> counts;
    for (ZrGeoShape* shape : *chosen) {
        ZrGeo* geo = shape->GetGeoRef();
        if (!geo) continue;
        double half = 0.0;
        if (geo->GetGeoType() == GEO_SEG)
            half = static_cast<ZrGeoSeg*>(geo)->GetHalfWidth();
        else if (geo->GetGeoType() == GEO_ARC)
            half = static_cast<ZrGeoArc*>(geo)->GetWidthHalf();
        else
            continue;
        ++counts[ZrMath::Round(half / 25.4 * 1000000.0)];
    }
    if (counts.empty()) return kDefaultLineWidth;
    // Ascending keys: on equal counts the first (smallest) stays.
    int bestUnits = 0;
    int bestCount = 0;
    for (const auto& c : counts) {
        if (c.second > bestCount) {
            bestUnits = c.first;
            bestCount = c.second;
        }
    }
    return 2.0 * bestUnits * 25.4 / 1000000.0;
}

void AutoSet::StartSet() {
    if (!setLayer) return;

    // Line width and the box of one board.
    double w = outlineLayer ? GetLineWidth() : kDefaultLineWidth;
    BoundBox box(0.0, 0.0, 0.0, 0.0);
    std::vector<ZrGeoShape*> profile;
    if (outlineLayer) {
        // An empty outline layer has the empty box; it is taken as the zero
        // box, as a missing outline is, so the set size stays finite.
        const BoundBox layerBox = outlineLayer->GetBoundBox();
        if (layerBox.IsValid()) {
            box = layerBox;
            box.Extend(-w / 2);
        }
    } else if (step) {
        profile = step->GetAllProfileGeoShape();
        if (!profile.empty()) box = step->GetProfBox();
    }
    if (w < 1e-8) w = 0.0254;

    ZrSymbol* lineSymbol = NewCircleSymbol(setLayer, w / 2);

    // The board: the outline layer's entities as they are, or new lines (and
    // arcs) from the step profile. Entities made here are released below.
    std::vector<ZrEntity*> board;
    std::vector<ZrEntity*> made;
    if (outlineLayer) {
        board = outlineLayer->GetAllEntity();
    } else {
        for (ZrGeoShape* shape : profile) AppendProfileEntities(shape->GetGeoRef(), lineSymbol, made);
        board = made;
    }
    BoundBox entityBox;
    for (ZrEntity* e : board) entityBox.Combine(e->GetBoundBox());
    const AcGePoint2d centre = entityBox.Center();

    const double colStep = box.Width() + gapX;
    const double rowStep = box.Height() + gapY;
    // Even indices with the "first" switch, odd ones without.
    auto selected = [](int index, bool first) { return (index % 2 == 0) == first; };
    for (int i = 0; i < countX; ++i) {
        for (int j = 0; j < countY; ++j) {
            for (ZrEntity* source : board) {
                ZrEntity* copy = source->Clone();
                copy->SetSymbol(source->GetSymbol());
                // Appended before it is turned or mirrored, so that a mirrored
                // pad symbol made on the way lands on the set layer.
                setLayer->AppendEntity(copy);
                if (mode == 1) {
                    if (rotateX && selected(i, rotateFirst)) copy->Rotated(centre, ZrMath::kPi);
                    if (rotateY && selected(j, rotateFirst)) copy->Rotated(centre, ZrMath::kPi);
                } else if (mode == 2) {
                    if (mirrorX && selected(i, mirrorFirst))
                        copy->Mirrored(AcGeLineSeg2d(centre, AcGePoint2d(centre.x, centre.y - 1.0)));
                    if (mirrorY && selected(j, mirrorFirst))
                        copy->Mirrored(AcGeLineSeg2d(centre, AcGePoint2d(centre.x - 1.0, centre.y)));
                }
                copy->Offset(i * colStep, j * rowStep);
            }
        }
    }
    for (ZrEntity* e : made) e->Release();

    // Set size.
    boardBox = box;
    const double gw = box.Width() * countX + (countX - 1) * gapX;
    const double gh = box.Height() * countY + (countY - 1) * gapY;
    setWidth = craftLeft + gw + craftRight;
    if (addCraftGapX) {
        if (craftLeft > 0) setWidth += craftGapX;
        if (craftRight > 0) setWidth += craftGapX;
    }
    setHeight = gh + craftTop + craftBottom;
    if (addCraftGapY) {
        if (craftTop > 0) setHeight += craftGapY;
        if (craftBottom > 0) setHeight += craftGapY;
    }

    // Frame: inner edge (x0, y0)-(x1, y1) of the craft sides, outer edge
    // (xo, yo)-(xe, ye).
    const double x0 = box.minx - craftGapX;
    const double x1 = box.minx + gw + craftGapX;
    const double y0 = box.miny - craftGapY;
    const double y1 = box.miny + gh + craftGapY;
    const double xo = x0 - craftLeft;
    const double xe = x1 + craftRight;
    const double yo = y0 - craftBottom;
    const double ye = y1 + craftTop;
    using P = AcGePoint2d;
    const bool left = Present(craftLeft), right = Present(craftRight);
    const bool top = Present(craftTop), bottom = Present(craftBottom);
    if (left && right && top && bottom) {
        if (craftGapX > 1e-8 && craftGapY > 1e-8) {
            AddConnectTab(setLayer, lineSymbol, P(xo, yo), P(xe, yo), P(xe, ye), P(xo, ye), true, 5);
            AddConnectTab(setLayer, lineSymbol, P(x0, y0), P(x1, y0), P(x1, y1), P(x0, y1), false, -1);
        } else {
            AddConnectTab(setLayer, lineSymbol, P(xo, yo), P(x0, yo), P(x0, ye), P(xo, ye), true, 4);
            AddConnectTab(setLayer, lineSymbol, P(x1, yo), P(xe, yo), P(xe, ye), P(x1, ye), true, 2);
            AddConnectTab(setLayer, lineSymbol, P(xo, y1), P(xe, y1), P(xe, ye), P(xo, ye), true, 3);
            AddConnectTab(setLayer, lineSymbol, P(xo, yo), P(xe, yo), P(xe, y0), P(xo, y0), true, 1);
        }
        // The rails without their corner squares.
        AddMarkPoint(setLayer, lineSymbol, P(xo, y0), P(x0, y0), P(x0, y1), P(xo, y1));
        AddMarkPoint(setLayer, lineSymbol, P(xe, y0), P(x1, y0), P(x1, y1), P(xe, y1));
        AddMarkPoint(setLayer, lineSymbol, P(x0, ye), P(x0, y1), P(x1, y1), P(x1, ye));
        AddMarkPoint(setLayer, lineSymbol, P(x0, yo), P(x0, y0), P(x1, y0), P(x1, yo));
    } else {
        if (left) {
            AddConnectTab(setLayer, lineSymbol, P(xo, yo), P(x0, yo), P(x0, ye), P(xo, ye), true, 4);
            AddMarkPoint(setLayer, lineSymbol, P(xo, yo), P(x0, yo), P(x0, ye), P(xo, ye));
        }
        if (right) {
            AddConnectTab(setLayer, lineSymbol, P(x1, yo), P(xe, yo), P(xe, ye), P(x1, ye), true, 2);
            AddMarkPoint(setLayer, lineSymbol, P(xe, yo), P(x1, yo), P(x1, ye), P(xe, ye));
        }
        if (top) {
            AddConnectTab(setLayer, lineSymbol, P(xo, y1), P(xe, y1), P(xe, ye), P(xo, ye), true, 3);
            AddMarkPoint(setLayer, lineSymbol, P(xo, ye), P(xo, y1), P(xe, y1), P(xe, ye));
        }
        if (bottom) {
            AddConnectTab(setLayer, lineSymbol, P(xo, yo), P(xe, yo), P(xe, y0), P(xo, y0), true, 1);
            AddMarkPoint(setLayer, lineSymbol, P(xo, yo), P(xo, y0), P(xe, y0), P(xe, yo));
        }
    }

    setLayer->UpDateLayerSymbol();
}

void AutoSet::AddConnectTab(ZrLayerref* layer, ZrSymbol* lineSymbol, AcGePoint2d p1, AcGePoint2d p2, AcGePoint2d p3,
                            AcGePoint2d p4, bool rounded, int code) {
    const AcGePoint2d corners[4] = {p1, p2, p3, p4};
    // Corners rounded for each side code: p1 for 1, 4, 5; p2 for 1, 2, 5;
    // p3 for 2, 3, 5; p4 for 3, 4, 5.
    bool round[4] = {false, false, false, false};
    if (rounded && code != -1) {
        round[0] = code == 1 || code == 4 || code == 5;
        round[1] = code == 1 || code == 2 || code == 5;
        round[2] = code == 2 || code == 3 || code == 5;
        round[3] = code == 3 || code == 4 || code == 5;
    }
    // Segment k runs from corner k to corner k+1, shortened by the radius at
    // each rounded end.
    AcGePoint2d starts[4], ends[4];
    for (int k = 0; k < 4; ++k) {
        const AcGePoint2d a = corners[k];
        const AcGePoint2d b = corners[(k + 1) % 4];
        const AcGeVector2d d = (b - a).normal();
        starts[k] = round[k] ? a + d * kCornerRadius : a;
        ends[k] = round[(k + 1) % 4] ? b - d * kCornerRadius : b;
    }
    // Quarter arcs from the end of the segment entering the corner to the
    // start of the one leaving it, centred the radius inside on both axes.
    const AcGePoint2d mid((p1.x + p3.x) / 2, (p1.y + p3.y) / 2);
    for (int k = 0; k < 4; ++k) {
        if (!round[k]) continue;
        const AcGePoint2d c = corners[k];
        const AcGePoint2d centre(c.x + (mid.x > c.x ? kCornerRadius : -kCornerRadius),
                                 c.y + (mid.y > c.y ? kCornerRadius : -kCornerRadius));
        layer->AppendEntity(NewArc(ends[(k + 3) % 4], starts[k], centre, true, false, lineSymbol));
    }
    for (int k = 0; k < 4; ++k) layer->AppendEntity(NewLine(starts[k], ends[k], lineSymbol));
}

void AutoSet::AddMarkPoint(ZrLayerref* layer, ZrSymbol* lineSymbol, AcGePoint2d p1, AcGePoint2d p2, AcGePoint2d p3,
                           AcGePoint2d p4) {
    if (!markPoint) return;
    if (p1.distanceTo(p2) < 3.0 || p2.distanceTo(p3) < 2 * markSize + 20) return;

    const BoundBox box = PointsBox({p1, p2, p3, p4});
    const bool horizontal = box.Width() > box.Height();
    const double crossWidth = horizontal ? box.Height() : box.Width();

    // The middle line of the strip, from the low end to the high end.
    const AcGePoint2d low((p1.x + p2.x) / 2, (p1.y + p2.y) / 2);
    const AcGePoint2d high((p3.x + p4.x) / 2, (p3.y + p4.y) / 2);
    const AcGeVector2d along =
        horizontal ? AcGeVector2d(high.x > low.x ? 1.0 : -1.0, 0.0) : AcGeVector2d(0.0, high.y > low.y ? 1.0 : -1.0);
    // Across the strip towards the p2 side (the boards).
    const double p1Cross = horizontal ? p1.y : p1.x;
    const double p2Cross = horizontal ? p2.y : p2.x;
    const double towards = p2Cross < p1Cross ? -1.0 : 1.0;
    const AcGeVector2d across = horizontal ? AcGeVector2d(0.0, towards) : AcGeVector2d(towards, 0.0);

    AcGePoint2d holeLow = low + along * 5.0;
    const AcGePoint2d holeHigh = high - along * 5.0;
    AcGePoint2d padLow = low + along * 10.0;
    AcGePoint2d padHigh = high - along * 10.0;
    if (crossWidth >= 4.99999999) {
        padLow = padLow + across * 1.5;
        padHigh = padHigh + across * 1.5;
    }
    if (p2Cross < p1Cross) {
        holeLow = holeLow + along * 2.0;
        padLow = padLow + along * 2.0;
    }

    layer->AppendEntity(NewCircle(holeLow, locationSize / 2, lineSymbol));
    layer->AppendEntity(NewCircle(holeHigh, locationSize / 2, lineSymbol));
    ZrSymbol* padSymbol = layer->GetSymbolForRadius(markSize / 2);
    if (!padSymbol) padSymbol = NewCircleSymbol(layer, markSize / 2);
    for (const AcGePoint2d& p : {padLow, padHigh}) {
        ZrFlash* pad = ZrFlash::Create();
        pad->SetPosition(p);
        pad->SetSymbol(padSymbol);
        layer->AppendEntity(pad);
    }
}
