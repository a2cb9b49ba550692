// Real Excellon drill files: the hole statistics against an independent
// count over the file text (tool table, then one hit per coordinate line of
// the selected tool; G85 slots apart).
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "auditcore/drillmask/DrillAnalyze.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/camio/GerberImport.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"

namespace fs = std::filesystem;

namespace {

// Diameters are kept in millimetres. perTool is keyed by tool number, and -1 would collect hits
// that come before any tool is chosen.
struct TextCount {
    std::map<int, int> perTool;
    int hits = 0;
    int slots = 0;
    double minDia = 1e9;
    double maxDia = 0;
};

TextCount CountText(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    // Inches apply until the file says otherwise. The factor is used as each tool is read, so a
    // unit line affects only the tools after it.
    double scale = 25.4;
    std::map<int, double> tools;
    int tool = -1;
    bool body = false;
    TextCount out;
    while (std::getline(in, line)) {
        // getline leaves the carriage return of CRLF files in place, and "%" would then not match
        // below, so the body would not be recognised.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("M71", 0) == 0 || line.rfind("METRIC", 0) == 0) scale = 1.0;
        if (line.rfind("M72", 0) == 0 || line.rfind("INCH", 0) == 0) scale = 25.4;
        if (line == "%" || line.rfind("M95", 0) == 0) body = true;
        if (line.size() > 1 && line[0] == 'T' && std::isdigit(static_cast<unsigned char>(line[1]))) {
            std::size_t pos = 1;
            // stoi stops at the first character that is no digit: "T01C0.0320" gives tool 1, and
            // in an inch file its diameter becomes 0.032 * 25.4 = 0.8128.
            const int n = std::stoi(line.substr(1), &pos);
            const std::size_t c = line.find('C');
            // In the header a T line with a C defines a tool without choosing it. In the body, or
            // without a C, the line selects the tool, and a C found there updates the diameter.
            if (c != std::string::npos && !body) {
                tools[n] = std::stod(line.substr(c + 1)) * scale;
            } else {
                tool = n;
                if (c != std::string::npos) tools[n] = std::stod(line.substr(c + 1)) * scale;
            }
            continue;
        }
        if (!body || line.empty() || (line[0] != 'X' && line[0] != 'Y')) continue;
        // One such line holds both ends of a slot, so it leaves the loop before the hit counters.
        if (line.find("G85") != std::string::npos) {
            ++out.slots;
            continue;
        }
        ++out.hits;
        ++out.perTool[tool];
        if (tools.count(tool)) {
            out.minDia = std::min(out.minDia, tools[tool]);
            out.maxDia = std::max(out.maxDia, tools[tool]);
        }
    }
    return out;
}

// Each file present is counted twice, from its text and from the imported board, and the analysis
// must agree with both.
TEST(DrillRealData, HoleCountsMatchTheFileText) {
    const fs::path root(PELLORA_TESTDATA_DIR);
    const std::vector<std::string> files = {
        "gerbv/example/ekf2/drill0.exc",  "gerbv/example/ekf2/drill1.exc",
        "gerbv/example/ekf2/drill20.exc", "gerbv/example/ekf2/drill30.exc",
        "gerbv/example/hellboard/hellboard.plated-drill.cnc",
        "gerbonara/tests/resources/pads/Drill.drl",
        "gerbonara/tests/resources/orcad/arena_12-12_v6_L1-L6.drl",
    };
    int tried = 0;
    for (const std::string& name : files) {
        const fs::path file = root / name;
        if (!fs::exists(file)) continue;
        ++tried;
        SCOPED_TRACE(name);
        const TextCount expected = CountText(file);
        TestBoard board;
        board.ImportFiles({file.wstring()});
        int drills = 0;
        for (ZrLayerref* l : board.step()->GetAllLayerref())
            if (l->GetLayer() && l->GetLayer()->GetLayerType() == LAYER_DRILL) ++drills;
        // The search below keeps the last drill layer it meets, which is unambiguous only if there
        // is exactly one.
        ASSERT_EQ(drills, 1);
        ZrLayerref* drill = nullptr;
        for (ZrLayerref* l : board.step()->GetAllLayerref())
            if (l->GetLayer() && l->GetLayer()->GetLayerType() == LAYER_DRILL) drill = l;
        // The file's hits per tool arrive as pads of that tool.
        std::map<int, int> perTool;
        std::vector<ZrFlash*> pads;
        for (ZrEntity* e : drill->GetAllEntity()) {
            // Entities that are not flashes are left out here, as the slots are in the text count.
            if (e->GetEntityType() != ENTITY_FLASH) continue;
            ++perTool[e->GetSymbol()->GetSymbolIndex()];
            pads.push_back(static_cast<ZrFlash*>(e));
        }
        EXPECT_EQ(perTool, expected.perTool);
        // Hits that overlap another hit form one drill-layer net and are not
        // counted as holes: the reference count takes the lone hits only.
        std::sort(pads.begin(), pads.end(), [](ZrFlash* p, ZrFlash* q) { return p->GetPosition().x < q->GetPosition().x; });
        int lone = 0;
        double minDia = DBL_MAX, maxDia = 0;
        for (std::size_t i = 0; i < pads.size(); ++i) {
            // The tools are round, so half the box width is the radius.
            const double ri = pads[i]->GetBoundBox().Width() / 2;
            bool alone = true;
            for (std::size_t j = 0; j < pads.size() && alone; ++j) {
                if (j == i) continue;
                const double rj = pads[j]->GetBoundBox().Width() / 2;
                // A cheap test on x alone. Its margin of 1e-3 is wider than the 2.54e-4 below, so
                // it cannot drop a pair that would count as overlapping.
                if (std::fabs(pads[j]->GetPosition().x - pads[i]->GetPosition().x) > ri + rj + 1e-3) continue;
                // Nearly touching counts as overlap: two holes of radius 0.4 are joined when their
                // centres are less than 0.800254 apart.
                if (pads[j]->GetPosition().distanceTo(pads[i]->GetPosition()) < ri + rj + 2.54e-4) alone = false;
            }
            if (!alone) continue;
            ++lone;
            minDia = std::min(minDia, 2 * ri);
            maxDia = std::max(maxDia, 2 * ri);
        }
        DrillAnalyze a;
        a.step = board.step();
        a.StartAnalyze();
        // drlCount includes the hits needed for slots, so they are taken off before comparing with
        // round holes.
        EXPECT_EQ(a.drlCount - a.TransToSlotDrillCount(), lone);
        EXPECT_EQ(a.slotCount, expected.slots);
        // Without a lone hit minDia is still DBL_MAX and there is nothing to compare.
        if (lone > 0) {
            EXPECT_NEAR(a.minDia, minDia, 1e-4);
            EXPECT_NEAR(a.maxDia, maxDia, 1e-4);
        }
    }
    // Skipped only if not one file was found; a partial set still counts as a run.
    if (tried == 0) GTEST_SKIP() << "real drill files not present";
}

}  // namespace
