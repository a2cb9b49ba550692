/*
 * Builds an obround from two half-circle caps whose end points imply the straight sides. Caps
 * chooses the cap centres and direction from the longer side; Draw and TransToPolyline both sample
 * those caps in the same order, so the screen figure and the polyline follow the same outline.
 * TransToGeoShape skips sampling and gives an exact circle or a thick segment instead. Sizes are
 * in the symbol's frame until the placement matrix is applied.
 */
#include "boardkit/model/ZrSymbolObRound.h"

#include <algorithm>

#include "boardkit/model/ZrContext.h"
#include "boardkit/shapes/ZrArcData.h"
#include "boardkit/shapes/ZrGeoCircle.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "geometry/AcGeCircArc2d.h"
#include "geometry/ZrSampleCallback.h"

namespace {

constexpr double kHalfPi = 1.57079632679489661923;

// Places every sample and streams it into the context's open figure.
class PlacedVertexSink final : public ZrSampleXY {
public:
    // The matrix is held by reference, so it must outlive the sink; a temporary must not be passed
    // here.
    PlacedVertexSink(ZrContext* ctx, const AcGeMatrix2d& placement) : m_ctx(ctx), m_placement(placement) {}
    void OnSample(const double& x, const double& y) override {
        m_ctx->DrawConvexPolygon(2, AcGePoint2d(x, y).Transform(m_placement));
    }

private:
    ZrContext* m_ctx;
    const AcGeMatrix2d& m_placement;
};

}  // namespace

ZrSymbolObRound* ZrSymbolObRound::Create() {
    return new ZrSymbolObRound();
}

BoundBox ZrSymbolObRound::GetBoundBox() {
    return BoundBox(-m_width / 2, m_width / 2, -m_height / 2, m_height / 2);
}

double ZrSymbolObRound::CapRadius() const {
    return std::min(m_width, m_height) / 2;
}

// The first cap's end and the second cap's start lie on the same straight side, and the closing
// edge forms the other. Reversing one cap alone would make the sides cross.
void ZrSymbolObRound::Caps(AcGeCircArc2d& first, AcGeCircArc2d& second) const {
    const double w = m_width, h = m_height;
    if (w > h) {
        // Left cap then right cap, both clockwise.
        const double c = (w - h) / 2;
        // For 3 by 1, c is 1: this cap runs from (-1, -0.5) clockwise through (-1.5, 0) to (-1,
        // 0.5), and the next from (1, 0.5) through (1.5, 0) to (1, -0.5).
        first = ArcTrans2AcGeData(AcGePoint2d(-c, -h / 2), AcGePoint2d(-c, h / 2), AcGePoint2d(-c, 0), false);
        second = ArcTrans2AcGeData(AcGePoint2d(c, h / 2), AcGePoint2d(c, -h / 2), AcGePoint2d(c, 0), false);
    } else {
        // Bottom cap then top cap, both counter-clockwise.
        const double c = (h - w) / 2;
        // Equal sides also come here: c is 0, both caps share the origin as centre, and the two
        // halves make a full circle.
        first = ArcTrans2AcGeData(AcGePoint2d(-w / 2, -c), AcGePoint2d(w / 2, -c), AcGePoint2d(0, -c), true);
        second = ArcTrans2AcGeData(AcGePoint2d(w / 2, c), AcGePoint2d(-w / 2, c), AcGePoint2d(0, c), true);
    }
}

void ZrSymbolObRound::Draw(ZrContext* ctx, const AcGePoint2d& position, double angle, ZrEntity*) {
    if (ctx == nullptr) return;
    AcGeCircArc2d first, second;
    Caps(first, second);
    // Each half circle gets the count of a quarter turn.
    const int n = GetArcBreakCount(CapRadius(), kHalfPi, ctx->GetArcTol());
    const AcGeMatrix2d placement = Placement(position, angle);
    PlacedVertexSink sink(ctx, placement);
    // Code 0 opens the figure, the sink sends each vertex with code 2, and code 1 closes it, so
    // both caps must be sampled between the two calls.
    ctx->DrawConvexPolygon(0, position);
    first.GetFastSamplePointXY(sink, n);
    second.GetFastSamplePointXY(sink, n);
    ctx->DrawConvexPolygon(1, position);
}

void ZrSymbolObRound::TransToPolyline(AcGePoint2d position, double angle, double tolerance,
                                      std::vector<AcGePoint2d>& out) {
    out.clear();
    AcGeCircArc2d first, second;
    Caps(first, second);
    const int n = GetArcBreakCount(CapRadius(), kHalfPi, tolerance);
    const AcGeMatrix2d placement = Placement(position, angle);
    std::vector<AcGePoint2d> samples;
    // One buffer serves both caps, so this relies on getSamplePoints replacing its content;
    // appending would output the first cap twice.
    for (const AcGeCircArc2d* cap : {&first, &second}) {
        cap->getSamplePoints(samples, n);
        for (const AcGePoint2d& p : samples) out.push_back(p.Transform(placement));
    }
}

void ZrSymbolObRound::TransToGeoShape(AcGePoint2d position, double angle, std::vector<ZrGeoShape*>& out) {
    // With equal sides the cap centres coincide and a segment would have no length, so a circle
    // stands in. The comparison is exact: nearly equal sides still give a very short segment.
    if (m_width == m_height) {
        out.push_back(ZrGeoShape::Create(new ZrGeoCircle(position, m_width / 2)));
        return;
    }
    AcGePoint2d a, b;
    if (m_width > m_height) {
        const double c = (m_width - m_height) / 2;
        a.set(-c, 0);
        b.set(c, 0);
    } else {
        const double c = (m_height - m_width) / 2;
        a.set(0, -c);
        b.set(0, c);
    }
    const AcGeMatrix2d placement = Placement(position, angle);
    // The round ends add the radius beyond each centre: 3 by 1 gives centres at -1 and 1 with half
    // width 0.5, hence a total length of 3.
    out.push_back(ZrGeoShape::Create(new ZrGeoSeg(a.Transform(placement), b.Transform(placement), CapRadius())));
}

ZrSymbol* ZrSymbolObRound::Clone() {
    ZrSymbolObRound* copy = ZrSymbolObRound::Create();
    copy->m_width = m_width;
    copy->m_height = m_height;
    CloneBaseInto(copy);
    return copy;
}

std::wstring ZrSymbolObRound::FormatStr(ZRUnitType unit) {
    return L"ovil" + PairText(m_width, m_height, unit);
}

std::wstring ZrSymbolObRound::getSizeStr(ZRUnitType unit) {
    return PairText(m_width, m_height, unit);
}

std::wstring ZrSymbolObRound::GetODBName(ZRUnitType unit) {
    return OdbPairText(L"oval", m_width, m_height, unit);
}

ZrSymbol* ZrSymbolObRound::SetToMirroring(const int&, bool* created) {
    return MirrorsToItself(created);
}
