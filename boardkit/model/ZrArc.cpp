/*
 * Implements the arc entity: its box, drawing, shapes, copies, moves and mirroring. GetBoundBox,
 * Draw and TransToGeoShapes first ask StrokeRadius for the stroke's radius and treat a symbol that
 * is not round as a special case. The methods that move the points here, Offset, TransFormBy and
 * SetToMirroring, finish by marking the changed arc dirty, since GetBoundBox answers from a cached
 * box when it has one.
 */
#include "boardkit/model/ZrArc.h"

#include "boardkit/model/ZrSeg.h"

#include <cmath>

#include "boardkit/model/ObjectBlocks.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/shapes/ZrGeoArc.h"

namespace {

// Radius of the round symbol, 0 without a symbol; false for other symbols.
bool StrokeRadius(const ZrSymbol* symbol, double& r) {
    // Set before the checks, so r is 0 even when the call returns false.
    r = 0;
    if (!symbol) return true;
    // The type has to be checked before the cast below, which checks nothing itself.
    if (symbol->GetSymbolType() != SYMBOL_CIRCLE) return false;
    r = static_cast<const ZrSymbolCircle*>(symbol)->GetRadius();
    return true;
}

}  // namespace

ZrArc* ZrArc::Create() {
    return new ZrArc();
}

void ZrArc::Release() {
    Destroy();
}

void ZrArc::Rotated(AcGePoint2d centre, double angle) {
    RotateByMatrix(centre, angle);
}

double ZrArc::GetLength() const {
    // The sign of the sweep is dropped: radius 2 with a sweep of -pi/2 gives a length of pi.
    return GetRadius() * std::fabs(GetThetaAng());
}

BoundBox ZrArc::GetBoundBox() {
    if (HasCachedBox()) return m_box;
    double r = 0;
    if (!StrokeRadius(m_pSymbol, r)) {
        // Such arcs give no shape and draw nothing; their points still place
        // them in the index.
        BoundBox b;
        b.Combine(m_start.x, m_start.y);
        b.Combine(m_end.x, m_end.y);
        return StoreBox(b);
    }
    if (m_circle) {
        // The box of a full circle needs no sweep. With centre (5, 5), start (8, 5) and r = 0.5, R
        // is 3.5 and the box runs from 1.5 to 8.5 both ways.
        const double R = m_centre.distanceTo(m_start) + r;
        return StoreBox(BoundBox(m_centre.x - R, m_centre.x + R, m_centre.y - R, m_centre.y + R));
    }
    const ZrBoundBox2d g = TransToAcGeArc2d().GetBoundBox();
    // BoundBox takes both x limits before the y limits.
    BoundBox b(g.minx, g.maxx, g.miny, g.maxy);
    b.Extend(r);
    return StoreBox(b);
}

void ZrArc::Draw(ZrContext* context) {
    double r = 0;
    if (!StrokeRadius(m_pSymbol, r)) return;
    if (m_pSymbol && m_circle) {
        // A full circle with a symbol is drawn as two halves, split at the point facing the start:
        // centre (0, 0) and start (3, 0) give (-3, 0).
        const AcGePoint2d opposite = m_centre + (m_centre - m_start);
        context->DrawArc(m_centre, m_start, opposite, r, m_ccw);
        context->DrawArc(m_centre, opposite, m_end, r, m_ccw);
    } else {
        context->DrawArc(m_centre, m_start, m_end, r, m_ccw);
    }
    // The arrow needs a diameter of more than 50 pixels: at a pixel width of 0.01, a radius above
    // 0.25.
    if (IsRoutMoveIn(this, context) && 2 * GetRadius() > 50 * context->GetPixelWidth())
        DrawRoutArrow(context, m_end, (m_ccw ? (m_centre - m_end) : (m_end - m_centre)).perpVector().normal());
}

ZrEntity* ZrArc::Clone() {
    return CopyTo(Create());
}

ZrEntity* ZrArc::CloneIn(ObjectBlocks& blocks) {
    // Built by placement new in room taken from the blocks, unlike Clone, which allocates the copy
    // on its own.
    return CopyTo(InBlock(new (blocks.RoomFor<ZrArc>()) ZrArc));
}

// The copy shares the symbol pointer, and the cached box is not carried over. A new field has to
// be added here and in SetToMirroring, which fills its result separately.
ZrArc* ZrArc::CopyTo(ZrArc* c) const {
    c->m_start = m_start;
    c->m_end = m_end;
    c->m_centre = m_centre;
    c->m_ccw = m_ccw;
    c->m_circle = m_circle;
    c->m_pSymbol = m_pSymbol;
    c->SetPositive(IsPositive());
    return c;
}

void ZrArc::Offset(double dx, double dy) {
    const AcGeVector2d d(dx, dy);
    m_start = m_start + d;
    m_end = m_end + d;
    m_centre = m_centre + d;
    SetDirty(true);
}

void ZrArc::TransFormBy(AcGeMatrix2d matrix) {
    // An identity matrix returns early, so the arc is not marked dirty for nothing.
    if (matrix.isEqualTo(AcGeMatrix2d::kIdentity)) return;
    m_start.transformBy(matrix);
    m_end.transformBy(matrix);
    m_centre.transformBy(matrix);
    // A reflection across a vertical or a horizontal line reverses the arc;
    // a half turn reverses it twice.
    if (matrix(0, 0) == -1.0) m_ccw = !m_ccw;
    if (matrix(1, 1) == -1.0) m_ccw = !m_ccw;
    SetDirty(true);
}

void ZrArc::TransToGeoShapes(std::vector<ZrGeoShape*>& shapes) {
    double r = 0;
    // Nothing is appended for a symbol that is not round, so callers cannot count on one shape per
    // arc.
    if (!StrokeRadius(m_pSymbol, r)) return;
    ZrGeoShape* s = ZrGeoShape::Create(new ZrGeoArc(m_start, m_end, m_centre, m_ccw, r, m_circle));
    s->SetPositive(IsPositive());
    s->SetSourceEntity(this);
    shapes.push_back(s);
}

AcGePoint2d ZrArc::GetCenterPoint() {
    return m_centre;
}

ZrEntity* ZrArc::SetToMirroring(const AcGePoint2d& point, const int& mode, const bool& copy,
                                const bool& aboutPoint) {
    // Without aboutPoint the arc is mirrored about its own centre and point is ignored.
    const std::vector<AcGeLineSeg2d> lines = GetMirrorAixs(aboutPoint ? point : m_centre, mode);
    ZrArc* result = copy ? Create() : this;
    AcGePoint2d s = m_start, e = m_end, c = m_centre;
    result->m_start = GetMirrorPtn(s, lines);
    result->m_end = GetMirrorPtn(e, lines);
    result->m_centre = GetMirrorPtn(c, lines);
    // A single reflection swaps clockwise and counterclockwise; modes other than 0 and 1 keep the
    // direction.
    result->m_ccw = (mode == 0 || mode == 1) ? !m_ccw : m_ccw;
    result->m_circle = m_circle;
    result->SetPositive(IsPositive());
    result->SetDirty(true);
    result->m_pSymbol = MirroredSymbol(m_pSymbol, mode);
    // Only a new arc is appended; one mirrored in place is not added again.
    if (copy) AppendMirrorEntityToLayer(result);
    return result;
}

void ZrArc::ResizeGlobal(const double& size, const int& joinKind) {
    ResizeBySymbol(size, joinKind);
}
