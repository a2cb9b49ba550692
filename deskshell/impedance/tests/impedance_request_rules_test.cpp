/*
 * Follows a record through both kinds of request: a forward one, which yields an impedance, and an
 * inverse one, which solves a single value for a wanted impedance. The tests build the block, then
 * feed made-up answers back and check both the record and the flags for the cells to rewrite. No
 * service is called. In the whole-table case the request step itself edits the record and the
 * answer step needs its block, so the two must run in that order on the same pair.
 */
#include <gtest/gtest.h>

#include "deskshell/impedance/ImpedanceRequests.h"

// How a row's record becomes the block handed to the service client and
// how the answers change the record and name the cells to rewrite, without
// a window.

namespace {

using impedance::CellWrites;

// A record whose thirteen values all differ, so that a field copied into
// the wrong place shows.
ImpedanceParameters Distinct()
{
    ImpedanceParameters r;
    r.H1 = 0.11;
    r.Er1 = 4.1;
    r.H2 = 0.22;
    r.Er2 = 4.3;
    r.C1 = 0.031;
    r.C2 = 0.032;
    r.C3 = 0.033;
    r.CEr = 3.4;
    // W1 is 5 mil and W2 is 4 mil. Neither equals the 6 mil default width, so a default that
    // slipped in would be noticed.
    r.W1 = 0.127;
    r.W2 = 0.1016;
    r.T1 = 0.035;
    // Kept apart from the 12 mil default distance of 0.3048, so the tests can tell a kept distance
    // from a filled-in one.
    r.D1 = 0.25;
    r.S1 = 0.15;
    // Impedance and demand differ on purpose: a forward block carries the first as its target, a
    // whole-table inverse block the second.
    r.impedance = 48.5;
    r.demand = 90;
    r.structureCode = 6;
    return r;
}

}  // namespace

TEST(ImpedanceRequestRules, TheBlockCopiesTheThirteenValuesInOrderAndStartsForward)
{
    const ImpedanceParameters r = Distinct();
    const ImpedanceCalcParameters b = impedance::CalcBlockOf(r);
    // Both arrays list the fields in the same order; a new field has to be added to both, and to
    // the loop bound.
    const double got[] = {b.H1, b.Er1, b.H2, b.Er2, b.C1, b.C2, b.C3, b.CEr, b.W1, b.W2, b.T1, b.D1, b.S1};
    const double want[] = {r.H1, r.Er1, r.H2, r.Er2, r.C1, r.C2, r.C3, r.CEr, r.W1, r.W2, r.T1, r.D1, r.S1};
    for (int i = 0; i < 13; ++i) EXPECT_DOUBLE_EQ(got[i], want[i]) << "field " << i;
    EXPECT_DOUBLE_EQ(b.target, 48.5);  // the record's impedance, not its demand
    EXPECT_EQ(b.structureCode, 6);
    // Zero marks a forward request; the inverse requests below carry the number of the value to
    // solve.
    EXPECT_EQ(b.inverseTarget, 0);
}

TEST(ImpedanceRequestRules, InverseValuesSplitIntoFirstAndSecond)
{
    // Missing values read as 0 and values past the second are dropped. A negative second value
    // passes through unchanged; it is the step that applies the answer that refuses it.
    const struct {
        QVector<double> values;
        double first;
        double second;
    } cases[] = {{{}, 0, 0}, {{0.1}, 0.1, 0}, {{0.1, 0.0873}, 0.1, 0.0873}, {{0.1, -1, 7}, 0.1, -1}};
    for (const auto& c : cases) {
        // Both start at 9, so an output left unwritten for a short list would show.
        double a = 9;
        double b = 9;
        impedance::SplitInverseResult(c.values, a, b);
        EXPECT_DOUBLE_EQ(a, c.first) << c.values.size();
        EXPECT_DOUBLE_EQ(b, c.second) << c.values.size();
    }
}

TEST(ImpedanceRequestRules, AForwardAnswerSetsTheImpedanceAndRewritesThePageCells)
{
    ImpedanceParameters r = Distinct();
    EXPECT_EQ(impedance::ApplyForwardAnswer(r, 51.25, true), (CellWrites{true, true, true}));
    EXPECT_DOUBLE_EQ(r.impedance, 51.25);
    EXPECT_DOUBLE_EQ(r.W1, 0.127);
    // With false as the last argument no cell is rewritten, but the impedance is still stored,
    // even when the answer is 0.
    EXPECT_EQ(impedance::ApplyForwardAnswer(r, 0, false), CellWrites{});
    EXPECT_DOUBLE_EQ(r.impedance, 0);
}

TEST(ImpedanceRequestRules, APageInverseAnswerChangesTheSolvedValueAndNamesTheStructuresCells)
{
    // Structure codes: 1 outer single, 2 inner single, 3 outer diff, 5 outer
    // coplanar single, 6 outer coplanar diff.
    const struct {
        // The target picks the field: 1 is W1, 2 T1, 3 S1, 4 D1, 5 H1, 6 Er1, 7 H2 and 8 Er2.
        // Solving W1, S1 or D1 rewrites cells according to the structure: the first flag is set
        // each time, the second for differential codes 3 and 6, the third for coplanar codes 5 and
        // 6. The other targets change the record alone.
        int target;
        int code;
        QVector<double> values;
        double ImpedanceParameters::*field;
        double expected;
        CellWrites cells;
    } cases[] = {
        {1, 2, {0.1, 0.0873}, &ImpedanceParameters::W1, 0.1, {true, false, false}},
        {1, 6, {0.1, 0.0873}, &ImpedanceParameters::W1, 0.1, {true, true, true}},
        {3, 3, {0.2}, &ImpedanceParameters::S1, 0.2, {true, true, false}},
        {3, 6, {0.2}, &ImpedanceParameters::S1, 0.2, {true, true, true}},
        {4, 5, {0.3}, &ImpedanceParameters::D1, 0.3, {true, false, true}},
        {2, 6, {0.018}, &ImpedanceParameters::T1, 0.018, {}},
        {5, 6, {0.09}, &ImpedanceParameters::H1, 0.09, {}},
        {6, 6, {3.9}, &ImpedanceParameters::Er1, 3.9, {}},
        {7, 6, {0.19}, &ImpedanceParameters::H2, 0.19, {}},
        {8, 6, {3.8}, &ImpedanceParameters::Er2, 3.8, {}},
    };
    for (const auto& c : cases) {
        ImpedanceParameters r = Distinct();
        r.structureCode = c.code;
        // The expected record is copied after the code is set, so the comparison also proves that
        // fields other than the solved one stay as they were.
        ImpedanceParameters expected = r;
        expected.*c.field = c.expected;
        // Only a width answer uses its second value, which becomes W2.
        if (c.target == 1) expected.W2 = 0.0873;
        EXPECT_EQ(impedance::ApplyInverseAnswer(r, c.target, c.values), c.cells) << c.target << "/" << c.code;
        EXPECT_EQ(r, expected) << c.target << "/" << c.code;
    }
    // A negative second value leaves W2; an unknown target changes nothing.
    ImpedanceParameters r = Distinct();
    impedance::ApplyInverseAnswer(r, 1, {0.1, -0.01});
    EXPECT_DOUBLE_EQ(r.W2, 0.1016);
    const ImpedanceParameters kept = Distinct();
    r = kept;
    EXPECT_EQ(impedance::ApplyInverseAnswer(r, 9, {0.5}), CellWrites{});
    EXPECT_EQ(r, kept);
}

TEST(ImpedanceRequestRules, WholeTableInverseRequestsPerModeWithTheirDefaults)
{
    const struct {
        int mode;
        bool widthEmpty;
        bool distanceEmpty;
        double allowance;
        int target;
        // Block and record are listed apart because they can differ: a default width goes into
        // both, a default distance only into the block.
        double blockW1, blockW2, blockD1, recordW1, recordW2;
    } cases[] = {
        // Single solves the width for the demand, whatever the cells hold.
        {0, true, true, 0.0254, 1, 0.127, 0.1016, 0.25, 0.127, 0.1016},
        // Diff solves the spacing; an empty width takes 6 mil less the allowance.
        {1, true, true, 0.0254, 3, 0.1524, 0.127, 0.25, 0.1524, 0.127},
        {1, false, true, 0.0254, 3, 0.127, 0.1016, 0.25, 0.127, 0.1016},
        // An allowance above the default width leaves the record's W2.
        {1, true, true, 0.2, 3, 0.1524, 0.1524 - 0.2, 0.25, 0.1524, 0.1016},
        // Coplanar rows without a distance ask with 12 mil; the record keeps its own.
        {2, false, true, 0.0254, 1, 0.127, 0.1016, 0.3048, 0.127, 0.1016},
        {2, false, false, 0.0254, 1, 0.127, 0.1016, 0.25, 0.127, 0.1016},
        {3, true, true, 0.0127, 3, 0.1524, 0.1397, 0.3048, 0.1524, 0.1397},
    };
    for (const auto& c : cases) {
        // The request may change this record, so each case starts from a fresh one.
        ImpedanceParameters r = Distinct();
        const ImpedanceCalcParameters b =
            impedance::WholeTableInverseRequest(r, c.mode, c.widthEmpty, c.distanceEmpty, c.allowance);
        const std::string label = "mode " + std::to_string(c.mode) + " width empty " +
                                  std::to_string(c.widthEmpty) + " allowance " + std::to_string(c.allowance);
        EXPECT_EQ(b.inverseTarget, c.target) << label;
        EXPECT_DOUBLE_EQ(b.target, 90) << label;  // the demand
        EXPECT_NEAR(b.W1, c.blockW1, 1e-12) << label;
        // With an allowance of 0.2 the block gets 0.1524 - 0.2 = -0.0476, while the record refuses
        // the negative width and keeps 0.1016.
        EXPECT_NEAR(b.W2, c.blockW2, 1e-12) << label;
        EXPECT_NEAR(b.D1, c.blockD1, 1e-12) << label;
        EXPECT_NEAR(r.W1, c.recordW1, 1e-12) << label;
        EXPECT_NEAR(r.W2, c.recordW2, 1e-12) << label;
        EXPECT_DOUBLE_EQ(r.D1, 0.25) << label;
    }
}

TEST(ImpedanceRequestRules, WholeTableInverseAnswersFillTheModesCellsAndShowTheDemand)
{
    // Modes 1 and 3 solve only S1, so their W1 of 0.1524 and W2 of 0.127 come from the request's
    // defaults. In mode 2 the second value of -0.2 is refused and W2 stays 0.1016.
    const struct {
        int mode;
        QVector<double> values;
        CellWrites cells;
        double W1, W2, S1, D1;
    } cases[] = {
        {0, {0.11, 0.085}, {true, false, false}, 0.11, 0.085, 0.15, 0.25},
        {1, {0.09}, {true, true, false}, 0.1524, 0.127, 0.09, 0.25},
        {2, {0.11, -0.2}, {true, false, true}, 0.11, 0.1016, 0.15, 0.3048},
        {3, {0.09}, {true, true, true}, 0.1524, 0.127, 0.09, 0.3048},
    };
    for (const auto& c : cases) {
        ImpedanceParameters r = Distinct();
        // Both cells count as empty here. The call puts the 12 mil distance in the block, and
        // applying the answer then carries it into the record for modes 2 and 3.
        ImpedanceCalcParameters b = impedance::WholeTableInverseRequest(r, c.mode, true, true, 0.0254);
        EXPECT_EQ(impedance::ApplyWholeTableInverseAnswer(r, b, c.mode, c.values), c.cells) << c.mode;
        EXPECT_NEAR(r.W1, c.W1, 1e-12) << c.mode;
        EXPECT_NEAR(r.W2, c.W2, 1e-12) << c.mode;
        EXPECT_NEAR(r.S1, c.S1, 1e-12) << c.mode;
        EXPECT_NEAR(r.D1, c.D1, 1e-12) << c.mode;
        // The wanted impedance replaces the old 48.5, since the value was solved to meet it.
        EXPECT_DOUBLE_EQ(r.impedance, 90) << c.mode;
    }
}
