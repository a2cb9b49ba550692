// The audit-log columns of the pad, edge, hatch and hole-size items, and the
// headless audit of a real Allegro set with these items enabled.
#include "deskshell/audititems/tests/pad_edge_hole_support.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>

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
        {"Copper To Edge", 7, {"100", "0", "100", "0", "0.000"}},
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

// A rule file enabling the five items with their shipped rules.
std::string WriteItemRules(const TempDir& dir) {
    QJsonArray elements;
    for (const char* key : {"PadWidth", "PadToPadDistance", "CopperToEdge", "GridSearch", "Aperture"})
        elements.append(QJsonObject{{key, ShippedRule(key)}});
    const QJsonObject root{{"ZiviDuzor", QJsonObject{{"1oz", elements}}}};
    const std::string path = dir.Path("sys.json");
    WriteAll(path, QJsonDocument(root).toJson().toStdString());
    return path;
}

TEST(PadEdgeHoleAudit, AllegroSetWithTheFiveItems) {
    const fs::path set = fs::path(PELLORA_TESTDATA_DIR) / "gerbonara/tests/resources/allegro";
    if (!fs::exists(set / "ncdrill-1-4.drl") || !fs::exists(set / "08_057494d-ipc356.ipc"))
        GTEST_SKIP() << "no test data at " << set;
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
}

}  // namespace
