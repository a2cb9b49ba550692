#pragma once

// Builds multi-layer steps in memory for the net tests and benchmarks: a job
// with one step, signal and drill layers, traces, pads, pours with holes and
// negative planes. The board owns the job; the inverse-polarity copies that
// board-net extraction leaves with negative layers are released with it.

#include <cmath>
#include <initializer_list>
#include <vector>

#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace board_gen {

using Points = std::vector<AcGePoint2d>;

// n points on the circle, counter-clockwise from angle 0.
inline Points RegularPolygon(AcGePoint2d c, double r, int n) {
    Points out;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        out.emplace_back(c.x + r * std::cos(a), c.y + r * std::sin(a));
    }
    return out;
}

inline Points Rectangle(double minx, double miny, double maxx, double maxy) {
    return {{minx, miny}, {maxx, miny}, {maxx, maxy}, {minx, maxy}};
}

inline ZrGeoLoop* LoopOf(const Points& points) {
    ZrGeoLoop* loop = ZrGeoLoop::Create();
    for (const AcGePoint2d& p : points) loop->AppendVertex(p);
    return loop;
}

class Board {
public:
    Board() : job(ZrJob::Create()), step(ZrStep::Create()) {
        step->SetStepName(L"pcb");
        job->AppendStep(step);
    }
    // The layers release their own inverse-polarity copies.
    ~Board() { job->Release(); }
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // The step's profile: one closed rectangle.
    void SetProfile(double minx, double miny, double maxx, double maxy) {
        ZrGeoSurface* s = ZrGeoSurface::Create();
        s->AppendLoop(LoopOf(Rectangle(minx, miny, maxx, maxy)));
        step->AppendToProfile(s);
    }

    // A board layer (signal or drill) with its layer in step, appended to the
    // job's stack and the step. start/end give a drill span (0: none).
    ZrLayerref* AddLayer(const wchar_t* name, LayerType type, bool negative = false, int start = 0, int end = 0) {
        ZrLayer* layer = ZrLayer::Create();
        layer->SetName(name);
        layer->SetLayerType(type);
        layer->SetNegtive(negative);
        layer->SetStartPos(start);
        layer->SetEndPos(end);
        job->AppendLayer(layer);
        ZrLayerref* lr = ZrLayerref::Create();
        lr->SetLayer(layer);
        lr->setJob(job);
        step->AppendLayerref(lr);
        return lr;
    }

    static ZrSymbol* RoundSymbol(ZrLayerref* lr, double diameter) {
        if (ZrSymbol* s = lr->GetSymbolForRadius(diameter / 2)) return s;
        ZrSymbolCircle* s = ZrSymbolCircle::Create();
        s->SetRadius(diameter / 2);
        s->SetSymbolIndex(lr->GetMaxSymbolIndex() + 1);
        lr->AppendSymbol(s);
        return s;
    }

    static ZrSeg* Line(ZrLayerref* lr, AcGePoint2d a, AcGePoint2d b, double width, bool positive = true) {
        ZrSeg* e = ZrSeg::Create();
        e->SetStartPoint(a);
        e->SetEndPoint(b);
        e->SetSymbol(RoundSymbol(lr, width));
        e->SetPositive(positive);
        lr->AppendEntity(e);
        return e;
    }

    static ZrFlash* Pad(ZrLayerref* lr, AcGePoint2d at, double diameter, bool positive = true) {
        ZrFlash* e = ZrFlash::Create();
        e->SetPosition(at);
        e->SetSymbol(RoundSymbol(lr, diameter));
        e->SetPositive(positive);
        lr->AppendEntity(e);
        return e;
    }

    static ZrFlash* RectPad(ZrLayerref* lr, AcGePoint2d at, double w, double h, bool positive = true) {
        ZrSymbolRect* s = ZrSymbolRect::Create();
        s->SetWidth(w);
        s->SetHeight(h);
        s->SetSymbolIndex(lr->GetMaxSymbolIndex() + 1);
        lr->AppendSymbol(s);
        ZrFlash* e = ZrFlash::Create();
        e->SetPosition(at);
        e->SetSymbol(s);
        e->SetPositive(positive);
        lr->AppendEntity(e);
        return e;
    }

    // A surface of the outline and hole loops.
    static ZrSurface* Pour(ZrLayerref* lr, const Points& outline, std::initializer_list<Points> holes = {},
                           bool positive = true) {
        ZrSurface* e = ZrSurface::Create();
        e->AppendLoop(LoopOf(outline));
        for (const Points& h : holes) e->AppendLoop(LoopOf(h));
        e->SetPositive(positive);
        lr->AppendEntity(e);
        return e;
    }

    ZrJob* job;
    ZrStep* step;
};

// The scaling board: four signal layers, each with n traces on a grid of
// 1 mm cells and a pad at the end of every second trace, a through-drill
// layer with a via at the start of every tenth cell (joining the four
// layers there), and two pours of 5,000-vertex outlines on the top layer,
// each holding 2,000 pads. With stray, one pad lies 1 m away from the rest.
inline void BuildScalingBoard(Board& b, int n, bool stray) {
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    const wchar_t* names[] = {L"top", L"in1", L"in2", L"bot"};
    std::vector<ZrLayerref*> signals;
    for (const wchar_t* name : names) signals.push_back(b.AddLayer(name, LAYER_SIGNAL));
    ZrLayerref* drill = b.AddLayer(L"drl", LAYER_DRILL);
    for (ZrLayerref* lr : signals) {
        for (int i = 0; i < n; ++i) {
            const double x = i % columns, y = i / columns;
            Board::Line(lr, {x, y}, {x + 0.5, y}, 0.1);
            if (i % 2 == 0) Board::Pad(lr, {x + 0.5, y}, 0.3);
        }
    }
    for (int i = 0; i < n; i += 10) Board::Pad(drill, {double(i % columns), double(i / columns)}, 0.2);
    const double px = columns + 30;
    for (double py : {20.0, 70.0}) {
        Board::Pour(signals[0], RegularPolygon({px, py}, 20, 5000));
        for (int k = 0; k < 2000; ++k)
            Board::Pad(signals[0], {px - 13 + (k % 45) * 0.6, py - 13 + (k / 45) * 0.6}, 0.3);
    }
    if (stray) Board::Pad(signals[3], {1000.0, 1000.0}, 0.3);
}

}  // namespace board_gen
