/*
 * Builds and draws the overlays of a view: each derived class turns a few pixel measures into
 * shapes in board units and appends them to the list in ZrSpirit, whose shapes go to the context
 * in list order. Pixel sizes are converted when the shapes are rebuilt, so after a zoom they keep
 * their old board size until Update or OnMouseMove runs again. Each rebuild clears the list first,
 * and without a context it leaves the list empty.
 */
#include "boardkit/model/ZrSpirit.h"

#include <GL/gl.h>

#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrGlDraw.h"
#include "boardkit/model/ZrText.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoCircle.h"
#include "boardkit/shapes/ZrGeoSeg.h"

namespace {

// Lets make_shared reach the protected constructor.
struct SharedSpirit : ZrSpirit {
    explicit SharedSpirit(ZrContext* context) : ZrSpirit(context) {}
};

}  // namespace

ZrSpirit* ZrSpirit::Create(ZrContext* context) { return new ZrSpirit(context); }

std::shared_ptr<ZrSpirit> ZrSpirit::CreatePtr(ZrContext* context) { return std::make_shared<SharedSpirit>(context); }

ZrSpirit::~ZrSpirit() { ClearGeo(); }

void ZrSpirit::Release() { delete this; }

// The borrow flag is read when the list is cleared, not when a shape is appended, so one list
// cannot mix owned and borrowed shapes.
void ZrSpirit::ClearGeo() {
    if (!m_bBorrow) {
        for (ZrGeo* geo : m_shapes) ZrGeo::Release(geo);
    }
    std::vector<ZrGeo*>().swap(m_shapes);
}

void ZrSpirit::DrawShapes(std::size_t first) const {
    for (std::size_t i = first; i < m_shapes.size(); ++i) m_pContext->DrawGeo(m_shapes[i]);
}

void ZrSpirit::Draw() {
    if (!m_bShown || !m_pContext) return;
    PlainGlColours(false);
    SetGlColour(m_colour);
    DrawShapes(0);
}

// ---- measure label ----

ZrSpiritMeasure::ZrSpiritMeasure(ZrContext* context) : ZrSpirit(context), m_pLabel(ZrText::Create()) {}

ZrSpiritMeasure* ZrSpiritMeasure::Create(ZrContext* context) { return new ZrSpiritMeasure(context); }

ZrSpiritMeasure::~ZrSpiritMeasure() { m_pLabel->Release(); }

void ZrSpiritMeasure::Update() {
    ClearGeo();
    if (!m_pContext || m_pLabel->GetText().empty()) return;
    const double p = m_pContext->GetPixelWidth();
    // The label sits at the offset position only while its strokes are generated. With an offset
    // of 20 and a pixel width of 0.01, an anchor at x = 1 gives text at x = 1.2; if the anchor
    // were not put back, each Update would move the text further.
    const AcGePoint2d anchor = m_pLabel->GetPosition();
    m_pLabel->SetPosition(AcGePoint2d(anchor.x + m_nOffsetX * p, anchor.y + m_nOffsetY * p));
    m_pLabel->SetSize(10 * p, 10 * p);
    m_pLabel->SetWidthFactor(0.1524 * p);
    for (ZrGeo* geo : m_pLabel->GenerateTextGeo(p)) AppendGeo(geo);
    m_pLabel->SetPosition(anchor);
}

void ZrSpiritMeasure::Draw() {
    if (!m_pContext) return;
    const int mode = m_pContext->GetDrawMode();
    m_pContext->SetDrawMode(ZrContext::kDrawFilled);
    ZrSpirit::Draw();
    m_pContext->SetDrawMode(mode);
}

// ---- cursor ----

ZrSpiritMouse* ZrSpiritMouse::Create(ZrContext* context) { return new ZrSpiritMouse(context); }

// Takes window pixels and uses the context unchecked; OnMouseMove tests it first.
void ZrSpiritMouse::AddLine(double x0, double y0, double x1, double y1) {
    AppendGeo(new ZrGeoSeg(m_pContext->Window2View(AcGePoint2d(x0, y0)), m_pContext->Window2View(AcGePoint2d(x1, y1))));
}

void ZrSpiritMouse::OnMouseMove(const ZrPixelPoint& point) {
    ClearGeo();
    // Kept even when nothing is drawn, so that SwitchSpiritType can build the next kind at the
    // pointer.
    m_old = point;
    if (!m_pContext || (m_nKind == 0 && !m_bPicking)) return;
    const double x = point.x, y = point.y;
    const double w = m_pContext->GetWindowWidth(), h = m_pContext->GetWindowHeight();
    if (m_nKind == 0) {
        AddLine(x - m_nCrossHalf, y, x + m_nCrossHalf, y);
        AddLine(x, y - m_nCrossHalf, x, y + m_nCrossHalf);
    } else if (m_nKind == 1) {
        AddLine(0, y, w, y);
        AddLine(x, 0, x, h);
    } else {
        // The lines x + y = c and x - y = d through the pointer, each from one
        // window edge (or its continuation) to another.
        const double c = x + y, d = x - y;
        // In a window of 800 x 600 with the pointer at (100, 50), c is 150 and d is 50: the first
        // line runs from (150, 0) to (-450, 600), the second from (50, 0) to (650, 600). Ends
        // outside the window are fine, as only the slope and the pointer matter.
        const AcGePoint2d a0 = c < 0 ? AcGePoint2d(0, c) : AcGePoint2d(c, 0);
        const AcGePoint2d a1 = c >= w + h ? AcGePoint2d(w, c - w) : AcGePoint2d(c - h, h);
        AddLine(a0.x, a0.y, a1.x, a1.y);
        const AcGePoint2d b0 = d >= w ? AcGePoint2d(w, w - d) : AcGePoint2d(d, 0);
        const AcGePoint2d b1 = -d >= h ? AcGePoint2d(0, -d) : AcGePoint2d(d + h, h);
        AddLine(b0.x, b0.y, b1.x, b1.y);
    }
    if (m_bPicking) {
        const double s = m_nPickHalf;
        const double cx[4] = {x - s, x - s, x + s, x + s};
        const double cy[4] = {y - s, y + s, y + s, y - s};
        for (int i = 0; i < 4; ++i) AddLine(cx[i], cy[i], cx[(i + 1) % 4], cy[(i + 1) % 4]);
    }
}

void ZrSpiritMouse::SwitchSpiritType() {
    m_nKind = (m_nKind + 1) % 3;
    OnMouseMove(m_old);
}

// ---- origin ----

ZrSpiritOrigin* ZrSpiritOrigin::Create(ZrContext* context) { return new ZrSpiritOrigin(context); }

double ZrSpiritOrigin::WindowToWorld(double pixels) const {
    return m_pContext ? pixels * m_pContext->GetPixelWidth() : 0.0;
}

void ZrSpiritOrigin::Update() {
    ClearGeo();
    if (!m_pContext) return;
    // The diameter is halved in whole pixels (12 gives 6), the cross after conversion, so its 15
    // pixels give 7.5 on each side.
    const double r = WindowToWorld(m_nCircleDiameter / 2);
    const double half = WindowToWorld(m_nCrossLength) / 2;
    const AcGePoint2d o(0, 0);
    // Two half circles from the top to the bottom, one each way round, close the circle.
    AppendGeo(new ZrGeoArc(AcGePoint2d(0, r), AcGePoint2d(0, -r), o, true));
    AppendGeo(new ZrGeoArc(AcGePoint2d(0, r), AcGePoint2d(0, -r), o, false));
    AppendGeo(new ZrGeoSeg(AcGePoint2d(0, -half), AcGePoint2d(0, half)));
    AppendGeo(new ZrGeoSeg(AcGePoint2d(-half, 0), AcGePoint2d(half, 0)));
}

// ---- picked point ----

ZrSpiritPoint* ZrSpiritPoint::Create(ZrContext* context) { return new ZrSpiritPoint(context); }

void ZrSpiritPoint::Update() {
    ClearGeo();
    if (!m_pContext) return;
    const AcGePoint2d p = m_pContext->Window2View(AcGePoint2d(m_position.x, m_position.y));
    const double u = 5 * m_pContext->GetPixelWidth();
    const AcGePoint2d top(p.x, p.y + u), bottom(p.x, p.y - u);
    // The disc has to be the first shape: Draw fills the front of the list and draws the rest as
    // lines.
    AppendGeo(new ZrGeoCircle(p, u));
    AppendGeo(new ZrGeoArc(top, bottom, p, true));
    AppendGeo(new ZrGeoArc(bottom, top, p, true));
    // Line ends in units of u from the centre, y upwards; the tail runs from 3 pixels right and
    // below to 10 pixels right and below.
    static const double kLines[7][4] = {
        {0.5, 1, 0.5, 2},    {0.5, 2, 0.8, 1.5},    {0.5, 2, 0.3, 1.5},  // arrow up on the right
        {-0.5, -1, -0.5, -2}, {-0.5, -2, -0.8, -1.5}, {-0.5, -2, -0.3, -1.5},  // arrow down on the left
        {0.6, -0.6, 2, -2},  // tail towards the lower right
    };
    for (const auto& l : kLines)
        AppendGeo(new ZrGeoSeg(AcGePoint2d(p.x + l[0] * u, p.y + l[1] * u), AcGePoint2d(p.x + l[2] * u, p.y + l[3] * u)));
}

void ZrSpiritPoint::Draw() {
    // The list is empty until Update has run with a context, and front() needs a shape.
    if (!IsShow() || !m_pContext || Shapes().empty()) return;
    const int mode = m_pContext->GetDrawMode();
    PlainGlColours(false);
    SetGlColour(m_colour);
    m_pContext->SetDrawMode(ZrContext::kDrawFilled);
    m_pContext->DrawGeo(Shapes().front());
    SetGlColour(0);
    m_pContext->SetDrawMode(ZrContext::kDrawCenterLine);
    DrawShapes(1);
    m_pContext->SetDrawMode(mode);
}
