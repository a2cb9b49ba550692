#pragma once

// A generated multi-layer board shaped like a large real one, for the net
// benchmarks and for tests that keep the nets the same on random boards.
//
// Every signal layer holds a grid of trace cells (1 mm pitch): a trace along
// the cell that runs on into the next cell or stops halfway, now and then a
// trace down to the next row or an arc, and a pad on every second cell
// (round, every eighth one a rectangle). Through vias at a random tenth of the
// cells join every layer: a drill hit on the through drill layer and a via
// pad on each layer. Beside the grid lie two planes on every layer: pours of
// many-vertex outlines over a field of through vias, where each layer picks
// per via whether the via connects to its plane (a pad in the copper), sits
// in a hole of the pour's outline (a clearance loop) or in a negative pad
// drawn after the pour; the via pad is drawn after the negatives, so it
// stays an island in its clearance. Blind vias join the first two layers,
// and a non-plated drill layer puts mounting holes in the planes. Negative
// layers, when asked for, are drawn as films: only the clearances of the
// vias that do not connect to them, over the step's profile.
//
// The features per layer come out within a few per cent of the figure asked
// for; the same spec and seed always give the same board.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/tests/board_generator.h"

namespace board_gen {

struct StackSpec {
    int signalLayers = 14;  // at least 4
    int featuresPerLayer = 60000;
    std::uint64_t seed = 1;
    // The inner layers just above the bottom layer drawn as negative films.
    int negativeLayers = 0;
};

namespace stack_detail {

// A uniform number in [0, 1) from the generator's raw output (the standard
// distributions may differ between libraries; the boards must not).
inline double Uniform(std::mt19937_64& rng) {
    return static_cast<double>(rng() >> 11) * (1.0 / 9007199254740992.0);
}

// A rectangle symbol of the layer, made once per size.
inline ZrSymbol* RectSymbol(ZrLayerref* lr, double w, double h) {
    for (ZrSymbol* s : lr->GetAllSymbol()) {
        if (s->GetSymbolType() != SYMBOL_RECT) continue;
        auto* r = static_cast<ZrSymbolRect*>(s);
        if (r->GetWidth() == w && r->GetHeight() == h) return s;
    }
    ZrSymbolRect* s = ZrSymbolRect::Create();
    s->SetWidth(w);
    s->SetHeight(h);
    s->SetSymbolIndex(lr->GetMaxSymbolIndex() + 1);
    lr->AppendSymbol(s);
    return s;
}

inline void Arc(ZrLayerref* lr, AcGePoint2d from, AcGePoint2d to, AcGePoint2d centre, double width) {
    ZrArc* a = ZrArc::Create();
    a->SetStartPoint(from);
    a->SetEndPoint(to);
    a->SetCenterPoint(centre);
    a->SetCCW(true);
    a->SetSymbol(Board::RoundSymbol(lr, width));
    lr->AppendEntity(a);
}

// A star-shaped outline of n vertices about c: radius r with a slow wave
// and a little noise, counter-clockwise; never self-intersecting.
inline Points WavyOutline(std::mt19937_64& rng, AcGePoint2d c, double r, int n) {
    Points out;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double k = r * (1 + 0.02 * std::sin(7 * a) + 0.01 * (Uniform(rng) - 0.5));
        out.emplace_back(c.x + k * std::cos(a), c.y + k * std::sin(a));
    }
    return out;
}

// How a layer meets one via of a plane.
enum class ViaMeets { Copper, HoleLoop, Negative };

struct Plane {
    AcGePoint2d centre;
    double radius = 0;
    std::vector<AcGePoint2d> vias;
    std::vector<AcGePoint2d> mounts;  // non-plated holes
};

}  // namespace stack_detail

inline void BuildStackBoard(Board& b, const StackSpec& spec) {
    using namespace stack_detail;
    const double f = spec.featuresPerLayer;
    const int cells = std::max(16, static_cast<int>(f * 0.533));
    const int planeVias = std::max(8, static_cast<int>(f * 0.0667));
    const int outlineVertices = std::max(64, static_cast<int>(f / 15));
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(cells))));
    const int rows = (cells + columns - 1) / columns;

    // What every layer shares: the vias of the grid and the planes.
    std::mt19937_64 shared(spec.seed);
    std::vector<char> via(cells), blind(cells);
    for (int i = 0; i < cells; ++i) {
        const double u = Uniform(shared);
        via[i] = u < 0.1;
        blind[i] = !via[i] && u < 0.12;
    }
    const int k = static_cast<int>(std::ceil(std::sqrt(planeVias / 2.0)));
    const double pitch = 1.27, half = k * pitch / 2;
    std::vector<Plane> planes(2);
    for (int j = 0; j < 2; ++j) {
        Plane& p = planes[j];
        p.radius = 1.5 * half;
        p.centre = {columns + 5 + p.radius + j * (2 * p.radius + 3), p.radius};
        for (int v = 0; v < k * k; ++v)
            p.vias.push_back({p.centre.x - half + (v % k + 0.5) * pitch, p.centre.y - half + (v / k + 0.5) * pitch});
        for (double dx : {-1.0, 1.0}) p.mounts.push_back({p.centre.x + dx * (half + 1.5), p.centre.y});
    }
    b.SetProfile(-2, -2, planes[1].centre.x + planes[1].radius + 2,
                 std::max<double>(rows + 1, 2 * planes[0].radius + 2));

    std::vector<ZrLayerref*> signals;
    for (int l = 0; l < spec.signalLayers; ++l) {
        const bool negative = l >= spec.signalLayers - 1 - spec.negativeLayers && l < spec.signalLayers - 1;
        const std::wstring name = L"L" + std::to_wstring(l + 1);
        signals.push_back(b.AddLayer(name.c_str(), LAYER_SIGNAL, negative));
    }
    ZrLayerref* through = b.AddLayer(L"drl", LAYER_DRILL);
    ZrLayerref* blindDrill = b.AddLayer(L"drl-1-2", LAYER_DRILL, false, 1, 2);
    ZrLayerref* npth = b.AddLayer(L"npth", LAYER_DRILL);
    Attribute* attr = Attribute::Create();
    attr->SetValue("int_DrillLayer_Attri", _variant_t::FromInt(1));
    npth->GetLayer()->SetObjectAttribute(attr);

    for (int l = 0; l < spec.signalLayers; ++l) {
        ZrLayerref* lr = signals[l];
        std::mt19937_64 rng(spec.seed * 1000003u + static_cast<std::uint64_t>(l) + 1);
        const bool film = lr->GetLayer()->IsNegtive();
        const bool blindLayer = l < 2;
        // A film holds only clearances: of the grid vias that do not
        // connect to it, and of the plane vias likewise.
        if (film) {
            for (int i = 0; i < cells; ++i)
                if (via[i] && Uniform(rng) >= 0.3) Board::Pad(lr, {double(i % columns), double(i / columns)}, 0.8);
            for (const Plane& p : planes)
                for (const AcGePoint2d& v : p.vias)
                    if (Uniform(rng) >= 0.4) Board::Pad(lr, v, 0.8);
            continue;
        }
        for (int i = 0; i < cells; ++i) {
            const double x = i % columns, y = i / columns;
            const bool lastColumn = i % columns == columns - 1, lastRow = i / columns == rows - 1;
            const double u = Uniform(rng);
            Board::Line(lr, {x, y}, {x + (u < 0.6 && !lastColumn ? 1.0 : 0.5), y}, 0.1);
            const double w = Uniform(rng);
            if (w < 0.1 && !lastRow) Board::Line(lr, {x + 0.5, y}, {x + 0.5, y + 1}, 0.1);
            if (w > 0.97) Arc(lr, {x + 0.5, y}, {x + 0.5, y + 0.5}, {x + 0.5, y + 0.25}, 0.1);
            if (i % 2 == 0) {
                if (i % 16 == 0) {
                    ZrFlash* pad = ZrFlash::Create();
                    pad->SetPosition({x + 0.5, y});
                    pad->SetSymbol(RectSymbol(lr, 0.35, 0.25));
                    lr->AppendEntity(pad);
                } else {
                    Board::Pad(lr, {x + 0.5, y}, 0.3);
                }
            }
            if (via[i]) Board::Pad(lr, {x, y}, 0.45);
            if (blind[i] && blindLayer) {
                Board::Line(lr, {x, y}, {x, y + 0.5}, 0.1);
                Board::Pad(lr, {x, y + 0.5}, 0.4);
            }
        }
        // The planes: the pours with their hole loops, then the negatives,
        // then the via pads.
        std::vector<AcGePoint2d> negatives, pads;
        for (const Plane& p : planes) {
            ZrSurface* pour = ZrSurface::Create();
            pour->AppendLoop(LoopOf(WavyOutline(rng, p.centre, p.radius, outlineVertices)));
            for (const AcGePoint2d& v : p.vias) {
                const double u = Uniform(rng);
                const ViaMeets meets = u < 0.4 ? ViaMeets::Copper : u < 0.7 ? ViaMeets::HoleLoop : ViaMeets::Negative;
                if (meets == ViaMeets::HoleLoop) {
                    Points hole = RegularPolygon(v, 0.4, 16);
                    std::reverse(hole.begin(), hole.end());
                    pour->AppendLoop(LoopOf(hole));
                }
                if (meets == ViaMeets::Negative) negatives.push_back(v);
                pads.push_back(v);
            }
            pour->SetPositive(true);
            lr->AppendEntity(pour);
        }
        for (const AcGePoint2d& v : negatives) Board::Pad(lr, v, 0.8, false);
        for (const AcGePoint2d& v : pads) Board::Pad(lr, v, 0.45);
    }
    for (int i = 0; i < cells; ++i) {
        const double x = i % columns, y = i / columns;
        if (via[i]) Board::Pad(through, {x, y}, 0.2);
        if (blind[i]) Board::Pad(blindDrill, {x, y + 0.5}, 0.2);
    }
    for (const Plane& p : planes) {
        for (const AcGePoint2d& v : p.vias) Board::Pad(through, v, 0.2);
        for (const AcGePoint2d& m : p.mounts) Board::Pad(npth, m, 1.0);
    }
}

}  // namespace board_gen
