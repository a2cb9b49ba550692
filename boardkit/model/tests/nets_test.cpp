// Layer nets and board nets on boards made by the test-tree generator.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "boardkit/model/Attribute.h"
#include "boardkit/model/BoardNet.h"
#include "boardkit/model/PreparedLoops.h"
#include "boardkit/model/tests/board_generator.h"
#include "boardkit/model/tests/net_digest.h"
#include "boardkit/model/tests/stack_board.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSurface.h"

using board_gen::Board;
using board_gen::Rectangle;
using board_gen::RegularPolygon;

namespace {

constexpr double kGap = 2.54e-4;

ZrGeoShape* FirstShape(ZrEntity* e) {
    return e->GetDerivedShapes().empty() ? nullptr : e->GetDerivedShapes().front();
}
int NetOf(ZrEntity* e) {
    ZrGeoShape* s = FirstShape(e);
    return s ? s->GetNetId() : -1;
}
int BoardNetOf(ZrEntity* e) {
    ZrGeoShape* s = FirstShape(e);
    return s ? s->GetBoardNetId() : -1;
}
std::size_t ShapeCount(ZrLayerref* lr) {
    std::size_t n = 0;
    for (list_head* p = lr->GetGeoShapeHead()->next; p != lr->GetGeoShapeHead(); p = p->next) ++n;
    return n;
}
int LoopsOf(ZrEntity* e) {
    ZrGeoShape* s = FirstShape(e);
    if (!s || !s->GetGeoRef() || s->GetGeoRef()->GetGeoType() != GEO_SURFACE) return 0;
    return static_cast<ZrGeoSurface*>(s->GetGeoRef())->GetLoopCount();
}

}  // namespace

// ------------------------------------------------------------------ layer nets

struct JoinCase {
    std::string name;
    // Builds the layer; returns the entities whose net ids are expected.
    std::function<std::vector<ZrEntity*>(ZrLayerref*)> build;
    std::vector<int> nets;
    double gap = kGap;
};

TEST(LayerNets, WhichFeaturesJoin) {
    const std::vector<JoinCase> cases = {
        {"lines exactly the gap apart (exact binary values)",
         [](ZrLayerref* l) {
             return std::vector<ZrEntity*>{Board::Line(l, {0, 0}, {1, 0}, 0.5),
                                           Board::Line(l, {0, 0.75}, {1, 0.75}, 0.5)};
         },
         {1, 1},
         0.25},
        {"lines just inside the board gap",
         [](ZrLayerref* l) {
             return std::vector<ZrEntity*>{Board::Line(l, {0, 0}, {1, 0}, 0.125),
                                           Board::Line(l, {0, 0.125 + 2.5e-4}, {1, 0.125 + 2.5e-4}, 0.125)};
         },
         {1, 1}},
        {"lines just beyond the board gap",
         [](ZrLayerref* l) {
             return std::vector<ZrEntity*>{Board::Line(l, {0, 0}, {1, 0}, 0.125),
                                           Board::Line(l, {0, 0.125 + 2.6e-4}, {1, 0.125 + 2.6e-4}, 0.125)};
         },
         {1, 2}},
        {"line and pad apart: the pad seeds first",
         [](ZrLayerref* l) {
             return std::vector<ZrEntity*>{Board::Line(l, {0, 0}, {1, 0}, 0.1), Board::Pad(l, {3, 0}, 0.5)};
         },
         {2, 1}},
        {"line ending on a pad",
         [](ZrLayerref* l) {
             return std::vector<ZrEntity*>{Board::Line(l, {0, 0}, {3, 0}, 0.1), Board::Pad(l, {3, 0}, 0.5)};
         },
         {1, 1}},
        {"pad inside a pour, clear of its edges; pad outside",
         [](ZrLayerref* l) {
             return std::vector<ZrEntity*>{Board::Pour(l, Rectangle(0, 0, 10, 10)), Board::Pad(l, {5, 5}, 1),
                                           Board::Pad(l, {15, 5}, 1)};
         },
         {1, 1, 2}},
        {"line inside a pour, seeded after the pads",
         [](ZrLayerref* l) {
             return std::vector<ZrEntity*>{Board::Pad(l, {20, 0}, 1), Board::Pour(l, Rectangle(0, 0, 10, 10)),
                                           Board::Line(l, {2, 2}, {4, 4}, 0.1)};
         },
         {1, 2, 2}},
        {"pour inside a pour's hole without touching; a trace bridging them",
         [](ZrLayerref* l) {
             return std::vector<ZrEntity*>{Board::Pour(l, Rectangle(0, 0, 10, 10), {Rectangle(3, 3, 7, 7)}),
                                           Board::Pour(l, Rectangle(4, 4, 6, 6)),
                                           Board::Pour(l, Rectangle(20, 0, 30, 10), {Rectangle(23, 3, 27, 7)}),
                                           Board::Pour(l, Rectangle(24, 4, 26, 6)),
                                           Board::Line(l, {25, 5}, {25, 8}, 0.1)};
         },
         // The trace is a segment and seeds before the surfaces.
         {2, 3, 1, 1, 1}},
        {"surface without loops is a net of its own",
         [](ZrLayerref* l) {
             ZrSurface* empty = ZrSurface::Create();
             l->AppendEntity(empty);
             return std::vector<ZrEntity*>{Board::Pad(l, {0, 0}, 1), empty};
         },
         {1, 2}},
    };
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(c.name);
        Board b;
        ZrLayerref* l = b.AddLayer(L"top", LAYER_SIGNAL);
        std::vector<ZrEntity*> entities = c.build(l);
        l->NetExtract(c.gap);
        std::vector<int> got;
        for (ZrEntity* e : entities) got.push_back(NetOf(e));
        EXPECT_EQ(got, c.nets);
        EXPECT_FALSE(l->IsNetDirty());
        // Every shape is grouped under its own net id.
        for (const auto& net : l->GetNets())
            for (ZrGeoShape* s : net.second) EXPECT_EQ(s->GetNetId(), net.first);
    }
}

TEST(LayerNets, NegativesCutOnlyWhatWasDrawnBefore) {
    Board b;
    ZrLayerref* l = b.AddLayer(L"top", LAYER_SIGNAL);
    ZrSurface* pour = Board::Pour(l, Rectangle(0, 0, 10, 10));
    ZrFlash* early = Board::Pad(l, {20, 5}, 1);
    ZrFlash* clearance = Board::Pad(l, {5, 5}, 2, false);
    // A cutter drawn before the pad at (20, 5) and after the pour: it overlaps
    // both.
    Board::Pad(l, {20.5, 5}, 0.4, false);
    ZrSeg* crossing = Board::Line(l, {5, 5}, {5, 8}, 0.1);
    ZrFlash* island = Board::Pad(l, {4.4, 5}, 0.2);
    ZrFlash* late = Board::Pad(l, {30, 5}, 1);
    Board::Pad(l, {30, 5}, 0.4, false);  // drawn after "late": cuts it
    ZrFlash* untouched = Board::Pad(l, {40, 5}, 1);
    Board::Pad(l, {39, 0}, 0.2, false);  // box apart: cuts nothing
    l->NetExtract(kGap);

    // The pour has a hole where the clearance is; the early pad is cut too.
    EXPECT_EQ(LoopsOf(pour), 2);
    EXPECT_TRUE(pour->IsNeedDelNeg());
    ASSERT_NE(FirstShape(early), nullptr);
    EXPECT_EQ(FirstShape(early)->GetGeoRef()->GetGeoType(), GEO_SURFACE);
    // Drawn after the clearance: not cut, joins the pour where it reaches
    // copper; the island inside the hole stays apart.
    EXPECT_EQ(FirstShape(crossing)->GetGeoRef()->GetGeoType(), GEO_SEG);
    EXPECT_EQ(NetOf(crossing), NetOf(pour));
    EXPECT_NE(NetOf(island), NetOf(pour));
    EXPECT_EQ(FirstShape(island)->GetGeoRef()->GetGeoType(), GEO_CIRCLE);
    EXPECT_EQ(LoopsOf(late), 2);  // a ring
    EXPECT_EQ(FirstShape(untouched)->GetGeoRef()->GetGeoType(), GEO_CIRCLE);
    EXPECT_FALSE(untouched->IsNeedDelNeg());
    // Negatives contribute no shapes; the shapes follow the entity order.
    std::vector<ZrEntity*> order;
    for (list_head* p = l->GetGeoShapeHead()->next; p != l->GetGeoShapeHead(); p = p->next) {
        ZrEntity* src = ZrGeoShape::FromLink(p)->GetSourceEntity();
        if (order.empty() || order.back() != src) order.push_back(src);
    }
    EXPECT_EQ(order, (std::vector<ZrEntity*>{pour, early, crossing, island, late, untouched}));

    // The clearance deleted: the pour is built from its own shape again.
    list_del(clearance->GetLink());
    clearance->Release();
    l->SetDirty(true);
    l->NetExtract(kGap);
    EXPECT_EQ(LoopsOf(pour), 1);
    EXPECT_EQ(NetOf(island), NetOf(pour));
}

TEST(LayerNets, RunsOnlyWhenNeeded) {
    Board b;
    ZrLayerref* l = b.AddLayer(L"top", LAYER_SIGNAL);
    ZrFlash* pad = Board::Pad(l, {0, 0}, 1);
    l->NetExtract(kGap);
    b.step->ExtractBoardNet(kGap);
    ASSERT_FALSE(b.step->IsBoardNetDirty());
    FirstShape(pad)->SetSelected(true);  // survives only while nothing is rebuilt
    l->NetExtract(kGap);
    l->NetExtract(kGap + 5e-9);
    EXPECT_TRUE(FirstShape(pad)->IsSelected());
    EXPECT_FALSE(b.step->IsBoardNetDirty());
    l->NetExtract(kGap + 2e-8);
    EXPECT_FALSE(FirstShape(pad)->IsSelected());
    EXPECT_DOUBLE_EQ(l->GetNetGap(), kGap + 2e-8);
    EXPECT_TRUE(b.step->IsBoardNetDirty());
    // An entity appended since the last run is taken in.
    ZrFlash* added = Board::Pad(l, {0.5, 0}, 1);
    l->NetExtract(kGap + 2e-8);
    EXPECT_EQ(NetOf(added), NetOf(pad));

    ZrLayerref* empty = b.AddLayer(L"in1", LAYER_SIGNAL);
    empty->NetExtract(kGap);
    EXPECT_TRUE(empty->GetNets().empty());
    EXPECT_EQ(ShapeCount(empty), 0u);
}

TEST(LayerNets, InterruptedBeforeTheCallLeavesNothing) {
    Board b;
    ZrLayerref* l = b.AddLayer(L"top", LAYER_SIGNAL);
    Board::Pad(l, {0, 0}, 1);
    Board::Line(l, {0, 0}, {2, 0}, 0.1);
    b.job->setInterrupt(true);
    l->NetExtract(kGap);
    EXPECT_EQ(ShapeCount(l), 0u);
    EXPECT_TRUE(l->GetNets().empty());
    EXPECT_TRUE(l->IsNetDirty());
    b.job->setInterrupt(false);
    l->NetExtract(kGap);
    EXPECT_EQ(l->GetNets().size(), 1u);
    EXPECT_FALSE(l->IsNetDirty());
}

TEST(LayerNets, SetBoardNetIdReachesSurfaceEdges) {
    Board b;
    ZrLayerref* l = b.AddLayer(L"top", LAYER_SIGNAL);
    ZrSurface* pour = Board::Pour(l, Rectangle(0, 0, 10, 10));
    l->NetExtract(kGap);
    l->SetBoardNetId(NetOf(pour), 7);
    l->SetBoardNetId(99, 8);  // unknown net: nothing
    std::vector<ZrGeoShape*> edges;
    static_cast<ZrGeoSurface*>(FirstShape(pour)->GetGeoRef())->CallSubShapes(edges);
    ASSERT_EQ(edges.size(), 4u);
    for (ZrGeoShape* e : edges) EXPECT_EQ(e->GetBoardNetId(), 7);
    EXPECT_EQ(GetBoardNetIdOfNet(l, NetOf(pour)), 7);
    EXPECT_EQ(GetBoardNetIdOfNet(l, 99), 0);
    l->ClearBoradNetId();
    EXPECT_EQ(BoardNetOf(pour), 0);
    EXPECT_EQ(edges[0]->GetBoardNetId(), 7);  // edge shapes are left
}

// A layer's prepared loops answer point tests on its surfaces as the
// surfaces do, with and without a hole index (more than 16 holes, holes
// overlapping, touching the outline and lying partly outside it), and list
// every hole whose box holds the point.
TEST(LayerNets, PreparedLoopsAnswerAsTheSurfaces) {
    for (int holes : {3, 40, 200}) {
        SCOPED_TRACE(holes);
        Board b;
        ZrLayerref* l = b.AddLayer(L"top", LAYER_SIGNAL);
        ZrSurface* pour = ZrSurface::Create();
        pour->AppendLoop(board_gen::LoopOf(RegularPolygon({10, 10}, 10, 300)));
        for (int i = 0; i < holes; ++i) {
            const AcGePoint2d c(1 + (i * 7919 % 1900) / 100.0, 1 + (i * 104729 % 1900) / 100.0);
            pour->AppendLoop(board_gen::LoopOf(RegularPolygon(c, 0.2 + (i % 5) * 0.3, 12 + i % 50)));
        }
        pour->SetPositive(true);
        l->AppendEntity(pour);
        l->NetExtract(kGap);
        ZrGeoSurface* surface = static_cast<ZrGeoSurface*>(FirstShape(pour)->GetGeoRef());
        PreparedLoops prepared(l);
        int differences = 0, missed = 0;
        for (int i = -10; i <= 230; ++i) {
            for (int j = -10; j <= 230; ++j) {
                const AcGePoint2d p(i / 10.0 + 1e-3 * (j % 3), j / 10.0);
                if (prepared.IsPointIn(surface, p) != surface->IsPointIn(p)) ++differences;
                const std::vector<ZrGeoLoop*>& listed = prepared.HolesAt(surface, p);
                for (ZrGeoLoop* h = surface->GetNextLoop(surface->GetOutline()); h; h = surface->GetNextLoop(h))
                    if (h->GetBoundBox().Contain(p) && std::find(listed.begin(), listed.end(), h) == listed.end())
                        ++missed;
            }
        }
        EXPECT_EQ(differences, 0);
        EXPECT_EQ(missed, 0);
    }
}

// ------------------------------------------------------------------ board nets

TEST(BoardNets, ThroughHoleJoinsBothLayers) {
    Board b;
    ZrLayerref* top = b.AddLayer(L"top", LAYER_SIGNAL);
    ZrLayerref* bot = b.AddLayer(L"bot", LAYER_SIGNAL);
    ZrLayerref* drl = b.AddLayer(L"drl", LAYER_DRILL);
    ZrSeg* other = Board::Line(top, {0, 5}, {4, 5}, 0.1);
    ZrSeg* a = Board::Line(top, {0, 0}, {2, 0}, 0.1);
    ZrSeg* c = Board::Line(bot, {2, 0}, {2, 3}, 0.1);
    ZrFlash* hole = Board::Pad(drl, {2, 0}, 0.3);
    ZrFlash* lone = Board::Pad(drl, {9, 9}, 0.3);
    ASSERT_TRUE(b.step->NeedBoardNet(kGap));
    b.step->ExtractBoardNet(kGap);
    EXPECT_FALSE(b.step->IsBoardNetDirty());
    // top nets: 1 the line at y=5 (first segment), 2 the joined one.
    EXPECT_EQ(BoardNetOf(other), 1);
    EXPECT_EQ(BoardNetOf(a), 2);
    EXPECT_EQ(BoardNetOf(c), 2);
    EXPECT_EQ(BoardNetOf(hole), 2);
    // Isolated hole: after every signal-rooted board net (1, 2, and the
    // bottom layer's net that the hole already numbered is not new).
    EXPECT_GT(BoardNetOf(lone), 2);

    // Up to date: nothing runs for a gap within 2.54e-4.
    FirstShape(a)->SetBoardNetId(42);
    EXPECT_FALSE(b.step->NeedBoardNet(kGap + 2e-4));
    b.step->ExtractBoardNet(kGap + 2e-4);
    EXPECT_EQ(BoardNetOf(a), 42);
    EXPECT_TRUE(b.step->NeedBoardNet(kGap + 3e-4));
    b.step->ExtractBoardNet(kGap + 3e-4);
    EXPECT_EQ(BoardNetOf(a), 2);
}

// A plated and a non-plated hole, each through a top and a bottom pad of
// different nets: only the plated one joins them. The non-plated hole keeps
// the top pad's net (it touches copper) and bridges nothing, whether the
// layer or the hole's tool is marked non-plated.
TEST(BoardNets, NonPlatedHolesJoinNothing) {
    enum Mark { LayerMark, ToolMark };
    for (Mark mark : {LayerMark, ToolMark}) {
        SCOPED_TRACE(mark == LayerMark ? "non-plated layer" : "non-plated tool");
        Board b;
        ZrLayerref* top = b.AddLayer(L"top", LAYER_SIGNAL);
        ZrLayerref* bot = b.AddLayer(L"bot", LAYER_SIGNAL);
        ZrLayerref* pth = b.AddLayer(L"drl", LAYER_DRILL);
        ZrLayerref* npth = b.AddLayer(L"drl1", LAYER_DRILL);
        ZrFlash* topA = Board::Pad(top, {2, 2}, 1.0);
        ZrFlash* botA = Board::Pad(bot, {2, 2}, 1.0);
        ZrFlash* topB = Board::Pad(top, {8, 2}, 1.0);
        ZrFlash* botB = Board::Pad(bot, {8, 2}, 1.0);
        ZrFlash* plated = Board::Pad(pth, {2, 2}, 0.4);
        ZrFlash* bare = Board::Pad(npth, {8, 2}, 0.4);
        if (mark == LayerMark) {
            Attribute* a = Attribute::Create();
            a->SetValue("int_DrillLayer_Attri", _variant_t::FromInt(1));
            npth->GetLayer()->SetObjectAttribute(a);
        } else {
            bare->SetDrillAttribute(1);
        }
        b.step->ExtractBoardNet(kGap);
        EXPECT_TRUE(IsNonPlatedHole(npth, FirstShape(bare)));
        EXPECT_FALSE(IsNonPlatedHole(pth, FirstShape(plated)));
        EXPECT_EQ(BoardNetOf(topA), BoardNetOf(botA));
        EXPECT_EQ(BoardNetOf(plated), BoardNetOf(topA));
        EXPECT_NE(BoardNetOf(topB), BoardNetOf(botB));
        EXPECT_EQ(BoardNetOf(bare), BoardNetOf(topB));
        EXPECT_NE(BoardNetOf(topA), BoardNetOf(topB));
    }
}

TEST(BoardNets, DrillSpans) {
    struct Case {
        int start, end;
        std::vector<bool> reached;  // layers 1 to 3 share the hole's board net
    };
    const std::vector<Case> cases = {
        {0, 0, {true, true, true}},
        {1, 2, {true, true, false}},
        {2, 3, {false, true, true}},
        {1, -1, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "-" + std::to_string(c.end));
        Board b;
        std::vector<ZrFlash*> pads;
        for (const wchar_t* name : {L"l1", L"l2", L"l3"})
            pads.push_back(Board::Pad(b.AddLayer(name, LAYER_SIGNAL), {1, 1}, 0.6));
        ZrFlash* hole = Board::Pad(b.AddLayer(L"drl", LAYER_DRILL, false, c.start, c.end), {1, 1}, 0.3);
        b.step->ExtractBoardNet(kGap);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(BoardNetOf(pads[i]) == BoardNetOf(hole), c.reached[i]) << i;
    }
}

TEST(BoardNets, HoleCentreRuleOnPours) {
    struct Case {
        std::string name;
        AcGePoint2d centre;
        double clearanceRadius;  // 0: the pour has no clearance
        bool joined;
    };
    const std::vector<Case> cases = {
        {"centre in copper", {2, 2}, 0, true},
        {"clearance edge closer than the hole radius", {5, 5}, 0.2, true},
        {"clearance edge farther than the hole radius", {5, 5}, 0.4, false},
        {"centre just outside the outline, hole overlapping", {10.1, 5}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board b;
        ZrLayerref* top = b.AddLayer(L"top", LAYER_SIGNAL);
        ZrSurface* pour = c.clearanceRadius > 0 ? Board::Pour(top, Rectangle(0, 0, 10, 10),
                                                              {RegularPolygon({5, 5}, c.clearanceRadius, 64)})
                                                : Board::Pour(top, Rectangle(0, 0, 10, 10));
        ZrFlash* hole = Board::Pad(b.AddLayer(L"drl", LAYER_DRILL), c.centre, 0.6);
        b.step->ExtractBoardNet(kGap);
        EXPECT_EQ(BoardNetOf(pour) == BoardNetOf(hole), c.joined);
        EXPECT_GT(BoardNetOf(hole), 0);
    }
}

TEST(BoardNets, NegativeLayerUsesItsInverseCopy) {
    Board b;
    b.SetProfile(0, 0, 20, 20);
    ZrLayerref* top = b.AddLayer(L"top", LAYER_SIGNAL);
    ZrLayerref* plane = b.AddLayer(L"gnd", LAYER_SIGNAL, true);
    ZrLayerref* drl = b.AddLayer(L"drl", LAYER_DRILL);
    // The plane's features are its clearances: the hole at (5, 5) lands in
    // copper, the one at (10, 10) in a clearance wider than the hole.
    Board::Pad(plane, {10, 10}, 2);
    ZrFlash* grounded = Board::Pad(top, {5, 5}, 1);
    ZrFlash* free = Board::Pad(top, {10, 10}, 1);
    Board::Pad(drl, {5, 5}, 0.4);
    Board::Pad(drl, {10, 10}, 0.4);
    b.step->ExtractBoardNet(kGap);
    ZrLayerref* inverse = plane->GetInversePolar();
    ASSERT_NE(inverse, nullptr);
    EXPECT_EQ(ShapeCount(plane), 0u);  // the negative layer itself is not extracted
    ASSERT_FALSE(inverse->GetNets().empty());
    const int planeNet = GetBoardNetIdOfNet(inverse, inverse->GetNets().begin()->first);
    EXPECT_EQ(BoardNetOf(grounded), planeNet);
    EXPECT_NE(BoardNetOf(free), planeNet);

    b.step->SetNetDirty();
    b.step->ExtractBoardNet(kGap);
    EXPECT_EQ(plane->GetInversePolar(), inverse);
    EXPECT_EQ(BoardNetOf(grounded), GetBoardNetIdOfNet(inverse, inverse->GetNets().begin()->first));
}

// Each negative layer owns its inverse-polarity copy: a step with negative
// layers made and destroyed again and again leaves nothing behind (the
// sanitizer run checks for leaks), and a copy made stale by an edit of its
// layer is released and forgotten, then made again.
TEST(BoardNets, InverseCopiesBelongToTheirLayer) {
    for (int round = 0; round < 100; ++round) {
        Board b;
        b.SetProfile(0, 0, 20, 20);
        ZrLayerref* top = b.AddLayer(L"top", LAYER_SIGNAL);
        ZrLayerref* gnd = b.AddLayer(L"gnd", LAYER_SIGNAL, true);
        ZrLayerref* pwr = b.AddLayer(L"pwr", LAYER_SIGNAL, true);
        ZrLayerref* drl = b.AddLayer(L"drl", LAYER_DRILL);
        Board::Pad(top, {5, 5}, 1);
        Board::Pad(gnd, {10, 10}, 2);
        Board::Pad(pwr, {15, 15}, 2);
        Board::Pad(drl, {5, 5}, 0.4);
        b.step->ExtractBoardNet(kGap);
        ASSERT_NE(gnd->GetInversePolar(), nullptr);
        ASSERT_NE(pwr->GetInversePolar(), nullptr);
        if (round == 0) {
            gnd->SetDirty(true);
            EXPECT_EQ(gnd->GetInversePolar(), nullptr);
            b.step->SetNetDirty();
            b.step->ExtractBoardNet(kGap);
            EXPECT_NE(gnd->GetInversePolar(), nullptr);
        }
    }
}

// The board-net partition of a board: for each entity of every layer in step
// (in order), the first entity that shares its board net.
std::vector<int> Partition(ZrStep* step) {
    std::vector<int> ids;
    for (ZrLayerref* lr : step->GetAllLayerref())
        for (ZrEntity* e : lr->GetAllEntity())
            if (e->IsPositive()) ids.push_back(BoardNetOf(e));
    std::map<int, int> first;
    std::vector<int> out;
    for (std::size_t i = 0; i < ids.size(); ++i) out.push_back(first.emplace(ids[i], int(i)).first->second);
    return out;
}

TEST(BoardNets, GeneratedBoardConnectivity) {
    Board b;
    board_gen::BuildScalingBoard(b, 100, false);
    b.step->ExtractBoardNet(kGap);
    std::vector<ZrLayerref*> layers = b.step->GetAllLayerref();
    std::vector<ZrEntity*> top = layers[0]->GetAllEntity(), bot = layers[3]->GetAllEntity();
    // Cell 0 has a via: its traces on all four layers share a board net;
    // cell 1 has none: top and bottom traces differ.
    EXPECT_EQ(BoardNetOf(top[0]), BoardNetOf(bot[0]));
    EXPECT_EQ(BoardNetOf(top[0]), BoardNetOf(top[1]));  // trace and its pad
    EXPECT_NE(BoardNetOf(top[2]), BoardNetOf(bot[2]));
    // The pour holds its 2,000 pads.
    std::set<int> pourNets;
    for (ZrEntity* e : top)
        if (e->GetEntityType() == ENTITY_SURFACE) pourNets.insert(NetOf(e));
    ASSERT_EQ(pourNets.size(), 2u);
    std::map<int, int> members;
    for (ZrEntity* e : top) ++members[NetOf(e)];
    for (int net : pourNets) EXPECT_EQ(members[net], 2001);
}

TEST(BoardNets, InterruptedRunRecomputesTheSamePartition) {
    Board reference, b;
    board_gen::BuildScalingBoard(reference, 20000, false);
    board_gen::BuildScalingBoard(b, 20000, false);
    reference.step->ExtractBoardNet(kGap);

    // The pause only picks a point of the run, which takes about a second
    // here and longer on a loaded machine: an interrupt before the run or
    // anywhere within it leaves the nets dirty all the same.
    std::thread interrupter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        b.job->setInterrupt(true);
    });
    b.step->ExtractBoardNet(kGap);
    interrupter.join();
    EXPECT_TRUE(b.step->IsBoardNetDirty());
    for (ZrLayerref* lr : b.step->GetAllLayerref()) {
        if (lr->GetLayer()->GetLayerType() == LAYER_SIGNAL) {
            EXPECT_TRUE(lr->IsDirty());
        }
    }

    b.job->setInterrupt(false);
    b.step->ExtractBoardNet(kGap);
    EXPECT_FALSE(b.step->IsBoardNetDirty());
    EXPECT_EQ(Partition(b.step), Partition(reference.step));
}

// The nets of generated boards as fingerprints recorded once
// (net_digest.h): random stack boards of several seeds, sizes and layer
// counts, with and without negative film layers, and the scaling board with
// and without its stray pad. A change to the extraction that keeps its
// results keeps them; a second run from dirty layer nets gives them again.
TEST(BoardNets, GeneratedBoardsKeepTheirNets) {
    struct Case {
        board_gen::StackSpec spec;  // featuresPerLayer 0: the scaling board
        int scalingCells;
        bool stray;
        std::uint64_t digest;
    };
    const std::vector<Case> cases = {
        {{4, 600, 1, 0}, 0, false, 0xdcd347fc3dba60d2ull},
        {{4, 600, 2, 1}, 0, false, 0x31d629d9109d39c9ull},
        {{6, 1500, 3, 2}, 0, false, 0x8f4b860105cf369full},
        {{8, 2500, 4, 1}, 0, false, 0x79cde6fd97e84aebull},
        {{14, 1000, 5, 0}, 0, false, 0x2278078110cba22aull},
        {{5, 4000, 6, 0}, 0, false, 0xa88cef9b2b94526full},
        {{0, 0, 0, 0}, 3000, false, 0x836a584fe9889fceull},
        {{0, 0, 0, 0}, 3000, true, 0xfd5f5cdd249803beull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.spec.signalLayers) + " layers, " + std::to_string(c.spec.featuresPerLayer) +
                     " features, seed " + std::to_string(c.spec.seed) + ", " + std::to_string(c.spec.negativeLayers) +
                     " films, scaling " + std::to_string(c.scalingCells));
        Board b;
        if (c.scalingCells > 0) {
            board_gen::BuildScalingBoard(b, c.scalingCells, c.stray);
        } else {
            board_gen::BuildStackBoard(b, c.spec);
        }
        b.step->ExtractBoardNet(kGap);
        const auto layers = net_digest::DigestStep(b.step);
        EXPECT_EQ(net_digest::Combined(layers), c.digest) << net_digest::Describe(layers);
        for (ZrLayerref* lr : b.step->GetAllLayerref()) {
            lr->SetNetDirty(true);
            if (ZrLayerref* inverse = lr->GetInversePolar()) inverse->SetNetDirty(true);
        }
        b.step->SetNetDirty();
        b.step->ExtractBoardNet(kGap);
        EXPECT_EQ(net_digest::Combined(net_digest::DigestStep(b.step)), net_digest::Combined(layers));
    }
}
