// Real Excellon files as the order audit's "drl": the tool table of the
// drill check against the tool table and hit counts read from the file text.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "auditcore/drillmask/GcDrillAnalyze.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/camio/GerberImport.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"

namespace fs = std::filesystem;

namespace {

// Formats a diameter with three decimals, the form of the keys in drlHoleTable. A locale with a
// decimal comma would change the text, so the comma is turned back into a point.
std::string Text3(double mm) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", mm);
    std::string s = buf;
    for (char& c : s)
        if (c == ',') c = '.';
    return s;
}

// Tool diameter text -> hits, G85 slots left out.
std::map<std::string, int> ReadTable(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    // Sizes are taken as inches until the header names a unit.
    double scale = 25.4;
    std::map<int, double> tools;
    std::map<int, int> hits;
    int tool = -1;
    bool body = false;
    while (std::getline(in, line)) {
        // Files with CRLF endings keep the carriage return after getline, and the comparison with
        // "%" below would then fail.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("M71", 0) == 0 || line.rfind("METRIC", 0) == 0) scale = 1.0;
        if (line.rfind("M72", 0) == 0 || line.rfind("INCH", 0) == 0) scale = 25.4;
        // The header ends here. Coordinates and repeats are counted only after this point.
        if (line == "%" || line.rfind("M95", 0) == 0) body = true;
        // Allegro lists its tools only in comments: ";T01 Holesize 1. = 12.000000 ... MILS".
        if (line.rfind(";T", 0) == 0 && line.find("Holesize") != std::string::npos) {
            const std::size_t eq = line.find('=');
            const double size = std::stod(line.substr(eq + 1));
            // Skipping two characters turns ";T01" into tool 1. With MILS, 12 becomes 12 * 0.0254
            // = 0.3048 and the key "0.305"; otherwise the size is taken as millimetres.
            tools[std::stoi(line.substr(2))] = line.find("MILS") != std::string::npos ? size * 0.0254 : size;
            continue;
        }
        if (line.size() > 1 && line[0] == 'T' && std::isdigit(static_cast<unsigned char>(line[1]))) {
            const int n = std::stoi(line.substr(1));
            const std::size_t c = line.find('C');
            // A size after C defines the tool: "T1C0.0315" in an inch file gives 0.8001 and the
            // key "0.800".
            if (c != std::string::npos) tools[n] = std::stod(line.substr(c + 1)) * scale;
            // In the header a line with a size only defines the tool. A line without one selects
            // it, and in the body a tool line selects it either way.
            if (c == std::string::npos || body) tool = n;
            continue;
        }
        // "R<n>X..Y..": n more hits, each offset from the one before.
        if (body && line.size() > 1 && line[0] == 'R' && std::isdigit(static_cast<unsigned char>(line[1]))) {
            hits[tool] += std::stoi(line.substr(1));
            continue;
        }
        if (!body || line.empty() || (line[0] != 'X' && line[0] != 'Y')) continue;
        // Slots have a table of their own in the analyzer and would spoil the comparison with
        // drlHoleTable.
        if (line.find("G85") != std::string::npos) continue;
        ++hits[tool];
    }
    std::map<std::string, int> table;
    // Tools whose diameters agree to three decimals share one entry and their hits are added up.
    // Hits on a tool without a known size are dropped.
    for (const auto& h : hits)
        if (tools.count(h.first)) table[Text3(tools[h.first])] += h.second;
    return table;
}

TEST(GcDrillRealData, ToolTableMatchesTheFileText) {
    const fs::path root(PELLORA_TESTDATA_DIR);
    const std::vector<std::string> files = {
        "gerbonara/tests/resources/allegro/ncdrill-1-4.drl",
        "gerbonara/tests/resources/orcad/arena_12-12_v6_L1-L6.drl",
        "gerbonara/tests/resources/pads/Drill.drl",
        "gerbonara/tests/resources/siemens/80101_0125_F200_ThruHolePlated.ncd",
        "gerbv/example/ekf2/drill0.exc",
    };
    int tried = 0;
    for (const std::string& name : files) {
        const fs::path file = root / name;
        // Absent files are passed over; the test is skipped only when none of them could be tried.
        if (!fs::exists(file)) continue;
        ++tried;
        SCOPED_TRACE(name);
        TestBoard board;
        board.ImportFiles({file.wstring()});
        ZrLayerref* drill = nullptr;
        // If the import yields several drill layers, the last one is used.
        for (ZrLayerref* l : board.step()->GetAllLayerref())
            if (l->GetLayer() && l->GetLayer()->GetLayerType() == LAYER_DRILL) drill = l;
        ASSERT_NE(drill, nullptr);
        drill->GetLayer()->SetName(L"drl");
        board.Finish();
        GcDrillAnalyze a;
        a.step = board.step();
        a.drillLayer = drill;
        // The file brings a drill layer without copper or a customer drill, so the checks that
        // compare layers stay off and the tool table is what counts.
        a.attriCheck = false;
        a.compensate = false;
        a.splitTool = false;
        a.StartAnalyze();
        EXPECT_EQ(a.drlHoleTable, ReadTable(file));
        EXPECT_EQ(a.results.count(L"RoutHole（孔需锣）"), 1u);
    }
    if (tried == 0) GTEST_SKIP() << "real drill files not present";
}

}  // namespace
