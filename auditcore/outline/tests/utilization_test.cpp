/*
 * Checks how well boards fill panels and panels fill sheets, at two levels. StartUtilization works
 * through a list of sheet and panel candidates and leaves its ranking in utilizationResults and
 * bestUtilization, so sizes and candidates must be set before the call. LayoutUtilization fills a
 * single container and writes the layout back into the PanelLayout it is given. Expected values
 * come from counts worked by hand, from a geometric check of the placements, and from a second,
 * simpler search written here that must find the same layout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "auditcore/outline/Utilization.h"

namespace {

PanelCandidate Candidate(const std::string& sheet, double sheetL, double sheetW, const std::string& panel, double l,
                         double w) {
    PanelCandidate c;
    c.sheetName = sheet;
    // The box takes the low and high end of x first, then those of y, so the length lies along x
    // and the width along y.
    c.sheetBox = BoundBox(0, sheetL, 0, sheetW);
    c.panelName = panel;
    c.panelBox = BoundBox(0, l, 0, w);
    return c;
}

// 100 x 200 boards, edge 10, gap 16, panels 100..1000 by 100..1000.
Utilization Standard() {
    Utilization u;
    u.boardLength = 100;
    u.boardWidth = 200;
    u.edgeSize = 10;
    u.boardGap = 16;
    u.minLength = u.minWidth = 100;
    u.maxLength = u.maxWidth = 1000;
    return u;
}

std::string Percent(double utilization) {
    char text[32];
    // Rounds to two decimals: 200000 / 323440 = 0.61835 becomes "61.84%".
    std::snprintf(text, sizeof text, "%.2f%%", utilization * 100);
    return text;
}

// Every placement lies inside the region and no two footprints (item plus
// gap) overlap.
void ExpectSoundPlacements(const PanelLayout& l) {
    // A footprint carries its gap on the far side, but the last item in a row needs none, so the
    // region reaches one gap past the far edge margin. For length 622, edge 10 and gap 16 it ends
    // at 628.
    const double right = l.length - l.edge + l.gap, top = l.width - l.edge + l.gap;
    const double eps = 1e-7;
    for (std::size_t i = 0; i < l.bestPlacements.size(); ++i) {
        const Placement& p = l.bestPlacements[i];
        // A turned item has its width along x, so the two pitches change places.
        const double w = p.turned ? l.yPitch : l.xPitch, h = p.turned ? l.xPitch : l.yPitch;
        EXPECT_GE(p.corner.x, l.edge - eps);
        EXPECT_GE(p.corner.y, l.edge - eps);
        EXPECT_LE(p.corner.x + w, right + eps);
        EXPECT_LE(p.corner.y + h, top + eps);
        for (std::size_t j = i + 1; j < l.bestPlacements.size(); ++j) {
            const Placement& q = l.bestPlacements[j];
            const double qw = q.turned ? l.yPitch : l.xPitch, qh = q.turned ? l.xPitch : l.yPitch;
            // Two rectangles are disjoint when one ends before the other begins on at least one
            // axis. Footprints that merely touch count as apart, with eps absorbing rounding.
            const bool apart = p.corner.x + w <= q.corner.x + eps || q.corner.x + qw <= p.corner.x + eps ||
                               p.corner.y + h <= q.corner.y + eps || q.corner.y + qh <= p.corner.y + eps;
            ASSERT_TRUE(apart) << i << " and " << j << " overlap";
        }
    }
}

TEST(Utilization, WorkedPanelExample) {
    Utilization u = Standard();
    u.panelCandidates = {Candidate("49x41", 1245, 1041, "622x520", 622, 520)};
    u.StartUtilization();
    ASSERT_EQ(u.utilizationResults.size(), 1u);
    const UtilizationResult& r = u.utilizationResults[0];
    // Between the margins there is room for 618 by 516, gap included: 618 / 116 gives five boards
    // along x and 516 / 216 gives two along y.
    EXPECT_EQ(r.boardPlacements.size(), 10u);
    // The divisor is the whole panel, edge margin included, while the gaps do not count as board
    // area.
    EXPECT_DOUBLE_EQ(r.utilization, 10.0 * 100 * 200 / (622.0 * 520));
    EXPECT_EQ(Percent(r.utilization), "61.84%");
    EXPECT_DOUBLE_EQ(u.bestUtilization, r.utilization);
    EXPECT_EQ(r.sheetName, "49x41");
    EXPECT_EQ(r.panelName, "622x520");
    EXPECT_DOUBLE_EQ(r.panelLength, 622);
    EXPECT_DOUBLE_EQ(r.panelWidth, 520);
    EXPECT_DOUBLE_EQ(r.edgeSize, 10);
    EXPECT_DOUBLE_EQ(r.gap, 16);
    // Two rows of five unturned boards from the edge.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 2; ++j) {
            // Placements are listed row by row from the bottom, so i = 4, j = 1 is entry 9 with
            // its corner at (474, 226).
            const Placement& p = r.boardPlacements[j * 5 + i];
            EXPECT_FALSE(p.turned);
            EXPECT_DOUBLE_EQ(p.corner.x, 10 + i * 116);
            EXPECT_DOUBLE_EQ(p.corner.y, 10 + j * 216);
        }
    // Four panels on the sheet, from its corner, without edge or gap.
    ASSERT_EQ(r.panelPlacements.size(), 4u);
    // 1245 / 622 and 1041 / 520 both come to just over 2, so the panels fit two by two; any edge
    // or gap of more than a few units would leave fewer.
    EXPECT_DOUBLE_EQ(r.panelPlacements[0].corner.x, 0);
    EXPECT_DOUBLE_EQ(r.panelPlacements[0].corner.y, 0);
}

TEST(Utilization, LayoutsOfOneContainer) {
    struct Case {
        const char* what;
        double L, W, a, b, e, g;
        int mixed;
        int count;
    } cases[] = {
        {"rows of turned and unturned, mixed finds no more", 622, 520, 100, 200, 10, 16, 1, 10},
        {"mixed strips beat plain rows", 5, 5, 2, 1, 0, 0, 1, 12},
        {"without the mixed flag only rows", 5, 5, 2, 1, 0, 0, 0, 10},
        {"over 100 item areas: no mixed search", 23, 23, 2, 1, 0, 0, 1, 253},
        {"exact multiples fill completely", 500, 500, 50, 50, 0, 0, 1, 100},
        {"thin items at 100 areas", 500, 500, 500, 5, 0, 0, 1, 100},
        {"item larger than the container", 100, 100, 150, 50, 0, 0, 1, 0},
        {"item fits only turned", 100, 300, 200, 50, 0, 0, 1, 2},
        {"negative gap overlaps by the gap", 10, 10, 3, 3, 0, -1, 1, 16},
    };
    // The sizes travel in the PanelLayout, so one object with none of its own fields set can serve
    // all cases.
    Utilization u;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PanelLayout l;
        l.length = c.L;
        l.width = c.W;
        l.itemLength = c.a;
        l.itemWidth = c.b;
        l.edge = c.e;
        l.gap = c.g;
        l.mixed = c.mixed;
        // The call returns the utilisation and also fills in the count, placements and pitches
        // checked below. In the negative gap case the pitch is 3 - 1 = 2 and the region 10 - 1 =
        // 9, so four items fit each way; the 16 items count with their full area, which gives
        // 1.44, above 1.
        const double util = u.LayoutUtilization(l);
        EXPECT_EQ(l.bestCount, c.count);
        EXPECT_EQ(l.bestPlacements.size(), static_cast<std::size_t>(c.count));
        EXPECT_DOUBLE_EQ(util, c.count * c.a * c.b / (c.L * c.W));
        EXPECT_DOUBLE_EQ(l.xPitch, c.a + c.g);
        EXPECT_DOUBLE_EQ(l.yPitch, c.b + c.g);
        ExpectSoundPlacements(l);
        // Each region is examined once, so a search whose branches would
        // double at every strip stays small.
        EXPECT_LT(l.searchNodes, 100000);
    }
}

// A plain branch-and-recurse search of the same layouts, without sharing
// regions: rows of each orientation, then every branch of the two least
// wasteful strip choices. Small containers only (it doubles per strip).
struct PlainSearch {
    // Item sides plus gap. Both must be set above zero before any search, because Fit divides by
    // them.
    double xp = 0, yp = 0;
    int best = 0;
    std::vector<Placement> placements;

    // Only a higher count replaces the best, so among equal layouts the first one found stays. The
    // order in which the searches run therefore decides the placements.
    void Consider(const std::vector<Placement>& p) {
        if (static_cast<int>(p.size()) > best) {
            best = static_cast<int>(p.size());
            placements = p;
        }
    }
    // Whole pitches in an extent. The 1e-8 tolerance keeps an exact fit that rounding left
    // slightly short: 499.999999999 at pitch 50 still gives 10.
    static int Fit(double extent, double pitch) {
        return pitch - extent >= 1e-8 ? 0 : static_cast<int>(std::floor((extent + 1e-8) / pitch));
    }
    // Pitch along the strip and its depth.
    void Pitch(bool alongX, bool turned, double& along, double& depth) const {
        // The item's length runs along the strip if the strip follows x and the item is unturned,
        // or if the strip follows y and the item is turned.
        const bool lengthAlong = alongX != turned;
        along = lengthAlong ? xp : yp;
        depth = lengthAlong ? yp : xp;
    }
    // Lays one strip from the region's lower left corner and moves x0 or y0 past it, so the
    // caller's region shrinks to what is left. It does not check that the strip's depth fits;
    // callers do that first.
    void Strip(double& x0, double& y0, double x1, double y1, bool alongX, bool turned, std::vector<Placement>& p) {
        double along, depth;
        Pitch(alongX, turned, along, depth);
        const int n = Fit(alongX ? x1 - x0 : y1 - y0, along);
        for (int i = 0; i < n; ++i)
            p.push_back({alongX ? AcGePoint2d(x0 + i * along, y0) : AcGePoint2d(x0, y0 + i * along), turned});
        (alongX ? y0 : x0) += depth;
    }
    // Fills the region with rows along x, all in one orientation, until another row no longer fits
    // in length or depth.
    void Rows(double x0, double y0, double x1, double y1, bool turned) {
        std::vector<Placement> p;
        double along, depth;
        Pitch(true, turned, along, depth);
        while (along - (x1 - x0) < 1e-8 && depth - (y1 - y0) < 1e-8) {
            const double xs = x1 - x0, ys = y1 - y0;
            if ((xs - Fit(xs, along) * along) / std::max(xs, ys) > 0.5) break;
            Strip(x0, y0, x1, y1, true, turned, p);
        }
        Consider(p);
    }
    // In a 5 x 5 region with 2 x 1 items and no gap, turned rows of five use up depth 2 twice,
    // leaving 5 x 1, where two unturned items fit: 12 in total against 10 for plain rows. The list
    // and the corners are passed by value, so branches do not disturb each other.
    void Mixed(std::vector<Placement> p, double x0, double y0, double x1, double y1) {
        const double xs = x1 - x0, ys = y1 - y0;
        std::vector<std::pair<double, int>> kept;
        for (int c = 0; c < 4; ++c) {
            double along, depth;
            // Choices 0 and 1 are strips along x, 2 and 3 along y; the even ones hold turned
            // items.
            Pitch(c < 2, c % 2 == 0, along, depth);
            const double ext = c < 2 ? xs : ys, other = c < 2 ? ys : xs;
            double waste = 1;
            // A strip that does not fit keeps its waste of 1 and is dropped by the next test.
            if (along - ext < 1e-8 && depth - other < 1e-8) waste = (ext - Fit(ext, along) * along) / std::max(xs, ys);
            if (waste < 0.5) kept.push_back({waste, c});
        }
        // Equal wastes must keep the order of the choices, since the branch tried first wins a tie
        // in count.
        std::stable_sort(
            kept.begin(), kept.end(),
            [](const std::pair<double, int>& l, const std::pair<double, int>& r) { return l.first < r.first; });
        // A strip always adds at least one item, so a list needs counting only where no further
        // strip fits.
        if (kept.empty()) Consider(p);
        for (std::size_t k = 0; k < kept.size() && k < 2; ++k) {
            std::vector<Placement> q = p;
            double nx0 = x0, ny0 = y0;
            Strip(nx0, ny0, x1, y1, kept[k].second < 2, kept[k].second % 2 == 0, q);
            Mixed(q, nx0, ny0, x1, y1);
        }
    }
};

TEST(Utilization, SharedRegionsGiveThePlainSearchsLayout) {
    // Containers of up to 25 item areas with assorted gaps and edges.
    unsigned seed = 12345;
    // A linear congruential generator with a fixed seed, so every run tests the same containers.
    // Unsigned arithmetic wraps by definition, and the shift drops the low bits, which vary least
    // in such a generator.
    auto next = [&seed](double lo, double hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + (hi - lo) * ((seed >> 8) % 10000) / 10000.0;
    };
    Utilization u;
    for (int n = 0; n < 200; ++n) {
        PanelLayout l;
        l.itemLength = std::round(next(5, 60));
        l.itemWidth = std::round(l.itemLength * next(0.4, 2.5));
        l.gap = std::round(next(0, 4) * 2) / 2;
        l.edge = std::round(next(0, 6));
        const double areas = next(2, 25);
        const double aspect = next(0.5, 2.0);
        // The length comes from the wanted area and aspect, and the width then from the rounded
        // length, which keeps the area close: 8 areas of a 20 x 10 item at aspect 1 give 40 x 40.
        l.length = std::round(std::sqrt(areas * l.itemLength * l.itemWidth * aspect));
        l.width = std::round(areas * l.itemLength * l.itemWidth / l.length);
        SCOPED_TRACE(std::to_string(l.length) + "x" + std::to_string(l.width) + " item " +
                     std::to_string(l.itemLength) + "x" + std::to_string(l.itemWidth) + " gap " +
                     std::to_string(l.gap) + " edge " + std::to_string(l.edge));
        u.LayoutUtilization(l);

        PlainSearch plain;
        plain.xp = l.itemLength + l.gap;
        plain.yp = l.itemWidth + l.gap;
        const double x1 = l.length - l.edge + l.gap, y1 = l.width - l.edge + l.gap;
        // Turned rows go first, then unturned, then mixed strips. Another order could keep a
        // different layout of equal count and fail the comparison of placements below.
        plain.Rows(l.edge, l.edge, x1, y1, true);
        plain.Rows(l.edge, l.edge, x1, y1, false);
        if (l.length * l.width / (l.itemLength * l.itemWidth) <= 100) plain.Mixed({}, l.edge, l.edge, x1, y1);
        ASSERT_EQ(l.bestCount, plain.best);
        // Equal sizes are required before the loop, which uses one index for both lists.
        ASSERT_EQ(l.bestPlacements.size(), plain.placements.size());
        for (std::size_t i = 0; i < plain.placements.size(); ++i) {
            EXPECT_NEAR(l.bestPlacements[i].corner.x, plain.placements[i].corner.x, 1e-9);
            EXPECT_NEAR(l.bestPlacements[i].corner.y, plain.placements[i].corner.y, 1e-9);
            EXPECT_EQ(l.bestPlacements[i].turned, plain.placements[i].turned);
        }
    }
}

TEST(Utilization, SizesOutsideTheRangesGiveNoResult) {
    struct Case {
        double l, w;
        bool listed;
    } cases[] = {
        {622, 520, true},     {100, 100, true}, {1000, 1000, true}, {99.9, 520, false},
        {1000.1, 520, false}, {622, 99, false}, {622, 1001, false},
    };
    // Both limits belong to the range: 100 and 1000 are listed, 99.9 and 1000.1 are not. Either
    // side alone is enough to rule a panel out.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.l) + " x " + std::to_string(c.w));
        Utilization u = Standard();
        u.panelCandidates = {Candidate("s", 1245, 1041, "p", c.l, c.w)};
        u.StartUtilization();
        EXPECT_EQ(u.utilizationResults.size(), c.listed ? 1u : 0u);
    }
}

TEST(Utilization, BoardLargerThanThePanelIsListedWithZero) {
    Utilization u = Standard();
    // Unturned, 700 exceeds the panel's 622; turned, 700 exceeds its 520. The size is within the
    // panel ranges, so the entry stays, and the sheet layout does not depend on the board.
    u.boardLength = 700;
    u.boardWidth = 600;
    u.panelCandidates = {Candidate("s", 1245, 1041, "p", 622, 520)};
    u.StartUtilization();
    ASSERT_EQ(u.utilizationResults.size(), 1u);
    EXPECT_EQ(u.utilizationResults[0].utilization, 0.0);
    EXPECT_TRUE(u.utilizationResults[0].boardPlacements.empty());
    EXPECT_EQ(u.utilizationResults[0].panelPlacements.size(), 4u);
    EXPECT_EQ(u.bestUtilization, 0.0);
}

TEST(Utilization, BestTwoPerSheetInDescendingOrder) {
    Utilization u = Standard();
    // Three sheets, three panels each; "C" lists two equal panels first.
    u.panelCandidates = {
        Candidate("B", 1245, 1041, "b1", 400, 400), Candidate("B", 1245, 1041, "b2", 622, 520),
        Candidate("B", 1245, 1041, "b3", 300, 500), Candidate("A", 1245, 1041, "a1", 500, 300),
        Candidate("A", 1245, 1041, "a2", 350, 700), Candidate("A", 1245, 1041, "a3", 622, 520),
        Candidate("C", 1245, 1041, "c1", 500, 600), Candidate("C", 1245, 1041, "c2", 500, 600),
        Candidate("C", 1245, 1041, "c3", 622, 520),
    };
    u.StartUtilization();
    ASSERT_EQ(u.utilizationResults.size(), 6u);
    int perSheet[3] = {0, 0, 0};
    for (std::size_t i = 0; i < u.utilizationResults.size(); ++i) {
        const UtilizationResult& r = u.utilizationResults[i];
        // Indexing by the first letter relies on the sheet names being A, B and C.
        ++perSheet[r.sheetName[0] - 'A'];
        if (i > 0) {
            EXPECT_GE(u.utilizationResults[i - 1].utilization, r.utilization);
        }
        // Holds exactly when the reported best is no lower than this result, up to rounding.
        EXPECT_DOUBLE_EQ(u.bestUtilization, std::max(u.bestUtilization, r.utilization));
    }
    EXPECT_EQ(perSheet[0], 2);
    EXPECT_EQ(perSheet[1], 2);
    EXPECT_EQ(perSheet[2], 2);
    EXPECT_DOUBLE_EQ(u.bestUtilization, u.utilizationResults[0].utilization);
    // Sheet C: which of its panels were kept, and in what order.
    std::vector<std::string> c;
    for (const UtilizationResult& r : u.utilizationResults)
        if (r.sheetName == "C") c.push_back(r.panelName);
    // 500 x 600 holds more boards for its area than 622 x 520; of its two
    // equal entries the first stays first.
    ASSERT_EQ(c.size(), 2u);
    // Turned boards stand two to a row (496 / 216) in five rows (596 / 116), so this panel reaches
    // at least 200000 / 300000 = 66.7%, against 61.84% for c3.
    EXPECT_EQ(c[0], "c1");
    EXPECT_EQ(c[1], "c2");
}

TEST(Utilization, EqualUtilisationsKeepCandidateOrder) {
    Utilization u = Standard();
    u.panelCandidates = {Candidate("A", 1245, 1041, "first", 622, 520), Candidate("B", 1245, 1041, "second", 622, 520),
                         Candidate("A", 1245, 1041, "third", 622, 520)};
    u.StartUtilization();
    ASSERT_EQ(u.utilizationResults.size(), 3u);
    // Groups in ascending sheet name, candidates in order within a group.
    EXPECT_EQ(u.utilizationResults[0].panelName, "first");
    // All three utilisations are equal, so ranking must not disturb the grouped order: "third"
    // comes before "second" although it was listed later.
    EXPECT_EQ(u.utilizationResults[1].panelName, "third");
    EXPECT_EQ(u.utilizationResults[2].panelName, "second");
}

TEST(Utilization, InvalidParametersGiveNoResult) {
    // NaN makes every ordered comparison false, so a plain test for "zero or less" would let it
    // through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double length, width, gap;
        double panelL, panelW;
    } cases[] = {
        {"zero board length", 0, 200, 16, 622, 520},
        {"negative board width", 100, -1, 16, 622, 520},
        {"gap cancels the length", 100, 200, -100, 622, 520},
        {"gap beyond the width", 100, 200, -250, 622, 520},
        {"not a number", nan, 200, 16, 622, 520},
        {"zero panel", 100, 200, 16, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Utilization u = Standard();
        // With lower limits of -1 the zero panel passes the range check, so its refusal has to
        // come from its size being unusable.
        u.minLength = u.minWidth = -1;
        u.boardLength = c.length;
        u.boardWidth = c.width;
        // The pitch is side plus gap: -100 makes it 0 along the length, and -250 makes it negative
        // on both sides.
        u.boardGap = c.gap;
        u.panelCandidates = {Candidate("s", 1245, 1041, "p", c.panelL, c.panelW)};
        u.StartUtilization();
        EXPECT_TRUE(u.utilizationResults.empty());
        EXPECT_EQ(u.bestUtilization, 0.0);
    }
    // A fresh object starts from zeros and gives no result until set.
    Utilization fresh;
    fresh.panelCandidates = {Candidate("s", 1245, 1041, "p", 622, 520)};
    fresh.StartUtilization();
    EXPECT_TRUE(fresh.utilizationResults.empty());
}

TEST(Utilization, ContainerWithTooManyCellsIsRefused) {
    Utilization u;
    PanelLayout l;
    l.length = l.width = 1000;
    l.itemLength = l.itemWidth = 0.5;  // 4 million cells
    // This limit refuses the container outright, unlike the one at 100 item areas, which only
    // leaves out the mixed search: the 23 x 23 case above still gets its 253 items.
    EXPECT_EQ(u.LayoutUtilization(l), 0.0);
    EXPECT_TRUE(l.bestPlacements.empty());
}

}  // namespace
