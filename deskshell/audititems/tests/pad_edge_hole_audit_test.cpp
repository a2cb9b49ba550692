// The audit-log columns of the pad, edge, hatch and hole-size items, and the
// headless audit of a real Allegro set with these items enabled.
#include "deskshell/audititems/tests/pad_edge_hole_support.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <set>

#include "auditcore/copper/CopperDistanceEdge.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/outline/AutoPCBSize.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/BoundBox.h"
#include "boardkit/shapes/ZrGeo.h"
#include "deskshell/audititems/AuditStepPreparation.h"
#include "deskshell/audititems/ZrAuditAperture.h"
#include "deskshell/audititems/ZrAuditCopperToEdge.h"
#include "deskshell/audititems/ZrAuditGridSearch.h"
#include "deskshell/audititems/ZrAuditPadToPadDistance.h"
#include "deskshell/audititems/ZrAuditPadWidthAnalyze.h"
#include "deskshell/testsupport/HeadlessAudit.h"

namespace fs = std::filesystem;
using namespace padedge;

namespace {

// The number of cells of an item's header line.
std::size_t HeaderCells(const LogFolder& log, const std::string& itemName) {
    const std::vector<std::string> lines = log.Lines(itemName);
    return lines.empty() ? 0 : SplitCsv(lines.front()).size();
}

TEST(PadEdgeHoleLog, RunsWithoutFindingsWriteTheDefaults) {
    LogFolder log;
    ZrAuditContext context;
    std::vector<std::unique_ptr<ZrAuditItem>> items;
    items.push_back(std::make_unique<ZrAuditPadWidthAnalyze>(&context));
    items.push_back(std::make_unique<ZrAuditPadToPadDistance>(&context));
    items.push_back(std::make_unique<ZrAuditCopperToEdge>(&context));
    items.push_back(std::make_unique<ZrAuditGridSearch>(&context));
    items.push_back(std::make_unique<ZrAuditAperture>(&context));
    for (auto& item : items) {
        item->SetFilePath("/in/board");
        item->Run();  // no step: nothing is found
        item->startTick = 100;
        log.source.tick = 140;
        item->writeAuditLog();
    }
    const struct {
        const char* name;
        std::size_t header;
        std::vector<std::string> cells;
    } expected[] = {
        {"Min Pad", 5, {"100", "100", "100"}},
        {"Pad To Pad", 10, {"100", "100", "100", "100", "0", "0", "0", "0"}},
        // Without hole findings the hole minimum cell is 100, not the
        // largest double the member starts from.
        {"Copper To Edge", 7, {"100", "0", "100", "0", "100"}},
        {"Grid Hatch", 5, {"0", "100", "100"}},
        {"Hole Size", 5, {"100", "-1", "0.000"}},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(HeaderCells(log, e.name), e.header);
        EXPECT_EQ(ValueCells(log, e.name), e.cells);
        const std::vector<std::string> lines = log.Lines(e.name);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(SplitCsv(lines[1]).front(), "/in/board");
        EXPECT_EQ(SplitCsv(lines[1]).back(), "40");
    }
}

// The smallest and largest tool diameter (mm) that the header comments of
// an Allegro drill file give: ";T01 Holesize 1. = 12.000000 ... MILS".
std::pair<double, double> ToolDiameterRange(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    double smallest = std::numeric_limits<double>::infinity();
    double largest = -1.0;
    while (std::getline(in, line)) {
        int tool = 0;
        int index = 0;
        double size = 0.0;
        if (std::sscanf(line.c_str(), ";T%d Holesize %d. = %lf", &tool, &index, &size) != 3) continue;
        const double mm = line.find("MILS") != std::string::npos ? size * 0.0254 : size;
        smallest = std::min(smallest, mm);
        largest = std::max(largest, mm);
    }
    return {smallest, largest};
}

// A rule file enabling the five items with their shipped rules, the pad
// size item with `padWidthRule`.
std::string WriteItemRules(const TempDir& dir, const QJsonObject& padWidthRule = ShippedRule("PadWidth")) {
    QJsonArray elements;
    for (const char* key : {"PadWidth", "PadToPadDistance", "CopperToEdge", "GridSearch", "Aperture"})
        elements.append(QJsonObject{{key, std::string(key) == "PadWidth" ? padWidthRule : ShippedRule(key)}});
    const QJsonObject root{{"ZiviDuzor", QJsonObject{{"1oz", elements}}}};
    const std::string path = dir.Path("sys.json");
    WriteAll(path, QJsonDocument(root).toJson().toStdString());
    return path;
}

fs::path AllegroSet() {
    return fs::path(PELLORA_TESTDATA_DIR) / "gerbonara/tests/resources/allegro";
}

bool HasAllegroSet() {
    return fs::exists(AllegroSet() / "ncdrill-1-4.drl") && fs::exists(AllegroSet() / "08_057494d-ipc356.ipc");
}

TEST(PadEdgeHoleAudit, AllegroSetWithTheFiveItems) {
    const fs::path set = AllegroSet();
    if (!HasAllegroSet()) GTEST_SKIP() << "no test data at " << set;
    const std::pair<double, double> tools = ToolDiameterRange(set / "ncdrill-1-4.drl");
    ASSERT_LT(tools.first, tools.second);

    LogFolder log;
    const std::string rules = WriteItemRules(log.temp);
    RunHeadlessAudit(QString::fromStdString(set.string()), QString::fromStdString(rules));

    for (const char* name : {"Min Pad", "Pad To Pad", "Copper To Edge", "Grid Hatch", "Hole Size"}) {
        const std::vector<std::string> lines = log.Lines(name);
        ASSERT_EQ(lines.size(), 2u) << name;
        EXPECT_EQ(SplitCsv(lines[1]).front(), set.string()) << name;
    }

    // The hole-size table runs from the smallest to the largest tool.
    const std::vector<std::string> holes = ValueCells(log, "Hole Size");
    ASSERT_EQ(holes.size(), 3u);
    EXPECT_NEAR(std::stod(holes[0]), tools.first, 1e-3);
    EXPECT_NEAR(std::stod(holes[1]), tools.second, 1e-3);

    // The netlist beside the set was found: the component lists hold the
    // pairs of the net lists (on this fully routed board they agree).
    const std::vector<std::string> pads = ValueCells(log, "Pad To Pad");
    ASSERT_EQ(pads.size(), 8u);
    const int sameComponent = std::stoi(pads[4]), diffComponent = std::stoi(pads[5]);
    const int sameNet = std::stoi(pads[6]), diffNet = std::stoi(pads[7]);
    EXPECT_GT(sameNet + diffNet, 0);
    EXPECT_EQ(sameComponent, sameNet);
    EXPECT_EQ(diffComponent, diffNet);

    // Nothing to report for the pad size and the edge items here: the pads
    // lie above the shipped limits, and this run finds no board outline (the
    // size item, which would find it, is not built yet), so the edge item has
    // no edge to measure against. The two tests below show both: the pads, and
    // what the edge item reports once the outline is found.
    EXPECT_EQ(ValueCells(log, "Min Pad"), (std::vector<std::string>{"100", "100", "100"}));
    EXPECT_EQ(ValueCells(log, "Copper To Edge"), (std::vector<std::string>{"100", "0", "100", "0", "100"}));
}

// The pad size item does measure this board's pads: with the regular and
// trip limits raised above its smallest pads they are reported, and none of
// them lies below the shipped limits (0.508 / 0.254 mm at 1 oz).
TEST(PadEdgeHoleAudit, AllegroPadsLieAboveTheShippedPadLimits) {
    if (!HasAllegroSet()) GTEST_SKIP() << "no test data at " << AllegroSet();
    const QJsonObject shipped = ShippedRule("PadWidth");
    const double regularGen = shipped.value("regular_gen").toDouble(), tripGen = shipped.value("trip_gen").toDouble();
    const QJsonObject raised = RuleWith("PadWidth", {{"regular_gen", 0.8}, {"trip_gen", 0.35}});

    LogFolder log;
    const std::string rules = WriteItemRules(log.temp, raised);
    RunHeadlessAudit(QString::fromStdString(AllegroSet().string()), QString::fromStdString(rules));

    const std::vector<std::string> cells = ValueCells(log, "Min Pad");
    ASSERT_EQ(cells.size(), 3u);
    const double regular = std::stod(cells[0]), trip = std::stod(cells[1]);
    EXPECT_GE(regular, regularGen);
    EXPECT_LT(regular, 0.8);
    EXPECT_GE(trip, tripGen);
    EXPECT_LT(trip, 0.35);
    EXPECT_EQ(cells[2], "100");  // no ball-grid array on the board
}

// The union of the boxes of the step's signal layers.
BoundBox CopperBox(ZrStep* step) {
    BoundBox box;
    for (ZrLayerref* ref : step->GetAllLayerref())
        if (ref->GetLayer() && ref->GetLayer()->GetLayerType() == LAYER_SIGNAL) box.Combine(ref->GetBoundBox());
    return box;
}

// Whether no shape of the net reaches into the board: each shape's box ends
// on or outside one side of the board's box.
bool NetLiesOutsideBoard(const std::vector<ZrGeoShape*>& net, const BoundBox& board) {
    constexpr double tol = 1e-6;
    for (ZrGeoShape* shape : net) {
        const BoundBox b = shape->GetBoundBox();
        if (!(b.maxx <= board.minx + tol || b.minx >= board.maxx - tol || b.maxy <= board.miny + tol ||
              b.miny >= board.maxy - tol))
            return false;
    }
    return true;
}

// The corner of the board's box that the box holds (0 to 3, lower left
// first and counter-clockwise), or -1.
int BoardCornerIn(const BoundBox& box, const BoundBox& board) {
    const AcGePoint2d corners[] = {
        {board.minx, board.miny}, {board.maxx, board.miny}, {board.maxx, board.maxy}, {board.minx, board.maxy}};
    for (int i = 0; i < 4; ++i)
        if (box.Contain(corners[i])) return i;
    return -1;
}

// The box of a copper net that a copper-to-edge record names.
BoundBox RecordNetBox(const CopperToBoardResult& record) {
    BoundBox box;
    for (ZrGeoShape* shape : record.pLayer->GetNets().at(record.nNetId)) box.Combine(shape->GetBoundBox());
    return box;
}

// Allegro's tooling corners on the copper films are what touches the board
// edge of this set. Opened as the headless run opens it and prepared, the
// step has no profile and no outline layer: its artwork carries no rout or
// outline layer. The outline finder, which the size check runs before the
// edge item, takes the board's own 94.1 x 53.3 mm outline from the drill
// drawing. Against it the copper analyser reports, on each of the four
// signal layers, the four L-shaped corner marks: they lie wholly outside the
// board with their inner edges on its outline (distance 0), one at each
// corner. No copy of the outline is drawn on the copper, so nothing is
// measured against itself; the board's own copper keeps 1.07 mm from the
// edge. The item's log therefore starts with 0 mil, and no SMD pad or hole
// comes near the edge.
TEST(PadEdgeHoleAudit, AllegroToolingCornersTouchTheBoardOutline) {
    if (!HasAllegroSet()) GTEST_SKIP() << "no test data at " << AllegroSet();
    const QString input = QString::fromStdString(AllegroSet().string());
    ZrWorkspace* workspace = ZrWorkspace::Create();
    workspace->GerberFileOpen(input.toStdWString() + L"\n", nullptr, nullptr, true);
    ZrJob* job = workspace->GetCurJob();
    ASSERT_NE(job, nullptr);
    ZrStep* step = job->GetWorkStep();
    ASSERT_NE(step, nullptr);
    prepareAuditStep(step);

    EXPECT_TRUE(step->GetAllProfileGeoShape().empty());
    EXPECT_EQ(ZrAuditCopperToEdge::StepOutlineLayer(step), nullptr);
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    EXPECT_EQ(layers.pOutline, nullptr);
    EXPECT_TRUE(layers.vecOutline.empty());
    std::vector<ZrLayerref*> signals;
    for (ZrLayerref* ref : step->GetAllLayerref()) {
        EXPECT_NE(ref->GetLayer()->GetLayerType(), LAYER_ROUT);
        if (ref->GetLayer()->GetLayerType() == LAYER_SIGNAL) signals.push_back(ref);
    }
    ASSERT_EQ(signals.size(), 4u);

    AutoPCBSize size;
    ASSERT_TRUE(size.AutoPCBSizeAnalyze(step));
    EXPECT_EQ(size.profileLayer, nullptr);  // not from a rout layer: no outline attribute
    EXPECT_TRUE(size.checkProfile);
    const BoundBox board = step->GetProfBox();
    EXPECT_NEAR(board.Width(), 94.107, 1e-3);
    EXPECT_NEAR(board.Height(), 53.34, 1e-3);
    EXPECT_TRUE(CopperBox(step).Contain(board));  // the films reach beyond the board

    std::unique_ptr<CopperDistanceEdge, void (*)(CopperDistanceEdge*)> copper(
        CopperDistanceEdge::Create(), [](CopperDistanceEdge* a) { a->Release(); });
    copper->pStep = step;
    copper->StartAnalyze();  // the shipped 0.254 mm limit
    ASSERT_FALSE(copper->vecResult.empty());
    std::set<std::pair<ZrLayerref*, int>> marks;
    std::map<ZrLayerref*, std::set<int>> cornersOfLayer;
    for (const CopperToBoardResult* r : copper->vecResult) {
        EXPECT_LT(r->dDistance, 1e-8);
        EXPECT_TRUE(NetLiesOutsideBoard(r->pLayer->GetNets().at(r->nNetId), board));
        const int corner = BoardCornerIn(RecordNetBox(*r), board);
        EXPECT_GE(corner, 0);
        marks.insert({r->pLayer, r->nNetId});
        cornersOfLayer[r->pLayer].insert(corner);
    }
    EXPECT_EQ(marks.size(), 16u);
    for (ZrLayerref* signal : signals) EXPECT_EQ(cornersOfLayer[signal], (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(std::set<ZrLayerref*>(copper->vecTouchLayer.begin(), copper->vecTouchLayer.end()),
              std::set<ZrLayerref*>(signals.begin(), signals.end()));
    for (ZrLayerref* signal : signals)
        for (const auto& net : signal->GetNets())
            for (ZrGeoShape* shape : net.second) EXPECT_FALSE(shape->IsFlaged2());

    // Farther out the board's own copper appears, none of it nearer than
    // 1.07 mm to the edge.
    copper->ClearResult();
    copper->dLimit = 2.0;
    copper->StartAnalyze();
    double nearestBoardCopper = 100.0;
    for (const CopperToBoardResult* r : copper->vecResult)
        if (!NetLiesOutsideBoard(r->pLayer->GetNets().at(r->nNetId), board))
            nearestBoardCopper = std::min(nearestBoardCopper, r->dDistance);
    EXPECT_NEAR(nearestBoardCopper, 1.068, 1e-3);

    LogFolder log;
    const std::string rules = WriteItemRules(log.temp);
    RunHeadlessAuditOnJob(job, input, QString::fromStdString(rules));
    EXPECT_EQ(ValueCells(log, "Copper To Edge"), (std::vector<std::string>{"0.000", "0", "100", "0", "100"}));
    workspace->Release();
}

}  // namespace
