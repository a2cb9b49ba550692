// Opening a generated Gerber set in the workspace: 30 RS-274X layers and two
// Excellon files (one written with digits its header does not declare).
// GerberFileImport is measured against the readers alone (the import driver
// on a bare job), so the workspace's own steps (renaming, sorting,
// classification, line-to-pad, drill repair, colours, view fit) show as the
// difference. The features per layer are doubled to show the growth.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/camio/GerberImport.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"

namespace fs = std::filesystem;

namespace {

const fs::path kBase = fs::temp_directory_path() / "pellora-bench-import";

const bool kEnv = [] {
    fs::create_directories(kBase);
    setenv("XDG_DATA_HOME", kBase.c_str(), 1);
    setenv("XDG_CACHE_HOME", kBase.c_str(), 1);
    return true;
}();

const char* const kSuffixes[30] = {"GTO", "GTS", "GTL", "G1",  "G2",  "G3",  "G4",  "G5",  "G6",  "G7",
                                   "G8",  "G9",  "G10", "G11", "G12", "G13", "G14", "G15", "G16", "G17",
                                   "G18", "G19", "G20", "G21", "G22", "GBL", "GBS", "GBO", "GKO", "GTP"};

// Tracks and pads over 200 x 150 mm; mask layers get pads only.
void WriteGerber(const fs::path& path, int features, bool padsOnly, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> x(0, 2000000), y(0, 1500000), step(-20000, 20000);
    std::ofstream out(path);
    out << "%FSLAX34Y34*%\n%MOMM*%\n%ADD10C,0.2000*%\n%ADD11R,1.2000X0.8000*%\n%LPD*%\n";
    for (int i = 0; i < features; ++i) {
        const int px = x(rng), py = y(rng);
        if (padsOnly || i % 3 == 0) {
            out << "D11*\nX" << px << "Y" << py << "D03*\n";
        } else {
            out << "D10*\nX" << px << "Y" << py << "D02*\nX" << px + step(rng) << "Y" << py + step(rng) << "D01*\n";
        }
    }
    out << "M02*\n";
}

void WriteDrill(const fs::path& path, int hits, bool declared, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> x(0, 199999), y(0, 149999);
    std::ofstream out(path);
    out << "M48\n" << (declared ? "METRIC,TZ\n;FILE_FORMAT=3:3\n" : "METRIC\n") << "T01C0.300\n%\nT01\n";
    char line[64];
    for (int i = 0; i < hits; ++i) {
        // Micrometres as 3.3 digits. Undeclared, the same text is meant as
        // 2.4 and lands ten times too far out.
        const int px = x(rng), py = y(rng);
        std::snprintf(line, sizeof line, "X%06dY%06d\n", declared ? px : px / 10, declared ? py : py / 10);
        out << line;
    }
    out << "M30\n";
}

fs::path MakeSet(int features) {
    const fs::path dir = kBase / ("set" + std::to_string(features)) / "BENCH";
    if (fs::exists(dir / "BENCH.DRL")) return dir;
    fs::create_directories(dir);
    for (int i = 0; i < 30; ++i) {
        const std::string s = kSuffixes[i];
        WriteGerber(dir / ("BENCH." + s), features, s == "GTS" || s == "GBS" || s == "GTP", 17u + i);
    }
    WriteDrill(dir / "BENCH.DRL", 20000, true, 5);
    WriteDrill(dir / "BENCH_NPTH.DRL", 20000, false, 6);
    return dir;
}

std::wstring List(const fs::path& dir) {
    return ZrStringToWString(dir.string()) + L"/\n";
}

void BM_ReadersAlone(benchmark::State& state) {
    const fs::path dir = MakeSet(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ZrJob* job = ZrJob::Create();
        ZrStep* step = ZrStep::Create();
        job->AppendStep(step);
        GerberImport* driver = GerberImport::Create();
        driver->SetJobW(job);
        driver->SetStep(step);
        driver->paths = {ZrStringToWString(dir.string()) + L"/"};
        std::atomic<int> done{0}, total{0};
        driver->StartImport(done, total);
        state.counters["layers"] = static_cast<double>(step->GetAllLayerref().size());
        driver->Release();
        job->Release();
    }
    state.counters["features"] = static_cast<double>(state.range(0)) * 30;
}

void BM_GerberFileImport(benchmark::State& state) {
    const fs::path dir = MakeSet(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ZrWorkspace* ws = ZrWorkspace::Create();
        ws->GerberFileImport(List(dir), nullptr, nullptr, true);
        state.counters["layers"] = static_cast<double>(ws->GetCurJob()->GetWorkStep()->GetAllLayerref().size());
        ws->Release();
    }
    state.counters["features"] = static_cast<double>(state.range(0)) * 30;
}

}  // namespace

BENCHMARK(BM_ReadersAlone)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_GerberFileImport)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(2);
