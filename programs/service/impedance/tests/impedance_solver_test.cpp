// The field solver against closed forms it must meet (the wide-strip
// parallel-plate limit, Cohn's exact zero-thickness stripline, a vacuum
// line), its symmetries, the inverse search and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "programs/service/impedance/InverseSolve.h"
#include "programs/service/impedance/LineImpedance.h"
#include "programs/service/impedance/RowAnswer.h"

using namespace impedance;

namespace {

// Complete elliptic integral of the first kind by the arithmetic-geometric mean.
double EllipticK(double k) {
    // The means start from 1 and sqrt(1 - k^2). k must stay below 1, where the integral diverges;
    // k = 0 leaves both at 1 and gives pi / 2.
    double a = 1, b = std::sqrt(1 - k * k);
    for (int i = 0; i < 40; ++i) {
        // m is held back until b is updated, because the geometric mean needs the old a.
        const double m = (a + b) / 2;
        b = std::sqrt(a * b);
        a = m;
    }
    return M_PI / (2 * a);
}

// Cohn: a strip of no thickness, width w, centred between planes b apart.
double CohnStripline(double w, double b, double er) {
    // A wide strip makes k small, so the ratio of the integrals, and with it the impedance, falls
    // as w grows.
    const double k = 1 / std::cosh(M_PI * w / (2 * b));
    return kEta0 / (4 * std::sqrt(er)) * EllipticK(k) / EllipticK(std::sqrt(1 - k * k));
}

// OuterRow carries the same numbers in row form, and the forward test compares the two, so change
// them together. The widths differ by an etch allowance of 17.
Geometry Microstrip() {
    Geometry g;
    g.structure = Structure::OuterSingle;
    g.W1 = 127;
    g.W2 = 110;
    g.T1 = 35;
    g.H1 = 100;
    g.Er1 = 4.2;
    g.C1 = 20.3;
    g.C2 = 15.2;
    g.CEr = 3.5;
    return g;
}

// Equal widths mean an etch allowance of 0. The copper takes its 35 um out of h2, so only h2 - 35
// remains above it.
Geometry Stripline(double h1, double h2) {
    Geometry g;
    g.structure = Structure::InnerSingle;
    g.W1 = g.W2 = 120;
    g.T1 = 35;
    g.H1 = h1;
    g.H2 = h2;
    g.Er1 = g.Er2 = 4.0;
    return g;
}

// Also serves single coplanar structures: S1, D1 and C3 are filled in whatever the structure, so
// one helper fits all the cases.
Geometry Pair(Structure s) {
    Geometry g = IsOuter(s) ? Microstrip() : Stripline(120, 100);
    g.structure = s;
    g.W1 = 100;
    g.W2 = IsOuter(s) ? 85 : 100;
    g.S1 = 125;
    g.C3 = 20.3;
    g.D1 = 150;
    return g;
}

// Holds S1, D1 and C3 although code 1 uses none of them, so a test can switch to another outer
// structure by changing calcutype alone. Inner structures still need H2 and Er2 added.
RowRequest OuterRow() {
    RowRequest r;
    r.calcutype = 1;
    r.numbers = {{"W1", 127}, {"W2", 110}, {"T1", 35},  {"H1", 100},  {"Er1", 4.2}, {"C1", 20.3},
                 {"C2", 15.2}, {"C3", 20.3}, {"CEr", 3.5}, {"S1", 150}, {"D1", 150}};
    return r;
}

}  // namespace

// Checks the trend as well as the value: excess times ratio should settle to a constant, so the
// results at 100 and 400 must agree within 10 %. At 20 only the sign of the excess is checked.
TEST(FieldLimits, WideMicrostripTendsToTheParallelPlateValue) {
    // C / (eps W / H) - 1 is the fringe share, which falls as H / W.
    double fringeTimesRatio[3];
    int n = 0;
    for (double ratio : {20.0, 100.0, 400.0}) {
        Geometry g;
        g.structure = Structure::OuterSingle;
        g.H1 = 10;
        g.Er1 = 4;
        g.W1 = g.W2 = ratio * g.H1;
        g.T1 = 0.5;
        g.CEr = 1;
        const LineResult r = SolveLine(g);
        // r.c is per eps0, so at ratio 400 the plates alone give 4 * 400 = 1600, and the limit of
        // 0.006 leaves less than 9.6 for the fringe.
        const double excess = r.c / (g.Er1 * ratio) - 1;
        EXPECT_GT(excess, 0);
        fringeTimesRatio[n++] = excess * ratio;
        if (ratio == 400.0) {
            EXPECT_LT(excess, 0.006);
        }
    }
    EXPECT_NEAR(fringeTimesRatio[2], fringeTimesRatio[1], 0.1 * fringeTimesRatio[1]);
}

TEST(FieldLimits, CentredStripOfNoThicknessMatchesCohn) {
    for (double er : {1.0, 4.3}) {
        for (double w : {60.0, 150.0}) {
            Geometry g = Stripline(200, 200);
            g.W1 = g.W2 = w;
            g.T1 = 0;
            g.Er1 = g.Er2 = er;
            // With T1 = 0 the planes are H1 + H2 = 400 apart.
            const double exact = CohnStripline(w, 400, er);
            const LineResult r = SolveLine(g);
            EXPECT_NEAR(r.z0, exact, 0.005 * exact) << "w " << w << " er " << er;
            // With one material everywhere the grid's error is the same in both capacitances and
            // cancels in the ratio, so this tolerance can be far tighter than the 0.5 % on z0.
            EXPECT_NEAR(r.epsEff, er, 1e-9);
        }
    }
}

// With every permittivity set here at 1, the solve with dielectrics and the one with air pose the
// same problem, so they must agree to solver precision, whatever the grid's error.
TEST(FieldLimits, VacuumEverywhereGivesTheAirCapacitance) {
    for (Structure s : {Structure::OuterSingle, Structure::OuterCoplanarDiff, Structure::InnerCoplanarSingle}) {
        Geometry g = Pair(s);
        g.Er1 = g.Er2 = g.CEr = 1;
        const LineResult r = SolveLine(g, {}, true);
        EXPECT_NEAR(r.c, r.cAir, 1e-9 * r.cAir);
        EXPECT_NEAR(r.epsEff, 1.0, 1e-9);
    }
}

TEST(FieldSymmetry, OddModeChargesAreEqualAndOppositeAndTheHalfDomainAgrees) {
    for (Structure s : {Structure::OuterDiff, Structure::InnerCoplanarDiff}) {
        const Geometry g = Pair(s);
        const CrossSection section(g);
        FieldOptions full;
        // The charges of both traces are available only after a full-domain solve.
        full.halfDomain = false;
        FieldSolver whole(section, full);
        const double odd = whole.Capacitance(Excitation::Odd, true);
        // The charges belong to the last solve, so they are compared before the even-mode call
        // replaces them.
        EXPECT_NEAR(whole.ChargeLeft(), -whole.ChargeRight(), 1e-4 * whole.ChargeRight());
        // A trace at 1 V carries a charge equal to its capacitance, so the two figures check each
        // other.
        EXPECT_NEAR(whole.ChargeRight(), odd, 1e-3 * odd);
        const double even = whole.Capacitance(Excitation::Even, true);
        EXPECT_NEAR(whole.ChargeLeft(), whole.ChargeRight(), 1e-4 * whole.ChargeRight());
        FieldSolver half(section, FieldOptions());
        EXPECT_NEAR(half.Capacitance(Excitation::Odd, true), odd, 1e-6 * odd);
        EXPECT_NEAR(half.Capacitance(Excitation::Even, true), even, 1e-6 * even);
        // Opposite voltages add field between the traces, which equal voltages do not, so the odd
        // mode stores more charge.
        EXPECT_GT(odd, even);
    }
}

TEST(FieldSymmetry, SwappingTheHeightsOfAStriplineChangesNothing) {
    // H1 reaches from the lower plane to the trace's base and H2 from there
    // to the upper plane. With one material and a trace of no thickness,
    // swapping them mirrors the cross-section upside down.
    Geometry low = Stripline(150, 250), high = Stripline(250, 150);
    low.T1 = high.T1 = 0;
    const double z12 = SolveLine(low).z0;
    const double z21 = SolveLine(high).z0;
    EXPECT_NEAR(z12, z21, 1e-3 * z12);
    Geometry centred = Stripline(200, 200);
    centred.T1 = 0;
    EXPECT_GT(SolveLine(centred).z0, z12);  // an offset trace couples more to its nearer plane
    // A trace of 35 um sits in H2: centred when H2 = H1 + T1.
    EXPECT_NEAR(SolveLine(Stripline(150, 250)).z0, SolveLine(Stripline(215, 185)).z0, 1e-3 * z12);
}

TEST(FieldFigures, PairModesAndDifferentialImpedance) {
    // The even mode must be asked for; otherwise zEven and epsEffEven stay 0 and the comparisons
    // below fail.
    const LineResult r = SolveLine(Pair(Structure::OuterDiff), {}, true);
    ASSERT_TRUE(r.differential);
    EXPECT_DOUBLE_EQ(r.zDiff, 2 * r.zOdd);
    EXPECT_GT(r.zEven, r.zOdd);
    EXPECT_GT(r.epsEffEven, r.epsEffOdd);  // the odd mode has more field in the air
    EXPECT_GT(r.epsEffOdd, 1.0);
    // 4.2 is the highest permittivity in this cross-section, and a mixture cannot exceed it.
    EXPECT_LT(r.epsEffEven, 4.2);
}

// Covers each unknown on outer and inner structures between them, with rising (S1, D1) and falling
// (W1) impedance.
TEST(Inverse, TheLengthFoundGivesTheTargetBack) {
    struct Case {
        Structure s;
        Unknown u;
        double target;
    } cases[] = {
        {Structure::OuterSingle, Unknown::W1, 50},        {Structure::InnerSingle, Unknown::W1, 50},
        {Structure::OuterDiff, Unknown::S1, 100},         {Structure::InnerDiff, Unknown::W1, 90},
        {Structure::OuterCoplanarSingle, Unknown::D1, 45}, {Structure::InnerCoplanarDiff, Unknown::S1, 70},
    };
    for (const Case& c : cases) {
        Geometry g = c.s == Structure::OuterSingle || c.s == Structure::InnerSingle
                         ? (IsOuter(c.s) ? Microstrip() : Stripline(150, 130))
                         : Pair(c.s);
        const InverseResult r = SolveInverse(g, c.u, c.target);
        ASSERT_TRUE(r.reached) << static_cast<int>(c.s);
        EXPECT_NEAR(r.impedance, c.target, 0.01);
        const Geometry found = WithUnknown(g, c.u, r.value);
        // Solved afresh from the returned length, which shows that value and impedance in the
        // result belong to the same trial.
        EXPECT_NEAR(SolveLine(found).Impedance(), c.target, 0.01) << static_cast<int>(c.s);
        if (c.u == Unknown::W1) {
            EXPECT_NEAR(found.W1 - found.W2, g.W1 - g.W2, 1e-9);  // the etch rule
        }
    }
}

// The etch allowance of 17 makes 22 um the narrowest W1 tried, and even that stays below 400 ohm.
TEST(Inverse, ATargetNoLengthInRangeReachesIsAnsweredAsSuch) {
    RowRequest row = OuterRow();
    row.incerse = 1;
    row.numbers["impedance"] = 400;
    const RowAnswer a = AnswerRow(row);
    EXPECT_EQ(a.status, "2");
    EXPECT_NE(a.message.find("No trace width W1"), std::string::npos) << a.message;
    EXPECT_NE(a.message.find("400.00 ohm"), std::string::npos) << a.message;
    EXPECT_TRUE(a.values.empty());
}

TEST(Rows, ForwardAndInverseAnswers) {
    RowRequest row = OuterRow();
    const RowAnswer forward = AnswerRow(row);
    ASSERT_EQ(forward.status, "0") << forward.message;
    // The row's extra S1, D1 and C3 must leave no trace in the result: ToGeometry zeroes them for
    // a single line.
    EXPECT_NEAR(forward.impedance, SolveLine(Microstrip()).z0, 1e-9);
    row.incerse = 1;
    row.numbers["impedance"] = 50;
    const RowAnswer inverse = AnswerRow(row);
    ASSERT_EQ(inverse.status, "0") << inverse.message;
    ASSERT_EQ(inverse.values.size(), 2u);
    EXPECT_GT(inverse.values[0], 127);  // 50 ohm needs a wider trace than 56 ohm
    EXPECT_NEAR(inverse.values[0] - inverse.values[1], 127 - 110, 1e-9);
}

// Each case spoils one field of a row that otherwise passes, so the message must name that field.
// H2 = 20 is within its own range and is refused only because T1 is 35.
TEST(Rows, EveryBoundedFieldIsRefusedByName) {
    struct Case {
        int calcutype;
        int incerse;
        const char* field;
        double value;
    } cases[] = {
        {1, 0, "W1", 0},        {1, 0, "W1", 20000},   {1, 1, "W1", -1},      {1, 0, "W2", -5},
        {1, 0, "T1", 0},        {1, 0, "T1", 800},     {1, 0, "H1", 0},       {1, 0, "H1", -100},
        {1, 0, "Er1", 0.5},     {1, 0, "Er1", 150},    {1, 0, "H3", -1},      {1, 0, "C1", -1},
        {1, 0, "C2", 600},      {3, 0, "C3", -2},      {1, 0, "CEr", 0.9},    {2, 0, "H2", 0},
        {2, 0, "Er2", 0},       {2, 0, "H4", -3},      {3, 0, "S1", 0},       {3, 3, "S1", -1},
        {5, 0, "D1", 0},        {5, 4, "D1", 12000},   {1, 1, "impedance", 0}, {1, 1, "impedance", 5000},
        {2, 0, "H2", 20},       {1, 0, "H1", std::nan("")},
    };
    for (const Case& c : cases) {
        RowRequest row = OuterRow();
        row.calcutype = c.calcutype;
        row.incerse = c.incerse;
        row.numbers["H2"] = 100;
        row.numbers["Er2"] = 4;
        row.numbers["impedance"] = 50;
        // Set last, since some cases overwrite the H2, Er2 or impedance filled in just above.
        row.numbers[c.field] = c.value;
        const std::string message = CheckRow(row);
        // rfind from position 0 matches only at the start of the message.
        EXPECT_EQ(message.rfind(std::string(c.field) + " must be", 0), 0u) << c.field << " " << c.value << ": " << message;
        EXPECT_EQ(AnswerRow(row).status, "1");
    }
    // Fields a structure does not use are not checked: no coating inside.
    RowRequest inner = OuterRow();
    inner.calcutype = 2;
    inner.numbers["H2"] = 100;
    inner.numbers["Er2"] = 4;
    // On an outer structure this value would be refused, as CEr must be at least 1.
    inner.numbers["CEr"] = 0;
    EXPECT_EQ(CheckRow(inner), "");
}

// Codes 0 and 9 sit just outside the range. Kinds 2 and 9 are not offered at all, while 3 and 4
// are offered but do not fit a single trace or a pair without coplanar ground.
TEST(Rows, StructureCodesAndInverseKindsOutsideTheOfferAreRefused) {
    struct Case {
        int calcutype;
        int incerse;
        const char* start;
    } cases[] = {{0, 0, "calcutype"}, {9, 0, "calcutype"}, {1, 2, "incerse 2"}, {1, 9, "incerse 9"},
                 {1, 3, "incerse 3"}, {3, 4, "incerse 4"}};
    for (const Case& c : cases) {
        RowRequest row = OuterRow();
        row.calcutype = c.calcutype;
        row.incerse = c.incerse;
        row.numbers["impedance"] = 50;
        EXPECT_EQ(CheckRow(row).rfind(c.start, 0), 0u) << CheckRow(row);
    }
}
