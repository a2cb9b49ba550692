// The headless audit of real Allegro and OrCAD sets with the ring, hole
// distance, slot, special-hole and hole-in-pad items enabled.
#include "deskshell/audititems/tests/pad_edge_hole_support.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <filesystem>

#include "deskshell/testsupport/HeadlessAudit.h"

namespace fs = std::filesystem;
using namespace padedge;

namespace {

const char* const kHoleItemKeys[] = {"RingHole", "HoleToHole", "HoleToLine", "Slot", "SpecialHole", "HoleInPad"};

// A rule file enabling the six items with their shipped rules.
std::string WriteHoleItemRules(const TempDir& dir) {
    QJsonArray elements;
    for (const char* key : kHoleItemKeys) elements.append(QJsonObject{{key, ShippedRule(key)}});
    const QJsonObject root{{"ZiviDuzor", QJsonObject{{"1oz", elements}}}};
    const std::string path = dir.Path("sys.json");
    WriteAll(path, QJsonDocument(root).toJson().toStdString());
    return path;
}

// A distance cell of the hole-distance logs: 100 for an empty list, else a
// distance below the analyser's search limit.
void ExpectDistanceCell(const std::string& cell, double searchLimit) {
    const double value = std::stod(cell);
    if (cell == "100") return;
    EXPECT_GE(value, 0.0) << cell;
    EXPECT_LT(value, searchLimit + 1e-3) << cell;
}

void AuditSet(const fs::path& set, const char* drillFile) {
    if (!fs::exists(set / drillFile)) GTEST_SKIP() << "no test data at " << set;
    LogFolder log;
    const std::string rules = WriteHoleItemRules(log.temp);
    RunHeadlessAudit(QString::fromStdString(set.string()), QString::fromStdString(rules));

    for (const char* name : {"RingHole", "Hole To Hole", "Hole To Copper", "Slot", "SpecialHole", "Hole In Pad"}) {
        const std::vector<std::string> lines = log.Lines(name);
        ASSERT_EQ(lines.size(), 2u) << name;
        EXPECT_EQ(SplitCsv(lines[1]).front(), set.string()) << name;
    }
    const std::vector<std::string> pairs = ValueCells(log, "Hole To Hole");
    ASSERT_EQ(pairs.size(), 3u);
    for (const std::string& cell : pairs) ExpectDistanceCell(cell, 0.3048);
    const std::vector<std::string> copper = ValueCells(log, "Hole To Copper");
    ASSERT_EQ(copper.size(), 6u);
    for (int i : {0, 2}) ExpectDistanceCell(copper[i], 0.3556);
    for (int i : {1, 3}) ExpectDistanceCell(copper[i], 0.4064);
    const std::vector<std::string> rings = ValueCells(log, "RingHole");
    ASSERT_EQ(rings.size(), 2u);
    // Rings are listed up to the widest warning limit (0.2 mm).
    for (const std::string& cell : rings) ExpectDistanceCell(cell, 0.2);
}

TEST(HoleItemsAudit, AllegroSet) {
    AuditSet(fs::path(PELLORA_TESTDATA_DIR) / "gerbonara/tests/resources/allegro", "ncdrill-1-4.drl");
}

TEST(HoleItemsAudit, OrcadSet) {
    AuditSet(fs::path(PELLORA_TESTDATA_DIR) / "gerbonara/tests/resources/orcad", "arena_12-12_v6_L1-L6.drl");
}

}  // namespace
