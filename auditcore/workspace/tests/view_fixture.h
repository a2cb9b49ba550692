/*
 * Builds a small workspace for view tests, drawing into memory and recording the messages it
 * sends. Construction prepares job, step and layer, but the view context comes into being only
 * with the first size event, so a test calls Size before it uses Ctx, View or ToWindow. Apertures
 * and entities are added through the helpers, and input goes through the same message entry as in
 * the program.
 */
#pragma once

#include <gtest/gtest.h>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "platform/testsupport/OsMesaViewHost.h"
#include "platform/testsupport/RecordingTarget.h"

using Codes = std::vector<std::uint32_t>;

// A workspace on an OSMesa board window, reporting to a recording target,
// with one work step holding one shown work and snap layer.
struct ViewBoard {
    // Host and target are declared before the workspace pointer and are destroyed after the
    // destructor body, so both still exist while the workspace is released.
    platform::OsMesaViewHost host;
    platform::RecordingTarget target;
    ZrWorkspace* ws = ZrWorkspace::Create();
    ZrStep* step = ZrStep::Create();
    ZrLayerref* layer = nullptr;
    int nextSymbol = 1;

    explicit ViewBoard(int w = 200, int h = 100) : host(w, h) {
        // The step joins the job first, and the layer must exist in the step before it can be made
        // its work and snap layer.
        ws->GetCurJob()->AppendStep(step);
        layer = AddLayer(L"top");
        step->SetWorkLayerref(layer, true);
        step->SetSnapLayerref(layer, true);
        ws->SetMsgWindow(&target);
        ws->AttachClientWindow(&host);
        ws->setWorkSpaceIsActive(true);
    }
    ~ViewBoard() {
        // Detached first, so that nothing sent during the release reaches the target.
        ws->SetMsgWindow(nullptr);
        ws->Release();
    }
    // A copy would release the same workspace a second time.
    ViewBoard(const ViewBoard&) = delete;
    ViewBoard& operator=(const ViewBoard&) = delete;

    // The layer belongs to the job, and the step shows it through a reference of its own. Tests
    // work with the reference, which holds the entities and apertures.
    ZrLayerref* AddLayer(const wchar_t* name) {
        ZrLayer* l = ZrLayer::Create();
        l->SetName(name);
        ws->GetCurJob()->AppendLayer(l);
        ZrLayerref* r = ZrLayerref::Create();
        r->SetLayer(l);
        step->AppendLayerref(r);
        r->SetShow(true);
        return r;
    }
    ZrSymbolCircle* Round(double radius, ZrLayerref* on = nullptr) {
        auto* s = ZrSymbolCircle::Create();
        s->SetRadius(radius);
        // The counter is shared by the board's layers, so indexes differ even between apertures on
        // different layers.
        s->SetSymbolIndex(nextSymbol++);
        (on ? on : layer)->AppendSymbol(s);
        return s;
    }
    ZrSeg* Track(double x0, double y0, double x1, double y1, ZrSymbol* s, ZrLayerref* on = nullptr) {
        ZrSeg* e = ZrSeg::Create();
        e->SetStartPoint(AcGePoint2d(x0, y0));
        e->SetEndPoint(AcGePoint2d(x1, y1));
        e->SetSymbol(s);
        (on ? on : layer)->AppendEntity(e);
        return e;
    }
    ZrFlash* Pad(double x, double y, ZrSymbol* s, ZrLayerref* on = nullptr) {
        ZrFlash* e = ZrFlash::Create();
        e->SetPosition(AcGePoint2d(x, y));
        e->SetSymbol(s);
        (on ? on : layer)->AppendEntity(e);
        return e;
    }

    bool Event(const platform::ViewEvent& e) { return ws->MsgWndProc(e); }
    // Sends the present size again, which is enough to make the context.
    void Size() { Event(host.Resize(host.Window().Width(), host.Window().Height())); }
    bool Key(int key) { return Event(platform::ViewEvent::Key(key)); }
    void Keys(const std::vector<int>& keys) {
        for (int k : keys) Key(k);
    }
    ZrContext* Ctx() { return ws->GetActiveContext(); }
    // The window pixel over a board point.
    platform::Point ToWindow(double x, double y) {
        const BoundBox v = Ctx()->GetViewMatrix();
        const double pw = Ctx()->GetPixelWidth();
        // Window rows count downwards, so y is taken from the top edge. With a 200 x 100 view at
        // one unit per pixel, (135, 75) becomes (135, 25). Fractions are cut off.
        return platform::Point{static_cast<int>((x - v.minx) / pw), static_cast<int>((v.maxy - y) / pw)};
    }
    // Shows the board box 0..w x 0..h at one board unit per pixel.
    void View(double w, double h) {
        BoundBox b(0, w, 0, h);
        Ctx()->SetViewMatrix(b);
    }
};
