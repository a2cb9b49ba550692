// The BOM standard analysis on a synthetic board of two-pad parts with its
// IPC-D-356 netlist and a 3,000-row BOM of 10,000 designators (half of
// them on no board). The check looks every component's designator up in
// one index of the BOM built per run, so twice the parts should cost about
// twice the time. Range argument: the number of parts.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "auditcore/bomsmt/SmtPackageInfo.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/bom/BomStandardAnalysis.h"

namespace {

constexpr int kBomRows = 3000;
constexpr int kBomDesignators = 10000;
constexpr int kPerRow = 100;
const char* const kFootprints[] = {"0402", "0603", "0805", "1206", "SOT-23"};

std::string Designator(int i) {
    return "C" + std::to_string(i + 1);
}

// Every package fits the pads but 0603, whose spacing is too narrow for
// every gap: a quarter of the examined parts are reported.
void FillPackageTable() {
    SmtPackageTable table;
    auto add = [&table](const char* type, const char* name, double pinspace) {
        SmtPackageSubComptype p;
        p.name = p.regex = name;
        p.length = pinspace + 1.0;
        p.lengthrange = p.widthrange = 0.05;
        p.width = 0.5;
        p.pinspace = pinspace;
        p.pins = 2;
        table[type].subTypes.push_back(p);
    };
    add("standard", "0402", 0.5);
    add("standard", "0603", 0.1);
    add("standard", "0805", 0.5);
    add("standard", "1206", 0.5);
    add("sot", "sot-23", 0.5);
    SmtPackageInfoParser::GetInstance()->SetPackageInfo(table);
}

// Parts of two 0.5 x 0.5 mm pads 0.5 mm apart on a 2 mm grid, with the
// netlist of their points.
struct PartsBoard {
    TestBoard board;
    std::string netlist = "P  JOB   BENCH\r\nP  UNITS CUST 1\r\n";

    explicit PartsBoard(int parts) {
        const int rows = (parts + kPerRow - 1) / kPerRow;
        board.SetProfile(BoundBox(0, kPerRow * 2.0 + 2, 0, rows * 2.0 + 2));
        ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        ZrSymbol* pad = board.Rect(gtl, 0.5, 0.5);
        for (int i = 0; i < parts; ++i) {
            const double x = 1.5 + (i % kPerRow) * 2.0, y = 1.5 + (i / kPerRow) * 2.0;
            for (int pin = 1; pin <= 2; ++pin) {
                const AcGePoint2d at(x + (pin - 1) * 1.0, y);
                board.AddPad(gtl, at, pad);
                AddPoint(Designator(i), pin, at);
            }
        }
        netlist += "999\r\n";
        board.Finish();
    }

    void AddPoint(const std::string& designator, int pin, AcGePoint2d at) {
        char line[128];
        std::snprintf(line, sizeof line, "327%-17s%-6s-%-4d       A01X%+07dY%+07d", ("N" + designator).c_str(),
                      designator.c_str(), pin, static_cast<int>(std::lround(at.x * 1000)),
                      static_cast<int>(std::lround(at.y * 1000)));
        netlist += std::string(line) + "\r\n";
    }
};

// The BOM: 3,000 rows sharing the 10,000 designators, each row of one
// footprint.
std::string BomText() {
    std::string text = "\"Comment\",\"Designator\",\"Footprint\"\r\n";
    for (int row = 0; row < kBomRows; ++row) {
        std::string designators;
        for (int d = row; d < kBomDesignators; d += kBomRows)
            designators += (designators.empty() ? "" : ", ") + Designator(d);
        text += "\"100n\",\"" + designators + "\",\"" + kFootprints[row % 5] + "\"\r\n";
    }
    return text;
}

void BM_CheckPadStandards(benchmark::State& state) {
    const int parts = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    PartsBoard b(parts);
    std::ofstream(base + "/board.ipc", std::ios::binary) << b.netlist;
    b.board.step()->setDefaultPathAndAnalysis(base + "/board.ipc");
    std::ofstream(base + "/bom.csv", std::ios::binary) << BomText();
    FillPackageTable();

    BomStandardAnalysis analysis;
    analysis.ReadBomParts(QString::fromStdString(base + "/bom.csv"));
    analysis.LoadPackageInfo();
    analysis.step = b.board.step();
    for (auto _ : state) {
        state.PauseTiming();
        analysis.spacingErrors.clear();
        analysis.padSizeErrors.clear();
        state.ResumeTiming();
        analysis.CheckPadStandards();
        benchmark::DoNotOptimize(analysis.spacingErrors.size());
    }
    state.counters["reported"] = analysis.spacingErrors.size();
    state.counters["bom_parts"] = analysis.bomParts.size();
    state.SetItemsProcessed(state.iterations() * parts);
}

// Reading the BOM and looking its footprints up, the run's other part.
void BM_ReadBomAndPackages(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/bom.csv";
    std::ofstream(path, std::ios::binary) << BomText();
    FillPackageTable();
    for (auto _ : state) {
        BomStandardAnalysis analysis;
        analysis.ReadBomParts(QString::fromStdString(path));
        analysis.LoadPackageInfo();
        benchmark::DoNotOptimize(analysis.packageInfos.size());
    }
}

}  // namespace

BENCHMARK(BM_CheckPadStandards)->Arg(1250)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBomAndPackages)->Unit(benchmark::kMillisecond);
