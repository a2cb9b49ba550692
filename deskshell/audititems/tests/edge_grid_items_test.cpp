// The copper-to-edge and hatched-copper items: grading of findings tables,
// and runs of the real analysers on builder boards.
#include "deskshell/audititems/tests/pad_edge_hole_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <map>
#include <memory>

#include "auditcore/copper/AnalyzeSMDDistanceEdge.h"
#include "auditcore/copper/CopperDistanceEdge.h"
#include "auditcore/copper/GridSearch.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/audititems/ZrAuditCopperToEdge.h"
#include "deskshell/audititems/ZrAuditGridSearch.h"

using namespace padedge;

namespace {

const QString kEdge = QStringLiteral("Copper To Edge");
// The order matters: a kind's index here is also the index of its text in GetMessages() and of its
// entry in the context's kind list.
const QString kEdgeKinds[] = {"Track/Pad/Copper to Edge Gap", "SMD to Edge Gap", "hole to Edge Gap"};
const QString kGrid = QStringLiteral("Grid Hatch");

// Edge findings made for a grading table: copper on "gtl", SMD pads on
// "gtp" against "gko", holes on "drl"; each at the distance from the edge.
struct EdgeFindings {
    // Must stay the first member, because the layer initialisers below call it and members are
    // initialised in declaration order.
    TestBoard board;
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* gtp = board.AddLayer(L"gtp", LAYER_SOLDER_PASTE);
    ZrLayerref* gko = board.AddLayer(L"gko", LAYER_ROUT);
    ZrLayerref* drl = board.AddDrill(L"drl");
    // Owns the copper and hole findings, since the lists handed to the item hold raw pointers.
    // This struct must therefore outlive the grading.
    std::vector<std::unique_ptr<CopperToBoardResult>> owned;

    ZrAuditCopperToEdge::CopperFindings Copper(ZrLayerref* layer, const std::vector<double>& distances) {
        ZrAuditCopperToEdge::CopperFindings list;
        for (double d : distances) {
            owned.push_back(std::make_unique<CopperToBoardResult>());
            // The pointer stays valid when the vector grows, because growth moves the unique_ptr
            // and not the result it owns.
            CopperToBoardResult* f = owned.back().get();
            f->pLayer = layer;
            f->dDistance = d;
            f->ptEdge = AcGePoint2d(0.0, 3.0);
            // The two points lie exactly d apart, so the stored distance agrees with the geometry.
            f->ptCopper = AcGePoint2d(d, 3.0);
            list.push_back(f);
        }
        return list;
    }
    // SMD findings are passed by value, so unlike the copper ones they need no owner here.
    ZrAuditCopperToEdge::SmdFindings Smd(const std::vector<double>& distances) const {
        ZrAuditCopperToEdge::SmdFindings list;
        for (double d : distances) {
            SmdEdgeResult f;
            f.pPadLayer = gtp;
            f.pEdgeLayer = gko;
            f.dDistance = d;
            f.ptEdge = AcGePoint2d(5.0, 0.0);
            f.ptPad = AcGePoint2d(5.0, d);
            list.push_back(f);
        }
        return list;
    }
};

TEST(CopperToEdgeItem, GradesThreeKindsFromFindings) {
    // Copper and holes share an up limit of 0.38 mm and a low limit of 0.2 mm. Reaching the up
    // limit already warns: 0.38 / 0.0254 = 14.96 mil, state 2, score 1. Below the low limit the
    // state is 3 and the score 3. SMD pads have their own yellow limit near 0.4 mm, so 0.45
    // passes.
    const struct {
        const char* name;
        std::vector<double> copper, smd, holes;
        int state;
        int score;
        std::vector<QString> messages;
    } cases[] = {
        {"nothing found", {}, {}, {}, 1, 0, {"", "", ""}},
        {"copper exactly at up", {0.38}, {}, {}, 2, 1, {"Your copper to edge is yellow14.96mil, copper to edge yellow", "", ""}},
        {"copper below low", {0.15, 0.3}, {}, {}, 3, 3, {"Your copper to edge is red5.91mil, copper to edge red", "", ""}},
        {"SMD at 0.3 mm", {}, {0.3}, {}, 2, 1,
         {"", "Your SMD to edge is yellow11.81mil space < 15.75mil, SMD to edge yellow", ""}},
        {"SMD at 0.15 mm", {}, {0.3, 0.15}, {}, 3, 3,
         {"", "Your SMD to edge is red5.91mil space < 7.87mil, SMD to edge red", ""}},
        {"SMD beyond the yellow limit", {}, {0.45}, {}, 1, 0, {"", "", ""}},
        {"hole graded with the copper limits", {}, {}, {0.3}, 2, 1,
         {"", "", "Your hole to edge is yellow11.81mil, copper to edge yellow"}},
        {"hole above up passes", {}, {}, {0.5}, 1, 0, {"", "", ""}},
        {"hole below low", {0.5}, {}, {0.1}, 3, 3, {"", "", "Your hole to edge is red3.94mil, copper to edge red"}},
    };
    for (const auto& c : cases) {
        // Findings, context and item are rebuilt for each row, so records filed by one case cannot
        // be counted in the next.
        SCOPED_TRACE(c.name);
        EdgeFindings make;
        ZrAuditContext context;
        ZrAuditCopperToEdge item(&context);
        item.SetJsonObject(ShippedRule("CopperToEdge"));
        item.Run();  // no step: the analysers find nothing; this reads the limits
        ASSERT_EQ(item.state, 1);
        item.GradeFindings(make.Copper(make.gtl, c.copper), make.Smd(c.smd), make.Copper(make.drl, c.holes), make.gko);

        EXPECT_EQ(item.state, c.state);
        EXPECT_EQ(item.GetScore(), c.score);
        // A warning and an error share one verdict text; the state and the score tell them apart.
        const QString verdict = c.state == 1 ? "Normal" : "To Edge Abnormal";
        EXPECT_EQ(item.resultValue.toString(), verdict);
        EXPECT_EQ(item.compareText, verdict);
        EXPECT_FLOAT_EQ(item.resultNumber, -1.0f);
        EXPECT_EQ(item.GetMessages(), QStringList(c.messages.begin(), c.messages.end()));
        EXPECT_EQ(context.kinds[kEdge], QStringList({kEdgeKinds[0], kEdgeKinds[1], kEdgeKinds[2]}));

        // Copper records list the copper's layer alone; SMD records the pad
        // and edge layers and never pass; holes their layer and the outline.
        const std::vector<ResultBase*> copper = Filed(context, kEdge, "gtl", kEdgeKinds[0]);
        ASSERT_EQ(copper.size(), c.copper.size());
        for (const ResultBase* r : copper) {
            EXPECT_EQ(r->layers, std::vector<ZrLayerref*>{make.gtl});
            // The flag marks a finding that passes, and the comparison is strict: copper at
            // exactly 0.38 expects false, copper at 0.5 expects true.
            EXPECT_EQ(r->overLimit, r->value > 0.38);
        }
        const std::vector<ResultBase*> smd = Filed(context, kEdge, "gtp", kEdgeKinds[1]);
        EXPECT_EQ(Values(smd), c.smd);
        for (const ResultBase* r : smd) {
            EXPECT_EQ(r->layers, (std::vector<ZrLayerref*>{make.gtp, make.gko}));
            // This holds even for the 0.45 mm pad, which leaves the item's state at 1 but is still
            // filed.
            EXPECT_FALSE(r->overLimit);
        }
        const std::vector<ResultBase*> holes = Filed(context, kEdge, "drl", kEdgeKinds[2]);
        EXPECT_EQ(Values(holes), c.holes);
        for (const ResultBase* r : holes) {
            EXPECT_EQ(r->layers, (std::vector<ZrLayerref*>{make.drl, make.gko}));
            EXPECT_EQ(r->overLimit, r->value > 0.38);
        }

        // The log members of the run.
        EXPECT_EQ(item.smdCount, static_cast<int>(c.smd.size()));
        // The empty values differ: the SMD minimum falls back to 0.0, the hole minimum to DBL_MAX.
        // Code that reads either one has to look at the count first.
        EXPECT_DOUBLE_EQ(item.smdMin, c.smd.empty() ? 0.0 : *std::min_element(c.smd.begin(), c.smd.end()));
        EXPECT_EQ(item.holeCount, static_cast<int>(c.holes.size()));
        EXPECT_DOUBLE_EQ(item.holeMin, c.holes.empty() ? DBL_MAX : *std::min_element(c.holes.begin(), c.holes.end()));
        // Derives the expected hole state from the row: no hole or no message gives 1, otherwise a
        // hole under 0.2 gives 3 and a farther one 2. Looking at the first hole is enough because
        // no row has more than one.
        EXPECT_EQ(item.holeState, c.holes.empty() ? 1 : c.messages[2].isEmpty() ? 1 : c.holes[0] < 0.2 ? 3 : 2);
        // The log's hole cells: a run without hole findings writes 100 as
        // the minimum whatever the other kinds found.
        const std::vector<std::string> cells = LoggedValues(item);
        ASSERT_EQ(cells.size(), 5u);
        EXPECT_EQ(cells[1], std::to_string(c.holes.size()));
        EXPECT_EQ(cells[2], c.holes.empty() ? std::string("100")
                                            : auditlog::Fixed3(*std::min_element(c.holes.begin(), c.holes.end())));
        EXPECT_EQ(cells[3], std::to_string(c.smd.size()));
        // The SMD cell also becomes 100 when there are no findings, although the member behind it
        // holds 0.0.
        EXPECT_EQ(cells[4], c.smd.empty() ? std::string("100")
                                          : auditlog::Fixed3(*std::min_element(c.smd.begin(), c.smd.end())));
    }
}

TEST(CopperToEdgeItem, LimitsCopperWeightAndMissingSmdFields) {
    // 2 oz raises only the copper search limit.
    ZrAuditContext heavy;
    heavy.copperFactor = 1.0;
    ZrAuditCopperToEdge item(&heavy);
    item.SetJsonObject(ShippedRule("CopperToEdge"));
    item.Run();
    // The added 0.0508 mm is 2 mil, the widening for a copper factor of 1.0. The search therefore
    // reaches 0.4308 mm, while the limits that grade a finding stay where they were.
    EXPECT_NEAR(item.genLimit, 0.38 + 0.0508, 1e-12);
    EXPECT_DOUBLE_EQ(item.copperAnalyser->dLimit, item.genLimit);
    EXPECT_DOUBLE_EQ(item.upLimit, 0.38);
    EXPECT_DOUBLE_EQ(item.lowLimit, 0.2);
    EXPECT_DOUBLE_EQ(item.holeLimit, 0.2);
    // Lies just under 0.4 mm, so a pad at 0.4 is outside it. In messages it still rounds to
    // 15.75mil, since 0.399999 / 0.0254 = 15.748.
    EXPECT_DOUBLE_EQ(item.smdYellowLimit, 0.399999);
    EXPECT_DOUBLE_EQ(item.smdAnalyser->dLimit, 0.399999);
    EXPECT_DOUBLE_EQ(item.smdRedLimit, 0.2);

    // A rule file without the SMD fields takes the built-in ones.
    QJsonObject rule = ShippedRule("CopperToEdge");
    // With both fields gone the item must arrive at the same two limits as the shipped rule gives,
    // so older rule files grade alike.
    rule.remove("SMDToEdge_yellow_up");
    rule.remove("SMDToEdge_red_up");
    ZrAuditContext context;
    ZrAuditCopperToEdge old(&context);
    old.SetJsonObject(rule);
    old.Run();
    EXPECT_DOUBLE_EQ(old.smdYellowLimit, 0.399999);
    EXPECT_DOUBLE_EQ(old.smdRedLimit, 0.2);
}

// A 20 x 10 board whose outline is drawn on the rout layer "gko" (named by
// the step's outline attribute), with top copper and paste and a drill
// layer: an SMD pad 0.3 mm from the left edge, a track 0.4 mm above the
// bottom edge and a hole 0.15 mm from the right edge.
struct EdgeBoard {
    TestBoard board;
    ZrLayerref* gko;
    ZrLayerref* gtl;
    ZrLayerref* gtp;
    ZrLayerref* drl;
    EdgeBoard() {
        const BoundBox outline(0, 20, 0, 10);
        board.SetProfile(outline);
        gko = board.AddLayer(L"gko", LAYER_ROUT);
        const std::vector<AcGePoint2d> p = RectPoints(outline);
        // The modulo joins the last corner back to the first and closes the outline. The lines
        // have zero width, so they lie on the profile itself and take nothing off the measured
        // distances.
        for (std::size_t i = 0; i < p.size(); ++i) board.AddLine(gko, p[i], p[(i + 1) % p.size()], 0.0);
        gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        gtp = board.AddLayer(L"gtp", LAYER_SOLDER_PASTE);
        drl = board.AddDrill(L"drl");
        // The pad is 0.5 wide and centred at x = 0.55, so its left side is at 0.55 - 0.25 = 0.30.
        // It is drawn on copper and on paste because the SMD finding is reported for the paste
        // layer.
        board.AddPad(gtl, {0.55, 5}, board.Rect(gtl, 0.5, 0.5));
        board.AddPad(gtp, {0.55, 5}, board.Rect(gtp, 0.5, 0.5));
        // Half the 0.2 width below y = 0.5 puts the track's lower side at 0.4.
        board.AddLine(gtl, {5, 0.5}, {10, 0.5}, 0.2);
        // The hole's right side is at 19.65 + 0.2 = 19.85, which leaves 0.15 to the edge at x =
        // 20.
        board.AddHole(drl, {19.65, 8}, 0.4);
        board.Finish();
        SetOutline(gko);
    }
    // Stores the layer's address in the step's attribute table, creating the table on first use. A
    // later call replaces the address, which lets a test point an existing board at a different
    // layer.
    void SetOutline(ZrLayerref* layer) {
        ZrStep* step = board.step();
        Attribute* table = step->GetObjectAttribute();
        if (!table) {
            table = Attribute::Create();
            step->SetObjectAttribute(table);
        }
        table->SetValue("ptr_Step_profileGko", _variant_t::FromPointer(layer));
    }
};

TEST(CopperToEdgeItem, OutlineLayerOfTheStep) {
    EdgeBoard b;
    EXPECT_EQ(ZrAuditCopperToEdge::StepOutlineLayer(b.board.step()), b.gko);
    // A layer of another type, or one that is not in the step, is not taken.
    b.SetOutline(b.gtl);
    EXPECT_EQ(ZrAuditCopperToEdge::StepOutlineLayer(b.board.step()), nullptr);
    // The address of a local int stands for a layer the step does not hold. The lookup has to
    // compare it with the step's own layers before using it as one.
    int other = 0;
    b.SetOutline(reinterpret_cast<ZrLayerref*>(&other));
    EXPECT_EQ(ZrAuditCopperToEdge::StepOutlineLayer(b.board.step()), nullptr);
    EXPECT_EQ(ZrAuditCopperToEdge::StepOutlineLayer(nullptr), nullptr);
}

TEST(CopperToEdgeItem, RealAnalysersOnABuilderBoard) {
    // The factors 0.0 and 1.0 correspond to 1 oz and 2 oz copper, and just the copper search is
    // expected to react to them.
    for (const double copperFactor : {0.0, 1.0}) {
        SCOPED_TRACE(copperFactor);
        EdgeBoard b;
        ZrAuditContext context;
        context.step = b.board.step();
        context.copperFactor = copperFactor;
        ZrAuditCopperToEdge item(&context);
        item.SetJsonObject(ShippedRule("CopperToEdge"));
        item.Run();
        EXPECT_EQ(item.copperAnalyser->pOutlineLayer, b.gko);

        // The pad's copper is a warning; the track 0.4 mm away is found only
        // with the wider search of 2 oz, and passes the unchanged up limit.
        std::vector<ResultBase*> copper = FiledInKind(context, kEdge, kEdgeKinds[0]);
        // Puts the nearest finding first, because the checks below address the pad as index 0 and
        // the track as index 1.
        std::sort(copper.begin(), copper.end(), [](ResultBase* x, ResultBase* y) { return x->value < y->value; });
        // The search ends at 0.38 mm for a factor of 0.0, which misses the track at 0.4. For 1.0
        // it ends at 0.4308 and finds it.
        ASSERT_EQ(copper.size(), copperFactor > 0 ? 2u : 1u);
        EXPECT_NEAR(copper[0]->value, 0.3, 1e-6);
        EXPECT_FALSE(copper[0]->overLimit);
        if (copperFactor > 0) {
            EXPECT_NEAR(copper[1]->value, 0.4, 1e-6);
            EXPECT_TRUE(copper[1]->overLimit);
        }
        const std::vector<ResultBase*> smd = Filed(context, kEdge, "gtp", kEdgeKinds[1]);
        ASSERT_EQ(smd.size(), 1u);
        EXPECT_NEAR(smd[0]->value, 0.3, 1e-6);
        const std::vector<ResultBase*> holes = Filed(context, kEdge, "drl", kEdgeKinds[2]);
        ASSERT_EQ(holes.size(), 1u);
        EXPECT_NEAR(holes[0]->value, 0.15, 1e-6);

        EXPECT_EQ(item.state, 3);  // the hole lies below the low limit
        EXPECT_EQ(item.GetScore(), 3);
        EXPECT_EQ(item.resultValue.toString(), "To Edge Abnormal");
        // The SMD message stays yellow although the item as a whole is red: each kind is worded by
        // its own grade, and the state takes the worst of them.
        EXPECT_EQ(item.GetMessages().at(1), "Your SMD to edge is yellow11.81mil space < 15.75mil, SMD to edge yellow");
        EXPECT_EQ(item.smdCount, 1);
        EXPECT_EQ(item.holeCount, 1);
        EXPECT_EQ(item.holeState, 3);
        // The first cell is 0.3 mm written in mil, 0.3 / 0.0254 = 11.811. The others are the hole
        // count and minimum, then the SMD count and minimum, both minima in mm.
        EXPECT_EQ(LoggedValues(item), (std::vector<std::string>{"11.811", "1", "0.150", "1", "0.300"}));
    }
}

// Hatch findings made for a grading table: one hatch per (width, space) on
// "gtl", its spacing measured between two points that far apart.
struct HatchFindings {
    TestBoard board;
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrAuditGridSearch::HatchMap map;
    explicit HatchFindings(const std::vector<std::pair<double, double>>& hatches) {
        int id = 0;
        for (const auto& h : hatches) {
            // Ids start at 1 because of the pre-increment, and a distinct id keeps each hatch as
            // an entry of its own under the layer.
            GridNetInfo& info = map[gtl][++id];
            info.dLineWidth = h.first;
            info.dLineSpace = h.second;
            info.vecPoint = {AcGePoint2d(1.0, 1.0), AcGePoint2d(1.0 + h.second, 1.0)};
            // The line has the hatch's width and lies at y = 2 * id, so hatches of one table do
            // not overlap. The board creates the entity and the map just refers to it, so both
            // have to stay alive together.
            info.vecEntity.push_back(board.AddLine(gtl, {0, 2.0 * id}, {5, 2.0 * id}, h.first));
        }
    }
};

TEST(GridSearchItem, GradesWidthAndSpaceFromFindings) {
    // The general limit in mm, equal to 10 mil. A width must be strictly below it to be filed,
    // which is why the row at exactly this value expects no record and the one at 0.253 expects
    // one.
    const double gen = 0.254;
    // The worst kind is the one that holds the smallest failing value, 0 for width and 1 for
    // space. In the last row the space of 0.1 beats the width of 0.16, so the value is 0.1 /
    // 0.0254 = 3.94mil. An error led by width scores 3 and one led by space 2, while a warning
    // scores 1.
    const struct {
        const char* name;
        std::vector<std::pair<double, double>> hatches;
        int state;
        int score;
        int worstKind;
        const char* value;
        std::size_t widths, spaces;  // records filed per kind
        std::vector<int> kindsWithMessage;
    } cases[] = {
        {"nothing below the general limits", {{0.3, 0.5}}, 1, 0, 0, "None", 0, 0, {}},
        {"line width exactly at gen", {{gen, 0.5}}, 1, 0, 0, "None", 0, 0, {}},
        // Reported with the pass flag: it lies above the up limit.
        {"0.001 mm narrower", {{gen - 0.001, 0.5}}, 1, 0, 0, "None", 1, 0, {}},
        {"line-space warning only", {{0.3, 0.2}}, 2, 1, 1, "7.87mil", 0, 1, {1}},
        {"width and space errors", {{0.1, 0.12}}, 3, 3, 0, "3.94mil", 1, 1, {0, 1}},
        {"passing findings are filed", {{0.2, 0.252}}, 1, 0, 0, "None", 1, 1, {}},
        {"space holds the minimum", {{0.16, 0.18}, {0.2, 0.1}}, 3, 2, 1, "3.94mil", 2, 2, {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HatchFindings findings(c.hatches);
        ZrAuditContext context;
        ZrAuditGridSearch item(&context);
        item.SetJsonObject(ShippedRule("GridSearch"));
        // The context has no step, so the hatches that get graded are those of the findings map
        // passed in next.
        item.Run();
        item.GradeHatches(findings.map);

        EXPECT_EQ(item.state, c.state);
        EXPECT_EQ(item.GetScore(), c.score);
        EXPECT_EQ(item.GetWorstKind(), c.worstKind);
        EXPECT_EQ(item.resultValue.toString(), c.value);
        // The comparison text is filled in for a pass alone; with a warning or an error it stays
        // empty and the measured value is in resultValue.
        EXPECT_EQ(item.compareText, c.state == 1 ? QString("None") : QString());
        if (c.state == 1) {
            EXPECT_FLOAT_EQ(item.resultNumber, -1.0f);
        }
        EXPECT_EQ(context.kinds[kGrid], QStringList({"Line Width", "Line Space"}));
        const std::vector<ResultBase*> widths = Filed(context, kGrid, "gtl", "Line Width");
        const std::vector<ResultBase*> spaces = Filed(context, kGrid, "gtl", "Line Space");
        EXPECT_EQ(widths.size(), c.widths);
        EXPECT_EQ(spaces.size(), c.spaces);
        // The record types are 0 and 2, so they must not be mistaken for the kind indexes 0 and 1
        // used by GetWorstKind().
        for (const ResultBase* r : widths) EXPECT_EQ(r->type, 0);
        for (const ResultBase* r : spaces) EXPECT_EQ(r->type, 2);
        const QStringList messages = item.GetMessages();
        ASSERT_EQ(messages.size(), 2);
        EXPECT_EQ(MessageKinds(messages), c.kindsWithMessage);
    }
}

TEST(GridSearchItem, MessageTextsAndInterrupt) {
    // One kind of each grade: 0.17 mm is 6.69 mil and gives a warning, 0.12 mm is 4.72 mil and
    // gives an error. The narrower space leads, hence the score of 2.
    HatchFindings findings({{0.17, 0.12}});
    ZrAuditContext context;
    ZrAuditGridSearch item(&context);
    item.SetJsonObject(ShippedRule("GridSearch"));
    item.Run();
    item.GradeHatches(findings.map);
    EXPECT_EQ(item.GetMessages(), QStringList({"Your min Grid width is yellow6.69mil, min Grid width yellow",
                                               "Your min Grid space is red4.72mil, min Grid space red"}));
    EXPECT_EQ(item.GetScore(), 2);

    ZrAuditContext other;
    ZrAuditGridSearch stopped(&other);
    stopped.SetJsonObject(ShippedRule("GridSearch"));
    RunInterrupted(stopped);
    // An interrupted run keeps state 0, which is distinct from the 1 of a pass, and files no
    // records.
    EXPECT_EQ(stopped.state, 0);
    EXPECT_TRUE(other.results.isEmpty());
}

TEST(GridSearchItem, RealAnalyserOnAHatch) {
    // A 6 x 6 lattice of 0.15 mm lines at 0.2 mm pitch: gaps of 0.05 mm.
    TestBoard board;
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    const int lines = 6;
    const double pitch = 0.2;
    // Six lines span five pitches, so the lattice runs from 10 to 10 + 0.2 * 5 = 11 in both
    // directions and the outer lines close it.
    const double end = 10 + pitch * (lines - 1);
    for (int i = 0; i < lines; ++i) {
        board.AddLine(gtl, {10 + pitch * i, 10}, {10 + pitch * i, end}, 0.15);
        board.AddLine(gtl, {10, 10 + pitch * i}, {end, 10 + pitch * i}, 0.15);
    }
    board.Finish();
    ZrAuditContext context;
    context.step = board.step();
    ZrAuditGridSearch item(&context);
    item.SetJsonObject(ShippedRule("GridSearch"));
    item.Run();

    const std::vector<ResultBase*> widths = Filed(context, kGrid, "gtl", "Line Width");
    const std::vector<ResultBase*> spaces = Filed(context, kGrid, "gtl", "Line Space");
    // The analyser must recognise the twelve crossing lines as a single hatch, so one record per
    // kind is filed, not one per line or gap.
    ASSERT_EQ(widths.size(), 1u);
    ASSERT_EQ(spaces.size(), 1u);
    EXPECT_NEAR(widths[0]->value, 0.15, 1e-9);
    EXPECT_NEAR(spaces[0]->value, 0.05, 1e-6);
    // 0.15 is the line-width low limit itself: a warning; the gap an error.
    EXPECT_EQ(item.state, 3);
    EXPECT_EQ(item.GetScore(), 2);
    EXPECT_EQ(item.GetWorstKind(), 1);
    // The gap is the overall minimum: 0.05 / 0.0254 = 1.97 mil. The log cells below give the width
    // and the gap in mm instead.
    EXPECT_EQ(item.resultValue.toString(), "1.97mil");
    EXPECT_EQ(LoggedValues(item), (std::vector<std::string>{"1", "0.150", "0.050"}));
}

}  // namespace
