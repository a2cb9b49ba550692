#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "auditcore/outline/RoutDataLayer.h"
#include "auditcore/outline/RoutingAnalyze.h"
#include "auditcore/outline/RoutingToolPath.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "platform/Variant.h"

namespace {

// Strokes of one tool drawn as a closed polyline.
void Polyline(TestBoard& b, ZrLayerref* layer, const std::vector<AcGePoint2d>& pts, double width, bool closed) {
    for (size_t i = 0; i + 1 < pts.size(); ++i) b.AddLine(layer, pts[i], pts[i + 1], width);
    if (closed) b.AddLine(layer, pts.back(), pts.front(), width);
}

void RectStroke(TestBoard& b, ZrLayerref* layer, double x0, double y0, double x1, double y1, double width) {
    Polyline(b, layer, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, width, true);
}

int CountEntities(ZrLayerref* layer, EntityType type) {
    int n = 0;
    for (ZrEntity* e : layer->GetAllEntity())
        if (e->GetEntityType() == type) ++n;
    return n;
}

std::vector<RoutLoop*> LoopsOf(const RoutingAnalyze& ra, BoardAttribute a) {
    std::vector<RoutLoop*> out;
    for (RoutNet* net : ra.nets)
        for (RoutLoop* l : net->loops)
            if (l->attribute == a) out.push_back(l);
    return out;
}

// The loops named by the data layer's surfaces; every one is read, so a
// freed loop shows under the address sanitizer.
std::vector<RoutLoop*> SurfaceLoops(ZrLayerref* data) {
    std::vector<RoutLoop*> out;
    for (ZrEntity* e : data->GetAllEntity()) {
        if (e->GetEntityType() != ENTITY_SURFACE) continue;
        _variant_t v;
        EXPECT_TRUE(e->GetObjectAttribute() && e->GetObjectAttribute()->GetValue("ptr_routLoop", v));
        auto* loop = v.GetPointerAs<RoutLoop>();
        EXPECT_NE(loop, nullptr);
        if (loop) {
            EXPECT_GE(loop->points.size(), 3u);
            out.push_back(loop);
        }
    }
    return out;
}

// The nets on the hand-over list stored on the data layer.
std::vector<RoutNet*> HandedOver(ZrLayerref* data) {
    std::vector<RoutNet*> out;
    _variant_t v;
    if (!data->GetObjectAttribute() || !data->GetObjectAttribute()->GetValue("ptr_layerref_RoutData", v)) return out;
    auto* head = v.GetPointerAs<list_head>();
    for (list_head* p = head->next; p != head; p = p->next) out.push_back(RoutNet::FromLink(p));
    return out;
}

// What the user's layer looks like: its entities and the half width of every
// stroke shape it holds.
struct StrokeLayerState {
    std::vector<ZrEntity*> entities;
    std::vector<double> halfWidths;
    explicit StrokeLayerState(ZrLayerref* layer) : entities(layer->GetAllEntity()) {
        for (const auto& [id, shapes] : layer->GetNets())
            for (ZrGeoShape* s : shapes) {
                ZrGeo* g = s->GetGeoRef();
                if (g->GetGeoType() == GEO_SEG) halfWidths.push_back(static_cast<ZrGeoSeg*>(g)->GetHalfWidth());
                if (g->GetGeoType() == GEO_ARC) halfWidths.push_back(static_cast<ZrGeoArc*>(g)->GetWidthHalf());
            }
    }
};

TEST(StartAnalyze, DataLayerNameAndReplacement) {
    const std::vector<std::pair<std::wstring, std::wstring>> cases = {
        {L"gko", L"Defaultdata"}, {L"board.gko", L"board.data"}, {L"a.b.gko", L"a.b.data"}};
    for (const auto& [rout, data] : cases) {
        TestBoard b;
        ZrLayerref* layer = b.AddLayer(rout, LAYER_ROUT);
        RectStroke(b, layer, 0, 0, 20, 10, 1.0);
        RoutingAnalyze first;
        first.routLayer = layer;
        first.silent = true;
        first.StartAnalyze();
        ASSERT_NE(first.dataLayer, nullptr);
        EXPECT_EQ(std::wstring(first.dataLayer->GetLayer()->GetName()), data);
        ASSERT_NE(first.dataSymbol, nullptr);
        EXPECT_EQ(first.dataSymbol->GetSymbolIndex(), 11);
        EXPECT_EQ(b.step()->GetLayerrefByName(data.c_str()), first.dataLayer);

        RoutingAnalyze second;
        second.routLayer = layer;
        second.silent = true;
        second.StartAnalyze();
        ASSERT_NE(second.dataLayer, nullptr);
        const auto layers = b.job()->GetLayers();
        EXPECT_EQ(
            std::count_if(layers.begin(), layers.end(),
                          [&name = data](ZrLayer* l) { return std::wstring(l->GetName()) == name; }),
            1);
        EXPECT_EQ(b.step()->GetLayerrefByName(data.c_str()), second.dataLayer);
        EXPECT_EQ(HandedOver(second.dataLayer).size(), second.nets.size());
    }
}

TEST(StartAnalyze, PadsOnlyGiveNoNets) {
    TestBoard b;
    ZrLayerref* layer = b.AddLayer(L"pads.gko", LAYER_ROUT);
    b.AddRoundPad(layer, {0, 0}, 1.0);
    b.AddRoundPad(layer, {5, 0}, 1.0);
    RoutingAnalyze ra;
    ra.routLayer = layer;
    ra.StartAnalyze();
    EXPECT_TRUE(ra.nets.empty());
    ASSERT_NE(ra.dataLayer, nullptr);
    EXPECT_TRUE(HandedOver(ra.dataLayer).empty());
    EXPECT_TRUE(ra.dataLayer->GetAllEntity().empty());
}

TEST(StartAnalyze, WithoutRoutLayerNothingIsMade) {
    RoutingAnalyze ra;
    ra.StartAnalyze();
    EXPECT_EQ(ra.dataLayer, nullptr);
    BoundBox b1, b2;
    EXPECT_FALSE(ra.CheckProfileClosed(0, b1, b2));
}

// A closed outline drawn with a 2.0 tool: the stroke ring's outer edge moved
// onto the tool centre, drawn as lines; the rout layer keeps its strokes.
TEST(StartAnalyze, ClosedOutlineLiesOnTheToolCentre) {
    TestBoard b;
    ZrLayerref* layer = b.AddLayer(L"board.gko", LAYER_ROUT);
    RectStroke(b, layer, 0, 0, 50, 30, 2.0);
    RoutingAnalyze ra;
    ra.routLayer = layer;
    ra.silent = true;
    ra.StartAnalyze();
    const StrokeLayerState after(layer);
    EXPECT_EQ(after.entities.size(), 4u);
    for (double h : after.halfWidths) EXPECT_DOUBLE_EQ(h, 1.0);

    ASSERT_EQ(ra.nets.size(), 1u);
    RoutNet* net = ra.nets[0];
    EXPECT_TRUE(net->isOuter);
    EXPECT_NEAR(net->halfWidth, 1.0, 1e-4);
    ASSERT_EQ(net->loops.size(), 1u);
    EXPECT_EQ(net->loops[0]->attribute, OutLine);
    const BoundBox box = RoutLoopBox(net->loops[0]);
    EXPECT_NEAR(box.minx, 0, 0.01);
    EXPECT_NEAR(box.maxx, 50, 0.01);
    EXPECT_NEAR(box.miny, 0, 0.01);
    EXPECT_NEAR(box.maxy, 30, 0.01);
    EXPECT_EQ(CountEntities(ra.dataLayer, ENTITY_SEG), static_cast<int>(net->loops[0]->points.size()));
    EXPECT_EQ(CountEntities(ra.dataLayer, ENTITY_SURFACE), 0);
    EXPECT_EQ(HandedOver(ra.dataLayer), ra.nets);
}

// An open stroke is its own outline, not offset: an outline alone, a groove
// inside a board.
TEST(StartAnalyze, OpenStrokeKeepsItsOutline) {
    TestBoard b;
    ZrLayerref* layer = b.AddLayer(L"o.gko", LAYER_ROUT);
    RectStroke(b, layer, 0, 0, 60, 40, 1.0);
    b.AddLine(layer, {20, 20}, {30, 20}, 1.0);
    RoutingAnalyze ra;
    ra.routLayer = layer;
    ra.silent = true;
    ra.StartAnalyze();
    ASSERT_EQ(ra.nets.size(), 2u);
    RoutNet* slot = ra.nets[0]->isOuter ? ra.nets[1] : ra.nets[0];
    EXPECT_FALSE(slot->isOuter);
    ASSERT_EQ(slot->loops.size(), 1u);
    EXPECT_EQ(slot->loops[0]->attribute, Groove);
    // The round caps are flattened within 0.1, so the chords fall short.
    const BoundBox box = RoutLoopBox(slot->loops[0]);
    EXPECT_NEAR(box.minx, 19.5, 0.05);
    EXPECT_NEAR(box.maxx, 30.5, 0.05);
    EXPECT_NEAR(box.maxy, 20.5, 0.05);

    TestBoard alone;
    ZrLayerref* single = alone.AddLayer(L"s.gko", LAYER_ROUT);
    alone.AddLine(single, {0, 0}, {10, 0}, 1.0);
    RoutingAnalyze rs;
    rs.routLayer = single;
    rs.StartAnalyze();
    ASSERT_EQ(rs.nets.size(), 1u);
    ASSERT_EQ(rs.nets[0]->loops.size(), 1u);
    EXPECT_EQ(rs.nets[0]->loops[0]->attribute, OutLine);
    EXPECT_NEAR(RoutLoopBox(rs.nets[0]->loops[0]).maxx, 10.5, 0.05);
}

// Three strokes of half width 0.1: A and S meet at the origin, S's other end
// stops short of B's centre line by the gap. A comes first and has a single
// neighbour, which must not stop the bridging of S.
TEST(StartAnalyze, FreeEndsAreBridgedInTheNetOnly) {
    struct Case {
        double gap;
        size_t bridges;
    };
    for (const Case c : {Case{0.3, 1}, Case{0.4, 0}}) {
        TestBoard b;
        ZrLayerref* layer = b.AddLayer(L"gap.gko", LAYER_ROUT);
        b.AddLine(layer, {0, 0}, {0, 10}, 0.2);                    // A
        b.AddLine(layer, {0, 0}, {10, 0}, 0.2);                    // S
        b.AddLine(layer, {10 + c.gap, -5}, {10 + c.gap, 5}, 0.2);  // B
        RoutingAnalyze ra;
        ra.routLayer = layer;
        ra.silent = true;
        ra.StartAnalyze();
        ASSERT_EQ(ra.nets.size(), 1u) << c.gap;
        EXPECT_EQ(ra.nets[0]->shapes.size(), 3 + c.bridges) << c.gap;
        EXPECT_EQ(layer->GetAllEntity().size(), 3u) << c.gap;
        if (c.bridges) {
            auto* bridge = static_cast<ZrGeoSeg*>(ra.nets[0]->shapes.back()->GetGeoRef());
            EXPECT_NEAR(bridge->GetStartPoint().x, 10, 1e-9);
            EXPECT_NEAR(bridge->GetEndPoint().x, 10.3, 1e-9);
            EXPECT_NEAR(bridge->GetEndPoint().y, 0, 1e-9);
        }
    }
}

// Thin strokes are raised to the net's dominant width in the analysis' copies;
// the rout layer's shapes keep theirs.
TEST(StartAnalyze, RaisedWidthsStayOffTheRoutLayer) {
    TestBoard b;
    ZrLayerref* layer = b.AddLayer(L"thin.gko", LAYER_ROUT);
    Polyline(b, layer, {{0, 0}, {40, 0}, {40, 30}}, 1.6, false);
    Polyline(b, layer, {{40, 30}, {0, 30}, {0, 0}}, 0.01, false);
    RoutingAnalyze ra;
    ra.routLayer = layer;
    ra.silent = true;
    ra.StartAnalyze();
    const StrokeLayerState after(layer);
    ASSERT_EQ(after.halfWidths.size(), 4u);
    EXPECT_EQ(std::count_if(after.halfWidths.begin(), after.halfWidths.end(),
                            [](double h) { return std::abs(h - 0.005) < 1e-9; }),
              2);
    ASSERT_EQ(ra.nets.size(), 1u);
    for (ZrGeoShape* s : ra.nets[0]->shapes)
        EXPECT_NEAR(static_cast<ZrGeoSeg*>(s->GetGeoRef())->GetHalfWidth(), 0.8, 1e-4);
    ASSERT_EQ(ra.nets[0]->loops.size(), 1u);
    EXPECT_NEAR(RoutLoopBox(ra.nets[0]->loops[0]).maxx, 40, 0.01);
}

// Two outlines drawn with a thin tool whose centre lines lie the gap apart.
TEST(StartAnalyze, CloseOutlinesAreReportedUnlessSilent) {
    struct Case {
        double gap;
        bool silent;
        bool warned;
    };
    for (const Case c : {Case{1.0, false, true}, Case{2.0, false, false}, Case{1.0, true, false}}) {
        TestBoard b;
        ZrLayerref* layer = b.AddLayer(L"two.gko", LAYER_ROUT);
        RectStroke(b, layer, 0, 0, 20, 20, 0.2);
        RectStroke(b, layer, 20 + c.gap, 0, 40 + c.gap, 20, 0.2);
        RoutingAnalyze ra;
        ra.routLayer = layer;
        ra.silent = c.silent;
        std::vector<std::wstring> seen;
        ra.warningCallback = [&](const std::wstring& text) { seen.push_back(text); };
        ra.StartAnalyze();
        ASSERT_EQ(seen.size(), c.warned ? 1u : 0u) << c.gap << " silent " << c.silent;
        if (c.warned) {
            EXPECT_NE(seen[0].find(L"两个外形距离1.000"), std::wstring::npos);
            EXPECT_NE(seen[0].find(L"two.gko"), std::wstring::npos);
        }
        BoundBox b1, b2;
        RoutingAnalyze check;
        check.routLayer = layer;
        EXPECT_EQ(check.CheckProfileClosed(0, b1, b2), c.gap < 1.5);
    }
}

// A panel frame 0..60 x 0..40 (tool 1.0) with a rail at x = 4 that leaves two
// stacked strips on the left edge (tabs), a 4 x 4 ring joined to the rail
// holding three holes, the rest of the frame as one board region, and a
// closed slot inside the board.
struct FramePanel {
    TestBoard b;
    ZrLayerref* rout;
    ZrLayerref* drill;
    explicit FramePanel(bool holes) {
        rout = b.AddLayer(L"panel.gko", LAYER_ROUT);
        drill = b.AddDrill(L"drl");
        RectStroke(b, rout, 0, 0, 60, 40, 1.0);
        b.AddLine(rout, {4, 0}, {4, 40}, 1.0);
        b.AddLine(rout, {0, 20}, {4, 20}, 1.0);
        b.AddLine(rout, {4, 10}, {30, 10}, 1.0);
        RectStroke(b, rout, 30, 8, 34, 12, 1.0);
        RectStroke(b, rout, 45, 25, 52, 28, 1.0);
        if (holes)
            for (double x : {31.2, 32.0, 32.8}) b.AddHole(drill, {x, 10}, 0.5);
        b.Finish();
    }
};

TEST(StartAnalyze, PanelFrameLoopsAreClassified) {
    for (bool holes : {true, false}) {
        FramePanel p(holes);
        RoutingAnalyze ra;
        ra.routLayer = p.rout;
        ra.drillLayer = p.drill;
        ra.silent = true;
        ra.StartAnalyze();
        EXPECT_EQ(LoopsOf(ra, OutLine).size(), 1u) << holes;
        EXPECT_EQ(LoopsOf(ra, ConnectTab).size(), 2u) << holes;
        EXPECT_EQ(LoopsOf(ra, BoardRegion).size(), holes ? 2u : 1u) << holes;
        EXPECT_EQ(LoopsOf(ra, Groove).size(), holes ? 1u : 2u) << holes;
        for (RoutNet* net : ra.nets)
            for (RoutLoop* l : net->loops) EXPECT_NE(l->attribute, Undetermined);

        // Every inner loop of the frame is a surface; the slot is drawn as
        // lines and is also the hole of the board region's surface.
        const std::vector<RoutLoop*> drawn = SurfaceLoops(ra.dataLayer);
        EXPECT_EQ(drawn.size(), 4u);
        const auto regions = LoopsOf(ra, BoardRegion);
        for (ZrEntity* e : ra.dataLayer->GetAllEntity()) {
            if (e->GetEntityType() != ENTITY_SURFACE) continue;
            _variant_t v;
            e->GetObjectAttribute()->GetValue("ptr_routLoop", v);
            if (v.GetPointerAs<RoutLoop>()->attribute == ConnectTab) {
                EXPECT_EQ(e->GetEntColor(), 107u << 16);
            }
        }
        EXPECT_FALSE(regions.empty());
    }
}

// Merging the two tabs replaces both loops; the surfaces that named them are
// pointed at the union, and deleting the data layer frees the nets with it.
TEST(StartAnalyze, MergedLoopsAndDeletedDataLayerLeaveNoStalePointer) {
    FramePanel p(true);
    RoutingAnalyze ra;
    ra.routLayer = p.rout;
    ra.drillLayer = p.drill;
    ra.silent = true;
    ra.StartAnalyze();
    ASSERT_EQ(LoopsOf(ra, ConnectTab).size(), 2u);
    RoutingToolPath builder;
    builder.routLayerref = ra.dataLayer;
    for (RoutNet* net : HandedOver(ra.dataLayer)) builder.MergeAdjoinGroove(net);
    const auto tabs = LoopsOf(ra, ConnectTab);
    ASSERT_EQ(tabs.size(), 1u);
    int pointingAtTab = 0;
    for (RoutLoop* l : SurfaceLoops(ra.dataLayer)) pointingAtTab += l == tabs[0];
    EXPECT_EQ(pointingAtTab, 2);

    // A rerun replaces the data layer and with it the first run's nets.
    RoutingAnalyze again;
    again.routLayer = p.rout;
    again.drillLayer = p.drill;
    again.silent = true;
    again.StartAnalyze();
    EXPECT_EQ(SurfaceLoops(again.dataLayer).size(), 4u);
    p.b.job()->DeleteLayer(again.dataLayer->GetLayer());
    EXPECT_EQ(p.b.step()->GetLayerrefByName(L"panel.data"), nullptr);
}

}  // namespace
