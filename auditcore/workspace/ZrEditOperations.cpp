// The move operation and the drawing tools: lines, pads, arcs, polygons.
#include "auditcore/workspace/ZrEditOperations.h"

#include <algorithm>
#include <cmath>

#include "auditcore/workspace/ZrMessages.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrSpirit.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolObRound.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoCircle.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoQuad.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "geometry/AcGeLineSeg2d.h"
#include "geometry/AcGeMatrix2d.h"
#include "geometry/ZrMath.h"
#include "platform/MessageTarget.h"
#include "platform/ViewHost.h"

namespace {

// Absolute tolerance, not relative to size: 0.1 + 0.2 and 0.3 count as equal here, while 1.0 and
// 1.0001 do not. Near and the final box comparison in SameSymbol both depend on it, so raising it
// makes more apertures get merged across layers.
constexpr double kSizeTol = 1e-8;

// Status prompts of the line tool. Which one shows follows its state: pick an aperture, the pick
// worked or failed, choose the second point once the first is set, and choose a first point again
// after the lines were added.
const wchar_t* const kPickPrompt = L"请拾取光圈";
const wchar_t* const kPickedPrompt = L"按ESC结束画线,鼠标中间撤销上一点";
const wchar_t* const kPickFailedPrompt = L"没有拾取到光圈，请重新拾取";
const wchar_t* const kSecondPointPrompt = L"请选择第二个点,按ESC结束画线";
const wchar_t* const kFirstPointPrompt = L"请选择第一个点";

void Status(platform::MessageTarget* w, const wchar_t* text) {
    platform::SendTo(w, platform::Message::Text(zrmsg::kStatusText, text));
}

// The work step and work layer of the workspace's job; false without either.
bool WorkTarget(ZrWorkspace* w, ZrStep*& step, ZrLayerref*& work) {
    // Each step down is null-checked, so a true result also proves that the workspace, the job and
    // the step exist. Callers rely on this and use the workspace afterwards without testing it
    // again. On false the outputs may still be null.
    ZrJob* job = w ? w->GetCurJob() : nullptr;
    step = job ? job->GetWorkStep() : nullptr;
    work = step ? step->GetWorkLayer() : nullptr;
    return work != nullptr;
}

ZrSpirit* Overlay(ZrWorkspace* w) {
    return w ? w->GetSpirit() : nullptr;
}

void ClearOverlay(ZrWorkspace* w) {
    // Without a workspace or an overlay there is nothing to clear, so callers need no check of
    // their own.
    if (ZrSpirit* s = Overlay(w)) s->ClearGeo();
}

void InvalidateView(ZrWorkspace* w, bool erase) {
    if (w && w->GetClientWindow()) w->GetClientWindow()->invalidate(erase);
}

void NotifyDraw() {
    // Goes through the global workspace rather than the tool's own, so one must exist when a tool
    // reports a picked aperture.
    ZrWorkspace::GetGlobalWorkspace()->GetSubject()->DrawNotify();
}

ZrSymbol* NamedSymbol(ZrSymbol* s, const wchar_t* name, ZrLayerref* layer) {
    s->SetName(name);
    // The index is taken while the symbol is still outside the layer, so the layer's maximum
    // cannot already include it.
    s->SetSymbolIndex(zredit::NextSymbolIndex(layer));
    layer->AppendSymbol(s);
    return s;
}

ZrSymbol* NewCircle(ZrLayerref* layer, double radius) {
    ZrSymbolCircle* c = ZrSymbolCircle::Create();
    c->SetRadius(radius);
    // The layer holds the new circle from here on; a tool just keeps the pointer and must drop it
    // when the layer no longer lists it.
    return NamedSymbol(c, L"r", layer);
}

bool Near(double a, double b) {
    return std::fabs(a - b) <= kSizeTol;
}

}  // namespace

// ---- Shared helpers ----

namespace zredit {

// Picks the aperture under a point. Work and affected layers are tried in list order, and the
// first one whose best candidate is positive decides.
ZrSymbol* SnatchSymbol(ZrWorkspace* workspace, ZrJob* job, AcGePoint2d point) {
    ZrStep* step = job ? job->GetWorkStep() : nullptr;
    if (!step) return nullptr;
    ZrContext* ctx = workspace ? workspace->GetActiveContext() : nullptr;
    // The reach is four screen pixels in model units, so picking feels the same at each zoom
    // level: at 0.01 units per pixel it is 0.04. Without an active context the radius is zero.
    const double radius = ctx ? 4.0 * ctx->GetPixelWidth() : 0.0;
    for (ZrLayerref* l : step->GetAllLayerref()) {
        if (!l->IsWorkLayer() && !l->IsAffectLayer()) continue;
        // Refreshes the layer before the search, so that the query runs on its current entities.
        l->Update();
        std::vector<ZrEntity*> found;
        l->PointSearchEntity(point, radius, found);
        ZrEntity* choice = nullptr;
        // Starting value and upper limit in one: an entity whose box covers more than 40000 square
        // units cannot be chosen.
        double best = 200.0 * 200.0;
        for (ZrEntity* e : found) {
            // Surfaces are built from loops and given no symbol in this code, so they offer no
            // aperture to pick.
            if (e->GetEntityType() == ENTITY_SURFACE) continue;
            const double area = e->GetBoundBox().Area();
            // The smallest box wins, so a pad of 2 by 2 (area 4) is preferred to a line of 2 by
            // 100 (area 200) lying over it. On a tie the later entity replaces the earlier one.
            if (area <= best) {
                best = area;
                choice = e;
            }
        }
        // Polarity is tested after the choice. If the smallest entity is negative, this layer
        // gives nothing, even when a larger positive one was found, and the search goes on to the
        // next layer.
        if (choice && choice->IsPositive()) return choice->GetSymbol();
    }
    return nullptr;
}

int NextSymbolIndex(ZrLayerref* layer) {
    const int largest = layer->GetMaxSymbolIndex();
    // New indices start at 11: a largest index of 3 gives 11, and 25 gives 26.
    return (largest > 10 ? largest : 10) + 1;
}

// Decides by content whether two symbols can stand in for each other, so that SymbolForLayer can
// reuse one instead of adding a duplicate. A null on either side never matches.
bool SameSymbol(ZrSymbol* a, ZrSymbol* b) {
    // Equal type tags are also what the static_cast in the circle branch relies on, so this test
    // has to come first.
    if (!a || !b || a->GetSymbolType() != b->GetSymbolType()) return false;
    if (auto* c = dynamic_cast<ZrSymbolCircle*>(a))
        return Near(c->GetRadius(), static_cast<ZrSymbolCircle*>(b)->GetRadius());
    // Rectangles match side by side without regard to rotation: 2 by 4 is not the same as 4 by 2.
    // The obround branch below works the same way.
    if (auto* r = dynamic_cast<ZrSymbolRect*>(a)) {
        auto* o = dynamic_cast<ZrSymbolRect*>(b);
        return o && Near(r->GetWidth(), o->GetWidth()) && Near(r->GetHeight(), o->GetHeight());
    }
    if (auto* r = dynamic_cast<ZrSymbolObRound*>(a)) {
        auto* o = dynamic_cast<ZrSymbolObRound*>(b);
        return o && Near(r->GetWidth(), o->GetWidth()) && Near(r->GetHeight(), o->GetHeight());
    }
    // Custom kinds: the same definition and the same extent.
    if (std::wstring(a->GetName()) != b->GetName() || a->GetTemplateName() != b->GetTemplateName()) return false;
    const std::vector<double>& pa = a->GetParameterList();
    const std::vector<double>& pb = b->GetParameterList();
    // The sizes are compared first because the loop below indexes both lists with the same i.
    if (pa.size() != pb.size() || a->GetMacroBody() != b->GetMacroBody()) return false;
    for (std::size_t i = 0; i < pa.size(); ++i)
        if (!Near(pa[i], pb[i])) return false;
    // Last check for custom kinds: even with matching names, parameters and macro body, the
    // extents must agree within the tolerance.
    const BoundBox ba = a->GetBoundBox(), bb = b->GetBoundBox();
    return ba.isEqual(bb, kSizeTol);
}

// Gives the symbol that entities on the given layer should refer to: the symbol itself if the
// layer holds it, else an equal one already there, else a clone added to the layer. The drawing
// tools call it once per target layer, so one picked aperture can serve several layers. A null
// symbol or layer returns the symbol unchanged.
ZrSymbol* SymbolForLayer(ZrSymbol* symbol, ZrLayerref* layer) {
    if (!symbol || !layer || layer->IsSymbolIn(symbol)) return symbol;
    for (ZrSymbol* s : layer->GetAllSymbol())
        if (SameSymbol(s, symbol)) return s;
    ZrSymbol* copy = symbol->Clone();
    // The clone gets an index from the target layer's own numbering, read before it is appended.
    copy->SetSymbolIndex(NextSymbolIndex(layer));
    layer->AppendSymbol(copy);
    return copy;
}

// The symbol may be gone already (a tool keeps its pointer across edits
// that release symbols), so only addresses are compared: nothing is read
// through it.
bool StepHoldsSymbol(ZrStep* step, ZrSymbol* symbol) {
    if (!step || !symbol) return false;
    for (ZrLayerref* l : step->GetAllLayerref()) {
        // The list is kept in a local so that begin and end come from the same container, whatever
        // the getter returns.
        const std::vector<ZrSymbol*> held = l->GetAllSymbol();
        if (std::find(held.begin(), held.end(), symbol) != held.end()) return true;
    }
    return false;
}

// Draws the four sides of a box, shifted by (dx, dy), as zero-width segments. It adds to the
// overlay without clearing it, so callers clear first. An invalid box draws nothing.
void AppendBoxOutline(ZrSpirit* overlay, const BoundBox& box, double dx, double dy) {
    if (!overlay || !box.IsValid()) return;
    // The first corner is repeated as the fifth, so side i always runs from c[i] to c[i + 1] and
    // the last side closes the outline.
    const AcGePoint2d c[5] = {AcGePoint2d(box.minx, box.miny), AcGePoint2d(box.minx, box.maxy),
                              AcGePoint2d(box.maxx, box.maxy), AcGePoint2d(box.maxx, box.miny),
                              AcGePoint2d(box.minx, box.miny)};
    for (int i = 0; i < 4; ++i) {
        ZrGeoSeg* s = ZrGeoSeg::Create();
        s->SetStartPoint(c[i]);
        s->SetEndPoint(c[i + 1]);
        s->SetHalfWidth(0.0);
        s->Offset(dx, dy);
        overlay->AppendGeo(s);
    }
}

}  // namespace zredit

namespace {

// Drops a tool's symbol that no layer of the work step holds any more.
void DropStaleSymbol(ZrWorkspace* w, ZrSymbol*& symbol) {
    if (!symbol) return;
    ZrJob* job = w ? w->GetCurJob() : nullptr;
    // With no job or work step the lookup fails too and the symbol is forgotten. It is not deleted
    // here, since its storage belonged to a layer.
    if (!zredit::StepHoldsSymbol(job ? job->GetWorkStep() : nullptr, symbol)) symbol = nullptr;
}

}  // namespace

// ---- Move ----

void ZrMoveOperation::OnMouseMove(AcGePoint2d point) {
    if (!basePlaced) return;
    ClearOverlay(workspace);
    // The offset is measured from the base point each time, not from the previous mouse position,
    // so repeated moves do not accumulate. Just the box of the selection is drawn; the entities
    // stay in place until the second click.
    targetPoint = point;
    const AcGeVector2d v = targetPoint - basePoint;
    zredit::AppendBoxOutline(Overlay(workspace), moveBox, v.x, v.y);
    InvalidateView(workspace, true);
}

// Takes two clicks: the first sets the base point, the second applies the offset. A base at (2,3)
// and a target at (7,1) shift the entities by (5,-2).
void ZrMoveOperation::OnLButtonDown(AcGePoint2d point) {
    ZrStep* step;
    ZrLayerref* work;
    if (!WorkTarget(workspace, step, work)) return;
    if (!basePlaced) {
        basePoint = point;
        basePlaced = true;
        return;
    }
    // Cleared before the edit, so mouse moves no longer draw the box.
    basePlaced = false;
    targetPoint = point;
    const AcGeVector2d v = targetPoint - basePoint;
    if (copyMode) {
        std::vector<ZrEntity*> copies;
        for (ZrEntity* e : moveEntities) {
            ZrLayerref* owner = e->GetOwnerLayer();
            // A clone is appended to the layer of its original, so an entity without an owner
            // layer is skipped.
            if (!owner) continue;
            ZrEntity* c = e->Clone();
            c->Offset(v.x, v.y);
            c->SetDirty(true);
            owner->AppendEntity(c);
            copies.push_back(c);
        }
        // Reported after the clones are in their layers, and with the work layer, whichever layers
        // the clones went to.
        workspace->ItemCopy(work, copies);
    } else {
        // Called while the entities are still at their old positions; the offset that follows is
        // passed along as v. Swapping the two steps would hand over entities that have already
        // moved.
        workspace->ItemMoved(workspace, work, moveEntities, v);
        for (ZrEntity* e : moveEntities) {
            e->Offset(v.x, v.y);
            e->SetDirty(true);
        }
    }
    // The layers are refreshed once all entities have their final position, and before the redraw
    // that shows them.
    for (ZrLayerref* l : moveLayers) {
        l->SetDirty(true);
        l->Update();
    }
    // A local copy of the pointer, because the member cannot be read once the operation has been
    // replaced below.
    ZrWorkspace* w = workspace;
    w->WorldRedraw();
    ClearOverlay(w);
    // Replaces this operation: nothing of it is touched afterwards.
    if (w->GetOperationType() != OPERATION_SINGLE_SELECT) w->SetSingleSelectOperation();
}

void ZrMoveOperation::OnModelChanged() {
    // The entities may have been released by the model change, so the pointers are dropped before
    // the tool gives way to single select.
    moveEntities.clear();
    if (workspace) workspace->SetSingleSelectOperation();
}

// ---- Lines ----

void ZrAddSegOperation::Release() {
    platform::SendTo(displayWnd, platform::Message::Plain(zrmsg::kClearStatus));
}

void ZrAddSegOperation::OnModelChanged() {
    // A null symbol sends the tool back to picking: the next click looks for an aperture instead
    // of placing a point.
    DropStaleSymbol(workspace, symbol);
}

void ZrAddSegOperation::AgainSnatchSymbol() {
    symbol = nullptr;
    Status(displayWnd, kPickPrompt);
}

void ZrAddSegOperation::setDefaultSymbol(double radius) {
    // Stored before the layer check, so the chosen radius is kept even when there is no work layer
    // yet.
    lineRadius = radius;
    ZrStep* step;
    ZrLayerref* work;
    if (!WorkTarget(workspace, step, work)) return;
    // Reuses a circle of this radius from the work layer, so choosing the same width repeatedly
    // does not fill the layer with copies.
    if (ZrSymbol* s = work->GetSymbolForRadius(radius)) {
        symbol = s;
        return;
    }
    symbol = NewCircle(work, radius);
}

// Half of the symbol's horizontal extent, used as the preview width: a circle of radius 3 gives 3,
// a rectangle 10 wide and 4 high gives 5. Zero without a symbol.
double ZrAddSegOperation::HalfWidth() const {
    if (!symbol) return 0.0;
    const BoundBox b = symbol->GetBoundBox();
    return (b.maxx - b.minx) / 2;
}

// Applies the direction constraint of the mode to a pointer position, measured from lastPoint.
// Rectangle drawing has no constraint and gets the point back unchanged, as do modes not listed.
AcGePoint2d ZrAddSegOperation::GetSecondPointPosition(AcGePoint2d p) {
    const AcGePoint2d L = lastPoint;
    if (!lineType) return p;
    switch (mode) {
        case ADD_SEG_HORIZONTAL:
            return AcGePoint2d(p.x, L.y);
        case ADD_SEG_VERTICAL:
            return AcGePoint2d(L.x, p.y);
        case ADD_SEG_DIAGONAL: {
            // The two diagonals through L reach about as far as the pointer, since 0.707 is
            // roughly 1/√2, and the one closer to p wins. From (0,0) with p at (10,8), k is about
            // 9.05 and the result is (9,9).
            const double k = 0.707 * L.distanceTo(p);
            const AcGeLineSeg2d d1(AcGePoint2d(L.x - k, L.y - k), AcGePoint2d(L.x + k, L.y + k));
            const AcGeLineSeg2d d2(AcGePoint2d(L.x + k, L.y - k), AcGePoint2d(L.x - k, L.y + k));
            const AcGePoint2d q1 = d1.closestPointTo(p);
            const AcGePoint2d q2 = d2.closestPointTo(p);
            const AcGePoint2d diagonal = p.distanceTo(q2) > p.distanceTo(q1) ? q1 : q2;
            // The steepness can override the diagonal. From (0,0), p at (1,10) gives 10, above tan
            // 60° (about 1.73), and snaps to (0,10); p at (10,1) gives 0.1, below tan 15° (about
            // 0.27), and snaps to (10,0).
            const double r = std::fabs(p.y - L.y) / std::fabs(p.x - L.x);
            if (std::tan(ZrMath::kPi / 3) < r && r < std::tan(ZrMath::kPi / 2)) return AcGePoint2d(L.x, p.y);
            if (0 < r && r < std::tan(ZrMath::kPi / 12)) return AcGePoint2d(p.x, L.y);
            return diagonal;
        }
        case ADD_SEG_APPOINTED: {
            const double a = appointAngle;
            // The distance is unsigned, so the set angle alone decides whether the line goes up or
            // down, while x follows the pointer to either side. With dx = 10, an angle of 135 ends
            // 10 above L.y, and 225 or 315 ends 10 below it.
            const double dx = std::fabs(p.x - L.x);
            const double rad = ZrMath::kPi / 180.0;
            if ((90 < a && a <= 180) || a == 360) return AcGePoint2d(p.x, L.y + dx * std::tan((180 - a) * rad));
            if ((0 < a && a < 90) || (270 < a && a < 360)) return AcGePoint2d(p.x, L.y + dx * std::tan(a * rad));
            if (180 < a && a < 270) return AcGePoint2d(p.x, L.y - dx * std::tan(a * rad));
            // Handled apart because the tangent has no usable value at 90 and 270 degrees; the
            // line is simply vertical.
            if (a == 90 || a == 270) return AcGePoint2d(L.x, p.y);
            return p;
        }
        default:
            return p;
    }
}

namespace {

// The lines of a drawing: the polyline through the points and to the last
// point, or the four sides of the rectangle with corners a and b.
std::vector<std::pair<AcGePoint2d, AcGePoint2d>> SegLines(bool polyline, const std::vector<AcGePoint2d>& points,
                                                          AcGePoint2d a, AcGePoint2d b) {
    std::vector<std::pair<AcGePoint2d, AcGePoint2d>> out;
    if (polyline) {
        // Joins each point to the next and the last one to b: points P0 and P1 give P0–P1 and
        // P1–b. An empty list gives no lines. The corner a is unused in this branch.
        for (std::size_t i = 0; i < points.size(); ++i)
            out.emplace_back(points[i], i + 1 < points.size() ? points[i + 1] : b);
    } else {
        // Two horizontal sides, then two vertical ones. The corners may come in either order, as
        // no minimum or maximum is taken.
        out.emplace_back(AcGePoint2d(a.x, a.y), AcGePoint2d(b.x, a.y));
        out.emplace_back(AcGePoint2d(a.x, b.y), AcGePoint2d(b.x, b.y));
        out.emplace_back(AcGePoint2d(a.x, a.y), AcGePoint2d(a.x, b.y));
        out.emplace_back(AcGePoint2d(b.x, a.y), AcGePoint2d(b.x, b.y));
    }
    return out;
}

void AppendSegs(ZrSpirit* overlay, const std::vector<std::pair<AcGePoint2d, AcGePoint2d>>& lines, double half) {
    if (!overlay) return;
    for (const auto& l : lines) overlay->AppendGeo(new ZrGeoSeg(l.first, l.second, half));
}

}  // namespace

void ZrAddSegOperation::drawRectSpirit(ZrSpirit* overlay, AcGePoint2d p) {
    if (!symbol) return;
    // Recorded before the overlay is checked, because OnSpaceDown builds the rectangle from
    // lastPoint and currentPoint even if nothing could be drawn.
    currentPoint = p;
    if (!overlay) return;
    overlay->ClearGeo();
    AppendSegs(overlay, SegLines(false, points, lastPoint, currentPoint), HalfWidth());
}

void ZrAddSegOperation::OnMouseMove(AcGePoint2d p) {
    if (!drawing || !symbol) return;
    if (lineType) {
        // The constrained point is kept, not the raw one, so the space key adds exactly the line
        // last shown.
        currentPoint = GetSecondPointPosition(p);
        if (ZrSpirit* overlay = Overlay(workspace)) {
            overlay->ClearGeo();
            AppendSegs(overlay, SegLines(true, points, lastPoint, currentPoint), HalfWidth());
        }
    } else {
        drawRectSpirit(Overlay(workspace), p);
    }
    InvalidateView(workspace, true);
}

// The click's meaning depends on the state: without a symbol it picks an aperture, without a
// drawing it sets the first point, and otherwise it adds a polyline vertex or fixes the opposite
// corner of the rectangle. Entities are not created until OnSpaceDown.
void ZrAddSegOperation::OnLButtonDown(AcGePoint2d point) {
    ZrStep* step;
    ZrLayerref* work;
    if (!WorkTarget(workspace, step, work)) return;
    if (!symbol) {
        symbol = SnatchSymbol(workspace->GetCurJob(), point);
        Status(displayWnd, symbol ? kPickedPrompt : kPickFailedPrompt);
        NotifyDraw();
        drawing = false;
        return;
    }
    if (!drawing) {
        // The earlier drawing's points are dropped here rather than when the lines are added.
        points.clear();
        points.push_back(point);
        lastPoint = point;
        drawing = true;
        Status(displayWnd, kSecondPointPrompt);
        return;
    }
    currentPoint = GetSecondPointPosition(point);
    if (lineType) {
        points.push_back(currentPoint);
        // The next segment and its direction constraint start from the vertex just placed.
        lastPoint = currentPoint;
    } else {
        currentPoint = point;
        // The second click completes a rectangle; with drawing off, mouse moves no longer change
        // the corner.
        drawing = false;
    }
}

void ZrAddSegOperation::OnRButtonDown(AcGePoint2d p) {
    // Stops the preview but keeps the symbol and the points. OnSpaceDown does not test this flag,
    // so the lines up to this position can still be added.
    drawing = false;
    currentPoint = GetSecondPointPosition(p);
    ClearOverlay(workspace);
    InvalidateView(workspace, true);
}

void ZrAddSegOperation::onMiddleButton(AcGePoint2d point) {
    (void)point;
    if (points.empty()) return;
    points.pop_back();
    // lastPoint has to follow the new end of the list, because the constraint is measured from it.
    if (!points.empty()) lastPoint = points.back();
}

// Turns the drawing into segments on each selectable layer. In a polyline this includes the line
// from the last vertex to the pointer, not just the clicked part.
void ZrAddSegOperation::OnSpaceDown() {
    // Equal points mean that the final line would have zero length, as right after a click without
    // a mouse move, so nothing is added.
    if (lastPoint == currentPoint || !symbol) return;
    ZrStep* step;
    ZrLayerref* work;
    if (!WorkTarget(workspace, step, work)) return;
    const std::vector<ZrLayerref*> layers = workspace->GetSelectableLayers();
    if (layers.empty()) return;
    const auto lines = SegLines(lineType, points, lastPoint, currentPoint);
    std::vector<ZrEntity*> added;
    for (ZrLayerref* l : layers) {
        // Looked up once per layer and shared by all its segments, so each layer gains one extra
        // symbol at most.
        ZrSymbol* s = zredit::SymbolForLayer(symbol, l);
        for (const auto& line : lines) {
            ZrSeg* seg = ZrSeg::Create();
            seg->SetStartPoint(line.first);
            seg->SetEndPoint(line.second);
            seg->SetSymbol(s);
            seg->SetPositive(positive);
            l->AppendEntity(seg);
            added.push_back(seg);
        }
    }
    drawing = false;
    // Reported in a single call after the loops, with the segments of all layers in one list.
    workspace->ItemAdd(workspace, work, added);
    ClearOverlay(workspace);
    workspace->WorldRedraw();
    Status(displayWnd, kFirstPointPrompt);
}

// ---- Pads ----

void ZrAddPadOperation::OnModelChanged() {
    DropStaleSymbol(workspace, symbol);
}

void ZrAddPadOperation::setWidthAndHeigh(double w, double h) {
    width = w;
    height = h;
    pickMode = false;
    // Forgetting the symbol makes the next click build one from the new size through
    // setDefaultSymbol.
    symbol = nullptr;
}

void ZrAddPadOperation::setDefaultSymbol(double w, double h) {
    ZrStep* step;
    ZrLayerref* work;
    if (!WorkTarget(workspace, step, work)) return;
    // For round pads w is a radius, not a diameter; for the other shapes w and h are full side
    // lengths. The preview and the pick code follow the same convention.
    if (shapeType == SHAPE_ROUND) {
        if (ZrSymbol* s = work->GetSymbolForRadius(w)) {
            symbol = s;
            return;
        }
        symbol = NewCircle(work, w);
        return;
    }
    if (shapeType == SHAPE_OBROUND) {
        ZrSymbolObRound* o = ZrSymbolObRound::Create();
        o->SetWidth(w);
        o->SetHeight(h);
        symbol = NamedSymbol(o, L"rect", work);
        return;
    }
    ZrSymbolRect* r = ZrSymbolRect::Create();
    r->SetWidth(w);
    // A square ignores h, so a leftover height from an earlier shape has no effect.
    r->SetHeight(shapeType == SHAPE_SQUARE ? w : h);
    symbol = NamedSymbol(r, L"rect", work);
}

void ZrAddPadOperation::OnLButtonDown(AcGePoint2d point) {
    ZrStep* step;
    ZrLayerref* work;
    if (!WorkTarget(workspace, step, work)) return;
    placed = true;
    if (pickMode) {
        ZrSymbol* s = SnatchSymbol(workspace->GetCurJob(), point);
        // After a miss the tool stays in pick mode, so the next click tries again.
        if (!s) return;
        symbol = s;
        pickMode = false;
        // Copies the picked aperture's shape and size into the tool, so that the preview matches
        // it. A custom symbol leaves these fields as they were but is still used for the pads.
        if (auto* c = dynamic_cast<ZrSymbolCircle*>(s)) {
            shapeType = SHAPE_ROUND;
            width = c->GetRadius();
        } else if (auto* r = dynamic_cast<ZrSymbolRect*>(s)) {
            shapeType = SHAPE_RECTANGLE;
            width = r->GetWidth();
            height = r->GetHeight();
        } else if (auto* o = dynamic_cast<ZrSymbolObRound*>(s)) {
            shapeType = SHAPE_OBROUND;
            width = o->GetWidth();
            height = o->GetHeight();
        }
        NotifyDraw();
        return;
    }
    // Built on the first placing click rather than when the size is set, so trying out sizes adds
    // no symbols to the layer.
    if (!symbol) setDefaultSymbol(width, height);
    clickPoint = point;
    gridClicked = true;
    OnSpaceDown();
}

void ZrAddPadOperation::OnSpaceDown() {
    // Pads need an aperture, and the grid a clicked place.
    if (!symbol || !gridClicked) return;
    ZrStep* step;
    ZrLayerref* work;
    if (!WorkTarget(workspace, step, work)) return;
    const std::vector<ZrLayerref*> layers = workspace->GetSelectableLayers();
    if (layers.empty()) return;
    std::vector<ZrEntity*> added;
    for (ZrLayerref* l : layers) {
        ZrSymbol* s = zredit::SymbolForLayer(symbol, l);
        for (int r = 0; r < rowCount; ++r)
            for (int c = 0; c < columnCount; ++c) {
                ZrFlash* f = ZrFlash::Create();
                // The clicked point is the first pad; columns run towards +x and rows towards -y.
                // With pitches of 10 and 5 and a click at (0,0), row 1, column 2 lands at (20,-5).
                f->SetPosition(AcGePoint2d(clickPoint.x + c * columnPitch, clickPoint.y - r * rowPitch));
                f->SetSymbol(s);
                // The tool keeps the angle in degrees, while the flash is given radians, as in the
                // preview.
                f->SetAngle(angle * ZrMath::kPi / 180.0);
                f->SetPositive(positive);
                l->AppendEntity(f);
                added.push_back(f);
            }
    }
    workspace->ItemAdd(workspace, work, added);
    ClearOverlay(workspace);
    workspace->WorldRedraw();
    placed = false;
}

// Turns a preview shape about its centre by editing its points in place. Quads and segments are
// handled; other kinds stay as they are.
void ZrAddPadOperation::setGeoAngle(double radians, AcGePoint2d centre, ZrGeo* geo) {
    const AcGeMatrix2d m = AcGeMatrix2d::rotation(radians, centre);
    if (m == AcGeMatrix2d::kIdentity || !geo) return;
    if (auto* q = dynamic_cast<ZrGeoQuad*>(geo)) {
        for (AcGePoint2d& p : q->m_points) p.transformBy(m);
    } else if (auto* s = dynamic_cast<ZrGeoSeg*>(geo)) {
        AcGePoint2d a = s->GetStartPoint(), b = s->GetEndPoint();
        // The end points are read into locals, transformed there and written back through the
        // setters.
        s->SetStartPoint(a.transformBy(m));
        s->SetEndPoint(b.transformBy(m));
    }
}

void ZrAddPadOperation::updateDrawSpirit(AcGePoint2d p) {
    ZrSpirit* overlay = Overlay(workspace);
    if (!overlay) return;
    overlay->ClearGeo();
    // The overlay is already cleared at this point, so entering pick mode also removes the old
    // preview.
    if (pickMode) return;
    const double w = width, h = height, rad = angle * ZrMath::kPi / 180.0;
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < columnCount; ++c) {
            const double x = p.x + c * columnPitch, y = p.y - r * rowPitch;
            ZrGeo* g = nullptr;
            if (shapeType == SHAPE_ROUND) {
                g = new ZrGeoCircle(AcGePoint2d(x, y), w);
            } else if (shapeType == SHAPE_OBROUND) {
                // An obround is drawn as a thick segment along its longer side, shortened by half
                // the width at both ends. With w = 4 and h = 10 it runs from y + 3 to y - 3 with
                // half-width 2. Equal sides leave a segment of zero length.
                if (h > w)
                    g = new ZrGeoSeg(AcGePoint2d(x, y + h / 2 - w / 2), AcGePoint2d(x, y - h / 2 + w / 2), w / 2);
                else
                    g = new ZrGeoSeg(AcGePoint2d(x - w / 2 + h / 2, y), AcGePoint2d(x + w / 2 - h / 2, y), h / 2);
            } else {
                const double hh = shapeType == SHAPE_SQUARE ? w : h;
                ZrGeoQuad* q = ZrGeoQuad::Create();
                q->m_points = {AcGePoint2d(x - w / 2, y + hh / 2), AcGePoint2d(x + w / 2, y + hh / 2),
                               AcGePoint2d(x + w / 2, y - hh / 2), AcGePoint2d(x - w / 2, y - hh / 2)};
                g = q;
            }
            // Each pad turns about its own centre, so the angle does not rotate the grid. A circle
            // looks the same at any angle and is skipped.
            if (shapeType != SHAPE_ROUND) setGeoAngle(rad, AcGePoint2d(x, y), g);
            overlay->AppendGeo(g);
        }
    InvalidateView(workspace, true);
}

// ---- Arcs ----

void ZrAddArcOperation::OnModelChanged() {
    DropStaleSymbol(workspace, symbol);
}

void ZrAddArcOperation::setSize(double v) {
    size = v;
    pickMode = false;
    symbol = nullptr;
    // Ends an arc in progress, so the next click starts a new one and builds a symbol of the new
    // size.
    drawing = false;
}

void ZrAddArcOperation::setDefaultSymbol(double r) {
    size = r;
    ZrStep* step;
    ZrLayerref* work;
    if (!WorkTarget(workspace, step, work)) return;
    // The tool's symbols always belong to a layer, so one is only forgotten.
    if (ZrSymbol* s = work->GetSymbolForRadius(r)) {
        symbol = s;
        return;
    }
    symbol = NewCircle(work, r);
}

void ZrAddArcOperation::OnLButtonDown(AcGePoint2d point) {
    ZrStep* step;
    ZrLayerref* work;
    if (!WorkTarget(workspace, step, work)) return;
    if (pickMode) {
        ZrSymbol* s = SnatchSymbol(workspace->GetCurJob(), point);
        if (!s) return;
        symbol = s;
        pickMode = false;
        // Just a circle carries a radius to copy; after picking another shape, size keeps its old
        // value for the preview width.
        if (auto* c = dynamic_cast<ZrSymbolCircle*>(s)) size = c->GetRadius();
        NotifyDraw();
        return;
    }
    if (!symbol && !drawing) setDefaultSymbol(size);
    if (!drawing) {
        clickCount = 1;
        drawing = true;
        firstPoint = point;
        // Fixed-radius arcs and circles need no second point, so the count jumps to 2, the stage
        // in which updateDrawSpirit draws. The other arcs get there with their second click.
        if (drawArcShapType == FIXED_RADIUS || shapType == CIRCLE) clickCount = 2;
        DrawGuidesSpirit(point);
        return;
    }
    ++clickCount;
    if (clickCount == 2) secondPoint = point;
    // The third click ends the drawing. As updateDrawSpirit ignores a count of 3, the arc
    // previewed last stays as it is, ready for the space key.
    if (clickCount == 3) drawing = false;
    updateDrawSpirit(point);
}

void ZrAddArcOperation::DrawGuidesSpirit(AcGePoint2d p) {
    ZrSpirit* overlay = Overlay(workspace);
    if (!overlay || pickMode) return;
    // Shows the aperture at the start point. It is added without clearing, and the first preview
    // that follows removes it.
    overlay->AppendGeo(new ZrGeoCircle(p, size));
    InvalidateView(workspace, false);
}

namespace {

// The point of the circle about the centre nearest to p.
AcGePoint2d NearestOnCircle(AcGePoint2d centre, double r, AcGePoint2d p) {
    AcGeVector2d v = p - centre;
    const double len = v.length();
    // At the centre itself there is no direction to follow, so the point on the +x side is
    // returned instead of dividing by almost zero.
    if (len < 1e-12) return AcGePoint2d(centre.x + r, centre.y);
    // Scales the offset to the radius: with centre (0,0), r = 5 and p = (6,8) the length is 10 and
    // the result is (3,4).
    return centre + v * (r / len);
}

}  // namespace

// Builds an arc between the two clicked points that passes through the pointer, always stored
// counterclockwise. Because of that, the start and end are chosen from the side on which the
// pointer lies, not from the click order.
bool ZrAddArcOperation::AnyTwoPointsPre(AcGeCircArc2d& arc, AcGePoint2d p) {
    const AcGePoint2d a = firstPoint, b = secondPoint;
    // Collinear points lie on no circle.
    const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    if (std::fabs(cross) < 1e-12) return false;
    AcGeCircArc2d circle;
    circle.set(a, p, b);
    if (!std::isfinite(circle.radius())) return false;
    const AcGePoint2d& lower = a.y < b.y ? a : b;
    const AcGePoint2d& upper = a.y < b.y ? b : a;
    AcGePoint2d s = a, e = b;
    // For points (0,0) and (0,10) and the pointer at (5,5), the arc starts at the lower point:
    // counterclockwise from there leads through the right side, where the pointer is.
    if (a.x == b.x) {
        s = p.x > a.x ? lower : upper;
        e = p.x > a.x ? upper : lower;
    } else if (a.y == b.y) {
        const AcGePoint2d& right = a.x > b.x ? a : b;
        const AcGePoint2d& left = a.x > b.x ? b : a;
        s = p.y > a.y ? right : left;
        e = p.y > a.y ? left : right;
    } else {
        const AcGePoint2d c = AcGeLineSeg2d(a, b).closestPointTo(p);
        if (p.x > c.x) {
            s = lower;
            e = upper;
        } else if (p.x < c.x) {
            s = upper;
            e = lower;
        }
    }
    // The member is overwritten as well, since the preview and OnSpaceDown take the direction from
    // it rather than from the arc.
    ccw = true;
    arc.set(s, circle.center(), e, true);
    return true;
}

bool ZrAddArcOperation::AnyCenterPre(AcGeCircArc2d& arc, AcGePoint2d p) {
    // The first click is the start of the arc and the second its centre, so their distance fixes
    // the radius; the pointer then sets just the end angle. Coinciding clicks give no arc.
    const double r = firstPoint.distanceTo(secondPoint);
    if (r < 1e-12) return false;
    arc.set(firstPoint, secondPoint, NearestOnCircle(secondPoint, r, p), ccw);
    return true;
}

// The first click is the centre and the radius comes from the tool's field. Note that radius
// shapes the arc, while size is its line width.
bool ZrAddArcOperation::radisDrawArc(AcGeCircArc2d& arc, AcGePoint2d p) {
    if (radius < 1e-12) return false;
    // The arc starts on the +x side of the centre.
    const AcGePoint2d s(firstPoint.x + radius, firstPoint.y);
    arc.set(s, firstPoint, NearestOnCircle(firstPoint, radius, p), ccw);
    return true;
}

bool ZrAddArcOperation::radisDrawCircl(AcGeCircArc2d& arc, AcGePoint2d p) {
    // Without a fixed radius, the circle passes through the pointer.
    const double r = drawArcShapType == FIXED_RADIUS ? radius : firstPoint.distanceTo(p);
    if (r < 1e-12) return false;
    arc.set(firstPoint, r);
    arc.SetIsCircle(true);
    arc.SetIsCCW(ccw);
    return true;
}

void ZrAddArcOperation::updateDrawSpirit(AcGePoint2d p) {
    // Just this stage has all the fixed points an arc needs, and leaving it is what freezes the
    // preview.
    if (clickCount != 2) return;
    ClearOverlay(workspace);
    AcGeCircArc2d a;
    bool ok;
    if (shapType == CIRCLE)
        ok = radisDrawCircl(a, p);
    else if (drawArcShapType == ANY_TWO_POINTS)
        ok = AnyTwoPointsPre(a, p);
    else if (drawArcShapType == START_CENTER)
        ok = AnyCenterPre(a, p);
    else
        ok = radisDrawArc(a, p);
    if (!ok) return;
    if (ZrSpirit* overlay = Overlay(workspace))
        overlay->AppendGeo(new ZrGeoArc(a.startPoint(), a.endPoint(), a.center(), ccw, size, shapType == CIRCLE));
    // OnSpaceDown takes its geometry from this copy, so what gets added is the arc last drawn.
    previewArc = a;
    hasPreview = true;
    InvalidateView(workspace, true);
}

void ZrAddArcOperation::OnSpaceDown() {
    // Nothing to add before an arc has been previewed.
    if (!hasPreview || !symbol) return;
    ZrStep* step;
    ZrLayerref* work;
    if (!WorkTarget(workspace, step, work)) return;
    const std::vector<ZrLayerref*> layers = workspace->GetSelectableLayers();
    if (layers.empty()) return;
    std::vector<ZrEntity*> added;
    for (ZrLayerref* l : layers) {
        ZrArc* arc = ZrArc::Create();
        arc->SetPositive(positive);
        // Each layer gets its own arc with a symbol held by that layer.
        arc->SetSymbol(zredit::SymbolForLayer(symbol, l));
        arc->SetStartPoint(previewArc.startPoint());
        arc->SetEndPoint(previewArc.endPoint());
        arc->SetCenterPoint(previewArc.center());
        arc->SetCCW(ccw);
        arc->SetCircle(shapType == CIRCLE);
        l->AppendEntity(arc);
        added.push_back(arc);
    }
    workspace->ItemAdd(workspace, work, added);
    ClearOverlay(workspace);
    workspace->WorldRedraw();
    drawing = false;
    // Puts the count past the preview stage, so mouse moves draw nothing until the next click
    // starts over at 1.
    clickCount = 3;
}

// ---- Polygons ----

void ZrAddPolygonOperation::OnLButtonDown(AcGePoint2d point) {
    if (!drawing) {
        points.clear();
        drawing = true;
    } else if (shapType == RECTANGLE) {
        // Must run before the point is stored below, because drawSpiritRect draws just while a
        // single corner is known. Once the second corner is in the list, later mouse moves leave
        // rectBox alone.
        drawSpiritRect(point);
        drawing = false;
    } else {
        updateDrawSpirit(point);
    }
    points.push_back(point);
}

void ZrAddPolygonOperation::OnMouseMove(AcGePoint2d p) {
    if (shapType == RECTANGLE)
        drawSpiritRect(p);
    else
        updateDrawSpirit(p);
}

void ZrAddPolygonOperation::DrawGuidesSpirit(AcGePoint2d p) {
    ZrSpirit* overlay = Overlay(workspace);
    if (overlay) {
        overlay->ClearGeo();
        // Needs at least one point, since front() on an empty vector is undefined;
        // updateDrawSpirit calls it with exactly one.
        overlay->AppendGeo(new ZrGeoSeg(points.front(), p, 0.01));
    }
    InvalidateView(workspace, false);
}

namespace {

// Makes a loop with one vertex per point and does not repeat the first point at the end. Each call
// builds new objects, so every surface gets a loop of its own.
ZrGeoLoop* LoopOf(const std::vector<AcGePoint2d>& pts) {
    ZrGeoLoop* loop = ZrGeoLoop::Create();
    for (const AcGePoint2d& p : pts) {
        ZrGeoVertex* v = ZrGeoVertex::Create();
        v->SetPositon(p);
        loop->AppendGeoVertex(v);
    }
    return loop;
}

ZrGeoSurface* PreviewSurface(const std::vector<AcGePoint2d>& pts) {
    ZrGeoSurface* s = ZrGeoSurface::Create();
    s->AppendLoop(LoopOf(pts));
    return s;
}

// The points without repeats of the previous one (nor of the first at the
// end); empty unless three or more remain and they enclose an area.
std::vector<AcGePoint2d> CleanOutline(const std::vector<AcGePoint2d>& in) {
    std::vector<AcGePoint2d> out;
    for (const AcGePoint2d& p : in)
        if (out.empty() || !(p == out.back())) out.push_back(p);
    while (out.size() > 1 && out.back() == out.front()) out.pop_back();
    // Tested after the repeats are gone: three clicks on two places leave two points and give an
    // empty result.
    if (out.size() < 3) return {};
    double area = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const AcGePoint2d& a = out[i];
        const AcGePoint2d& b = out[(i + 1) % out.size()];
        // Shoelace sum, twice the signed area: a square of side 2 sums to 8 or -8 depending on its
        // direction, hence the absolute value and the halving below. Opposite turns cancel, so a
        // symmetric bow tie such as (0,0), (2,2), (2,0), (0,2) sums to 0 and is rejected.
        area += a.x * b.y - b.x * a.y;
    }
    if (std::fabs(area) / 2 < 1e-12) return {};
    return out;
}

}  // namespace

void ZrAddPolygonOperation::updateDrawSpirit(AcGePoint2d p) {
    // A single point and the pointer enclose nothing, so a guide line is shown instead of a
    // surface.
    if (points.size() == 1) {
        DrawGuidesSpirit(p);
        return;
    }
    if (ZrSpirit* overlay = Overlay(workspace)) {
        overlay->ClearGeo();
        // The pointer goes into a copy as a provisional vertex; points itself grows just through
        // clicks.
        std::vector<AcGePoint2d> pts = points;
        pts.push_back(p);
        overlay->AppendGeo(PreviewSurface(pts));
    }
    InvalidateView(workspace, true);
}

void ZrAddPolygonOperation::drawSpiritRect(AcGePoint2d p) {
    if (points.size() != 1) return;
    const AcGePoint2d a = points.front();
    if (ZrSpirit* overlay = Overlay(workspace)) {
        overlay->ClearGeo();
        overlay->AppendGeo(PreviewSurface({a, AcGePoint2d(p.x, a.y), p, AcGePoint2d(a.x, p.y)}));
    }
    // Kept outside the overlay check, because OnSpaceDown takes the rectangle's corners from this
    // box, not from the points.
    rectBox = ZrBoundBox2d();
    rectBox.minx = a.x;
    rectBox.maxx = p.x;
    rectBox.maxy = a.y;
    rectBox.miny = p.y;
    InvalidateView(workspace, false);
}

void ZrAddPolygonOperation::OnDoubleButtonDown(AcGePoint2d point) {
    // If the click before it already stored the same position, CleanOutline removes the repeat.
    points.push_back(point);
    OnSpaceDown();
}

void ZrAddPolygonOperation::OnSpaceDown() {
    ZrStep* step;
    ZrLayerref* work;
    if (!WorkTarget(workspace, step, work)) return;
    const std::vector<ZrLayerref*> layers = workspace->GetSelectableLayers();
    if (layers.empty()) return;
    std::vector<AcGePoint2d> outline;
    if (shapType == RECTANGLE) {
        // Both corners must have been clicked.
        if (points.size() < 2) return;
        outline = {rectBox.GetTopLeft(), rectBox.GetTopRight(), rectBox.GetBottomRight(), rectBox.GetBottomLeft()};
    } else {
        outline = points;
    }
    outline = CleanOutline(outline);
    // A rejected outline leaves the points and the drawing flag as they are, so the user can go on
    // adding vertices.
    if (outline.empty()) return;
    std::vector<ZrEntity*> added;
    for (ZrLayerref* l : layers) {
        ZrSurface* s = ZrSurface::Create();
        s->SetPositive(positive);
        s->AppendLoop(LoopOf(outline));
        l->AppendEntity(s);
        added.push_back(s);
    }
    workspace->ItemAdd(workspace, work, added);
    ClearOverlay(workspace);
    workspace->WorldRedraw();
    // Cleared after success, so pressing space again finds no outline and adds nothing.
    points.clear();
    drawing = false;
}
