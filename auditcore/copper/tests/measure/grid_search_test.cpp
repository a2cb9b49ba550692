// Hatched copper: upright and turned lattices, covered cells, unequal
// families and small nets.

#include <gtest/gtest.h>

#include <cmath>

#include "auditcore/copper/GridSearch.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"

namespace {

AcGePoint2d Turn(AcGePoint2d p, bool turned) {
    if (!turned) return p;
    const double c = std::cos(M_PI / 4), s = std::sin(M_PI / 4);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

struct GridBoard {
    TestBoard board;
    ZrLayerref* l;
    GridBoard() { l = board.AddLayer(L"gtl", LAYER_SIGNAL); }
    // nv vertical and nh horizontal tracks at 1 mm pitch from (10, 10),
    // optionally turned by 45° about the origin.
    void Lattice(int nv, int nh, double wv, double wh, bool turned = false) {
        const double top = 10 + std::max(nh - 1, 1), right = 10 + std::max(nv - 1, 1);
        for (int i = 0; i < nv; ++i) board.AddLine(l, Turn({10.0 + i, 10}, turned), Turn({10.0 + i, top}, turned), wv);
        for (int j = 0; j < nh; ++j)
            board.AddLine(l, Turn({10, 10.0 + j}, turned), Turn({right, 10.0 + j}, turned), wh);
    }
    GridSearch* All() {
        TestBoard::Refresh(l);
        GridSearch* g = GridSearch::Create();
        g->pStep = board.step();
        g->AnalyzeAllLayers();
        return g;
    }
};

TEST(GridSearch, DirectionClasses) {
    struct Case {
        AcGePoint2d s, e;
        int cls;
    };
    const Case cases[] = {{{0, 0}, {5, 0}, 0}, {{5, 0}, {0, 0}, 0},  {{0, 0}, {0, 5}, 1},  {{0, 5}, {0, 0}, 1},
                          {{0, 0}, {3, 3}, 2}, {{0, 0}, {-3, 3}, 3}, {{0, 0}, {5, 1}, -1}, {{0, 0}, {5, 0.04}, 0}};
    for (const Case& c : cases) EXPECT_EQ(GridSearch::DirectionClass(c.s, c.e), c.cls) << c.e.x << "," << c.e.y;
}

TEST(GridSearch, UprightAndTurnedLatticesAreFound) {
    for (bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "45/135" : "0/90");
        GridBoard b;
        b.Lattice(5, 5, 0.2, 0.2, turned);
        GridSearch* g = b.All();
        ASSERT_EQ(g->mapResult.size(), 1u);
        const auto& nets = g->mapResult.at(b.l);
        ASSERT_EQ(nets.size(), 1u);
        const GridNetInfo& info = nets.begin()->second;
        EXPECT_NEAR(info.dLineWidth, 0.2, 1e-9);
        EXPECT_NEAR(info.dLineSpace, 0.8, 1e-6);
        ASSERT_EQ(info.vecPoint.size(), 2u);
        EXPECT_NEAR(info.vecPoint[0].distanceTo(info.vecPoint[1]), 0.8, 1e-6);
        EXPECT_EQ(info.vecEntity.size(), 6u);
        EXPECT_EQ(b.board.step()->GetAllLayerref().size(), 1u);
        g->Release();
    }
}

TEST(GridSearch, CoveredCellsAreNoHatchButTheLooserRunListsThem) {
    GridBoard b;
    b.Lattice(5, 5, 0.2, 0.2);
    b.board.AddRectRegion(b.l, BoundBox(10, 14, 10, 14));
    GridSearch* g = b.All();
    EXPECT_TRUE(g->mapResult.at(b.l).empty());
    const std::vector<int> ids = g->Analyzelayer(b.l);
    EXPECT_EQ(ids.size(), 1u);
    EXPECT_EQ(g->dMinSpace, -1.0);
    g->Release();
}

TEST(GridSearch, LatticesThatAreNoHatch) {
    struct Case {
        const char* name;
        int nv, nh;
        double wv, wh;
        bool looser;  // what the looser run says
    };
    const Case cases[] = {
        {"10 against 4 tracks", 10, 4, 0.2, 0.2, true},
        {"widths 0.2 against 0.25", 5, 5, 0.2, 0.25, false},
        {"a net of 6 shapes", 3, 3, 0.2, 0.2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridBoard b;
        b.Lattice(c.nv, c.nh, c.wv, c.wh);
        GridSearch* g = b.All();
        EXPECT_TRUE(g->mapResult.at(b.l).empty());
        EXPECT_EQ(g->Analyzelayer(b.l).size(), c.looser ? 1u : 0u);
        g->Release();
    }
    GridSearch* none = GridSearch::Create();
    none->mapResult[nullptr];
    none->AnalyzeAllLayers();
    EXPECT_TRUE(none->mapResult.empty());
    none->Release();
}

}  // namespace
