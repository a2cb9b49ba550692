// The stamp-hole operation: rows of holes across the gap between two outline
// lines, with a rectangle of lines joining the row ends.
#include <cmath>

#include "auditcore/workspace/ZrOperations.h"
#include "auditcore/workspace/ZrMessages.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrSpirit.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoCircle.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "geometry/AcGeLineSeg2d.h"
#include "geometry/AcGeVector2d.h"
#include "geometry/ZrMath.h"
#include "platform/MessageTarget.h"
#include "platform/ViewHost.h"

namespace {

// Radius of the aperture that draws the joining rectangle, so its lines are 0.16 wide.
constexpr double kOutlineRadius = 0.08;
// Shorter segments are ignored as outline lines. This also keeps zero-length segments away from
// the direction calculations in CalculateStampHole.
constexpr double kMinLineLength = 1.0;
// Largest distance at which two segments still count as meeting; it absorbs rounding in the
// computed crossing point.
constexpr double kMeet = 1e-8;
const wchar_t* const kNoWorkLayer = L"No work layer, please define work layer first";

// The layer's round aperture of the radius, else a new unnamed one.
ZrSymbol* RoundAperture(ZrLayerref* layer, double radius) {
    // Reusing an aperture of the same radius keeps repeated clicks from filling the layer with
    // equal symbols.
    if (ZrSymbol* s = layer->GetSymbolForRadius(radius)) return s;
    ZrSymbolCircle* c = ZrSymbolCircle::Create();
    c->SetRadius(radius);
    c->SetSymbolIndex(zredit::NextSymbolIndex(layer));
    layer->AppendSymbol(c);
    return c;
}

AcGeVector2d Unit(AcGePoint2d from, AcGePoint2d to) {
    AcGeVector2d v = to - from;
    return v.normalize();
}

}  // namespace

void PointSearchSegVisitor::Access(void* item) {
    // Gathers every long enough segment in the search box and at the same time remembers the one
    // nearest to the point. The nearest one is in results as well, so a caller looking for a
    // second line has to skip it.
    ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
    if (!MarkSearched(shape)) return;
    ZrGeo* geo = shape->GetGeoRef();
    if (!geo || geo->GetGeoType() != GEO_SEG) return;
    auto* seg = static_cast<ZrGeoSeg*>(geo);
    if (seg->GetStartPoint().distanceTo(seg->GetEndPoint()) < kMinLineLength) return;
    if (results) results->push_back(shape);
    AcGePoint2d nearest;
    const double d = geo->DistanceToPoint(point, nearest);
    if (d < bestDistance) {
        bestDistance = d;
        bestShape = shape;
        nearestPoint = nearest;
    }
}

void ZrAddStampHoleOperation::UpdateSizes() {
    // Both values depend on param, so the handlers refresh them before each calculation. With
    // diameter 0.5, gap 0.3 and 5 holes the least row distance is 0.65 and a row is 0.8 * 4 = 3.2
    // long, measured between the centres of its end holes.
    minWidth = param.holeDiameter + param.holeGap / 2;
    rowLength = (param.holeDiameter + param.holeGap) * (param.holeCount - 1);
}

void ZrAddStampHoleOperation::CalculateStampHole(ZrLayerref* layer, AcGePoint2d p) {
    // Takes the segment nearest to the point as one side of the gap and tries each other segment
    // nearby as the opposite side. It writes quad only on success, so the caller must empty quad
    // first and test for four corners afterwards.
    if (!layer) return;
    layer->NetExtract(kNetGap);
    std::vector<ZrGeoShape*> results;
    PointSearchSegVisitor visitor;
    visitor.results = &results;
    visitor.point = p;
    layer->GeoSearchDiy(BoundBox(p.x - searchRange, p.x + searchRange, p.y - searchRange, p.y + searchRange), visitor);
    if (!visitor.bestShape) return;

    auto* base = static_cast<ZrGeoSeg*>(visitor.bestShape->GetGeoRef());
    const AcGeLineSeg2d lineB(base->GetStartPoint(), base->GetEndPoint());
    const AcGeVector2d dB = Unit(base->GetStartPoint(), base->GetEndPoint());
    const double h = rowLength / 2;
    double bestGap = 1.7976931348623157e308;
    for (ZrGeoShape* shape : results) {
        if (shape == visitor.bestShape) continue;
        auto* other = static_cast<ZrGeoSeg*>(shape->GetGeoRef());
        const AcGeLineSeg2d lineS(other->GetStartPoint(), other->GetEndPoint());
        const AcGeVector2d dS = Unit(other->GetStartPoint(), other->GetEndPoint());
        const double a = dB.angleTo(dS);
        // Accepts lines within 45 degrees of parallel. Angles above 135 degrees pass too, because
        // two facing outline lines may be drawn in opposite directions.
        if (!(a < ZrMath::kPi / 4 || a > 3 * ZrMath::kPi / 4)) continue;
        // Across the gap: between the two directions, turned a quarter when
        // that still runs along the lines.
        AcGeVector2d w = dB.Rotate(a / 2);
        const double aw = w.angleTo(dS);
        // For parallel lines a is 0, so w starts along them and is turned by 90 degrees. For
        // opposite directions a is 180 degrees, the half turn already points across, and w is
        // kept.
        if (aw <= ZrMath::kPi / 4 || aw >= 3 * ZrMath::kPi / 4) w = w.Rotate(ZrMath::kPi / 2);
        w.normalize();
        w = w * searchRange;
        // The probe reaches searchRange to either side of the point, and both lines must cross it.
        const AcGeLineSeg2d cross(p + w, p - w);
        AcGePoint2d onCross, i2, i1;
        if (cross.distanceToSeg(lineS, onCross, i2) > kMeet) continue;
        if (cross.distanceToSeg(lineB, onCross, i1) > kMeet) continue;
        // A positive product means both crossings lie on the same side of the point. The point has
        // to be between the two lines, or on one of them.
        if ((i2 - p).dotProduct(i1 - p) > 0) continue;
        const AcGePoint2d e1 = i2 + dS * h, e2 = i2 - dS * h, e3 = i1 + dB * h, e4 = i1 - dB * h;
        std::vector<AcGePoint2d> corners;
        // The ends are paired by direction, so that the outline runs around the rectangle instead
        // of crossing itself. In both orders corners 0 to 1 are one row and 3 to 2 the other,
        // running the same way, which Holes relies on.
        if ((e2 - e1).dotProduct(e4 - e3) > 0) {
            if (e1.distanceTo(e3) < minWidth || e2.distanceTo(e4) < minWidth) continue;
            corners = {e1, e2, e4, e3};
        } else {
            if (e1.distanceTo(e4) < minWidth || e2.distanceTo(e3) < minWidth) continue;
            corners = {e1, e2, e3, e4};
        }
        const double gap = i2.distanceTo(i1);
        // The narrowest gap wins, and on a tie the candidate found first stays.
        if (gap < bestGap) {
            bestGap = gap;
            quad = corners;
        }
    }
}

std::vector<AcGePoint2d> ZrAddStampHoleOperation::Copy(int i, int j) const {
    // Copy (0, 0) is the found rectangle itself. With offsetX 10, i = 2 moves it by 20 in x.
    const AcGeVector2d shift(i * param.offsetX, j * param.offsetY);
    std::vector<AcGePoint2d> q;
    for (const AcGePoint2d& c : quad) q.push_back(c + shift);
    return q;
}

std::vector<AcGePoint2d> ZrAddStampHoleOperation::Holes(const std::vector<AcGePoint2d>& q) const {
    std::vector<AcGePoint2d> out;
    // Steps from centre to centre. The last hole lies (holeCount - 1) * pitch from the start,
    // which equals rowLength, so it falls on the far corner. Five holes give ten centres, row by
    // row.
    const double pitch = param.holeDiameter + param.holeGap;
    const AcGeVector2d u = Unit(q[0], q[1]), u2 = Unit(q[3], q[2]);
    for (int k = 0; k < param.holeCount; ++k) out.push_back(q[0] + u * (k * pitch));
    for (int k = 0; k < param.holeCount; ++k) out.push_back(q[3] + u2 * (k * pitch));
    return out;
}

void ZrAddStampHoleOperation::OnLButtonDown(AcGePoint2d point) {
    ZrJob* job = workspace ? workspace->GetCurJob() : nullptr;
    ZrStep* step = job ? job->GetWorkStep() : nullptr;
    if (!step) return;
    UpdateSizes();
    ZrLayerref* work = step->GetWorkLayer();
    if (!work) {
        platform::SendTo(displayWnd, platform::Message::Text(zrmsg::kStatusText, kNoWorkLayer));
        return;
    }
    if (ZrSpirit* overlay = workspace->GetSpirit()) overlay->ClearGeo();
    // Fewer than one hole makes the row run backwards: nothing to place.
    if (param.holeCount < 1) return;
    ZrSymbol* outline = RoundAperture(work, kOutlineRadius);
    ZrSymbol* hole = RoundAperture(work, param.holeDiameter / 2);
    quad.clear();
    CalculateStampHole(work, point);
    // No suitable pair of lines was found near the point, so no entity is added.
    if (quad.size() != 4) return;
    std::vector<ZrEntity*> added;
    for (int i = 0; i < param.countX; ++i)
        for (int j = 0; j < param.countY; ++j) {
            const std::vector<AcGePoint2d> q = Copy(i, j);
            // Each copy adds four lines and two rows of pads: with 5 holes that is 14 entities.
            for (int k = 0; k < 4; ++k) {
                ZrSeg* seg = ZrSeg::Create();
                seg->SetStartPoint(q[k]);
                seg->SetEndPoint(q[(k + 1) % 4]);
                seg->SetSymbol(outline);
                work->AppendEntity(seg);
                added.push_back(seg);
            }
            for (const AcGePoint2d& c : Holes(q)) {
                ZrFlash* pad = ZrFlash::Create();
                pad->SetPosition(c);
                pad->SetSymbol(hole);
                work->AppendEntity(pad);
                added.push_back(pad);
            }
        }
    // Happens when countX or countY is below 1; nothing is then recorded for undo.
    if (added.empty()) return;
    // All copies are handed over in a single call, so the whole pattern is one entry rather than
    // one for each hole.
    workspace->ItemAdd(workspace, work, added);
    work->Update();
    workspace->WorldRedraw();
}

void ZrAddStampHoleOperation::OnMouseMove(AcGePoint2d point) {
    ZrJob* job = workspace ? workspace->GetCurJob() : nullptr;
    ZrStep* step = job ? job->GetWorkStep() : nullptr;
    if (!step) return;
    UpdateSizes();
    ZrSpirit* overlay = workspace->GetSpirit();
    if (overlay) overlay->ClearGeo();
    quad.clear();
    // Repeats the calculation of the click, so the preview shows where a click at this point would
    // place the pattern. A missing work layer needs no check here, since CalculateStampHole
    // returns at once and quad stays empty.
    if (param.holeCount >= 1) CalculateStampHole(step->GetWorkLayer(), point);
    if (overlay && quad.size() == 4) {
        for (int i = 0; i < param.countX; ++i)
            for (int j = 0; j < param.countY; ++j) {
                const std::vector<AcGePoint2d> q = Copy(i, j);
                for (int k = 0; k < 4; ++k) overlay->AppendGeo(new ZrGeoSeg(q[k], q[(k + 1) % 4], 0.1));
                for (const AcGePoint2d& c : Holes(q)) overlay->AppendGeo(new ZrGeoCircle(c, param.holeDiameter / 2));
            }
    }
    // Runs even when no gap was found, so that the previous preview disappears from the view.
    if (workspace->GetClientWindow()) workspace->GetClientWindow()->invalidate(true);
}
