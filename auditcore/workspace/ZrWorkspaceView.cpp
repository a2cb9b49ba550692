// The board window: drawing context and overlays, redraws, view control,
// snapping and input routing.
#include <time.h>

#include <cmath>
#include <cstdio>

#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/outline/RoutLoop.h"
#include "auditcore/workspace/ZrMessages.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerPictures.h"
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
#include "platform/MessageTarget.h"

namespace {

// Taking the pointer by reference lets the member itself be set to null, so a second call on the
// same overlay does nothing. CreateView and DestroyView both rely on that, in whatever state the
// overlays are.
template <class T>
void ReleaseOverlay(T*& overlay) {
    if (overlay) overlay->Release();
    overlay = nullptr;
}

}  // namespace

// ---- Overlays and the drawing context ----

void ZrWorkspace::DestroyView() {
    // The raw list holds one reference for each entry and gives it up here, while the shared list
    // only drops its shared pointers.
    for (ZrSpirit* s : spirits) s->Release();
    spirits.clear();
    sharedSpirits.clear();
    ReleaseOverlay(selectionSpirit);
    ReleaseOverlay(originSpirit);
    ReleaseOverlay(pointSpirit);
    ReleaseOverlay(mouseSpirit);
    ReleaseOverlay(measureSpirit);
    // The overlays were created with this context, so it is released after them.
    if (context) context->Release();
    context = nullptr;
}

void ZrWorkspace::CreateView() {
    context = ZrContext::Create();
    // Without a client window the context is initialised with a null surface.
    context->Init(clientWnd ? clientWnd->Surface() : nullptr);
    context->SetCurrentDc();
    ReleaseOverlay(selectionSpirit);
    selectionSpirit = ZrSpirit::Create(context);
    ReleaseOverlay(originSpirit);
    originSpirit = ZrSpiritOrigin::Create(context);
    ReleaseOverlay(pointSpirit);
    pointSpirit = ZrSpiritPoint::Create(context);
    ReleaseOverlay(mouseSpirit);
    mouseSpirit = ZrSpiritMouse::Create(context);
    // The pointer overlay gets the same snapSize from which SnapPoint derives its search radius,
    // so the two agree when the view is created.
    mouseSpirit->SetSelectWidth(snapSize);
    ReleaseOverlay(measureSpirit);
    measureSpirit = ZrSpiritMeasure::Create(context);
}

// DestroyView releases whatever is still in this list, so the caller hands over a reference with
// the pointer.
void ZrWorkspace::PushBackSpirit(ZrSpirit* spirit) {
    spirits.push_back(spirit);
}

// Takes out the first match without releasing it, so the reference goes back to the caller. A
// spirit pushed twice stays in the list once.
void ZrWorkspace::RemoveSpirit(ZrSpirit* spirit) {
    for (auto it = spirits.begin(); it != spirits.end(); ++it)
        if (*it == spirit) {
            // The erase invalidates the iterator, so the loop has to be left at once.
            spirits.erase(it);
            return;
        }
}

void ZrWorkspace::PushBackSpiritPtr(std::shared_ptr<ZrSpirit> spirit) {
    sharedSpirits.push_back(std::move(spirit));
}

// Empties the shared list only; spirits added through PushBackSpirit stay until RemoveSpirit or
// DestroyView.
void ZrWorkspace::ClearAllSpirit() {
    sharedSpirits.clear();
}

void ZrWorkspace::AttachClientWindow(platform::ViewHost* host) {
    clientWnd = host;
}

void ZrWorkspace::Invalidate(bool erase) {
    if (clientWnd) clientWnd->invalidate(erase);
}

// Without a context there is no view to convert by, and the window coordinates come back
// unchanged.
AcGePoint2d ZrWorkspace::ToBoard(platform::Point p) const {
    if (!context) return AcGePoint2d(p.x, p.y);
    return context->Window2View(AcGePoint2d(p.x, p.y));
}

// ---- Redraws ----

bool ZrWorkspace::DeferRedraw(Redraw kind) {
    // Raises the pending redraw to k and never lowers it, so the numeric order of the Redraw
    // values decides which of several requests survives. A failed exchange reloads old, and the
    // loop ends once k is stored or another thread has stored at least as much.
    const auto keep = [this](Redraw k) {
        int old = m_pendingRedraw.load();
        while (static_cast<int>(k) > old && !m_pendingRedraw.compare_exchange_weak(old, static_cast<int>(k))) {
        }
    };
    // A result of true tells the caller to stop, because the redraw is kept for later or posted;
    // false means it must draw now, on this thread.
    if (IsImporting()) {
        keep(kind);
        return true;
    }
    if (!clientWnd || clientWnd->isGuiThread()) return false;
    // The posted call can run after the workspace is gone, so the weak pointer is tested before
    // anything is reached through this.
    std::weak_ptr<int> alive = m_alive;
    clientWnd->postToGui([this, alive, kind, keep] {
        if (alive.expired()) return;
        // An import that began since waits for its end.
        InputScope scope(this, InputScope::Entry::Try);
        if (!scope) {
            keep(kind);
            return;
        }
        // RunRedraw enters through the public methods, which ask DeferRedraw again, this time on
        // the window's own thread.
        RunRedraw(kind);
    });
    return true;
}

void ZrWorkspace::RunRedraw(Redraw kind) {
    switch (kind) {
        case Redraw::Home:
            ZoomHome();
            break;
        case Redraw::World:
            WorldRedraw();
            break;
        case Redraw::Paint:
            ReDraw();
            break;
    }
}

void ZrWorkspace::WorldRedraw() {
    if (DeferRedraw(Redraw::World)) return;
    WorldRedrawNow();
}

void ZrWorkspace::WorldRedrawNow() {
    // A step still drawn in slices is overtaken by this one.
    ++m_drawGeneration;
    m_drawing = false;
    ZrStep* step = WorkStep();
    if (step && context) {
        context->SetCurrentDc();
        if (context->GetShowImage()) {
            UpdateImage();
            step->Render(context);
        } else {
            // The layers are brought up to date and the kept pictures dropped before rendering, so
            // that nothing drawn from older layer data is shown.
            for (ZrLayerref* l : step->GetAllLayerref()) l->Update();
            Pictures().Invalidate();
            // No budget is passed, so this draws in one go. If the pictures cannot be rendered,
            // the step draws itself directly.
            if (!Pictures().Render(step, context)) step->Render(context);
        }
    }
    Invalidate(false);
}

namespace {

// How long the first slice of a view step may draw before a coarse picture
// is shown instead (short: showing a frame takes some 40 ms of a software
// renderer, and the first picture of a step is due within 50 ms), and how
// long each later slice may draw before the window's events are served: CPU
// time of the drawing thread, so that a busy machine does not cut a small
// board's picture into slices, or four times that in wall time, for a
// renderer that draws on threads of its own.
constexpr double kFirstSliceSeconds = 0.008;
constexpr double kSliceSeconds = 0.012;
constexpr double kWallPerCpu = 4.0;

double Seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// True once the thread has drawn for the seconds from now on.
ZrLayerPictures::Enough Budget(double seconds) {
    // Both ends are fixed when Budget is called, so it belongs right before the rendering it
    // limits. With 0.008 seconds the drawing stops after 8 ms of CPU time or 32 ms of wall time,
    // whichever comes first. The CPU clock is that of the calling thread, so the check has to run
    // on the thread that made it.
    const double cpuEnd = Seconds(CLOCK_THREAD_CPUTIME_ID) + seconds;
    const double wallEnd = Seconds(CLOCK_MONOTONIC) + kWallPerCpu * seconds;
    return [cpuEnd, wallEnd] {
        return Seconds(CLOCK_THREAD_CPUTIME_ID) >= cpuEnd || Seconds(CLOCK_MONOTONIC) >= wallEnd;
    };
}

// A changed layer makes the kept pictures stale, so the sliced drawing gives way to a full redraw.
bool AnyLayerChanged(ZrStep* step) {
    for (ZrLayerref* l : step->GetAllLayerref())
        if (l->IsDirty()) return true;
    return false;
}

}  // namespace

ZrLayerPictures& ZrWorkspace::Pictures() {
    if (!m_pictures) m_pictures = std::make_shared<ZrLayerPictures>();
    return *m_pictures;
}

void ZrWorkspace::ViewRedraw() {
    // The sliced path needs the window's thread, a step, a context, the layer view and unchanged
    // layers. Everything else goes to WorldRedraw, which also defers the work during an import or
    // from another thread.
    ZrStep* step = WorkStep();
    if (IsImporting() || !clientWnd || !clientWnd->isGuiThread() || !step || !context || context->GetShowImage() ||
        AnyLayerChanged(step))
        return WorldRedraw();
    // Raising the generation makes slices already posted for an earlier view do nothing when they
    // run.
    const int generation = ++m_drawGeneration;
    // A picture drawn anew that took longer than the first slice last time
    // starts with the coarse one at once, rather than after a slice that
    // cannot finish it.
    ZrLayerPictures& pictures = Pictures();
    // The order of the conditions matters, since ShowCoarse draws and must run only when the first
    // two hold. If it returns false, the normal first slice is tried instead.
    const bool coarseFirst =
        pictures.DrawsAnew(context) && pictures.LastAnewSeconds() > kFirstSliceSeconds && pictures.ShowCoarse(context);
    if (!coarseFirst && pictures.Render(step, context, Budget(kFirstSliceSeconds))) {
        m_drawing = false;
        Invalidate(false);
        return;
    }
    // The first slice ran out of time, so the coarse picture stands in until the later slices
    // finish.
    if (!coarseFirst) pictures.ShowCoarse(context);
    m_drawing = true;
    // The coarse picture's paint is asked for before the next slice, so
    // that the window shows it first.
    Invalidate(false);
    PostDrawSlice(generation);
}

void ZrWorkspace::PostDrawSlice(int generation) {
    std::weak_ptr<int> alive = m_alive;
    clientWnd->postToGui([this, alive, generation] {
        // The alive test comes first, because reading m_drawGeneration already needs the workspace
        // to exist.
        if (!alive.expired() && generation == m_drawGeneration) DrawSlice(generation);
    });
}

// Draws one slice and posts the next, so the window's events are served in between. The chain ends
// when the picture is complete, a newer redraw raises the generation, or the checks below fail.
void ZrWorkspace::DrawSlice(int generation) {
    ZrStep* step = WorkStep();
    if (IsImporting() || !clientWnd || !step || !context || context->GetShowImage()) {
        // What comes next (the end of the import, a new job) redraws.
        m_drawing = false;
        return;
    }
    // This is already the window's thread and no import is running, so the deferring wrapper is
    // skipped. The full redraw raises the generation and ends this chain.
    if (AnyLayerChanged(step)) return WorldRedrawNow();
    if (Pictures().Render(step, context, Budget(kSliceSeconds))) {
        m_drawing = false;
        Invalidate(false);
        return;
    }
    PostDrawSlice(generation);
}

void ZrWorkspace::ReDraw() {
    if (DeferRedraw(Redraw::Paint)) return;
    ReDrawNow();
}

// Shows the finished picture and draws the overlays after it, the shared ones last. The step is
// not rendered here, so changes to layers or view need WorldRedraw or ViewRedraw first.
void ZrWorkspace::ReDrawNow() {
    if (!context) return;
    context->SetCurrentDc();
    context->ShowScreen();
    context->LoadViewMatrix();
    if (originSpirit) {
        originSpirit->Update();
        originSpirit->Draw();
    }
    if (mouseSpirit) mouseSpirit->Draw();
    if (selectionSpirit) selectionSpirit->Draw();
    if (pointSpirit) {
        pointSpirit->Update();
        pointSpirit->Draw();
    }
    if (measureSpirit) {
        measureSpirit->Update();
        measureSpirit->Draw();
    }
    for (const auto& s : sharedSpirits) s->Draw();
}

void ZrWorkspace::ViewPortRedraw() {
    Invalidate(true);
}

void ZrWorkspace::SwitchNegViewState() {
    if (!context) return;
    context->SetNegViewState(!context->GetNegViewState());
    WorldRedraw();
}

void ZrWorkspace::SetCurrentDC() {
    if (!context) return;
    context->SetCurrentDc();
    m_isActive = true;
    m_isActiveWindow = true;
}

void ZrWorkspace::switchAlignmentline() {
    if (!mouseSpirit) return;
    mouseSpirit->SwitchSpiritType();
    Invalidate(true);
}

void ZrWorkspace::Switchgrablayer() {
    ZrStep* step = WorkStep();
    if (!step) return;
    step->SwitchSnapLayer();
    Send(zrmsg::kLayersChanged);
}

void ZrWorkspace::Switchworklayers() {
    ZrStep* step = WorkStep();
    if (!step) return;
    step->SwitchWorkLayer();
    Send(zrmsg::kLayersChanged);
}

// ---- View control ----

void ZrWorkspace::Zoom(platform::Point point, double factor) {
    if (!context) return;
    if (context->GetShowImage() && !imageZoomable) return;
    const double pw = context->GetPixelWidth();
    // A factor below 1 shrinks the board width of a pixel, a factor above 1 enlarges it. The width
    // is tested before the zoom, so one step may still pass a limit; the next one in that
    // direction is refused.
    if (factor < 1 && pw < 0.0001) return;
    if (factor > 1 && pw > 2.0) return;
    const AcGePoint2d w(point.x, point.y);
    const AcGePoint2d b = context->Window2View(w);
    const BoundBox view = context->GetViewMatrix();
    // A pointer outside the visible board area leaves the view as it is.
    if (b.x < view.minx || b.x > view.maxx || b.y < view.miny || b.y > view.maxy) return;
    context->ZoomViewMatrix(w, factor);
    ViewRedraw();
}

void ZrWorkspace::ZoomHome() {
    if (DeferRedraw(Redraw::Home)) return;
    ZoomHomeNow();
}

void ZrWorkspace::ZoomHomeNow() {
    ZrStep* step = WorkStep();
    if (!step || !context) return;
    BoundBox box;
    if (context->GetShowImage()) {
        if (!imageZoomable) return;
        // The picture covers the board: its profile, or else the layers of
        // the side shown.
        LayerAnalyze analyze;
        analyze.pStep = step;
        analyze.StartAnalyze();
        box = step->GetProfBox();
        if (!box.IsValid()) {
            const bool top = imageTopSide;
            for (ZrLayerref* l :
                 {top ? analyze.pTopSignal : analyze.pBotSignal, top ? analyze.pTopSilk : analyze.pBotSilk,
                  top ? analyze.pTopMask : analyze.pBotMask, analyze.pMainDrill})
                if (l) box.Combine(l->GetBoundBox());
        }
    } else {
        box = step->GetAllShowLayerBox();
    }
    // With nothing usable shown, the profile serves as the box; if that is invalid too, the view
    // stays and no redraw follows.
    if (!box.IsValid()) box = step->GetProfBox();
    if (!box.IsValid()) return;
    // The margin is a fiftieth of width plus height on each side: a 100 by 50 box gets 3, so the
    // view becomes 106 by 56.
    const double m = (box.Height() + box.Width()) / 50;
    box.minx -= m;
    box.maxx += m;
    box.miny -= m;
    box.maxy += m;
    context->SetViewMatrix(box);
    WorldRedraw();
}

void ZrWorkspace::MidZoomHome() {
    if (midZoomHome) ZoomHome();
}

// ---- Snapping ----

void ZrWorkspace::SetSnapType(SnapType type) {
    // The type is stored before the overlay is looked at, so SnapPoint follows it even when there
    // is no pointer overlay.
    snap.snapType = type;
    if (!mouseSpirit) return;
    mouseSpirit->SetSelectEntity(type != SNAP_OFF);
    ReDraw();
}

AcGePoint2d ZrWorkspace::SnapPoint(AcGePoint2d p) {
    ZrStep* step = WorkStep();
    // Without a step the result is the origin, whereas a missing snap layer or context returns p
    // itself.
    if (!step) return AcGePoint2d(0, 0);
    ZrLayerref* layer = nullptr;
    // The first layer marked for snapping is used; further ones are ignored.
    for (ZrLayerref* l : step->GetAllLayerref())
        if (l->IsSnapLayer()) {
            layer = l;
            break;
        }
    if (!layer || !context) return p;
    // snapSize is in pixels, so the reach on the board shrinks as the view zooms in: 10 pixels of
    // 0.02 give 0.2.
    const double r = snapSize * context->GetPixelWidth();
    std::vector<ZrEntity*> found;
    layer->PointSearchEntity(p, r, found);
    ZrEntity* best = nullptr;
    // The smallest bounding box wins, so a pad is preferred to the large surface around it. The
    // start value also shuts out features whose box covers 2000 by 2000 or more, and the strict
    // comparison below keeps the first of equals.
    double bestArea = 2000.0 * 2000.0;
    for (ZrEntity* e : found) {
        const int type = e->GetEntityType();
        // Types 0 to 3 are line, arc, pad and surface, each with its own switch; another type
        // would pass unfiltered.
        if ((type == 0 && !snap.snapLine) || (type == 1 && !snap.snapArc) || (type == 2 && !snap.snapPad) ||
            (type == 3 && !snap.snapSurface))
            continue;
        const BoundBox b = e->GetBoundBox();
        const double area = b.Width() * b.Height();
        if (area < bestArea) {
            bestArea = area;
            best = e;
        }
    }
    if (!best) return p;
    const int type = best->GetEntityType();
    // At equal distances the end point is taken.
    const auto nearerEnd = [&p](const AcGePoint2d& s, const AcGePoint2d& e) {
        return p.distanceTo(s) < p.distanceTo(e) ? s : e;
    };
    switch (snap.snapType) {
        // Lines and arcs snap to their nearer end here; pads and surfaces give their centre.
        case SNAP_CENTER:
            if (type == 0) {
                auto* seg = static_cast<ZrSeg*>(best);
                return nearerEnd(seg->GetStartPoint(), seg->GetEndPoint());
            }
            if (type == 1) {
                auto* arc = static_cast<ZrArc*>(best);
                return nearerEnd(arc->GetStartPoint(), arc->GetEndPoint());
            }
            return best->GetCenterPoint();
        case SNAP_SKELETON:
            // The nearest point of the line or arc itself, without its width; other features leave
            // p unchanged.
            if (type == 0) return static_cast<ZrSeg*>(best)->ToAcgeData().closestPointTo(p);
            if (type == 1) return static_cast<ZrArc*>(best)->TransToAcGeArc2d().closestPointTo(p);
            return p;
        case SNAP_MIDPOINT:
            return type == 0 ? best->GetCenterPoint() : p;
        case SNAP_ARC_CENTER:
            return type == 1 ? best->GetCenterPoint() : p;
        default:
            return p;
    }
}
