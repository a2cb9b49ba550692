/*
 * Pins the grading helpers with tables of hand-worked numbers. A measured value is judged against
 * three limits, which gives a pass flag and updates the state (1 normal, 2 warning, 3 error) and
 * the minimum of its kind's KindGrade. The grades of several kinds are then reduced to a worst
 * state, a summary and one message per kind. The last test sends findings on a small board through
 * grading into the context's results, where they are found by item name, layer name and kind.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "auditcore/framework/ResultBase.h"
#include "auditcore/testsupport/TestBoard.h"
#include "deskshell/audititems/AuditGrading.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditItem.h"

namespace {

// The shipped track limits with the copper factor applied.
GradeLimits TrackLimits(double factor) {
    // The order is gen, up, low. Each limit grows by 0.0508 mm per unit of factor, so factor 2
    // gives 0.3048, 0.2256 and 0.2006001, while factor 0 leaves the numbers as they stand.
    return {copperAdjusted(0.2032, factor), copperAdjusted(0.124, factor), copperAdjusted(0.0990001, factor)};
}

TEST(AuditGradingTest, CopperAdjustment) {
    EXPECT_NEAR(copperAdjusted(0.124, 2.0), 0.2256, 1e-12);
    EXPECT_NEAR(copperAdjusted(0.0990001, 2.0), 0.2006001, 1e-12);
    EXPECT_NEAR(copperAdjusted(0.2032, 1.0), 0.254, 1e-12);
    // Factor 0 must return the value bit for bit; the cases above only allow for rounding in the
    // sum.
    EXPECT_EQ(copperAdjusted(0.124, 0.0), 0.124);
}

TEST(AuditGradingTest, OneFindingPerCase) {
    struct Case {
        const char* what;
        double v;
        GradeLimits limits;
        PassTest test;
        bool passed;
        int state;
    };
    const GradeLimits heavy = TrackLimits(2.0);
    const GradeLimits plain = TrackLimits(0.0);
    const GradeLimits exact{0.3, 0.2, 0.1};
    // With low (0.2) above up (0.1), 0.15 passes because it exceeds up and is still an error
    // because it lies below low. The pass flag and the state are therefore judged separately, and
    // neither may be derived from the other.
    const GradeLimits inverted{0.3, 0.1, 0.2};
    const std::vector<Case> cases = {
        {"3 oz, between the bands", 0.21, heavy, PassTest::AboveUp, false, 2},
        {"3 oz, below low", 0.19, heavy, PassTest::AboveUp, false, 3},
        {"3 oz, above up", 0.23, heavy, PassTest::AboveUp, true, 1},
        {"1 oz, the same track", 0.19, plain, PassTest::AboveUp, true, 1},
        {"exactly at low", 0.1, exact, PassTest::AboveUp, false, 2},
        {"exactly at up", 0.2, exact, PassTest::AboveUp, false, 2},
        {"exactly at up, inclusive rule", 0.2, exact, PassTest::AtOrAboveUp, true, 1},
        {"just below up, inclusive rule", 0.19999, exact, PassTest::AtOrAboveUp, false, 2},
        {"low above up, value between", 0.15, inverted, PassTest::AboveUp, true, 3},
    };
    for (const Case& c : cases) {
        // A fresh grade for each case, because gradeFinding folds its result into whatever state
        // and minimum the grade already holds.
        KindGrade grade;
        EXPECT_EQ(gradeFinding(c.v, c.limits, grade, c.test), c.passed) << c.what;
        EXPECT_EQ(grade.state, c.state) << c.what;
        EXPECT_EQ(grade.minimum, c.v) << c.what;
    }
}

TEST(AuditGradingTest, KindStateOnlyWorsens) {
    const GradeLimits limits{0.3, 0.2, 0.1};
    KindGrade grade;
    EXPECT_FALSE(grade.hasFinding());
    // The states by value are 1, 3, 2, 1. The later 0.15 and 0.5 must neither lower the 3 nor
    // replace the minimum of 0.05.
    for (double v : {0.25, 0.05, 0.15, 0.5}) gradeFinding(v, limits, grade);
    EXPECT_EQ(grade.state, 3);
    EXPECT_EQ(grade.minimum, 0.05);
    EXPECT_EQ(worstState({KindGrade{1, 1.0}, KindGrade{3, 1.0}, KindGrade{2, 1.0}}), 3);
    EXPECT_EQ(worstState({}), 1);
}

TEST(AuditGradingTest, SummaryForms) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        int state;
        std::vector<KindGrade> grades;
        double gen;
        QString value;
        QString compare;
        float number;
        int worstKind;
    };
    // Only a normal state with its minimum above gen gives the ">" form, which reports gen itself
    // (0.2032 / 0.0254 = 8 mil) and kind 0, even where the minimum sits in kind 1. Otherwise the
    // minimum is reported (0.15 mm is 5.91 mil) with the first kind that holds it.
    const std::vector<Case> cases = {
        {"better than gen at 1 oz", 1, {{1, 0.3}}, 0.2032, ">8mil", ">", 0.2032f, 0},
        {"better than gen at 2 oz", 1, {{1, 0.3}}, copperAdjusted(0.2032, 1.0), ">10mil", ">", 0.254f, 0},
        {"better than gen, kinds without findings", 1, {{1, inf}, {1, 0.4}}, 0.2032, ">8mil", ">", 0.2032f, 0},
        {"normal but below gen", 1, {{1, 0.5}, {1, 0.15}}, 0.2032, "5.91mil", "", 0.15f, 1},
        {"warning reports the minimum", 2, {{2, 0.11}, {1, 0.3}}, 0.2032, "4.33mil", "", 0.11f, 0},
        {"first kind holding the minimum", 3, {{1, 0.3}, {3, 0.05}, {3, 0.05}}, 0.2032, "1.97mil", "", 0.05f, 1},
    };
    for (const Case& c : cases) {
        AuditSummary s = summarizeMinimum(c.state, c.grades, c.gen);
        EXPECT_EQ(s.resultValue.toString(), c.value) << c.what;
        EXPECT_EQ(s.compareText, c.compare) << c.what;
        EXPECT_FLOAT_EQ(s.resultNumber, c.number) << c.what;
        EXPECT_EQ(s.worstKind, c.worstKind) << c.what;
    }
}

TEST(AuditGradingTest, MessagesPerKind) {
    KindMessageTexts track{"Your min Track is yellow", ", min Track yellow", "Your min Track is red", ", min Track red"};
    std::vector<KindMessageTexts> texts(3, track);
    QStringList onlySecondWarns = kindMessages({{1, 0.3}, {2, 0.11}, {1, 0.3}}, {11.8, 4.3307, 11.8}, texts);
    // A normal kind keeps an empty entry, so an index into the list is still the kind's index.
    EXPECT_EQ(onlySecondWarns, (QStringList{"", "Your min Track is yellow4.33mil, min Track yellow", ""}));
    QStringList error = kindMessages({{3, 0.05}}, {1.9685}, texts);
    EXPECT_EQ(error, QStringList{"Your min Track is red1.97mil, min Track red"});
    // 0.125 is exact in binary, a true tie at two decimals, and it must round up to 0.13.
    EXPECT_EQ(composeMessage("a", 0.125, "mm", "b"), "a0.13mmb");
}

TEST(AuditGradingTest, FindingsAreGradedAndFiled) {
    TestBoard board;
    ZrLayerref* top = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* bottom = board.AddLayer(L"gbl", LAYER_SIGNAL);
    ZrAuditContext context;
    const GradeLimits limits{0.3, 0.2, 0.1};
    KindGrade grade;
    ResultBase* close = fileSegmentFinding(context, "Min Spacing", "track", {top, bottom}, {0, 0}, {0.15, 0},
                                           limits, grade);
    ResultBase* far = fileSegmentFinding(context, "Min Spacing", "track", {bottom}, {0, 0}, {0, 0.25}, limits, grade);
    // The graded value is the 0.05 handed in, not the size of the 1 mm box.
    ResultBase* box = fileBoxFinding(context, "Min Spacing", "pad", {top}, BoundBox(0, 1, 0, 1), 0.05, limits, grade);
    ASSERT_TRUE(close && far && box);
    EXPECT_FALSE(close->overLimit);
    EXPECT_TRUE(far->overLimit);
    EXPECT_EQ(box->value, 0.05);
    EXPECT_EQ(grade.state, 3);
    EXPECT_NEAR(grade.minimum, 0.05, 1e-12);
    const auto& byLayer = context.results["Min Spacing"];
    EXPECT_EQ(byLayer.keys(), (QStringList{"gbl", "gtl"}));
    // A finding on several layers is filed once, under the first layer of its list: close lies on
    // top and bottom but appears only under "gtl".
    EXPECT_EQ(byLayer["gtl"]["track"], std::vector<ResultBase*>{close});
    EXPECT_EQ(byLayer["gbl"]["track"], std::vector<ResultBase*>{far});
    EXPECT_EQ(byLayer["gtl"]["pad"], std::vector<ResultBase*>{box});
    // A null result must not be added, so the list keeps its single entry.
    fileResult(context, "Min Spacing", top, "track", nullptr);
    EXPECT_EQ(context.results["Min Spacing"]["gtl"]["track"].size(), 1u);
}

}  // namespace
