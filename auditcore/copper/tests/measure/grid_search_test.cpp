// Hatched copper: upright and turned lattices, covered cells, unequal
// families and small nets.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <random>

#include "auditcore/copper/GridSearch.h"
#include "auditcore/copper/GridSearchPlain.h"
#include "auditcore/copper/tests/allegro_set_util.h"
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


// Random small lattices, regular and not: uneven pitches, shortened tracks,
// mixed widths, doubled tracks and cells covered by pads or a pour. The
// search that shares cell tests and looks third tracks up by position must
// give exactly what the plain one gives.
TEST(GridSearch, SharedAndPlainSearchesAgreeOnRandomLattices) {
    struct PlainOff {
        ~PlainOff() { GridSearchUsePlain(false); }
    } restore;
    std::mt19937 rng(30);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto chance = [&](double p) { return uniform(0, 1) < p; };
    auto pick = [&](std::initializer_list<double> values) {
        return *(values.begin() + std::uniform_int_distribution<int>(0, int(values.size()) - 1)(rng));
    };
    // Positions from 10 with mostly even, sometimes uneven steps.
    auto positions = [&](int count) {
        std::vector<double> v{10};
        while (int(v.size()) < count) v.push_back(v.back() + (chance(0.75) ? 1.0 : pick({0.0, 0.2, 0.7, 1.005, 1.3})));
        return v;
    };
    int hatched = 0, plainOnly = 0, covered = 0;
    for (int round = 0; round < 120; ++round) {
        SCOPED_TRACE(round);
        GridBoard b;
        const bool turned = chance(0.3);
        // Now and then a larger lattice, whose starts see many crossing tracks.
        const int nv = std::uniform_int_distribution<int>(3, chance(0.15) ? 24 : 9)(rng);
        const int nh = std::max(3, nv + std::uniform_int_distribution<int>(-2, 2)(rng));
        const double w = pick({0.2, 0.25});
        const std::vector<double> xs = positions(nv), ys = positions(nh);
        const double x0 = xs.front(), x1 = xs.back(), y0 = ys.front(), y1 = ys.back();
        // A track runs the whole lattice or, now and then, only part of it.
        auto span = [&](double lo, double hi) {
            if (chance(0.8)) return std::make_pair(lo, hi);
            const double cut = uniform(0, (hi - lo) / 2);
            return chance(0.5) ? std::make_pair(lo + cut, hi) : std::make_pair(lo, hi - cut);
        };
        for (double x : xs) {
            const auto s = span(y0, y1);
            b.board.AddLine(b.l, Turn({x, s.first}, turned), Turn({x, s.second}, turned), chance(0.95) ? w : 0.3);
        }
        for (double y : ys) {
            const auto s = span(x0, x1);
            b.board.AddLine(b.l, Turn({s.first, y}, turned), Turn({s.second, y}, turned), chance(0.95) ? w : 0.3);
        }
        // Pads on some cell centres, now and then a pour over a block of cells.
        const int pads = std::uniform_int_distribution<int>(0, nv * nh / 3)(rng);
        for (int p = 0; p < pads; ++p) {
            const int i = std::uniform_int_distribution<int>(0, nv - 2)(rng);
            const int j = std::uniform_int_distribution<int>(0, nh - 2)(rng);
            const AcGePoint2d centre((xs[i] + xs[i + 1]) / 2, (ys[j] + ys[j + 1]) / 2);
            b.board.AddRoundPad(b.l, Turn(centre, turned), 0.1);
        }
        // Pads beside cell centres, their edges a little nearer or farther
        // than the distance that covers a cell.
        const int beside = std::uniform_int_distribution<int>(0, nv)(rng);
        for (int p = 0; p < beside; ++p) {
            const int i = std::uniform_int_distribution<int>(0, nv - 2)(rng);
            const int j = std::uniform_int_distribution<int>(0, nh - 2)(rng);
            const double angle = uniform(0, 2 * M_PI), off = 0.05 + uniform(0.0, 0.025);
            const AcGePoint2d at((xs[i] + xs[i + 1]) / 2 + off * std::cos(angle),
                                 (ys[j] + ys[j + 1]) / 2 + off * std::sin(angle));
            b.board.AddRoundPad(b.l, Turn(at, turned), 0.1);
        }
        // Now and then a thin track runs up a column of cell centres.
        if (chance(0.3)) {
            const int i = std::uniform_int_distribution<int>(0, nv - 2)(rng);
            const double x = (xs[i] + xs[i + 1]) / 2;
            b.board.AddLine(b.l, Turn({x, y0}, turned), Turn({x, y1}, turned), 0.05);
        }
        // A large lattice is sometimes poured over whole, so that every start
        // is searched to its end.
        if (nv >= 10 && chance(0.5)) {
            std::vector<AcGePoint2d> corners = RectPoints(BoundBox(x0, x1, y0, y1));
            for (AcGePoint2d& c : corners) c = Turn(c, turned);
            b.board.AddRegion(b.l, {corners});
        } else if (chance(0.2)) {
            const double left = uniform(x0, x1), bottom = uniform(y0, y1);
            std::vector<AcGePoint2d> corners = RectPoints(BoundBox(left, uniform(left, x1), bottom, uniform(bottom, y1)));
            for (AcGePoint2d& c : corners) c = Turn(c, turned);
            b.board.AddRegion(b.l, {corners});
        }
        TestBoard::Refresh(b.l);

        GridSearchUsePlain(true);
        GridSearch plain;
        plain.pStep = b.board.step();
        plain.AnalyzeAllLayers();
        const std::vector<int> plainIds = plain.Analyzelayer(b.l);
        GridSearchUsePlain(false);
        GridSearch shared;
        shared.pStep = b.board.step();
        shared.AnalyzeAllLayers();
        EXPECT_EQ(shared.Analyzelayer(b.l), plainIds);

        const auto& expected = plain.mapResult.at(b.l);
        const auto& actual = shared.mapResult.at(b.l);
        ASSERT_EQ(actual.size(), expected.size());
        for (const auto& net : expected) {
            ASSERT_EQ(actual.count(net.first), 1u);
            const GridNetInfo& a = actual.at(net.first);
            const GridNetInfo& e = net.second;
            EXPECT_EQ(a.dLineWidth, e.dLineWidth);
            EXPECT_EQ(a.dLineSpace, e.dLineSpace);
            ASSERT_EQ(a.vecPoint.size(), e.vecPoint.size());
            for (std::size_t i = 0; i < e.vecPoint.size(); ++i) {
                EXPECT_EQ(a.vecPoint[i].x, e.vecPoint[i].x);
                EXPECT_EQ(a.vecPoint[i].y, e.vecPoint[i].y);
            }
            EXPECT_EQ(a.vecEntity, e.vecEntity);
        }
        hatched += expected.empty() ? 0 : 1;
        covered += expected.empty() && nv >= 10 ? 1 : 0;
        plainOnly += expected.empty() && !plainIds.empty() ? 1 : 0;
    }
    // The rounds must cover both outcomes for the comparison to mean much.
    EXPECT_GT(hatched, 10);
    EXPECT_GT(plainOnly, 10);
    EXPECT_GT(covered, 2);
}

// Both searches on the public Allegro set's copper layers: its planes and
// tracks hold no lattice, but every net of seven shapes or more is searched.
TEST(GridSearch, SharedAndPlainSearchesAgreeOnARealSet) {
    if (!std::filesystem::exists(allegro_set::Folder())) GTEST_SKIP() << "public board data absent";
    struct PlainOff {
        ~PlainOff() { GridSearchUsePlain(false); }
    } restore;
    TestBoard board;
    const std::filesystem::path set = allegro_set::Folder();
    allegro_set::Import(board.job(), board.step(),
                        {set / "l1_primary.art", set / "l2_gnd.art", set / "l3_vcc.art", set / "l4_secondary.art"});
    for (ZrLayerref* l : board.step()->GetAllLayerref()) TestBoard::Refresh(l);
    auto run = [&](bool plainSearch) {
        GridSearchUsePlain(plainSearch);
        GridSearch g;
        g.pStep = board.step();
        g.AnalyzeAllLayers();
        std::map<std::wstring, std::vector<int>> found;
        for (ZrLayerref* l : board.step()->GetAllLayerref()) {
            if (!g.mapResult.count(l)) continue;
            std::vector<int>& ids = found[l->GetLayer()->GetName()];
            for (const auto& net : g.mapResult.at(l)) ids.push_back(net.first);
            const std::vector<int> looser = g.Analyzelayer(l);
            ids.push_back(-1);
            ids.insert(ids.end(), looser.begin(), looser.end());
        }
        return found;
    };
    const auto plain = run(true);
    EXPECT_EQ(plain.size(), 4u);
    EXPECT_EQ(run(false), plain);
}

}  // namespace
