// The standard analysis on the public Allegro four-layer set with its own
// IPC-D-356 netlist: every two-pad surface-mount part listed in a BOM under
// one footprint whose package spacing lies far below every gap must be
// reported, and the gaps of rectangular pads must agree with the netlist's
// own pad sizes and positions.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "auditcore/copper/tests/allegro_set_util.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrSymbol.h"
#include "deskshell/bom/BomStandardAnalysis.h"
#include "deskshell/bom/tests/bom_standard_fixture.h"

namespace fs = std::filesystem;

namespace {

// One test record of the netlist as its text gives it: the pad's centre
// and its X/Y size in millimetres (units of 0.0001 inch in this file), and
// its turn in degrees.
struct NetlistPad {
    double x = 0, y = 0, sizeX = 0, sizeY = 0, rotation = 0;
};

// The number after the letter at or after pos; false without one.
bool NumberAfter(const std::string& line, char letter, std::size_t& pos, double& value) {
    pos = line.find(letter, pos);
    if (pos == std::string::npos) return false;
    std::size_t used = 0;
    try {
        value = std::stod(line.substr(pos + 1), &used);
    } catch (...) {
        return false;
    }
    pos += 1 + used;
    return used > 0;
}

NetlistPad ReadPad(const std::string& line) {
    constexpr double kUnit = 0.00254;
    NetlistPad pad;
    std::size_t pos = 41;
    double v = 0;
    if (NumberAfter(line, 'X', pos, v)) pad.x = v * kUnit;
    if (NumberAfter(line, 'Y', pos, v)) pad.y = v * kUnit;
    if (NumberAfter(line, 'X', pos, v)) pad.sizeX = v * kUnit;
    if (NumberAfter(line, 'Y', pos, v)) pad.sizeY = v * kUnit;
    std::size_t r = pos;
    if (NumberAfter(line, 'R', r, v)) pad.rotation = v;
    return pad;
}

// The designators whose records are exactly two, both surface-mount (code
// 327), with their pads in record order, read from the netlist text.
std::map<std::string, std::vector<NetlistPad>> TwoPadParts(const fs::path& netlist) {
    std::map<std::string, std::vector<NetlistPad>> pads;
    std::map<std::string, int> others;
    std::ifstream in(netlist);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 3, "999") == 0) break;
        if (line.size() < 42 || line[0] != '3') continue;
        std::string designator = line.substr(20, 6);
        designator.erase(designator.find_last_not_of(' ') + 1);
        if (designator.empty()) continue;
        if (line.compare(0, 3, "327") == 0)
            pads[designator].push_back(ReadPad(line));
        else
            ++others[designator];
    }
    for (auto it = pads.begin(); it != pads.end();)
        it = it->second.size() != 2 || others.count(it->first) ? pads.erase(it) : std::next(it);
    return pads;
}

// The gap between two axis-aligned rectangular pads; a quarter turn swaps
// a pad's X and Y sizes.
double RectGap(NetlistPad a, NetlistPad b) {
    for (NetlistPad* p : {&a, &b})
        if (std::fmod(std::fabs(p->rotation), 180.0) == 90.0) std::swap(p->sizeX, p->sizeY);
    const double dx = std::fabs(a.x - b.x) - (a.sizeX + b.sizeX) / 2;
    const double dy = std::fabs(a.y - b.y) - (a.sizeY + b.sizeY) / 2;
    if (dx > 0 && dy > 0) return std::hypot(dx, dy);
    return std::max(0.0, std::max(dx, dy));
}

bool IsRectFlash(ZrEntity* e) {
    return e && e->GetEntityType() == ENTITY_FLASH && e->GetSymbol() && e->GetSymbol()->GetSymbolType() == SYMBOL_RECT;
}

}  // namespace

TEST(BomStandardRealSet, AllegroTwoPadParts) {
    const fs::path set = allegro_set::Folder();
    if (!fs::is_directory(set)) GTEST_SKIP() << "shared test data absent";
    const fs::path netlist = set / "08_057494d-ipc356.ipc";
    const std::map<std::string, std::vector<NetlistPad>> parts = TwoPadParts(netlist);
    ASSERT_EQ(parts.size(), 76u);

    ZrJob* job = ZrJob::Create();
    ZrStep* step = ZrStep::Create();
    job->AppendStep(step);
    std::vector<fs::path> files;
    for (const char* f : {"l1_primary.art", "l2_gnd.art", "l3_vcc.art", "l4_secondary.art", "paste_prm.art",
                          "paste_sec.art", "ncdrill-1-4.drl"})
        files.push_back(set / f);
    allegro_set::Import(job, step, files);
    step->setDefaultPathAndAnalysis(netlist.string());
    ASSERT_NE(step->GetIPCDataLayerref(), nullptr);

    // The parts the import matched completely.
    std::set<std::string> expected;
    for (const auto& part : parts) {
        const auto& points = step->getSmdData().at(part.first);
        if (points.size() == 2 && points[0].shape && points[1].shape) expected.insert(part.first);
    }
    EXPECT_GT(expected.size(), 60u);

    bom_standard_test::Scratch scratch;
    bom_standard_test::LoadPackageTable(scratch, {{"0402", 1.0, 0.05, 0.5, 0.05, 0.001}});
    std::vector<std::vector<std::string>> rows;
    std::string designators;
    int inRow = 0;
    for (const auto& part : parts) {
        designators += (inRow ? ", " : "") + part.first;
        if (++inRow == 10) {
            rows.push_back({designators, "0402"});
            designators.clear();
            inRow = 0;
        }
    }
    if (inRow) rows.push_back({designators, "0402"});
    BomStandardAnalysis analysis;
    bom_standard_test::RunAnalysis(analysis, scratch, step, rows);

    std::set<std::string> reported;
    int rectPairs = 0;
    for (const PadStandardResult& r : analysis.spacingErrors) {
        const std::string designator = r.designator.toStdString();
        reported.insert(designator);
        EXPECT_TRUE(r.spacingError);
        if (!IsRectFlash(r.padA.entity) || !IsRectFlash(r.padB.entity)) continue;
        ++rectPairs;
        const std::vector<NetlistPad>& pads = parts.at(designator);
        EXPECT_NEAR(r.spacing, RectGap(pads[0], pads[1]), 0.01) << designator;
    }
    EXPECT_EQ(analysis.spacingErrors.size(), static_cast<int>(expected.size()));
    EXPECT_EQ(reported, expected);
    EXPECT_GT(rectPairs, 0);
    job->Release();
}
