// The board side of the standard analysis: which components are examined,
// the spacing and pad size rules, the result records, and the pad
// measurement of turned parts, on builder boards with a netlist written by
// the test.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "boardkit/model/ZrEntity.h"
#include "boardkit/shapes/ZrGeo.h"
#include "deskshell/bom/BomStandardAnalysis.h"
#include "deskshell/bom/tests/bom_standard_fixture.h"

using bom_standard_test::Designators;
using bom_standard_test::LoadPackageTable;
using bom_standard_test::PackageLine;
using bom_standard_test::PadKind;
using bom_standard_test::PartBoard;
using bom_standard_test::ResultOf;
using bom_standard_test::RunAnalysis;
using bom_standard_test::Scratch;

namespace {

// Fits nothing: the spacing far below every gap, the pad length and width
// far from every pad. Every examined part lands in both lists.
const PackageLine kFitsNothing{"1206", 20.01, 0, 100, 0, 0.01};

AcGePoint2d Slot(int i) {
    return AcGePoint2d(10 + 10 * (i % 15), 10 + 10 * (i / 15));
}

}  // namespace

// Only two-pad parts whose first point is a surface-mount pad, both points
// matched to a pad, listed in the BOM under a footprint whose package is
// named by digits alone and has a spacing, are examined.
TEST(BomStandardCheck, WhichComponentsAreExamined) {
    Scratch scratch;
    LoadPackageTable(scratch, {kFitsNothing, {"0603a", 20.01, 0, 100, 0, 0.01}, {"2010", 20, 0, 100, 0, 0}},
                     {{"sot-23", 20.01, 0, 100, 0, 0.01}});
    PartBoard b;
    int slot = 0;
    for (const char* d : {"C1", "C2", "C3", "C4", "C5", "C6", "C7"}) b.AddPart(d, Slot(slot++), 0.5, 0.5, 1.0);
    // Three points.
    b.AddPart("U1", Slot(slot), 0.5, 0.5, 1.0);
    b.AddPad(AcGePoint2d(Slot(slot).x, Slot(slot).y + 2), 0.5, 0.5, 0, PadKind::Rect);
    b.AddPoint(327, "U1", 3, AcGePoint2d(Slot(slot).x, Slot(slot).y + 2));
    ++slot;
    // First point through-hole.
    const AcGePoint2d j = Slot(slot++);
    b.AddPad(j, 0.5, 0.5, 0, PadKind::Rect);
    b.AddPad(AcGePoint2d(j.x + 1.5, j.y), 0.5, 0.5, 0, PadKind::Rect);
    b.AddPoint(317, "J1", 1, j);
    b.AddPoint(327, "J1", 2, AcGePoint2d(j.x + 1.5, j.y));
    // Second point on no pad.
    const AcGePoint2d q = Slot(slot++);
    b.AddPad(q, 0.5, 0.5, 0, PadKind::Rect);
    b.AddPoint(327, "Q1", 1, q);
    b.AddPoint(327, "Q1", 2, AcGePoint2d(q.x + 3, q.y + 3));
    ZrStep* step = b.Load(scratch);

    BomStandardAnalysis analysis;
    RunAnalysis(analysis, scratch, step,
                {{"C1", "1206"},      // examined
                 {"C2", "SOT-23"},    // package name with letters
                 {"C3", "0603A"},     // the same
                 {"C4", "2010"},      // package without a spacing
                 {"C5", "unknown"},   // no package
                 {"C6, C7", "0406"},  // no package either; C7 listed again below
                 {"C7, U1, J1, Q1", "1206"}});
    EXPECT_EQ(analysis.packageInfos.value("SOT-23").name, "sot-23");
    EXPECT_EQ(analysis.packageInfos.value("0603A").name, "0603a");
    EXPECT_EQ(Designators(analysis.spacingErrors), QStringList{"C1"});
    EXPECT_EQ(Designators(analysis.padSizeErrors), QStringList{"C1"});

    // Without a step nothing happens; a second run appends.
    analysis.step = nullptr;
    analysis.CheckPadStandards();
    EXPECT_EQ(analysis.spacingErrors.size(), 1);
    analysis.step = step;
    analysis.CheckPadStandards();
    EXPECT_EQ(Designators(analysis.spacingErrors), (QStringList{"C1", "C1"}));

    // A BOM that could not be read leaves nothing to examine.
    BomStandardAnalysis unread;
    EXPECT_FALSE(unread.ReadBomParts(QString::fromStdString(scratch.Path("absent.csv"))));
    unread.step = step;
    unread.CheckPadStandards();
    EXPECT_TRUE(unread.spacingErrors.isEmpty());
    EXPECT_TRUE(unread.padSizeErrors.isEmpty());
}

// A gap may be 20 % narrower or 40 % wider than the package's pinspace.
TEST(BomStandardCheck, SpacingRule) {
    Scratch scratch;
    // L = 0.5 and pads of 0.5 x 0.5: the sizes fit.
    LoadPackageTable(scratch, {{"0402", 1.5, 0.05, 0.5, 0.05, 0.5}});
    const struct {
        const char* designator;
        double gap;
        bool error;
    } cases[] = {{"C1", 0.39, true},  {"C2", 0.41, false}, {"C3", 0.5, false},
                 {"C4", 0.60, false}, {"C5", 0.69, false}, {"C6", 0.71, true}};
    PartBoard b;
    int slot = 0;
    for (const auto& c : cases) b.AddPart(c.designator, Slot(slot++), 0.5, 0.5, c.gap);
    ZrStep* step = b.Load(scratch);
    BomStandardAnalysis analysis;
    RunAnalysis(analysis, scratch, step, {{"C1,C2,C3,C4,C5,C6", "0402"}});
    EXPECT_TRUE(analysis.padSizeErrors.isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.designator);
        const PadStandardResult* r = ResultOf(analysis.spacingErrors, c.designator);
        ASSERT_EQ(r != nullptr, c.error);
        if (!r) continue;
        EXPECT_NEAR(r->spacing, c.gap, 1e-9);
        EXPECT_DOUBLE_EQ(r->standardSpacing, 0.5);
        EXPECT_TRUE(r->spacingError);
        EXPECT_FALSE(r->lengthError || r->widthError);
    }
}

// Length and width fit within their range or within -30 % / +40 % of the
// expected pad length L = (length - pinspace) x 0.5; when L is 0 the tests
// use 0.2 and the record keeps 0.
TEST(BomStandardCheck, PadSizeRules) {
    Scratch scratch;
    LoadPackageTable(scratch, {{"0603", 1.6, 0.05, 0.8, 0.05, 0.8}, {"0805", 0.8, 0.05, 0.8, 0.05, 0.8}});
    const struct {
        const char* designator;
        const char* footprint;
        double length;
        double width;
        bool lengthError;
        bool widthError;
    } cases[] = {
        // L = 0.4: bounds -0.12 / +0.16 beyond the range of 0.05.
        {"R1", "0603", 0.55, 0.8, false, false},
        {"R2", "0603", 0.57, 0.8, true, false},
        {"R3", "0603", 0.27, 0.8, true, false},
        {"R4", "0603", 0.4, 0.66, false, true},  // the width bounds use L too
        {"R5", "0603", 0.4, 0.95, false, false},
        {"R6", "0603", 0.57, 0.66, true, true},
        // L = 0: the tests use 0.2.
        {"L1", "0805", 0.2, 0.8, false, false},
        {"L2", "0805", 0.5, 0.8, true, false},
    };
    PartBoard b;
    int slot = 0;
    for (const auto& c : cases) b.AddPart(c.designator, Slot(slot++), c.length, c.width, 0.8);
    ZrStep* step = b.Load(scratch);
    BomStandardAnalysis analysis;
    RunAnalysis(analysis, scratch, step, {{"R1,R2,R3,R4,R5,R6", "0603"}, {"L1,L2", "0805"}});
    EXPECT_TRUE(analysis.spacingErrors.isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.designator);
        const PadStandardResult* r = ResultOf(analysis.padSizeErrors, c.designator);
        ASSERT_EQ(r != nullptr, c.lengthError || c.widthError);
        if (!r) continue;
        EXPECT_EQ(r->lengthError, c.lengthError);
        EXPECT_EQ(r->widthError, c.widthError);
        EXPECT_FALSE(r->spacingError);
        EXPECT_NEAR(r->padA.length, c.length, 1e-9);
        EXPECT_NEAR(r->padA.width, c.width, 1e-9);
        EXPECT_EQ(r->padB.length, 0.0);
        EXPECT_EQ(r->padB.width, 0.0);
        const double expected = std::string(c.footprint) == "0603" ? 0.4 : 0.0;
        EXPECT_NEAR(r->padA.standardLength, expected, 1e-12);
        EXPECT_NEAR(r->padB.standardLength, expected, 1e-12);
        EXPECT_DOUBLE_EQ(r->padA.standardWidth, 0.8);
        EXPECT_DOUBLE_EQ(r->padB.standardWidth, 0.8);
        EXPECT_EQ(r->packageName, QString::fromStdString(c.footprint));
        EXPECT_EQ(r->footprint, QString::fromStdString(c.footprint));
    }
}

// A spacing error's record: the facing pad edges, the layer of the second
// point, the source entities; the copy in the size list carries the spacing
// error too.
TEST(BomStandardCheck, ResultRecord) {
    Scratch scratch;
    LoadPackageTable(scratch, {kFitsNothing});
    PartBoard b;
    b.AddPart("C1", AcGePoint2d(20, 30), 0.6, 0.4, 1.0);
    ZrStep* step = b.Load(scratch);
    BomStandardAnalysis analysis;
    RunAnalysis(analysis, scratch, step, {{"C1", "1206"}});
    ASSERT_EQ(analysis.spacingErrors.size(), 1);
    ASSERT_EQ(analysis.padSizeErrors.size(), 1);
    const PadStandardResult& r = analysis.spacingErrors[0];
    EXPECT_EQ(r.designator, QStringLiteral("C1"));
    EXPECT_EQ(r.layer, b.gtl);
    EXPECT_NEAR(r.spacing, 1.0, 1e-9);
    // The pads span x 18.9 to 19.5 and 20.5 to 21.1.
    EXPECT_NEAR(r.nearestA.x, 19.5, 1e-9);
    EXPECT_NEAR(r.nearestB.x, 20.5, 1e-9);
    EXPECT_NEAR(r.nearestA.y, r.nearestB.y, 1e-9);
    EXPECT_GE(r.nearestA.y, 29.8 - 1e-9);
    EXPECT_LE(r.nearestA.y, 30.2 + 1e-9);
    ASSERT_NE(r.padA.entity, nullptr);
    ASSERT_NE(r.padB.entity, nullptr);
    EXPECT_NEAR(r.padA.entity->GetBoundBox().Center().x, 19.2, 1e-9);
    EXPECT_NEAR(r.padB.entity->GetBoundBox().Center().x, 20.8, 1e-9);
    // Measured sizes go into the size list's copy only.
    EXPECT_EQ(r.padA.length, 0.0);
    const PadStandardResult& s = analysis.padSizeErrors[0];
    EXPECT_TRUE(s.spacingError && s.lengthError && s.widthError);
    EXPECT_NEAR(s.padA.length, 0.6, 1e-9);
    EXPECT_NEAR(s.padA.width, 0.4, 1e-9);
    EXPECT_EQ(s.padA.entity, r.padA.entity);
}

// The same pair turned by 0, 90, 45 and 180 degrees (and -30), drawn as
// rectangle flashes (unturned apertures at right angles, and turned ones),
// obround flashes and surfaces, measures the same length, width and gap.
TEST(BomStandardCheck, TurnedPartsMeasureAlike) {
    Scratch scratch;
    LoadPackageTable(scratch, {kFitsNothing});
    const double padLength = 0.9, padWidth = 0.6, gap = 0.7;
    struct Part {
        std::string designator;
        PadKind kind;
        double degrees;
    };
    std::vector<Part> parts;
    PartBoard b;
    int slot = 0;
    for (PadKind kind : {PadKind::Rect, PadKind::TurnedRect, PadKind::Obround, PadKind::Surface})
        for (double degrees : {0.0, 90.0, 45.0, 180.0, -30.0}) {
            parts.push_back({"P" + std::to_string(slot), kind, degrees});
            b.AddPart(parts.back().designator, Slot(slot++), padLength, padWidth, gap, degrees, kind, kind);
        }
    ZrStep* step = b.Load(scratch);
    BomStandardAnalysis analysis;
    std::string designators;
    for (const Part& p : parts) designators += p.designator + ",";
    RunAnalysis(analysis, scratch, step, {{designators, "1206"}});
    for (const Part& p : parts) {
        SCOPED_TRACE(p.designator + " at " + std::to_string(p.degrees));
        const PadStandardResult* r = ResultOf(analysis.padSizeErrors, QString::fromStdString(p.designator));
        ASSERT_NE(r, nullptr);
        EXPECT_NEAR(r->spacing, gap, 1e-6);
        EXPECT_NEAR(r->padA.length, padLength, 1e-6);
        EXPECT_NEAR(r->padA.width, padWidth, 1e-6);
    }
}

// A first pad drawn as a line with a round aperture measures nothing: the
// size test is skipped, the spacing test still runs. A surface as the first
// pad is measured by its box.
TEST(BomStandardCheck, NothingMeasured) {
    Scratch scratch;
    LoadPackageTable(scratch, {kFitsNothing});
    PartBoard b;
    b.AddPart("C1", AcGePoint2d(20, 20), 0.9, 0.4, 0.7, 0, PadKind::LineWithCircle, PadKind::Rect);
    b.AddPart("C2", AcGePoint2d(40, 20), 0.9, 0.4, 0.7, 90, PadKind::Surface, PadKind::Rect);
    ZrStep* step = b.Load(scratch);
    BomStandardAnalysis analysis;
    RunAnalysis(analysis, scratch, step, {{"C1, C2", "1206"}});
    EXPECT_EQ(Designators(analysis.spacingErrors), (QStringList{"C1", "C2"}));
    EXPECT_EQ(Designators(analysis.padSizeErrors), QStringList{"C2"});
    EXPECT_NEAR(ResultOf(analysis.spacingErrors, "C1")->spacing, 0.7, 1e-9);

    // The measurement itself, straight from the points' shapes.
    const auto& points = step->getSmdData().at("C1");
    double width = -1, length = -1;
    EXPECT_FALSE(analysis.MeasurePadSize(points[0].shape, points[1].shape, width, length));
    EXPECT_EQ(width, -1);
    EXPECT_EQ(length, -1);
    EXPECT_TRUE(analysis.MeasurePadSize(points[1].shape, points[0].shape, width, length));
    EXPECT_NEAR(length, 0.9, 1e-9);
    EXPECT_NEAR(width, 0.4, 1e-9);
    EXPECT_FALSE(analysis.MeasurePadSize(nullptr, points[0].shape, width, length));
}
