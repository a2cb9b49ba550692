// The headless audit of real Allegro and OrCAD sets with the ring, hole
// distance, slot, special-hole and hole-in-pad items enabled.
#include "deskshell/audititems/tests/pad_edge_hole_support.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <filesystem>
#include <memory>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeoCircle.h"
#include "boardkit/shapes/ZrGeo.h"
#include "deskshell/audititems/tests/hole_pair_scan.h"
#include "deskshell/testsupport/HeadlessAudit.h"

namespace fs = std::filesystem;
using namespace padedge;

namespace {

const char* const kHoleItemKeys[] = {"RingHole", "HoleToHole", "HoleToLine", "Slot", "SpecialHole", "HoleInPad"};

// The hole-to-hole reach of these runs (its "gen" limit, the analyser's
// reach for every pair kind), widened from the shipped 0.3048 mm so that
// the real sets have pairs within it: the Allegro set has none below
// 0.4572 mm.
constexpr double kPairReach = 1.0;

// A rule file enabling the six items with their shipped rules, the
// hole-to-hole reach widened.
std::string WriteHoleItemRules(const TempDir& dir) {
    QJsonArray elements;
    for (const char* key : kHoleItemKeys) {
        const QJsonObject rule = std::string(key) == "HoleToHole" ? RuleWith(key, {{"gen", kPairReach}})
                                                                   : ShippedRule(key);
        elements.append(QJsonObject{{key, rule}});
    }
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

// The gap below which shapes of one layer join one net.
constexpr double kTouchGap = 2.54e-4;

// The items' facts of each hit: the drill layer's round hole at the hit (the
// same centre and diameter within 1e-3 mm), counted as a via as the items
// count it (drill attribute 2; not told apart and below 0.51 mm), with the
// board net of its shape.
std::vector<holepairs::HoleFacts> FactsOfHits(ZrLayerref* drill, const std::vector<holepairs::Hit>& hits) {
    std::vector<holepairs::HoleFacts> facts;
    list_head* head = drill->GetGeoShapeHead();
    for (const holepairs::Hit& hit : hits) {
        const ZrGeoShape* found = nullptr;
        for (list_head* p = head->next; p != head && !found; p = p->next) {
            ZrGeoShape* shape = ZrGeoShape::FromLink(p);
            ZrGeo* geo = shape->GetGeoRef();
            if (!geo || geo->GetGeoType() != GEO_CIRCLE || !shape->GetSourceEntity()) continue;
            const ZrGeoCircle* c = static_cast<ZrGeoCircle*>(geo);
            if (c->GetCenterPoint().distanceTo(AcGePoint2d(hit.x, hit.y)) < 1e-3 &&
                std::fabs(2 * c->GetRadius() - hit.dia) < 1e-3)
                found = shape;
        }
        EXPECT_NE(found, nullptr) << "no hole at " << hit.x << ", " << hit.y;
        if (!found) return {};
        const int kind = found->GetSourceEntity()->GetDrillAttribute();
        facts.push_back({kind == 2 || (kind != 0 && kind != 1 && hit.dia < 0.51), found->GetBoardNetId()});
    }
    return facts;
}

// The hole-to-hole cells against a nearest-neighbour scan of the drill
// file's hits: the reported gap of each class lies between the scan's low
// and high minimum (equal unless a hole has equally near neighbours of two
// classes), within the cells' 1e-3 mm; 100 when the scan finds none.
void ExpectPairCellsMatchScan(ZrStep* step, const fs::path& drillFile, const holepairs::HitFormat& format,
                              const std::vector<std::string>& cells) {
    ZrLayerref* drill = nullptr;
    for (ZrLayerref* l : step->GetAllLayerref()) {
        if (!l->GetLayer() || l->GetLayer()->GetLayerType() != LAYER_DRILL) continue;
        if (fs::path(l->GetLayer()->GetOldName()).filename() == drillFile.filename())
            drill = l;
        else
            EXPECT_TRUE(list_empty(l->GetGeoShapeHead())) << "holes outside the drill file";
    }
    ASSERT_NE(drill, nullptr);
    const std::vector<holepairs::Hit> hits = holepairs::ReadHits(drillFile.string(), format);
    ASSERT_FALSE(hits.empty());
    const std::vector<holepairs::HoleFacts> facts = FactsOfHits(drill, hits);
    ASSERT_EQ(facts.size(), hits.size());
    const auto scan = holepairs::ScanPairs(hits, facts, kPairReach, kTouchGap);
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        const double cell = std::stod(cells[c]);
        if (std::isinf(scan[c].low)) {
            EXPECT_EQ(cells[c], "100");
            continue;
        }
        EXPECT_GE(cell, scan[c].low - 1e-3);
        if (!std::isinf(scan[c].high)) {
            EXPECT_LE(cell, scan[c].high + 1e-3);
        }
    }
}

void AuditSet(const fs::path& set, const char* drillFile, const holepairs::HitFormat& format) {
    if (!fs::exists(set / drillFile)) GTEST_SKIP() << "no test data at " << set;
    LogFolder log;
    const std::string rules = WriteHoleItemRules(log.temp);
    const QString folder = QString::fromStdString(set.string());
    const std::unique_ptr<ZrWorkspace, void (*)(ZrWorkspace*)> workspace(ImportHeadlessSet(folder),
                                                                         [](ZrWorkspace* w) { w->Release(); });
    RunHeadlessAuditOnJob(workspace->GetCurJob(), folder, QString::fromStdString(rules));

    for (const char* name : {"RingHole", "Hole To Hole", "Hole To Copper", "Slot", "SpecialHole", "Hole In Pad"}) {
        const std::vector<std::string> lines = log.Lines(name);
        ASSERT_EQ(lines.size(), 2u) << name;
        EXPECT_EQ(SplitCsv(lines[1]).front(), set.string()) << name;
    }
    const std::vector<std::string> pairs = ValueCells(log, "Hole To Hole");
    ASSERT_EQ(pairs.size(), 3u);
    for (const std::string& cell : pairs) ExpectDistanceCell(cell, kPairReach);
    ExpectPairCellsMatchScan(workspace->GetCurJob()->GetWorkStep(), set / drillFile, format, pairs);
    const std::vector<std::string> copper = ValueCells(log, "Hole To Copper");
    ASSERT_EQ(copper.size(), 6u);
    for (int i : {0, 2}) ExpectDistanceCell(copper[i], 0.3556);
    for (int i : {1, 3}) ExpectDistanceCell(copper[i], 0.4064);
    const std::vector<std::string> rings = ValueCells(log, "RingHole");
    ASSERT_EQ(rings.size(), 2u);
    // Rings are listed up to the widest warning limit (0.2 mm).
    for (const std::string& cell : rings) ExpectDistanceCell(cell, 0.2);
}

// Allegro's format stands in its nc_param.txt: 2.4 inch, no zero
// suppression. The OrCAD file is metric with six digits (3.3) and leading
// zeros kept.
TEST(HoleItemsAudit, AllegroSet) {
    AuditSet(fs::path(PELLORA_TESTDATA_DIR) / "gerbonara/tests/resources/allegro", "ncdrill-1-4.drl", {4, true});
}

TEST(HoleItemsAudit, OrcadSet) {
    AuditSet(fs::path(PELLORA_TESTDATA_DIR) / "gerbonara/tests/resources/orcad", "arena_12-12_v6_L1-L6.drl",
             {3, false});
}

}  // namespace
