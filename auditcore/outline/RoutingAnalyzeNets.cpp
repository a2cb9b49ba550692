/*
 * Works on nets and loops: marks which nets are enclosed, settles loop classes by their place on
 * the net's loop box, turns some grooves into outlines and finds outlines that lie too close
 * together. The decisions travel through two shared fields, isOuter on the net and attribute on
 * the loop, so the order of calls matters. The enclosure test comes first because it steers how
 * contours are saved, region classes are settled while a net's loops are saved, and the groove
 * recheck needs the loops of all nets in place. The distance check then reads the result, first by
 * boxes, then by edges.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>

#include "auditcore/outline/RoutingAnalyze.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "geometry/AcGeLineSeg2d.h"

namespace {

constexpr double kEdgeTol = 0.0762;


}  // namespace

// Among loops stacked along one edge the sum grows with the position, so one order serves columns
// and rows: boxes starting at (0,0) and (0,5) give 0 and 5.
bool ConnectTabOrder(RoutLoop* a, RoutLoop* b) {
    const BoundBox ba = RoutLoopBox(a), bb = RoutLoopBox(b);
    return ba.minx + ba.miny < bb.minx + bb.miny;
}

// Only clears isOuter and never sets it. One enclosing net is enough, so the inner search stops at
// the first.
void RoutingAnalyze::AnalyzeNetAttribute() {
    for (size_t i = 0; i < nets.size(); ++i) {
        const BoundBox bi = RoutNetBox(nets[i]);
        for (size_t j = 0; j < nets.size(); ++j) {
            if (i == j) continue;
            if (RoutNetBox(nets[j]).Contain(bi)) {
                nets[i]->isOuter = false;
                break;
            }
        }
    }
}

// Sorts the caller's list in place. An empty list would pass as a chain, so the caller has to rule
// that out first.
bool RoutingAnalyze::CheckListLoopIsConnectTab(std::vector<RoutLoop*>& loops, bool vertical, BoundBox) {
    if (loops.size() == 1) return false;
    std::stable_sort(loops.begin(), loops.end(), ConnectTabOrder);
    for (size_t k = 1; k < loops.size(); ++k) {
        const BoundBox a = RoutLoopBox(loops[k - 1]), b = RoutLoopBox(loops[k]);
        if (vertical) {
            // Each box must begin where the one before ends: y 0 to 2 followed by 2.05 to 4 is
            // linked, while a start at 2.1 exceeds 0.0762 and breaks the whole chain.
            if (std::abs(a.maxy - b.miny) > kEdgeTol || std::abs(a.Width() - b.Width()) > kEdgeTol) return false;
        } else {
            if (std::abs(a.maxx - b.minx) > kEdgeTol || std::abs(a.Height() - b.Height()) > kEdgeTol) return false;
        }
    }
    return true;
}

void RoutingAnalyze::AnalyzeRegionAttribute(RoutNet* net) {
    const BoundBox n = RoutNetLoopBox(net);
    std::vector<RoutLoop*> undetermined;
    for (RoutLoop* loop : net->loops) {
        if (loop->attribute == StampHole)
            loop->attribute = BoardRegion;
        else if (loop->attribute == Undetermined)
            undetermined.push_back(loop);
    }
    std::vector<RoutLoop*> left, right, bottom, top, large;
    for (RoutLoop* loop : undetermined) {
        const BoundBox b = RoutLoopBox(loop);
        // The depth away from the edge picks the list: a loop 5 wide on the left edge goes to
        // left, one 6.5 wide to large. The four tests are independent, so a corner loop enters two
        // lists and can become a tab through either.
        if (std::abs(b.minx - n.minx) < kEdgeTol) (b.Width() < 6.5 ? left : large).push_back(loop);
        if (std::abs(b.maxx - n.maxx) < kEdgeTol) (b.Width() < 6.5 ? right : large).push_back(loop);
        if (std::abs(b.miny - n.miny) < kEdgeTol) (b.Height() < 6.5 ? bottom : large).push_back(loop);
        if (std::abs(b.maxy - n.maxy) < kEdgeTol) (b.Height() < 6.5 ? top : large).push_back(loop);
    }
    const struct {
        std::vector<RoutLoop*>* list;
        bool vertical;
    } rows[] = {{&left, true}, {&right, true}, {&bottom, false}, {&top, false}};
    for (const auto& row : rows) {
        if (!row.list->empty() && CheckListLoopIsConnectTab(*row.list, row.vertical, n))
            for (RoutLoop* loop : *row.list) loop->attribute = ConnectTab;
    }
    for (RoutLoop* loop : large) {
        if (loop->attribute != Undetermined) continue;
        const BoundBox b = RoutLoopBox(loop);
        const double boxArea = b.Width() * b.Height();
        // A 10 by 20 box holding a polygon of area 192 gives 0.96 and becomes board; area 188
        // gives 0.94 and falls through to groove. The area test keeps a flat box out of the
        // division.
        if (boxArea > 0 && PolygonArea(loop->points) / boxArea > 0.95) loop->attribute = BoardRegion;
    }
    for (RoutLoop* loop : undetermined)
        if (loop->attribute == Undetermined) loop->attribute = Groove;
}

// Judges a net by its first loop only. Changes apply at once, so a net turned into an outline
// counts as one for the nets visited after it.
void RoutingAnalyze::ReCheckNetAttribute() {
    for (RoutNet* a : nets) {
        if (a->loops.empty() || a->loops.front()->attribute != Groove) continue;
        bool orphan = true;
        bool remark = false;
        const BoundBox as = RoutNetShapeBox(a);
        const std::vector<AcGePoint2d>& ap = a->loops.front()->points;
        for (RoutNet* b : nets) {
            if (b == a || b->loops.empty() || !RoutNetShapeBox(b).Contain(as)) continue;
            if (ap.empty()) continue;
            RoutLoop* first = b->loops.front();
            if (first->attribute != OutLine && first->attribute != Groove) continue;
            if (!IsPointInPolygon(first->points, ap.front())) continue;
            // An enclosing outline does not end the search, because an enclosing groove found
            // later still overrules it.
            if (first->attribute == OutLine) {
                orphan = false;
            } else {
                remark = true;
                break;
            }
        }
        if (orphan || remark) {
            // ProfileCheck collects outer nets only, so this net stays out of the distance check
            // although its loop is now an outline.
            a->isOuter = false;
            a->loops.front()->attribute = OutLine;
        }
    }
}

double RoutingAnalyze::OutlineLoopDistance(RoutNet* a, double margin, RoutNet* b) {
    auto firstOutline = [](RoutNet* net) -> RoutLoop* {
        for (RoutLoop* loop : net->loops)
            if (loop->attribute == OutLine) return loop;
        return nullptr;
    };
    RoutLoop* la = firstOutline(a);
    RoutLoop* lb = firstOutline(b);
    double best = 100;
    if (!la || !lb || la->points.size() < 2 || lb->points.size() < 2) return best;
    BoundBox grown = RoutNetBox(b);
    grown.Extend(margin);
    bool measured = false;
    const size_t na = la->points.size(), nb = lb->points.size();
    for (size_t i = 0; i < na; ++i) {
        const AcGePoint2d& p = la->points[i];
        const AcGePoint2d& q = la->points[(i + 1) % na];
        // Only edges with an end inside b's box grown by the margin are measured, which spares the
        // pairwise work for the far side of a.
        if (!grown.Contain(p) && !grown.Contain(q)) continue;
        const AcGeLineSeg2d ea(p, q);
        for (size_t j = 0; j < nb; ++j) {
            const AcGeLineSeg2d eb(lb->points[j], lb->points[(j + 1) % nb]);
            const double d = ea.distanceTo(eb);
            if (!measured || d < best) best = d;
            measured = true;
        }
    }
    return best;
}

// Visits each pair once and compares edges only when the boxes are closer than margin. The out
// parameters are written only on a hit; a distance equal to margin is no hit.
bool RoutingAnalyze::ProfileCheck(double margin, double& distance, BoundBox& box1, BoundBox& box2) {
    std::vector<RoutNet*> outer;
    for (RoutNet* net : nets)
        if (net->isOuter) outer.push_back(net);
    for (size_t i = 0; i < outer.size(); ++i) {
        for (size_t j = i + 1; j < outer.size(); ++j) {
            const BoundBox bi = RoutNetBox(outer[i]), bj = RoutNetBox(outer[j]);
            if (bi.Distance(bj) >= margin) continue;
            const double d = OutlineLoopDistance(outer[i], margin, outer[j]);
            if (d < margin) {
                distance = d;
                box1 = bi;
                box2 = bj;
                return true;
            }
        }
    }
    return false;
}

void RoutingAnalyze::ReportCloseOutlines(const std::wstring& layerName, double distance, const BoundBox& b1,
                                         const BoundBox& b2) {
    if (silent) return;
    wchar_t text[512];
    std::swprintf(text, sizeof(text) / sizeof(text[0]),
                  L"层%ls存在两个外形距离%0.3f，请仔细查看，位置(xmin,xmax,ymin,ymax)(%.2f,%.2f,%.2f,%.2f),(%.2f,%.2f,%.2f,"
                  L"%.2f)",
                  layerName.c_str(), distance, b1.minx, b1.maxx, b1.miny, b1.maxy, b2.minx, b2.maxx, b2.miny,
                  b2.maxy);
    const std::wstring message(text);
    // A callback takes the text alone; the list and stderr serve only when none is set.
    if (warningCallback) {
        warningCallback(message);
        return;
    }
    warnings.push_back(message);
    std::fprintf(stderr, "%s\n", ZrWStringToUTF8(message.c_str()).c_str());
}
