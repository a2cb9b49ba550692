/*
 * Drives drawn rout layers through outline analysis, tool-path building, the travel log and the
 * scaled rout copy, and checks what each stage hands to the next. Board strokes go into the
 * analysis, whose data layer and loops feed the path builder; the layer that builder makes is then
 * the source of a scaled copy. Log tests put their loops straight into a data layer and skip the
 * analysis. The log root is static state of the path builder, so tests that write the log redirect
 * it through a fixture that resets it at the end.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "auditcore/outline/RoutingAnalyze.h"
#include "auditcore/outline/RoutingToolPath.h"
#include "auditcore/outline/RoutingToolPathAmend.h"
#include "auditcore/outline/tests/toolpath_test_util.h"
#include "auditcore/testsupport/TestLocale.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "platform/testsupport/TestTempDir.h"

namespace {

// Joins each corner to the next, and the modulo takes the last one back to the first, so the
// strokes close into a ring. The coordinates are stroke centres: with width 2.0 the ink reaches
// 1.0 to either side of the rectangle.
void RectStroke(TestBoard& b, ZrLayerref* layer, double x0, double y0, double x1, double y1, double width) {
    const std::vector<AcGePoint2d> p = RectPoints(x0, y0, x1, y1);
    for (size_t i = 0; i < p.size(); ++i) b.AddLine(layer, p[i], p[(i + 1) % p.size()], width);
}

std::vector<ZrRouting*> Routs(ZrLayerref* layer) {
    std::vector<ZrRouting*> out;
    for (ZrEntity* e : layer->GetAllEntity())
        if (e->GetEntityType() == ENTITY_ROUTING) out.push_back(static_cast<ZrRouting*>(e));
    return out;
}

// A board drawn with a 2.0 tool and a 5 x 2 slot drawn with a 2.0 tool too.
struct BoardWithGroove {
    TestBoard b;
    ZrLayerref* rout;
    RoutingAnalyze ra;
    // The layer is filled and refreshed before the analysis starts, because the tests read the
    // analysis results (dataLayer and nets) as soon as the fixture exists.
    BoardWithGroove() {
        rout = b.AddLayer(L"board.gko", LAYER_ROUT);
        RectStroke(b, rout, 0, 0, 50, 40, 2.0);
        // The centres are 3 apart and the round ends add 1 on each side, which gives the length of
        // 5.
        b.AddLine(rout, {22.5, 20}, {25.5, 20}, 2.0);  // a 5 x 2 groove
        TestBoard::Refresh(rout);
        ra.routLayer = rout;
        ra.silent = true;
        ra.StartAnalyze();
    }
};

// The analysis' outline loop and groove loop get their paths: the outline
// path outside the board, the groove paths inside the groove, and the
// travel equals the length of the rout entities.
TEST(ToolPathFlow, BoardAndGrooveFromTheRoutAnalysis) {
    BoardWithGroove f;
    ASSERT_NE(f.ra.dataLayer, nullptr);
    RoutingToolPath tp;
    // The builder works on the layer the analysis produced, not on the drawn rout layer.
    tp.routLayerref = f.ra.dataLayer;
    tp.firstToolDiameter = 1.6;
    tp.secondToolDiameter = 1.0;
    tp.thirdToolDiameter = 0.8;
    tp.CreateToolPath();
    ASSERT_NE(tp.toolPathLayerref, nullptr);
    EXPECT_EQ(std::wstring(tp.toolPathLayerref->GetLayer()->GetName()), L"board.rou");

    RoutLoop* outline = nullptr;
    RoutLoop* groove = nullptr;
    for (RoutNet* net : f.ra.nets)
        for (RoutLoop* l : net->loops) {
            if (l->attribute == OutLine) outline = l;
            if (l->attribute == Groove) groove = l;
        }
    ASSERT_NE(outline, nullptr);
    ASSERT_NE(groove, nullptr);
    // Without these two checks an empty path list would let the loops below pass with nothing
    // compared.
    ASSERT_FALSE(outline->toolPaths.empty());
    ASSERT_FALSE(groove->toolPaths.empty());
    ZrGeoLoop* outlineLoop = RoutLoopToGeoLoop(outline);
    for (const ToolPath* p : outline->toolPaths) {
        // Only paths with tool index 4 are held to the offset. The expected 0.8 is half the first
        // tool diameter of 1.6, so the tool's edge follows the outline while its centre stays
        // outside; the tolerance is a tenth of that.
        if (p->toolIndex != 4) continue;
        for (const AcGePoint2d& q : p->points) {
            AcGePoint2d near;
            EXPECT_FALSE(outlineLoop->IsPointIn(q));
            EXPECT_NEAR(outlineLoop->DistanceToPoint(q, near, 10), 0.8, 0.08);
        }
    }
    // The loop made by RoutLoopToGeoLoop is released here, after its last use.
    outlineLoop->Release();
    std::vector<AcGePoint2d> g = groove->points;
    for (const ToolPath* p : groove->toolPaths)
        for (const AcGePoint2d& q : p->points) EXPECT_TRUE(IsPointInPolygon(g, q));

    double length = 0;
    for (ZrRouting* r : Routs(tp.toolPathLayerref)) length += RoutLength(r);
    // Compares two separate sums: the builder's own travel figure and the lengths of the rout
    // entities on the layer.
    EXPECT_NEAR(tp.GetRoutTravel(), length, 0.05);
    EXPECT_TRUE(tp.TempWriteLog());
    // Once the log call has run, the routTravel field holds the travel divided by 1000, while
    // GetRoutTravel stays in drawing units.
    EXPECT_NEAR(tp.routTravel, tp.GetRoutTravel() / 1000, 1e-12);

    // A second builder on the same data gives the same paths and replaces
    // the layer.
    RoutingToolPath again;
    again.routLayerref = f.ra.dataLayer;
    again.firstToolDiameter = 1.6;
    again.secondToolDiameter = 1.0;
    again.thirdToolDiameter = 0.8;
    again.CreateToolPath();
    EXPECT_EQ(again.toolPaths.size(), tp.toolPaths.size());
    EXPECT_NEAR(again.GetRoutTravel(), tp.GetRoutTravel(), 1e-9);
}

// A rerun on one builder starts from an empty list and fresh symbols.
TEST(ToolPathFlow, RerunOnOneBuilderStartsAfresh) {
    BoardWithGroove f;
    RoutingToolPath tp;
    tp.routLayerref = f.ra.dataLayer;
    tp.CreateToolPath();
    const size_t first = tp.toolPaths.size();
    // A first run with no paths would make the comparison of the two counts meaningless.
    ASSERT_GT(first, 0u);
    tp.CreateToolPath();
    EXPECT_EQ(tp.toolPaths.size(), first);
    for (ZrSymbol* s : tp.toolSymbols) {
        if (!s) continue;
        // Compares pointers, not just indices: a symbol kept from the first run would not be the
        // object the new layer holds under that index.
        EXPECT_EQ(tp.toolPathLayerref->GetSymbol(s->GetSymbolIndex()), s);
    }
}

// Binary mode keeps the bytes as written, so line ends are compared exactly. A file that cannot be
// opened reads as an empty string.
std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A log root not made yet, in a folder of the test's own.
struct LogRoot {
    // Declared before root, which is built from it. The destructor body resets the static log root
    // before this folder member is destroyed.
    platform::testing::TestTempDir dir{"toolpath_testlog"};
    std::filesystem::path root = dir / "log";
    LogRoot() { RoutingToolPath::SetTestLogRoot(root); }
    ~LogRoot() { RoutingToolPath::SetTestLogRoot({}); }
    // The log lies in a folder named after the local date, taken at the moment of the call.
    std::filesystem::path File() const {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char day[32];
        std::snprintf(day, sizeof day, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
        return root / day / "RoutTravel.csv";
    }
};

TEST(RoutTravelLog, AppendsQuotedLocaleFreeLines) {
    LogRoot log;
    RoutDataFixture f(L"t.data");
    // The comma and the quotes in the name force CSV quoting: the field is wrapped in quotes and
    // each inner quote is doubled.
    f.b.job()->SetJobName(L"job,\"7\"");
    f.AddLoop(f.AddNet(), RectPoints(0, 0, 100, 50), OutLine, false);
    RoutingToolPath tp;
    tp.routLayerref = f.data;
    ASSERT_TRUE(tp.InitData());
    // A single path of 300.5 is logged as 0.3005. The 100 x 50 board is 0.005 square metres, and
    // 0.3005 / 0.005 gives the 60.1 per square metre in the expected line.
    tp.RecordToolPath(nullptr, {{0, 0}, {300.5, 0}}, Groove, 1, 3, false);
    ASSERT_TRUE(tp.WriteLog());
    const std::string header = "料号,长,宽,锣程,1平米锣程,锣带数量\n";
    const std::string line = "\"job,\"\"7\"\"\",100,50,0.3005,60.1,1\n";
    EXPECT_EQ(ReadText(log.File()), header + line);
    // A locale with a decimal comma would change the numbers and split the columns, so each locale
    // tried must append the very same line.
    const int tried = ForEachTestLocale(PELLORA_TEST_LOCALE_DIR, [&](const char*) { ASSERT_TRUE(tp.WriteLog()); });
    std::string expected = header + line;
    for (int i = 0; i < tried; ++i) expected += line;  // no second header
    EXPECT_EQ(ReadText(log.File()), expected);
    // Skipping comes last, so the header, quoting and number checks above run even where no locale
    // is installed.
    if (tried == 0) GTEST_SKIP() << "no test locale available";
}

TEST(RoutTravelLog, NoOutlineOrUnwritableRootIsFalse) {
    LogRoot log;
    RoutDataFixture f(L"t.data");
    // The only loop is a groove, so there is no outline to take the board size from.
    f.AddLoop(f.AddNet(), RectPoints(0, 0, 10, 10), Groove);
    RoutingToolPath tp;
    tp.routLayerref = f.data;
    ASSERT_TRUE(tp.InitData());
    EXPECT_FALSE(tp.WriteLog());

    // This data has an outline, which leaves the log root as the only cause of failure.
    RoutDataFixture g(L"u.data");
    g.AddLoop(g.AddNet(), RectPoints(0, 0, 10, 10), OutLine, false);
    RoutingToolPath ok;
    ok.routLayerref = g.data;
    ASSERT_TRUE(ok.InitData());
    std::filesystem::create_directories(log.root);
    // The temporary stream closes at the end of the statement, so the file exists before the root
    // is pointed at it. No day folder can be made beneath a regular file.
    std::ofstream(log.root / "file") << "x";
    RoutingToolPath::SetTestLogRoot(log.root / "file");  // a file, not a folder
    EXPECT_FALSE(ok.WriteLog());
}

TEST(ScaledRoutCopy, ScalesAndNames) {
    RoutingToolPathAmend a;
    a.SetXZoomFactor(10);
    // The default multiple is 10000: 1 + 10 / 10000 = 1.001.
    EXPECT_DOUBLE_EQ(a.xScale, 1.001);
    EXPECT_TRUE(a.ZoomPoint({100, 50}).isEqualTo(AcGePoint2d(100.1, 50)));
    a.zoomCentre = AcGePoint2d(100, 100);
    // Scaling acts on the distance from the centre: 100 + (200 - 100) * 1.001 = 200.1.
    EXPECT_NEAR(a.ZoomPoint({200, 100}).x, 200.1, 1e-9);
    EXPECT_NEAR(a.ZoomPoint({200, 100}).y, 100, 1e-9);
    EXPECT_TRUE(a.ZoomPoint({100, 100}).isEqualTo(AcGePoint2d(100, 100)));
    a.SetYZoomFactor(-5);
    // A new multiple rescales both axes from the factors already set: 1 + 10 / 1000 = 1.01 and 1 -
    // 5 / 1000 = 0.995.
    a.SetZoomFactorMultiple(1000);
    EXPECT_DOUBLE_EQ(a.xScale, 1.01);
    EXPECT_DOUBLE_EQ(a.yScale, 0.995);
    a.SetZoomFactorMultiple(1e-9);  // ignored
    EXPECT_DOUBLE_EQ(a.GetZoomFactorMultiple(), 1000);
    EXPECT_DOUBLE_EQ(a.xScale, 1.01);

    const std::vector<std::tuple<std::wstring, int, int, std::wstring>> names = {
        {L"route", 0, 0, L"SubDefault_X0Y0.rou"}, {L"board.gko", 12, -5, L"board_X12Y-5.rou"}};
    for (const auto& [source, x, y, copy] : names) {
        TestBoard b;
        RoutingToolPathAmend amend;
        amend.sourceLayerref = b.AddLayer(source, LAYER_ROUT);
        amend.SetXZoomFactor(x);
        amend.SetYZoomFactor(y);
        amend.CreateOffsetRouting();
        ASSERT_NE(amend.copyLayerref, nullptr);
        EXPECT_EQ(std::wstring(amend.copyLayerref->GetLayer()->GetName()), copy);
        // A rerun replaces the earlier copy.
        amend.CreateOffsetRouting();
        // Counts layers by name across the job, since a leftover copy would not show in
        // copyLayerref alone.
        int n = 0;
        for (ZrLayer* l : b.job()->GetLayers()) n += std::wstring(l->GetName()) == copy;
        EXPECT_EQ(n, 1);
        EXPECT_EQ(b.step()->GetLayerrefByName(copy.c_str()), amend.copyLayerref);
    }
    // With no source layer the call returns without making a copy.
    RoutingToolPathAmend none;
    none.CreateOffsetRouting();
    EXPECT_EQ(none.copyLayerref, nullptr);
}

// The copy of a tool-path layer: pads and rout pieces scaled, symbols and
// rout numbers carried over, empty routs dropped.
TEST(ScaledRoutCopy, CopiesToolPathLayer) {
    BoardWithGroove f;
    RoutingToolPath tp;
    tp.routLayerref = f.ra.dataLayer;
    tp.CreateToolPath();
    ZrFlash* pad = f.b.AddRoundPad(tp.toolPathLayerref, {100, 50}, 2.101);
    // Set to a colour other than the 225 expected on the copy, so that value must come from the
    // copying and not from the source pad.
    pad->SetEntColor(0);
    // Appended last, so dropping it leaves the remaining routs at the same positions in both lists
    // and they can be compared index by index.
    tp.toolPathLayerref->AppendEntity(ZrRouting::Create());  // empty

    // Factor 0 gives a scale of exactly 1, a plain copy; factor 10 stretches x by 1.001.
    for (int factor : {0, 10}) {
        RoutingToolPathAmend a;
        a.sourceLayerref = tp.toolPathLayerref;
        a.SetXZoomFactor(factor);
        a.CreateOffsetRouting();
        ASSERT_NE(a.copyLayerref, nullptr);
        const auto src = Routs(tp.toolPathLayerref);
        const auto dst = Routs(a.copyLayerref);
        ASSERT_EQ(dst.size() + 1, src.size());
        for (size_t i = 0; i < dst.size(); ++i) {
            const auto sm = RoutMembers(src[i]);
            const auto dm = RoutMembers(dst[i]);
            ASSERT_EQ(sm.size(), dm.size());
            for (size_t k = 0; k < sm.size(); ++k) {
                _variant_t v;
                ASSERT_TRUE(dm[k]->GetObjectAttribute() &&
                            dm[k]->GetObjectAttribute()->GetValue("ptr_entity_routing", v));
                _variant_t w;
                sm[k]->GetObjectAttribute()->GetValue("ptr_entity_routing", w);
                EXPECT_EQ(v.GetInt32(), w.GetInt32());
                EXPECT_EQ(dm[k]->GetSymbol()->GetSymbolIndex(), sm[k]->GetSymbol()->GetSymbolIndex());
                // The symbol must be the one registered in the copy's own layer under that index,
                // not merely one with an equal number.
                EXPECT_EQ(a.copyLayerref->GetSymbol(dm[k]->GetSymbol()->GetSymbolIndex()), dm[k]->GetSymbol());
                const auto* s = dynamic_cast<ZrSeg*>(sm[k]);
                const auto* d = dynamic_cast<ZrSeg*>(dm[k]);
                // Members that are not straight segments skip the coordinate check. Only the x
                // factor is set, so y must stay as it was.
                if (s && d) {
                    EXPECT_NEAR(d->GetStartPoint().x, s->GetStartPoint().x * (1 + factor / 10000.0), 1e-9);
                    EXPECT_NEAR(d->GetStartPoint().y, s->GetStartPoint().y, 1e-9);
                }
            }
        }
        // Guards against a copy that lost the pad, where the loop would check nothing.
        bool padFound = false;
        for (ZrEntity* e : a.copyLayerref->GetAllEntity())
            if (auto* p = dynamic_cast<ZrFlash*>(e)) {
                padFound = true;
                EXPECT_NEAR(p->GetPosition().x, 100 * (1 + factor / 10000.0), 1e-9);
                EXPECT_EQ(p->GetEntColor(), 225u);
            }
        EXPECT_TRUE(padFound);
    }
}

TEST(AutoRouting, TravelOfTheAnalysedLayer) {
    TestBoard b;
    ZrLayerref* rout = b.AddLayer(L"board.gko", LAYER_ROUT);
    RectStroke(b, rout, 0, 0, 50, 40, 2.0);
    TestBoard::Refresh(rout);
    AutoRouting ar;
    ar.routLayer = rout;
    ar.StartAnalyze();
    // The path runs outside the board, so its travel must exceed the 180 perimeter of the drawn
    // rectangle.
    EXPECT_GT(ar.GetRoutTravel(), 2 * (50 + 40));

    AutoRouting none;
    // A marker value: without a rout layer the analysis must leave the travel untouched.
    none.routTravel = 7;
    none.StartAnalyze();
    EXPECT_EQ(none.GetRoutTravel(), 7);
}

}  // namespace
