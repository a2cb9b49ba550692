/*
 * Models a straight line drawn by moving a symbol from a start to an end point. The symbol's kind
 * decides the outline: a circle gives a segment with a radius, a rectangle four corners from
 * RectCorners where the line allows it, and slanted rectangles and obrounds a convex hull from
 * HullSurface. The bounding box, the drawing and the shape output all choose between these same
 * two helpers, so a change to either shows in all three. Symbols are held by pointer and shared
 * between copies.
 */
#include "boardkit/model/ZrSeg.h"

#include <algorithm>
#include <cmath>

#include "boardkit/model/Attribute.h"
#include "boardkit/model/ObjectBlocks.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolObRound.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "boardkit/shapes/ZrGeoCircle.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoQuad.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

// Positive when b lies to the left of the ray from o through a: o (0,0), a (1,0), b (0,1) gives 1.
double Cross(const AcGePoint2d& o, const AcGePoint2d& a, const AcGePoint2d& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Counter-clockwise convex hull (monotone chain), collinear points dropped.
std::vector<AcGePoint2d> ConvexHull(std::vector<AcGePoint2d> p) {
    // The sort puts equal points side by side, which std::unique needs since it compares
    // neighbours only. The order itself uses exact comparison, because a margin would not give
    // std::sort a consistent order.
    std::sort(p.begin(), p.end(), [](const AcGePoint2d& a, const AcGePoint2d& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    p.erase(std::unique(p.begin(), p.end(), [](const AcGePoint2d& a, const AcGePoint2d& b) {
                return std::fabs(a.x - b.x) < 1e-12 && std::fabs(a.y - b.y) < 1e-12;
            }),
            p.end());
    // One or two points come back as they are; DiscHullSurface handles these sizes itself.
    if (p.size() < 3) return p;
    std::vector<AcGePoint2d> h(2 * p.size());
    std::size_t k = 0;
    // The lower chain, from left to right: a point is dropped again when the next one does not
    // make a left turn there.
    for (std::size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && Cross(h[k - 2], h[k - 1], p[i]) <= 1e-14) --k;
        h[k++] = p[i];
    }
    // The upper chain runs back from the last point but one. The bound t keeps it from removing
    // points of the finished lower chain.
    for (std::size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && Cross(h[k - 2], h[k - 1], p[i]) <= 1e-14) --k;
        h[k++] = p[i];
    }
    // The upper chain ends on the starting point again, so the last entry is cut. For the unit
    // square k is 5 and four corners remain; points on one line leave just the two outer ones.
    h.resize(k - 1);
    return h;
}

}  // namespace

// Only the success of the attribute lookup counts; the value read into v is not used.
bool IsRoutMoveIn(ZrEntity* entity, const ZrContext* context) {
    _variant_t v;
    return entity->GetSymbol() && context->GetDrawMode() == 2 && entity->GetObjectAttribute() &&
           entity->GetObjectAttribute()->GetValue("ptr_entity_routing", v);
}

// The vector back must have length 1, since the head is measured along it: 10 pixels long and 5 to
// each side. With a pixel width of 0.01 the base lies 0.1 behind the tip and is 0.1 wide.
void DrawRoutArrow(ZrContext* context, const AcGePoint2d& end, const AcGeVector2d& back) {
    const double p = context->GetPixelWidth();
    const AcGePoint2d m = end + back * (10 * p);
    const AcGeVector2d q = back.perpVector() * (5 * p);
    context->DrawGeoSeg(m + q, m - q, 0);
    context->DrawGeoSeg(end, m + q, 0);
    context->DrawGeoSeg(end, m - q, 0);
}

// The area covered by discs of the radius at the centres and everything between them, or null when
// it encloses nothing. The caller releases the surface.
ZrGeoSurface* DiscHullSurface(std::vector<AcGePoint2d> centres, double radius) {
    const std::vector<AcGePoint2d> hull = ConvexHull(std::move(centres));
    if (hull.empty()) return nullptr;
    ZrGeoLoop* loop = nullptr;
    if (hull.size() == 1) {
        if (radius <= 0) return nullptr;
        loop = CircleToLoop(hull[0], radius, true);
    } else if (radius <= 0) {
        // Without a radius, one or two hull points enclose no area.
        if (hull.size() < 3) return nullptr;
        loop = ZrGeoLoop::Create();
        for (const AcGePoint2d& c : hull) loop->AppendVertex(c);
    } else {
        // Each hull edge moves out by the radius; at each hull point an arc
        // about it joins the moved edges before and after.
        const std::size_t n = hull.size();
        // The hull runs counter-clockwise, so the outside is to the right of each edge: an edge
        // along (1,0) moves towards (0,-1).
        auto outward = [&](std::size_t i) {
            const AcGeVector2d e = hull[(i + 1) % n] - hull[i];
            return AcGeVector2d(e.y, -e.x).normal() * radius;
        };
        loop = ZrGeoLoop::Create();
        // Two hull points work as well, as one edge there and one back: (0,0) and (1,0) with
        // radius 0.5 give a slot with straight sides at y -0.5 and 0.5. Adding n before
        // subtracting 1 keeps the unsigned index from wrapping at i = 0.
        for (std::size_t i = 0; i < n; ++i) {
            const AcGePoint2d& c = hull[i];
            loop->AppendVertex(c + outward((i + n - 1) % n));
            loop->AppendArcVertex(c + outward(i), c, true);
        }
    }
    ZrGeoSurface* surface = ZrGeoSurface::Create();
    surface->AppendLoop(loop);
    return surface;
}

ZrSeg* ZrSeg::Create() {
    return new ZrSeg();
}

// A line may have been built inside an ObjectBlocks (see CloneIn), so it is not simply deleted
// here as a ZrRouting is.
void ZrSeg::Release() {
    Destroy();
}

void ZrSeg::Rotated(AcGePoint2d centre, double angle) {
    RotateByMatrix(centre, angle);
}

// Fills c with the outline, in order around it, and returns true for a square symbol or for a
// vertical or horizontal line. Otherwise c is left untouched. The symbol must be a rectangle, as
// the cast is not checked.
bool ZrSeg::RectCorners(AcGePoint2d c[4]) const {
    const auto* rect = static_cast<const ZrSymbolRect*>(m_pSymbol);
    const double W = rect->GetWidth(), H = rect->GetHeight();
    const AcGeVector2d u = (m_end - m_start).normal();
    // A square turns with the line, so any direction works: side 0.2 from (0,0) to (1,0) covers x
    // from -0.1 to 1.1 and y from -0.1 to 0.1.
    if (std::fabs(W - H) < 1e-8) {
        const double h = W / 2;
        const AcGePoint2d a = m_start - u * h, b = m_end + u * h;
        const AcGeVector2d v = u.perpVector().normal() * h;
        c[0] = a + v;
        c[1] = a - v;
        c[2] = b - v;
        c[3] = b + v;
        return true;
    }
    // Vertical: u points up or down with the line, so both ends move outwards by half the height
    // either way. W 0.2 and H 0.4 from (0,0) to (0,1) cover y from -0.2 to 1.2.
    if (std::fabs(m_start.x - m_end.x) < 1e-8) {
        const AcGePoint2d a = m_start - u * (H / 2), b = m_end + u * (H / 2);
        c[0] = AcGePoint2d(a.x - W / 2, a.y);
        c[1] = AcGePoint2d(b.x - W / 2, b.y);
        c[2] = AcGePoint2d(b.x + W / 2, b.y);
        c[3] = AcGePoint2d(a.x + W / 2, a.y);
        return true;
    }
    if (std::fabs(m_start.y - m_end.y) < 1e-8) {
        const AcGePoint2d a = m_start - u * (W / 2), b = m_end + u * (W / 2);
        c[0] = AcGePoint2d(a.x, a.y - H / 2);
        c[1] = AcGePoint2d(a.x, a.y + H / 2);
        c[2] = AcGePoint2d(b.x, b.y + H / 2);
        c[3] = AcGePoint2d(b.x, b.y - H / 2);
        return true;
    }
    // A rectangle that is not square keeps its sides parallel to the axes, so a slanted line
    // sweeps a hexagon, which four corners cannot describe.
    return false;
}

// Null without a symbol or for a kind other than rectangle and obround. The caller releases the
// surface.
ZrGeoSurface* ZrSeg::HullSurface() const {
    if (!m_pSymbol) return nullptr;
    const SymbolType t = m_pSymbol->GetSymbolType();
    std::vector<AcGePoint2d> centres;
    double radius = 0;
    // The eight corners of the rectangle at both ends, with radius 0, give a hull with sharp
    // corners.
    if (t == SYMBOL_RECT) {
        const auto* rect = static_cast<const ZrSymbolRect*>(m_pSymbol);
        const double w = rect->GetWidth() / 2, h = rect->GetHeight() / 2;
        for (const AcGePoint2d& p : {m_start, m_end})
            for (double sx : {-1.0, 1.0})
                for (double sy : {-1.0, 1.0}) centres.emplace_back(p.x + sx * w, p.y + sy * h);
    } else if (t == SYMBOL_OBROUND) {
        // An obround is the disc of half its short side swept along its core
        // segment; the hull of both placements is the discs' hull at the
        // core ends.
        const auto* ob = static_cast<const ZrSymbolObRound*>(m_pSymbol);
        // W 3 and H 1 give radius 0.5 and core (1,0), so the disc centres lie 1 to either side of
        // each end point. With W equal to H the core is zero and ConvexHull drops the doubled
        // centres.
        const double W = ob->GetWidth(), H = ob->GetHeight();
        radius = std::min(W, H) / 2;
        const AcGeVector2d core = W >= H ? AcGeVector2d(W / 2 - radius, 0) : AcGeVector2d(0, H / 2 - radius);
        for (const AcGePoint2d& p : {m_start, m_end}) {
            centres.push_back(p + core);
            centres.push_back(p - core);
        }
    } else {
        return nullptr;
    }
    return DiscHullSurface(std::move(centres), radius);
}

BoundBox ZrSeg::GetBoundBox() {
    if (HasCachedBox()) return m_box;
    BoundBox b;
    b.Combine(m_start.x, m_start.y);
    b.Combine(m_end.x, m_end.y);
    // Without a symbol the line has no width, so the two end points are the whole box.
    if (!m_pSymbol) return StoreBox(b);
    switch (m_pSymbol->GetSymbolType()) {
        case SYMBOL_CIRCLE:
            b.Extend(static_cast<ZrSymbolCircle*>(m_pSymbol)->GetRadius());
            return StoreBox(b);
        case SYMBOL_RECT: {
            AcGePoint2d c[4];
            if (RectCorners(c)) {
                for (const AcGePoint2d& p : c) b.Combine(p.x, p.y);
                return StoreBox(b);
            }
        }
            // A slanted rectangle has no four corners and takes its box from the hull, as an
            // obround does.
            [[fallthrough]];
        case SYMBOL_OBROUND: {
            ZrGeoSurface* hull = HullSurface();
            if (hull) {
                b.Combine(hull->GetBoundBox());
                hull->Release();
            }
            return StoreBox(b);
        }
        // For other symbol kinds the box covers the end points only and is not stored, so each
        // call works it out again.
        default:
            return b;
    }
}

void ZrSeg::Draw(ZrContext* context) {
    if (!m_pSymbol) {
        context->DrawGeoSeg(m_start, m_end, 0);
        return;
    }
    const SymbolType t = m_pSymbol->GetSymbolType();
    if (t == SYMBOL_CIRCLE) {
        context->DrawGeoSeg(m_start, m_end, static_cast<ZrSymbolCircle*>(m_pSymbol)->GetRadius());
    } else if ((t == SYMBOL_RECT || t == SYMBOL_OBROUND) && context->GetDrawMode() != 2) {
        AcGePoint2d c[4];
        if (t == SYMBOL_RECT && RectCorners(c)) {
            const auto* rect = static_cast<ZrSymbolRect*>(m_pSymbol);
            const double W = rect->GetWidth(), H = rect->GetHeight();
            // For a square, c already reaches past both ends and is drawn as it stands. Otherwise
            // the symbols drawn at the ends cover that part, and c is replaced by a band that
            // stops at the end points.
            if (std::fabs(W - H) >= 1e-8) {
                // Vertical or horizontal: the symbol at both ends, then the
                // band between the end points.
                m_pSymbol->Draw(context, m_start, 0, this);
                m_pSymbol->Draw(context, m_end, 0, this);
                if (std::fabs(m_start.x - m_end.x) < 1e-8) {
                    c[0] = AcGePoint2d(m_start.x - W / 2, m_start.y);
                    c[1] = AcGePoint2d(m_end.x - W / 2, m_end.y);
                    c[2] = AcGePoint2d(m_end.x + W / 2, m_end.y);
                    c[3] = AcGePoint2d(m_start.x + W / 2, m_start.y);
                } else {
                    c[0] = AcGePoint2d(m_start.x, m_start.y - H / 2);
                    c[1] = AcGePoint2d(m_start.x, m_start.y + H / 2);
                    c[2] = AcGePoint2d(m_end.x, m_end.y + H / 2);
                    c[3] = AcGePoint2d(m_end.x, m_end.y - H / 2);
                }
            }
            context->DrawConvexPolygon1(c, 4);
        } else if (ZrGeoSurface* hull = HullSurface()) {
            context->DrawSurface(hull);
            hull->Release();
        }
    } else {
        context->DrawGeoSeg(m_start, m_end, 0);
    }
    // The arrow head is 10 pixels long, so on a line of more than 50 pixels it takes up less than
    // a fifth.
    if (IsRoutMoveIn(this, context) && GetLength() > 50 * context->GetPixelWidth())
        DrawRoutArrow(context, m_end, (m_start - m_end).normal());
}

ZrEntity* ZrSeg::Clone() {
    return CopyTo(Create());
}

// Builds the copy with placement new in room taken from the blocks, where Clone takes it from the
// heap.
ZrEntity* ZrSeg::CloneIn(ObjectBlocks& blocks) {
    return CopyTo(InBlock(new (blocks.RoomFor<ZrSeg>()) ZrSeg));
}

// Copies geometry, symbol pointer and polarity only; the owner, object id and attribute table are
// not carried over.
ZrSeg* ZrSeg::CopyTo(ZrSeg* c) const {
    c->m_start = m_start;
    c->m_end = m_end;
    c->m_pSymbol = m_pSymbol;
    c->SetPositive(IsPositive());
    return c;
}

void ZrSeg::Offset(double dx, double dy) {
    m_start = AcGePoint2d(m_start.x + dx, m_start.y + dy);
    m_end = AcGePoint2d(m_end.x + dx, m_end.y + dy);
    SetDirty(true);
}

void ZrSeg::TransFormBy(AcGeMatrix2d matrix) {
    // An identity matrix returns early, so the line is not marked dirty for nothing.
    if (matrix.isEqualTo(AcGeMatrix2d::kIdentity)) return;
    m_start.transformBy(matrix);
    m_end.transformBy(matrix);
    SetDirty(true);
}

// Appends at most one shape, and none when the symbol's kind has no outline here or the hull comes
// back null.
void ZrSeg::TransToGeoShapes(std::vector<ZrGeoShape*>& shapes) {
    ZrGeo* geo = nullptr;
    if (!m_pSymbol) {
        geo = new ZrGeoSeg(m_start, m_end, 0);
    } else if (m_pSymbol->GetSymbolType() == SYMBOL_CIRCLE) {
        const double r = static_cast<ZrSymbolCircle*>(m_pSymbol)->GetRadius();
        // A line this short is given as a single disc at its start point, and its end point is
        // dropped.
        if (GetLength() <= 2.54e-4)
            geo = new ZrGeoCircle(m_start, r);
        else
            geo = new ZrGeoSeg(m_start, m_end, r);
    } else if (m_pSymbol->GetSymbolType() == SYMBOL_RECT || m_pSymbol->GetSymbolType() == SYMBOL_OBROUND) {
        AcGePoint2d c[4];
        if (m_pSymbol->GetSymbolType() == SYMBOL_RECT && RectCorners(c)) {
            ZrGeoQuad* quad = ZrGeoQuad::Create();
            quad->m_points.assign(c, c + 4);
            geo = quad;
        } else {
            geo = HullSurface();
        }
    }
    if (geo) shapes.push_back(ZrGeoShape::Create(geo));
}

AcGePoint2d ZrSeg::GetCenterPoint() {
    return AcGePoint2d((m_start.x + m_end.x) / 2, (m_start.y + m_end.y) / 2);
}

ZrEntity* ZrSeg::SetToMirroring(const AcGePoint2d& point, const int& mode, const bool& copy,
                                const bool& aboutPoint) {
    // The centre is taken before the end points change, because without copy the result is this
    // very line and its box would move with them.
    const AcGePoint2d centre = aboutPoint ? point : GetBoundBox().Center();
    const std::vector<AcGeLineSeg2d> lines = GetMirrorAixs(centre, mode);
    ZrSeg* result = copy ? Create() : this;
    AcGePoint2d s = m_start, e = m_end;
    result->m_start = GetMirrorPtn(s, lines);
    result->m_end = GetMirrorPtn(e, lines);
    result->SetPositive(IsPositive());
    result->SetDirty(true);
    // The symbol has to be mirrored along with the end points, or one without mirror symmetry
    // would keep its old orientation.
    result->m_pSymbol = MirroredSymbol(m_pSymbol, mode);
    if (copy) AppendMirrorEntityToLayer(result);
    return result;
}

// The end points stay where they are; the change of size goes through the symbol.
void ZrSeg::ResizeGlobal(const double& size, const int& joinKind) {
    ResizeBySymbol(size, joinKind);
}
