// The selection operations: single, rectangle, net, board net, inverse and
// chain selection, the zoom area, and the status text of a picked entity.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "auditcore/outline/ProfileLoop.h"
#include "auditcore/workspace/ZrMessages.h"
#include "auditcore/workspace/ZrOperations.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrSpirit.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolObRound.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "boardkit/model/ZrText.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "platform/MessageTarget.h"
#include "platform/ViewHost.h"

namespace {

// Walks from workspace to current job to work step and gives null if any link is missing. A
// non-null result also proves that the workspace and its job exist, which is why the handlers that
// test it use workspace afterwards without another check.
ZrStep* SelectionStep(ZrWorkspace* w) {
    ZrJob* job = w ? w->GetCurJob() : nullptr;
    return job ? job->GetWorkStep() : nullptr;
}

// Four screen pixels in board millimetres.
double PickRadius(ZrWorkspace* w) {
    // The pick radius follows the zoom because it is derived from the pixel width: at 0.05 mm per
    // pixel it is 0.2 mm. Without a workspace or an active context it is 0.
    ZrContext* c = w ? w->GetActiveContext() : nullptr;
    return c ? 4.0 * c->GetPixelWidth() : 0.0;
}

// Accepts a null workspace, because the two-click handlers call it before they have checked that
// there is anything to work on.
void ClearSelectionOverlay(ZrWorkspace* w) {
    if (w && w->GetSpirit()) w->GetSpirit()->ClearGeo();
}

void RedrawView(ZrWorkspace* w, bool erase) {
    if (w && w->GetClientWindow()) w->GetClientWindow()->invalidate(erase);
}

// Calls f on each shape of the layer's circular linked list. The head is only the end marker and
// is never passed to f. The next link is read after f returns, so f may change flags on a shape
// but must not unlink or free it.
template <class F>
void ForEachShape(ZrLayerref* layer, F f) {
    list_head* head = layer->GetGeoShapeHead();
    for (list_head* p = head->next; p != head; p = p->next) f(ZrGeoShape::FromLink(p));
}

// Orders two opposite corners, so the user may drag in any direction: (5, 1) and (2, 4) give x
// from 2 to 5 and y from 1 to 4.
BoundBox SpannedBox(AcGePoint2d a, AcGePoint2d b) {
    return BoundBox(std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y));
}

void ShowStatus(platform::MessageTarget* w, const std::wstring& text) {
    platform::SendTo(w, platform::Message::Text(zrmsg::kStatusText, text));
}

// "%g" in the C locale, whatever the process locale is.
std::string G(double v) {
    // Six significant digits, so 0.1234567 becomes 0.123457 and 1234567 becomes 1.23457e+06. The
    // longest such text is far below 64 characters, so the conversion always fits, and the string
    // is cut at r.ptr because to_chars writes no terminator.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    return std::string(buf, r.ptr);
}

// Widens byte by byte without decoding. That is right for the plain ASCII digits G produces, but
// it would garble multi-byte text; entity texts go through ZrStringToWString instead.
std::wstring W(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}

double ToInch(double mm) {
    return mm / 25.4;
}
// Lengths are held in millimetres, so 2.54 mm gives 100 mil.
double ToMil(double mm) {
    return mm * 1000.0 / 25.4;
}

// The attribute part of segments, surfaces and texts.
std::wstring AttributePart(ZrEntity* e) {
    // Joins the attribute description and the drill value with a comma inside one pair of
    // brackets: a description "x" with drill 2 gives "(x,drill=2)", and drill 2 alone gives
    // "(drill=2)". A drill value outside 0 to 3 is left out, and with neither part the result is
    // empty, without brackets.
    std::wstring a;
    if (Attribute* attr = e->GetObjectAttribute()) a = ZrStringToWString(attr->GetAttriDescribe());
    const int drill = e->GetDrillAttribute();
    if (drill >= 0 && drill <= 3) {
        if (!a.empty()) a += L",";
        a += L"drill=" + std::to_wstring(drill);
    }
    if (!a.empty()) a = L"(" + a + L")";
    return a;
}

// Pads spell the drill value out as a word instead of using AttributePart. Each text brings its
// own leading space and comma, so the caller can append it directly after "pad", and a value
// outside 0 to 3 adds nothing.
std::wstring DrillTypePart(int drill) {
    switch (drill) {
        case 0:
            return L" ,drl type:pth";
        case 1:
            return L" ,drl type:npt";
        case 2:
            return L" ,drl type:via";
        case 3:
            return L" ,drl type:unknown";
        default:
            return L"";
    }
}

std::wstring SymbolPart(ZrSymbol* s, bool mil) {
    // Gives an empty text for a pad without a symbol, so callers need no null check of their own.
    if (!s) return L"";
    auto size = [&](double v) { return G(mil ? ToMil(v) : v); };
    const std::wstring unit = mil ? L"mil" : L"mm";
    // The type tag decides which static_cast is valid, so each case must cast to the class that
    // belongs to its tag.
    switch (s->GetSymbolType()) {
        case SYMBOL_CIRCLE:
            // A circle stores its radius but is shown by diameter: radius 0.127 reads d0.254mm, or
            // d10mil in the other unit.
            return L"d" + W(size(2.0 * static_cast<ZrSymbolCircle*>(s)->GetRadius())) + unit;
        case SYMBOL_RECT: {
            auto* r = static_cast<ZrSymbolRect*>(s);
            return std::wstring(s->GetName()) + L"(" + W(size(r->GetWidth())) + L"x" + W(size(r->GetHeight())) +
                   L")" + unit;
        }
        case SYMBOL_OBROUND: {
            auto* r = static_cast<ZrSymbolObRound*>(s);
            return std::wstring(s->GetName()) + L"(" + W(size(r->GetWidth())) + L"x" + W(size(r->GetHeight())) +
                   L")" + unit;
        }
        default:
            return s->GetName();
    }
}

// Entity selection of a layer, in list order: the first selected entity.
ZrEntity* FirstSelected(ZrLayerref* layer) {
    for (ZrEntity* e : layer->GetAllEntity())
        if (e->IsSelected()) return e;
    return nullptr;
}

}  // namespace

// ---- Entity description ----

std::wstring ZrSingleSelectOperation::GetEntityDescribe(ZrEntity* entity) {
    // Returns one line of text for the status bar, starting with the object id. A null entity or a
    // type without a case below gives an empty text, which the caller shows as it is.
    if (!entity) return L"";
    // Unit mode 0 means mil. Without a workspace the text falls back to millimetres.
    const bool mil = workspace && workspace->GetCurUnitMode() == 0;
    const std::wstring unit = mil ? L"mil" : L"mm";
    // In mil mode the two helpers scale differently: coord turns positions into inches and size
    // turns dimensions into mils. A position of 25.4 mm reads 1, while a width of 0.254 mm reads
    // 10. In millimetre mode both leave the value alone.
    auto coord = [&](double v) { return W(G(mil ? ToInch(v) : v)); };
    auto size = [&](double v) { return W(G(mil ? ToMil(v) : v)); };
    const std::wstring id = L"#" + std::to_wstring(entity->GetObjectId());
    switch (entity->GetEntityType()) {
        case ENTITY_SEG: {
            auto* s = static_cast<ZrSeg*>(entity);
            const AcGePoint2d a = s->GetStartPoint(), b = s->GetEndPoint();
            // Stays 0 when the segment has no symbol, so the text keeps its layout.
            double w = 0.0;
            if (ZrSymbol* sym = s->GetSymbol()) {
                const BoundBox box = sym->GetBoundBox();
                const double dx = b.x - a.x, dy = b.y - a.y;
                w = (dx >= 1e-8 && dy < 1e-8) ? box.maxy - box.miny : box.maxx - box.minx;
            }
            return id + L", seg" + AttributePart(entity) + L", sp(" + coord(a.x) + L", " + coord(a.y) + L"), ep(" +
                   coord(b.x) + L", " + coord(b.y) + L"), r" + size(w) + unit;
        }
        case ENTITY_ARC: {
            auto* s = static_cast<ZrArc*>(entity);
            const AcGePoint2d a = s->GetStartPoint(), b = s->GetEndPoint(), c = s->GetCenterPoint();
            double r = 0.0;
            if (ZrSymbol* sym = s->GetSymbol()) {
                const BoundBox box = sym->GetBoundBox();
                r = box.maxx - box.minx;
            }
            return id + L", arc, sp(" + coord(a.x) + L", " + coord(a.y) + L"), ep(" + coord(b.x) + L", " +
                   coord(b.y) + L"), cp(" + coord(c.x) + L", " + coord(c.y) + L"), r" + size(r) + unit;
        }
        case ENTITY_FLASH: {
            const AcGePoint2d c = entity->GetCenterPoint();
            const BoundBox box = entity->GetBoundBox();
            // A pad shows two sizes: SymbolPart describes its aperture, while the figures after it
            // come from the bounding box of the placed entity.
            return id + L", pad" + DrillTypePart(entity->GetDrillAttribute()) + L", cp(" + coord(c.x) + L", " +
                   coord(c.y) + L"), " + SymbolPart(entity->GetSymbol(), mil) + L", size:(" +
                   size(box.maxx - box.minx) + L"X" + size(box.maxy - box.miny) + unit + L")";
        }
        case ENTITY_SURFACE: {
            // The centre is shown in millimetres in either unit; only the
            // size follows the unit.
            const BoundBox box = entity->GetBoundBox();
            return id + L", Surface" + AttributePart(entity) + L", cp(" + W(G((box.minx + box.maxx) / 2)) + L", " +
                   W(G((box.miny + box.maxy) / 2)) + L"), size:" + size(box.maxx - box.minx) + L"X" +
                   size(box.maxy - box.miny) + unit;
        }
        case ENTITY_TEXT: {
            auto* t = static_cast<ZrText*>(entity);
            const AcGePoint2d p = t->GetPosition();
            return id + L", String" + AttributePart(entity) + L", pos(" + size(p.x) + L", " + size(p.y) +
                   L"), text:" + ZrStringToWString(t->GetText()) + L", font:" + ZrStringToWString(t->GetFont());
        }
        default:
            return L"";
    }
}

// ---- Single selection ----

void ZrSingleSelectOperation::OnLButtonDown(AcGePoint2d point) {
    // Plain click picks one entity per layer, Shift adds every hit and Ctrl toggles every hit.
    // Only the plain click writes a description, so after the status text is cleared here it stays
    // empty for the other two.
    if (!SelectionStep(workspace)) return;
    platform::SendTo(displayWnd, platform::Message::Plain(zrmsg::kStatusText));
    const double r = PickRadius(workspace);
    const std::vector<ZrLayerref*> layers = workspace->GetSelectableLayers();
    bool found = false;
    for (ZrLayerref* layer : layers) {
        // Shapes and entities carry separate selection marks. The shape marks left by net or chain
        // selection are dropped here whichever key is held.
        layer->ClearGeoSelected();
        std::vector<ZrEntity*> hits;
        layer->PointSearchEntity(point, r, hits);
        if (hits.empty()) continue;
        found = true;
        if (workspace->IsShiftKeyDown()) {
            for (ZrEntity* e : hits) e->SetSelected(true);
            continue;
        }
        if (workspace->IsCtrlKeyDown()) {
            for (ZrEntity* e : hits) e->SetSelected(!e->IsSelected());
            continue;
        }
        // Clicking again on stacked entities steps through them. With hits A, B, C and B selected
        // the next pick is C; with C selected the index wraps, (2 + 1) % 3 = 0, and gives A. If
        // the layer's first selected entity is not among the hits, the pick stays at the first
        // hit.
        ZrEntity* pick = hits[0];
        if (hits.size() >= 2) {
            ZrEntity* current = FirstSelected(layer);
            for (std::size_t i = 0; i < hits.size(); ++i)
                if (hits[i] == current) {
                    pick = hits[(i + 1) % hits.size()];
                    break;
                }
        }
        // Must come after FirstSelected has read the old selection, or the stepping above would
        // always restart at the first hit.
        layer->ClearEntitySelected();
        pick->SetSelected(true);
        ShowStatus(displayWnd, GetEntityDescribe(pick));
    }
    // A plain click on empty board deselects everything on the selectable layers. With Shift or
    // Ctrl held a miss leaves the selection as it was, so a slip does not lose a selection being
    // built up.
    if (!found && !workspace->IsShiftKeyDown() && !workspace->IsCtrlKeyDown())
        for (ZrLayerref* layer : layers) layer->ClearEntitySelected();
    workspace->WorldRedraw();
}

// ---- Rectangle selection and zoom area ----

void RectSelectVisitor::Access(void* item) {
    auto* e = static_cast<ZrEntity*>(item);
    // Skips an entity already marked as searched, so it is not accepted twice if the search
    // reaches it again.
    if (!MarkSearched(e)) return;
    const BoundBox b = e->GetBoundBox();
    const BoundBox& s = selectRect;
    bool accept;
    // Touch mode accepts any overlap of the bounding boxes, otherwise the entity's box must lie
    // fully inside. Shared edges count in both modes. For a rectangle with x from 0 to 10, a box
    // with x from 8 to 12 passes only in touch mode, provided y overlaps too. The test uses boxes,
    // not outlines, so a diagonal line can be touched where it draws nothing.
    if (touchMode)
        accept = !(s.minx > b.maxx || b.minx > s.maxx || s.miny > b.maxy || b.miny > s.maxy);
    else
        accept = s.minx <= b.minx && b.maxx <= s.maxx && s.miny <= b.miny && b.maxy <= s.maxy;
    if (accept) Accept(e);
}

void ZrRectOperationBase::OnMouseMove(AcGePoint2d point) {
    // Between the two clicks the rubber band is rebuilt from scratch on every move. Before the
    // first click there is no first corner to draw from.
    if (!firstPlaced) return;
    secondPoint = point;
    ZrSpirit* spirit = workspace ? workspace->GetSpirit() : nullptr;
    if (spirit) {
        spirit->ClearGeo();
        // The first corner is repeated at the end, so that four consecutive pairs close the
        // rectangle.
        const AcGePoint2d corners[5] = {firstPoint, AcGePoint2d(firstPoint.x, secondPoint.y), secondPoint,
                                        AcGePoint2d(secondPoint.x, firstPoint.y), firstPoint};
        for (int i = 0; i < 4; ++i) spirit->AppendGeo(new ZrGeoSeg(corners[i], corners[i + 1], 0.0));
    }
    RedrawView(workspace, true);
}

void ZrRectSelectOperation::OnLButtonDown(AcGePoint2d point) {
    // The first click only stores a corner and asks for the second; the second click does the
    // selection. firstPlaced carries this state between the calls and is also what lets
    // OnMouseMove draw.
    if (!firstPlaced) {
        firstPoint = point;
        firstPlaced = true;
        platform::SendTo(displayWnd, platform::Message::Plain(zrmsg::kSecondCorner));
        return;
    }
    // The state and the rubber band are reset before the step is checked, so a click that finds no
    // step still ends the gesture.
    firstPlaced = false;
    ClearSelectionOverlay(workspace);
    if (!SelectionStep(workspace)) return;
    secondPoint = point;
    RectSelectVisitor visitor;
    visitor.selectRect = SpannedBox(firstPoint, secondPoint);
    // The vertical order of the clicks chooses the mode: a second corner at the same or a larger y
    // selects what the rectangle touches, a smaller y only what it encloses. It must be taken from
    // the raw points, since SpannedBox has already lost their order.
    visitor.touchMode = firstPoint.y <= secondPoint.y;
    std::vector<ZrEntity*> result;
    visitor.SetResult(&result);
    // One visitor and one result list serve all layers, so result keeps growing. Marking the
    // entities of earlier layers again changes nothing, because the flag is simply set to true.
    for (ZrLayerref* layer : workspace->GetSelectableLayers()) {
        layer->ClearGeoSelected();
        layer->EntitySearchDiy(visitor.selectRect, visitor);
        if (!workspace->IsShiftKeyDown()) layer->ClearEntitySelected();
        for (ZrEntity* e : result) e->SetSelected(true);
    }
    platform::SendTo(displayWnd, platform::Message::Plain(zrmsg::kClearStatus));
    workspace->WorldRedraw();
}

void ZrRectSelectOperation::OnRButtonDown(AcGePoint2d point) {
    // A right click abandons the rectangle without touching the selection.
    firstPlaced = false;
    secondPoint = point;
    ClearSelectionOverlay(workspace);
    RedrawView(workspace, true);
    platform::SendTo(displayWnd, platform::Message::Plain(zrmsg::kClearStatus));
}

void ZrZoomAreaOperation::OnLButtonDown(AcGePoint2d point) {
    if (!firstPlaced) {
        firstPoint = point;
        firstPlaced = true;
        platform::SendTo(displayWnd, platform::Message::Plain(zrmsg::kSecondCorner));
        return;
    }
    firstPlaced = false;
    ClearSelectionOverlay(workspace);
    // Zooming needs a job but no work step, so it does not go through SelectionStep.
    if (!workspace || !workspace->GetCurJob()) return;
    secondPoint = point;
    if (ZrContext* c = workspace->GetActiveContext()) {
        BoundBox box = SpannedBox(firstPoint, secondPoint);
        c->SetViewMatrix(box);
    }
    platform::SendTo(displayWnd, platform::Message::Plain(zrmsg::kClearStatus));
    workspace->WorldRedraw();
}

// ---- Net selection ----

void ZrNetSelectOperation::OnLButtonDown(AcGePoint2d point) {
    ZrStep* step = SelectionStep(workspace);
    if (!step) return;
    ZrLayerref* layer = nullptr;
    // Net selection works on the first work layer in the step's order and on no other.
    for (ZrLayerref* l : step->GetAllLayerref())
        if (l->IsWorkLayer()) {
            layer = l;
            break;
        }
    if (layer) {
        layer->ClearEntitySelected();
        // Net ids must be up to date before the click is looked up, because the selection compares
        // them. The first shape hit decides the net.
        layer->NetExtract(kNetGap);
        std::vector<ZrGeoShape*> hits;
        layer->PointSearchGeoShape(point, PickRadius(workspace), hits);
        // The 0 for a miss is never compared with a shape: each branch below handles empty hits
        // before using n.
        const int n = hits.empty() ? 0 : hits[0]->GetNetId();
        if (workspace->IsShiftKeyDown()) {
            if (!hits.empty())
                ForEachShape(layer, [&](ZrGeoShape* s) {
                    if (s->GetNetId() == n) s->SetSelected(true);
                });
        } else if (workspace->IsCtrlKeyDown()) {
            if (!hits.empty())
                ForEachShape(layer, [&](ZrGeoShape* s) {
                    if (s->GetNetId() == n) s->SetSelected(!s->IsSelected());
                });
        } else if (hits.empty()) {
            layer->ClearGeoSelected();
        } else {
            // Setting the flag from the comparison selects the net and deselects the other shapes
            // in one pass, so no clear is needed first.
            ForEachShape(layer, [&](ZrGeoShape* s) { s->SetSelected(s->GetNetId() == n); });
        }
    }
    workspace->WorldRedraw();
}

// ---- Board-net selection ----

void ZrBoardNetSelectOperation::OnLButtonDown(AcGePoint2d point) {
    ZrStep* step = SelectionStep(workspace);
    if (!step) return;
    step->ExtractBoardNet(kNetGap);
    const double r = PickRadius(workspace);
    const std::vector<ZrLayerref*> selectable = workspace->GetSelectableLayers();
    // Stays -1 when nothing is hit. Only selectable layers are searched for the click, and the
    // first one with a hit decides.
    int b = -1;
    std::vector<ZrGeoShape*> hits;
    for (ZrLayerref* layer : selectable) {
        layer->ClearEntitySelected();
        layer->PointSearchGeoShape(point, r, hits);
        if (!hits.empty()) {
            b = hits[0]->GetBoardNetId();
            break;
        }
    }
    // Id 0 means "in no board net": such a click selects only the shapes hit
    // there, and like any other click it replaces the selection of every
    // layer, the selectable ones included.
    for (ZrLayerref* layer : step->GetAllLayerref()) {
        const bool isSelectable = std::find(selectable.begin(), selectable.end(), layer) != selectable.end();
        if (b <= 0 || !isSelectable) layer->ClearGeoSelected();
        if (b == 0) continue;
        ForEachShape(layer, [&](ZrGeoShape* s) { s->SetSelected(s->GetBoardNetId() == b); });
    }
    // Runs after the loop, which has just cleared every layer and would otherwise wipe these marks
    // again.
    if (b == 0)
        for (ZrGeoShape* s : hits) s->SetSelected(true);
    workspace->WorldRedraw();
}

// ---- Inverse selection ----

void ZrInverseSelectOperation::OnClick() {
    if (!SelectionStep(workspace)) return;
    for (ZrLayerref* layer : workspace->GetSelectableLayers()) layer->EntityInverseSelect();
    // The redraw rebuilds the board picture in picture view (UpdateImage)
    // and otherwise updates and renders the layers.
    workspace->WorldRedraw();
}

void ZrWorkspace::SetInverseSelectOperation() {
    // Inversion needs no click position, so the operation lives only for this call and is never
    // left waiting for mouse input.
    ZrInverseSelectOperation op;
    op.SetWorkspace(this);
    op.OnClick();
    Invalidate(false);
}

// ---- Chain selection ----

void ZrPolylineSelectOperation::OnLButtonDown(AcGePoint2d point) {
    ZrStep* step = SelectionStep(workspace);
    if (!step) return;
    const double r = PickRadius(workspace);
    for (ZrLayerref* layer : step->GetAllLayerref()) {
        if (!layer->IsWorkLayer()) continue;
        layer->NetExtract(kNetGap);
        layer->ClearGeoSelected();
        std::vector<ZrGeoShape*> hits;
        layer->PointSearchGeoShape(point, r, hits);
        // Resets the searched marks after the point search, so that the chain search starts with
        // none set.
        layer->ClearGeoSearched();
        if (hits.empty()) {
            workspace->WorldRedraw();
            continue;
        }
        // A chain can only start from a segment or an arc. Other shapes under the cursor are
        // passed over, so a line end covered by a pad can still be picked.
        ZrGeoShape* stroke = nullptr;
        for (ZrGeoShape* s : hits) {
            const ZrGeo* g = s->GetGeoRef();
            if (g && (g->GetGeoType() == GEO_SEG || g->GetGeoType() == GEO_ARC)) {
                stroke = s;
                break;
            }
        }
        if (!stroke) {
            workspace->WorldRedraw();
            return;
        }
        AdjoinGeoshapeSearch chain;
        chain.layer = layer;
        chain.startShape = stroke;
        chain.Search();
        // Only what the search collected in foundShapes is selected. The layer's earlier shape
        // selection was cleared above, so a click replaces the chain rather than adding to it.
        for (ZrGeoShape* s : chain.foundShapes) s->SetSelected(true);
        workspace->WorldRedraw();
    }
}
