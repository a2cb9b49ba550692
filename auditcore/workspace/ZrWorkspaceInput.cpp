// Input routing of the board window: events, keys, wheel, buttons and the
// double-click highlight.
#include <cstdarg>
#include <cstdio>

#include "auditcore/outline/RoutLoop.h"
#include "auditcore/workspace/ZrMessages.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrSpirit.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolObRound.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "boardkit/model/ZrText.h"
#include "platform/MessageTarget.h"

namespace {

// Routes window events to the current operation, the view and the spirits. MsgWndProc takes sizes,
// paints, keys, plain moves and the wheel, while the MyMsg and MyProcMsg handlers are entered
// directly for buttons and drags. These entries try an InputScope and give up when it is refused,
// so input does not touch a job that is being written. Points arrive in window pixels; ToBoard
// turns them into board coordinates, and moves and left clicks are also snapped when snapping is
// on. lastX, lastY and lastKey link one event to the next, for drag distances, keyboard zoom and
// two-key commands.
ZrPixelPoint Pixel(platform::Point p) {
    ZrPixelPoint q;
    q.x = p.x;
    q.y = p.y;
    return q;
}

// Pass wide strings with %ls, which means wchar_t text on each platform, unlike %s. The result is
// copied into a string before the local buffer goes away.
std::wstring Format(const wchar_t* format, ...) {
    wchar_t buffer[512];
    va_list args;
    va_start(args, format);
    std::vswprintf(buffer, 512, format, args);
    va_end(args);
    return buffer;
}

// Accepts a null step, so WorkStep() can be passed in directly. If several layers are work layers,
// the first in step order wins.
ZrLayerref* FirstWorkLayer(ZrStep* step) {
    if (!step) return nullptr;
    for (ZrLayerref* l : step->GetAllLayerref())
        if (l->IsWorkLayer()) return l;
    return nullptr;
}

}  // namespace

// ---- Window events ----

bool ZrWorkspace::MsgWndProc(const platform::ViewEvent& event) {
    // Answered before the scope is tried: it touches no job data and must work during an import
    // too. True says the background needs no erasing, since the context draws the whole frame.
    if (event.type == platform::ViewEvent::Type::EraseBackground) return true;
    InputScope scope(this, InputScope::Entry::Try);
    if (!scope) {
        // The job is being written: only show the last frame again.
        if (event.type == platform::ViewEvent::Type::Paint) {
            if (context) {
                context->SetCurrentDc();
                context->ShowScreen();
                context->SwapBuffer();
            }
            // The area is marked valid even without drawing; otherwise the window would keep
            // asking for the same paint.
            if (clientWnd) clientWnd->validate();
        }
        return false;
    }
    switch (event.type) {
        case platform::ViewEvent::Type::Size:
            if (!banMsg) ProcMsgSize(event.width, event.height);
            break;
        case platform::ViewEvent::Type::Paint:
            // Painting is the one event here that banMsg does not stop, so the window stays
            // visible while input is banned.
            ProcMsgPaint();
            break;
        case platform::ViewEvent::Type::KeyDown:
            if (!banMsg) ProcMsgKeyDown(event.key);
            break;
        case platform::ViewEvent::Type::MouseMove:
            // During a pan or zoom drag, moves are left to MyProcMsgMouseMove, so the same move is
            // not handled twice.
            if (!banMsg && !isPan && !isZoom) ProcMsgMouseMove(platform::Point{event.x, event.y});
            break;
        case platform::ViewEvent::Type::MouseWheel:
            if (!banMsg) ProcMsgMouseWheel(event);
            break;
        default:
            break;
    }
    return false;
}

bool ZrWorkspace::ProcMsgSize(int width, int height) {
    // The view is created on the first size event, when the window has dimensions to give it.
    if (!context) CreateView();
    context->ReSize(width, height);
    WorldRedraw();
    return true;
}

bool ZrWorkspace::ProcMsgPaint() {
    if (context) {
        ReDraw();
        context->SwapBuffer();
    }
    // Done even without a context, so a window that has no view yet does not repeat its paint
    // request.
    if (clientWnd) clientWnd->validate();
    return true;
}

void ZrWorkspace::CursorFollow(platform::Point p) {
    if (!mouseSpirit) return;
    mouseSpirit->SetOldPosition(Pixel(p));
    mouseSpirit->OnMouseMove(Pixel(p));
    Invalidate(false);
}

bool ZrWorkspace::ProcMsgMouseMove(platform::Point p) {
    if (!m_isActive) return false;
    // The cursor spirit follows the raw pixel position, while the operation gets the snapped board
    // point.
    CursorFollow(p);
    if (operation) {
        AcGePoint2d b = ToBoard(p);
        if (snap.snapType != SNAP_OFF) b = SnapPoint(b);
        operation->OnMouseMove(b);
    }
    // Kept for later events: keys zoom around this point, and a drag is measured from it.
    lastX = p.x;
    lastY = p.y;
    return true;
}

bool ZrWorkspace::ProcMsgMouseWheel(const platform::ViewEvent& e) {
    if (!m_isActive) return false;
    const int delta = e.wheelDelta;
    if (IsCtrlKeyDown() || isMouseMode) {
        // Wheel up uses the factor 0.9 and wheel down 1.1, around the pointer. The plus and minus
        // keys follow the same direction with 0.5 and 2.0.
        Zoom(platform::Point{e.x, e.y}, delta > 0 ? 0.9 : 1.1);
        if (mouseSpirit) mouseSpirit->OnMouseMove(Pixel(platform::Point{e.x, e.y}));
        Invalidate(false);
        return true;
    }
    if (!context) return true;
    // A notch moves a tenth of the window less 10 pixels: a height of 800 gives 80 - 10 = 70.
    // Shift turns this into a sideways move based on the width.
    const int w = context->GetWindowWidth(), h = context->GetWindowHeight();
    if (!IsShiftKeyDown())
        context->Panning(0, delta > 0 ? h / 10 - 10 : 10 - h / 10);
    else
        context->Panning(delta > 0 ? 10 - w / 10 : w / 10 - 10, 0);
    ViewRedraw();
    return true;
}

// ---- Keys ----

bool ZrWorkspace::ProcMsgKeyDown(int key) {
    if (!context) return false;
    // While an image is shown, keys that act on the job's entities are ignored, but zooming and
    // panning still work.
    const bool picture = context->GetShowImage();
    const bool shift = IsShiftKeyDown();
    const int w = context->GetWindowWidth(), h = context->GetWindowHeight();
    switch (key) {
        case platform::vk::kEnter:
        case platform::vk::kSpace:
            if (!picture && operation) operation->OnSpaceDown();
            break;
        case platform::vk::kShift:
            // The cast is valid only because the operation type is tested first.
            if (!picture && GetOperationType() == OPERATION_ADD_SEG)
                static_cast<ZrAddSegOperation*>(operation)->SwitchMode();
            break;
        case platform::vk::kEscape: {
            // The operation is replaced first, then the selection it may have left is cleared, so
            // Escape returns to plain selecting with nothing marked.
            SetSingleSelectOperation();
            if (ZrStep* step = WorkStep()) {
                step->ClearEntitySelected();
                step->ClearGeoShapeSelected();
                if (selectionSpirit) selectionSpirit->ClearGeo();
                for (const auto& s : sharedSpirits) s->ClearGeo();
                if (measureSpirit) measureSpirit->GetLabel()->SetText(std::string());
                WorldRedraw();
                Send(zrmsg::kOperationReplaced);
                Send(zrmsg::kOperationAttached);
                Send(zrmsg::kLayersChanged);
            }
            break;
        }
        case platform::vk::kPageUp:
        case platform::vk::kAdd:
            // With Shift these keys change the snap cursor's size instead of the zoom.
            if (shift)
                WheelMouseCursor(true);
            else
                Zoom(platform::Point{lastX, lastY}, 0.5);
            break;
        case platform::vk::kPageDown:
        case platform::vk::kSubtract:
            if (shift)
                WheelMouseCursor(false);
            else
                Zoom(platform::Point{lastX, lastY}, 2.0);
            break;
        case platform::vk::kLeft:
            // With Shift the view moves a full window less 10 pixels, so a narrow strip stays
            // visible for orientation: 790 for a width of 800, against 70 without it.
            context->Panning(shift ? 10 - w : 10 - w / 10, 0);
            ViewRedraw();
            break;
        case platform::vk::kUp:
            context->Panning(0, shift ? h - 10 : h / 10 - 10);
            ViewRedraw();
            break;
        case platform::vk::kRight:
            context->Panning(shift ? w - 10 : w / 10 - 10, 0);
            ViewRedraw();
            break;
        case platform::vk::kDown:
            context->Panning(0, shift ? 10 - h : 10 - h / 10);
            ViewRedraw();
            break;
        case 'T':
            if (!picture) CycleRoutLoops();
            break;
        case 'X':
            // Leaves before KeyPress, so this key is not remembered as the first half of a two-key
            // command.
            return false;
        case 'Z':
            // Redo has to be tested first, as Ctrl+Shift+Z also meets the condition for undo.
            if (IsCtrlKeyDown() && shift)
                undoStack->redo();
            else if (IsCtrlKeyDown())
                undoStack->undo();
            break;
        case platform::vk::kOpenBracket:
        case platform::vk::kCloseBracket: {
            ZrStep* step = WorkStep();
            // The brackets work only while nets are being selected and a work layer exists.
            if (step && GetOperationType() == OPERATION_BOARD_NET_SELECT && FirstWorkLayer(step)) {
                double rate = step->GetColorRate() + (key == platform::vk::kOpenBracket ? 0.2 : -0.2);
                // Kept within 0 to 1: 0.9 + 0.2 is cut to 1, and 0.1 - 0.2 is raised to 0.
                rate = rate < 0 ? 0 : rate > 1 ? 1 : rate;
                step->SetColorRate(rate);
                WorldRedraw();
            }
            break;
        }
        default:
            break;
    }
    // Keys handled above also come here, because KeyPress has to note each one as the last key.
    KeyPress(static_cast<unsigned>(key));
    return true;
}

// Moves each selected surface of the first work layer on to its next loop kind: Groove,
// ConnectTab, BoardRegion and back to Groove. The colour is set in the same step so that the
// picture agrees with the attribute.
void ZrWorkspace::CycleRoutLoops() {
    ZrLayerref* layer = FirstWorkLayer(WorkStep());
    if (!layer) return;
    for (ZrEntity* e : layer->GetAllEntity()) {
        // Type 3 is a surface; DoubleClickHighlight casts on the same number.
        if (e->GetEntityType() != 3 || !e->IsSelected()) continue;
        Attribute* table = e->GetObjectAttribute();
        _variant_t value;
        // Surfaces that carry no loop pointer in their attribute table are skipped.
        if (!table || !table->GetValue("ptr_routLoop", value)) continue;
        auto* loop = value.GetPointerAs<RoutLoop>();
        if (!loop) continue;
        switch (loop->attribute) {
            // The attribute is changed in the RoutLoop object itself, reached through the stored
            // pointer, so other holders of that loop see the new kind.
            case Groove:
                loop->attribute = ConnectTab;
                e->SetEntColor(0x6B0000);
                break;
            case ConnectTab:
                loop->attribute = BoardRegion;
                e->SetEntColor(0x007F00);
                break;
            case BoardRegion:
                loop->attribute = Groove;
                e->SetEntColor(0x6B6B6B);
                break;
            default:
                break;
        }
    }
    WorldRedraw();
}

// Handles commands made of two keys, by comparing the new key with lastKey: S then C snaps to
// centres, S then M to midpoints, D then R starts adding segments. Another key in between breaks
// the pair.
void ZrWorkspace::KeyPress(unsigned key) {
    const bool picture = context && context->GetShowImage();
    switch (key) {
        case 'C':
        case 'M':
            if (lastKey == 'S') {
                snap.snapType = key == 'C' ? SNAP_CENTER : SNAP_MIDPOINT;
                // The cursor has to show its snap box as soon as a snap type is chosen.
                if (mouseSpirit) mouseSpirit->SetSelectEntity(true);
                ReDraw();
            }
            break;
        case 'R':
            if (picture) break;
            // This one is a chord: A must still be held down when R arrives, whatever the last key
            // was.
            if (KeyHeld('A')) {
                ZrStep* step = WorkStep();
                if (!step) return;
                step->SetAllAffectOn();
                Send(zrmsg::kLayersChanged);
            }
            if (lastKey == 'D') SetAddSegOperation();
            break;
        default:
            break;
    }
    // Set after the switch, because the cases above still need the previous key.
    lastKey = key;
}

void ZrWorkspace::WheelMouseCursor(bool grow) {
    if (snap.snapType == SNAP_OFF || !mouseSpirit) return;
    // The size moves by one and stays within 4 to 10: growing from 10 gives 10, shrinking from 4
    // gives 4.
    snapSize = grow ? (snapSize < 10 ? snapSize + 1 : 10) : (snapSize > 4 ? snapSize - 1 : 4);
    mouseSpirit->SetSelectWidth(snapSize);
    // The position is sent again so that the spirit takes up the new width where the pointer
    // already is.
    mouseSpirit->OnMouseMove(Pixel(platform::Point{lastX, lastY}));
    ReDraw();
    Invalidate(true);
}

// ---- Buttons ----

void ZrWorkspace::MyMsgLButtonDown(platform::Point point) {
    InputScope scope(this, InputScope::Entry::Try);
    if (!scope) return;
    if (operation) {
        AcGePoint2d b = ToBoard(point);
        if (snap.snapType != SNAP_OFF) b = SnapPoint(b);
        operation->OnLButtonDown(b);
    }
    // Sent whether or not an operation took the click, so listeners must cope with an unchanged
    // selection.
    Send(zrmsg::kSelectionChanged);
}

void ZrWorkspace::MyMsgLButtonDbClick(platform::Point point) {
    InputScope scope(this, InputScope::Entry::Try);
    if (!scope) return;
    const AcGePoint2d b = ToBoard(point);
    // Without an operation, or when the operation asks for it, the built-in highlight runs;
    // otherwise the operation handles the double click. The point is not snapped in either case.
    if (!operation || operation->getIsDoubleClickHighlight())
        DoubleClickHighlight(b);
    else
        operation->OnDoubleButtonDown(b);
}

void ZrWorkspace::MyProcMsgRButtonDown(platform::Point point) {
    InputScope scope(this, InputScope::Entry::Try);
    if (!scope || banMsg) return;
    // The first step of a following drag is measured from this press point.
    lastX = point.x;
    lastY = point.y;
    if (clientWnd) clientWnd->setCursor(platform::CursorShape::SizeAll);
}

void ZrWorkspace::MyProcMsgRButtonUp(platform::Point) {
    InputScope scope(this, InputScope::Entry::Try);
    if (!scope || banMsg) return;
    isPan = false;
    if (clientWnd) clientWnd->setCursor(platform::CursorShape::Arrow);
}

void ZrWorkspace::MyProcMsgMouseMove(platform::Point p) {
    InputScope scope(this, InputScope::Entry::Try);
    if (!scope) return;
    CursorFollow(p);
    if (operation) {
        AcGePoint2d b = ToBoard(p);
        if (snap.snapType != SNAP_OFF) b = SnapPoint(b);
        operation->OnMouseMove(b);
    }
    if (isPan && context) {
        if (clientWnd) clientWnd->setCursor(platform::CursorShape::SizeAll);
        // The two axes have opposite signs, as window y grows downwards: a move from (100, 100) to
        // (110, 95) pans by (-10, -5). lastX and lastY still hold the previous point here.
        context->Panning(lastX - p.x, p.y - lastY);
        ViewRedraw();
    }
    if (isZoom) {
        const platform::Point back{cursorScreenX, cursorScreenY};
        // The pointer is put back after each step, and the move this causes arrives at the anchor
        // height. Ignoring that height stops a zoom from triggering itself.
        if (p.y != zoomAnchorY) {
            // Each event zooms one fixed step, 1.1 downwards or 0.9 upwards, however far the
            // pointer moved, and always around the press point.
            Zoom(platform::Point{zoomAnchorX, zoomAnchorY}, p.y - zoomAnchorY > 0 ? 1.1 : 0.9);
            if (mouseSpirit) mouseSpirit->OnMouseMove(Pixel(p));
            if (clientWnd) clientWnd->setCursorScreenPos(back);
            Invalidate(false);
        } else if (clientWnd) {
            // A purely sideways move does not zoom, but the pointer still goes back to its place.
            clientWnd->setCursorScreenPos(back);
        }
    }
    // Updated last, since the pan above needs the old values.
    lastX = p.x;
    lastY = p.y;
}

void ZrWorkspace::MyProcMsgMButtonDown(platform::Point point) {
    InputScope scope(this, InputScope::Entry::Try);
    if (!scope) return;
    if (operation) operation->onMiddleButton(ToBoard(point));
    lastX = point.x;
    lastY = point.y;
    // In mouse mode the wheel already zooms without Ctrl, so the middle button starts no zoom
    // drag.
    if (!isMouseMode) isZoom = true;
    // The anchor is in window pixels and serves as the zoom centre; cursorScreenX and
    // cursorScreenY below hold the same spot in screen coordinates, for putting the pointer back.
    zoomAnchorX = point.x;
    zoomAnchorY = point.y;
    if (pointSpirit) {
        pointSpirit->SetWindowPosition(Pixel(point));
        pointSpirit->SetShowed(true);
    }
    if (clientWnd) {
        // The pointer is hidden during the drag, with pointSpirit marking the spot;
        // MyProcMsgMButtonUp must show it again.
        clientWnd->showCursor(false);
        const platform::Point screen = clientWnd->cursorScreenPos();
        cursorScreenX = screen.x;
        cursorScreenY = screen.y;
    }
    WorldRedraw();
}

void ZrWorkspace::MyProcMsgMButtonUp(platform::Point) {
    InputScope scope(this, InputScope::Entry::Try);
    if (!scope) return;
    isZoom = false;
    if (clientWnd) {
        // The pointer is moved back before it is shown, so it reappears where the button was
        // pressed.
        clientWnd->setCursorScreenPos(platform::Point{cursorScreenX, cursorScreenY});
        clientWnd->showCursor(true);
    }
    if (pointSpirit) pointSpirit->SetShowed(false);
    WorldRedraw();
}

// ---- Double-click highlight ----

void ZrWorkspace::DoubleClickHighlight(AcGePoint2d p) {
    ZrLayerref* layer = FirstWorkLayer(WorkStep());
    if (!layer || !context) return;
    std::vector<ZrEntity*> found;
    // The search radius is four pixels in board units, so the click tolerance looks the same at
    // any zoom: 0.01 per pixel gives 0.04.
    layer->PointSearchEntity(p, 4 * context->GetPixelWidth(), found);
    if (found.empty()) return;
    ZrEntity* hit = found.front();

    std::wstring attr;
    if (Attribute* table = hit->GetObjectAttribute()) attr = ZrStringToWString(table->GetAttriDescribe());
    const int drill = hit->GetDrillAttribute();
    // Drill values outside 0 to 3 add nothing to the text.
    if (drill >= 0 && drill <= 3) {
        if (!attr.empty()) attr += L",";
        attr += Format(L"drill=%d", drill);
    }
    // With a description "a" and drill value 1 the result is "(a,drill=1)". When both are missing
    // it stays empty, without brackets.
    if (!attr.empty()) attr = L"(" + attr + L")";

    // Cleared after something was hit: a double click on empty board keeps the present selection.
    layer->ClearEntitySelected();
    const int type = hit->GetEntityType();
    if (type == 3) {
        auto* surface = static_cast<ZrSurface*>(hit);
        // Selects all surfaces that CheckSameSurface finds equal to the hit one. The test for the
        // hit itself comes first, so it is selected whatever the comparison says.
        for (ZrEntity* e : layer->GetAllEntity())
            if (e->GetEntityType() == 3 && (e == hit || surface->CheckSameSurface(static_cast<ZrSurface*>(e))))
                e->SetSelected(true);
        layer->setIsSelect(true);
        WorldRedraw();
        Send(zrmsg::kSelectionChanged);
        return;
    }
    // Only types 0, 1 and 2 are asked for a symbol. An entity without one is selected alone and
    // gets no status text.
    ZrSymbol* symbol = (type <= 2) ? hit->GetSymbol() : nullptr;
    if (!symbol) {
        hit->SetSelected(true);
        layer->setIsSelect(true);
        return;
    }
    const bool mm = curUnitMode != ZR_UNIT_INCH;
    // Sizes are held in mm; inch mode shows them in mil, so 0.254 becomes 0.254 * 1000 / 25.4 =
    // 10.
    const double size = mm ? 1.0 : 1000.0 / 25.4;
    const wchar_t* unit = mm ? L"mm" : L"mil";
    const BoundBox sb = symbol->GetBoundBox();
    const int id = hit->GetObjectId();
    std::wstring text;
    if (type == 0) {
        auto* seg = static_cast<ZrSeg*>(hit);
        const double dx = seg->GetEndPoint().x - seg->GetStartPoint().x;
        const double dy = seg->GetEndPoint().y - seg->GetStartPoint().y;
        const double width = (dx >= 1e-8 && dy < 1e-8) ? sb.maxy - sb.miny : sb.maxx - sb.minx;
        text = Format(L"#%d, seg%ls, r%g%ls", id, attr.c_str(), width * size, unit);
    } else if (type == 1) {
        text = Format(L"#%d, arc, r%g%ls", id, (sb.maxx - sb.minx) * size, unit);
    } else {
        // The order must match the drill values 0 to 3, which index this array once the range has
        // been checked.
        const wchar_t* drillText[] = {L" ,drl type:pth", L" ,drl type:npt", L" ,drl type:via", L" ,drl type:unknown"};
        const AcGePoint2d c = hit->GetCenterPoint();
        // Positions are shown in inches, not mil, in inch mode: 25.4 becomes 1. They therefore
        // need their own factor.
        const double centre = mm ? 1.0 : 1.0 / 25.4;
        std::wstring symbolText;
        switch (symbol->GetSymbolType()) {
            case SYMBOL_CIRCLE:
                // The symbol stores a radius and the text gives a diameter: 0.5 is shown as d1mm.
                symbolText = Format(L"d%g%ls", 2 * static_cast<ZrSymbolCircle*>(symbol)->GetRadius() * size, unit);
                break;
            case SYMBOL_RECT: {
                auto* r = static_cast<ZrSymbolRect*>(symbol);
                symbolText = Format(L"%ls(%gx%g)%ls", r->GetName(), r->GetWidth() * size, r->GetHeight() * size, unit);
                break;
            }
            case SYMBOL_OBROUND: {
                auto* r = static_cast<ZrSymbolObRound*>(symbol);
                symbolText = Format(L"%ls(%gx%g)%ls", r->GetName(), r->GetWidth() * size, r->GetHeight() * size, unit);
                break;
            }
            default:
                symbolText = symbol->GetName();
                break;
        }
        // The size at the end of the text comes from the placed pad's own box, not from the
        // symbol's.
        const BoundBox pb = hit->GetBoundBox();
        text = Format(L"#%d, pad%ls, cp(%g, %g), %ls, size:(%gX%g%ls)", id,
                      (drill >= 0 && drill <= 3) ? drillText[drill] : L"", c.x * centre, c.y * centre,
                      symbolText.c_str(), (pb.maxx - pb.minx) * size, (pb.maxy - pb.miny) * size, unit);
    }
    for (ZrEntity* e : layer->GetAllEntity())
        if (e->GetSymbol() == symbol) e->SetSelected(true);
    layer->setIsSelect(true);
    WorldRedraw();
    platform::SendTo(msgWnd, platform::Message::Text(zrmsg::kStatusText, text));
    Send(zrmsg::kSelectionChanged);
}
