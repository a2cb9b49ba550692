// Import plus the board report of small boards as a designer plots them: a
// 2-layer board of about 100 nets and a 4-layer board of about 300 nets, each
// a set of Gerber X2 files, an Excellon drill and an IPC-D-356 netlist
// written into a folder of the benchmark's own. BM_SmallBoardAudit gives the
// whole run and its phases (import, netlist, report set-up, the actions with
// their pictures, the result file) as counters in ms; BM_ReportActionAlone
// times each report action alone on the 2-layer board, so that the fixed
// part of every action shows; BM_EmptyBoardAudit runs the same on a board of
// one net, which is the fixed cost of a run. BM_RendererStartUp gives what
// every run of the program pays once, and an in-process loop pays only in
// its first iteration: the start-up of the off-screen renderer (loading it,
// its first rendering context), measured in a child process of its own
// against a child that exits at once.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "auditcore/framework/AuditDispatch.h"
#include "auditcore/framework/ReportActions.h"
#include "auditcore/intake/GerberSetIntake.h"
#include "boardkit/model/ZrBitmapApplication.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "platform/CodePage936.h"
#include "report_bench_util.h"

extern char** environ;

namespace {

// Started again with this variable set, the program makes the first
// rendering context at the size of the 2-layer board's area raster ("1"),
// or nothing ("0"), and exits before the benchmarks.
constexpr const char* kRendererChild = "PELLORA_BENCH_RENDERER_CHILD";
const bool kIsRendererChild = [] {
    const char* what = std::getenv(kRendererChild);
    if (!what) return false;
    if (std::string(what) == "1") {
        SharedPictureCanvas lease;
        _exit(lease.get().Reserve(1376, 1088) ? 0 : 1);
    }
    _exit(0);
}();

// A board generator: `nets` nets on a grid, each two pads on the top joined by
// a track, a via down to the bottom and, on a 4-layer board, a track on each
// inner layer; a pour-free plot with masks, a legend and the outline.
struct BoardSpec {
    int nets;
    int copperLayers;
};

std::string Mm(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld", std::lround(v * 1e6));
    return text;
}

std::string GerberHeader(const std::string& function) {
    return "%TF.GenerationSoftware,Pellora,bench,1*%\n%TF.FileFunction," + function +
           "*%\n%FSLAX46Y46*%\n%MOMM*%\n%LPD*%\n";
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

struct NetGeometry {
    double x, y;  // the first pad; the second is 2.5 mm to the right, the via 1.25 below
};

std::vector<NetGeometry> NetGrid(int nets, double& width, double& height) {
    const int columns = 10;
    std::vector<NetGeometry> grid;
    for (int i = 0; i < nets; ++i) grid.push_back({3.0 + (i % columns) * 4.0, 3.0 + (i / columns) * 3.0});
    width = 3.0 + columns * 4.0;
    height = 3.0 + ((nets + columns - 1) / columns) * 3.0 + 1.0;
    return grid;
}

std::string CopperFile(const BoardSpec& spec, const std::vector<NetGeometry>& grid, int layer) {
    const bool top = layer == 1, bottom = layer == spec.copperLayers;
    std::string text = GerberHeader("Copper,L" + std::to_string(layer) + (top ? ",Top" : bottom ? ",Bot" : ",Inr"));
    text += "%ADD10C,0.250000*%\n%ADD11R,1.000000X0.800000*%\n%ADD12C,0.600000*%\n";
    if (top) {
        text += "D11*\n";
        for (const NetGeometry& n : grid)
            text += "X" + Mm(n.x) + "Y" + Mm(n.y) + "D03*\nX" + Mm(n.x + 2.5) + "Y" + Mm(n.y) + "D03*\n";
    }
    text += "D12*\n";
    for (const NetGeometry& n : grid) text += "X" + Mm(n.x + 1.25) + "Y" + Mm(n.y - 1.25) + "D03*\n";
    text += "D10*\n";
    for (const NetGeometry& n : grid) {
        if (top) {
            text += "X" + Mm(n.x) + "Y" + Mm(n.y) + "D02*\nX" + Mm(n.x + 2.5) + "Y" + Mm(n.y) + "D01*\n";
            text += "X" + Mm(n.x + 1.25) + "Y" + Mm(n.y) + "D02*\nX" + Mm(n.x + 1.25) + "Y" + Mm(n.y - 1.25) + "D01*\n";
        } else {
            text += "X" + Mm(n.x + 1.25) + "Y" + Mm(n.y - 1.25) + "D02*\nX" + Mm(n.x + 3.2) + "Y" + Mm(n.y - 1.25) +
                    "D01*\n";
        }
    }
    return text + "M02*\n";
}

std::string MaskFile(const std::vector<NetGeometry>& grid, bool top) {
    std::string text = GerberHeader(std::string("Soldermask,") + (top ? "Top" : "Bot"));
    text += "%ADD11R,1.100000X0.900000*%\n%ADD12C,0.700000*%\n";
    if (top) {
        text += "D11*\n";
        for (const NetGeometry& n : grid)
            text += "X" + Mm(n.x) + "Y" + Mm(n.y) + "D03*\nX" + Mm(n.x + 2.5) + "Y" + Mm(n.y) + "D03*\n";
    }
    text += "D12*\n";
    for (const NetGeometry& n : grid) text += "X" + Mm(n.x + 1.25) + "Y" + Mm(n.y - 1.25) + "D03*\n";
    return text + "M02*\n";
}

std::string LegendFile(const std::vector<NetGeometry>& grid) {
    std::string text = GerberHeader("Legend,Top") + "%ADD10C,0.150000*%\nD10*\n";
    for (const NetGeometry& n : grid)
        text += "X" + Mm(n.x - 0.8) + "Y" + Mm(n.y + 0.8) + "D02*\nX" + Mm(n.x + 3.3) + "Y" + Mm(n.y + 0.8) + "D01*\n";
    return text + "M02*\n";
}

std::string OutlineFile(double w, double h) {
    return GerberHeader("Profile,NP") + "%ADD10C,0.100000*%\nD10*\nX0Y0D02*\nX" + Mm(w) + "Y0D01*\nX" + Mm(w) +
           "Y" + Mm(h) + "D01*\nX0Y" + Mm(h) + "D01*\nX0Y0D01*\nM02*\n";
}

std::string DrillFile(const BoardSpec& spec, const std::vector<NetGeometry>& grid) {
    std::string text = "M48\n; #@! TF.FileFunction,Plated,1," + std::to_string(spec.copperLayers) +
                       ",PTH\nMETRIC\nT1C0.300\n%\nG90\nG05\nT1\n";
    char line[64];
    for (const NetGeometry& n : grid) {
        std::snprintf(line, sizeof line, "X%.3fY%.3f\n", n.x + 1.25, n.y - 1.25);
        text += line;
    }
    return text + "M30\n";
}

// IPC-D-356 test points: both pads and the via of every net.
std::string NetlistFile(const std::vector<NetGeometry>& grid) {
    std::string text = "P  JOB   bench\nP  UNITS CUST 1\n";
    auto record = [&text](const char* code, int net, double x, double y, const char* hole) {
        std::string line(80, ' ');
        const std::string name = "N" + std::to_string(net);
        line.replace(0, 3, code);
        line.replace(3, name.size(), name);
        if (hole[0]) line.replace(32, 5, hole);
        char xy[32];
        std::snprintf(xy, sizeof xy, "X+%06ldY+%06ld", std::lround(x * 1000), std::lround(y * 1000));
        line.replace(41, 16, xy);
        text += line + "\n";
    };
    for (std::size_t i = 0; i < grid.size(); ++i) {
        const NetGeometry& n = grid[i];
        record("327", static_cast<int>(i), n.x, n.y, "");
        record("327", static_cast<int>(i), n.x + 2.5, n.y, "");
        record("317", static_cast<int>(i), n.x + 1.25, n.y - 1.25, "D0300");
    }
    return text + "999\n";
}

// Writes the board's files into the folder; returns the paths of the plot
// files (without the netlist).
std::vector<std::wstring> WriteBoard(const BoardSpec& spec, const std::string& folder, std::string& netlist) {
    mkdir(folder.c_str(), 0755);
    double w = 0, h = 0;
    const std::vector<NetGeometry> grid = NetGrid(spec.nets, w, h);
    std::vector<std::pair<std::string, std::string>> files;
    const char* copperNames[] = {"F_Cu", "In1_Cu", "In2_Cu", "B_Cu"};
    for (int l = 1; l <= spec.copperLayers; ++l) {
        const char* name = l == spec.copperLayers ? "B_Cu" : copperNames[l - 1];
        files.emplace_back(std::string("board-") + name + ".gbr", CopperFile(spec, grid, l));
    }
    files.emplace_back("board-F_Mask.gbr", MaskFile(grid, true));
    files.emplace_back("board-B_Mask.gbr", MaskFile(grid, false));
    files.emplace_back("board-F_Silkscreen.gbr", LegendFile(grid));
    files.emplace_back("board-Edge_Cuts.gbr", OutlineFile(w, h));
    files.emplace_back("board-PTH.drl", DrillFile(spec, grid));
    std::vector<std::wstring> paths;
    for (const auto& f : files) {
        WriteText(folder + "/" + f.first, f.second);
        paths.push_back(ZrStringToWString(folder + "/" + f.first));
    }
    netlist = folder + "/board.d356";
    WriteText(netlist, NetlistFile(grid));
    return paths;
}

std::string BenchFolder(const std::string& name) {
    const std::string root = "/tmp/pellora_small_board_" + std::to_string(getpid());
    mkdir(root.c_str(), 0755);
    return root + "/" + name;
}

// The report configuration with every action enabled.
std::string ConfigFolder() {
    static const std::string folder = report_bench::WriteEveryActionConfig(BenchFolder("config"));
    return folder;
}

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// Wall and process CPU milliseconds of one phase, added to the counters.
struct PhaseClock {
    benchmark::State& state;
    void Time(const std::string& name, const std::function<void()>& phase) {
        const auto start = std::chrono::steady_clock::now();
        const double cpu = CpuSeconds();
        phase();
        const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.counters[name + " ms"] = wall;
        state.counters[name + " cpu ms"] = (CpuSeconds() - cpu) * 1000;
    }
};

void RunAudit(benchmark::State& state, const BoardSpec& spec, const std::string& name) {
    std::string netlist;
    const std::string folder = BenchFolder(name);
    const std::vector<std::wstring> paths = WriteBoard(spec, folder, netlist);
    const std::string config = ConfigFolder();
    for (auto _ : state) {
        PhaseClock clock{state};
        ZrJob* job = ZrJob::Create();
        job->SetJobName(L"board");
        std::string warning;
        bool imported = false;
        clock.Time("import", [&] { imported = AutoTreatParsePost(job, paths, warning); });
        if (!imported || !job->GetWorkStep()) {
            state.SkipWithError("the board could not be imported");
            job->Release();
            return;
        }
        clock.Time("netlist", [&] { job->GetWorkStep()->setDefaultPathAndAnalysis(netlist); });
        auto dispatch = std::make_unique<AuditDispatch>();
        dispatch->configFolder = config;
        dispatch->outputFolder = ZrStringToWString(folder);
        clock.Time("report set-up", [&] { dispatch->Init(job, 1.6, 1, 1); });
        clock.Time("actions and pictures", [&] { dispatch->Actions(); });
        clock.Time("result file", [&] { dispatch->SaveResult(); });
        clock.Time("release", [&] {
            dispatch.reset();
            job->Release();
        });
    }
    state.counters["nets"] = spec.nets;
    state.counters["copper layers"] = spec.copperLayers;
}

// CPU milliseconds of a child run of this program with the variable set.
double ChildCpuMs(const char* what, bool& ok) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back(std::string(kRendererChild) + "=" + what);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char* argv[] = {self, nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self, nullptr, nullptr, argv, envp.data()) != 0) {
        ok = false;
        return 0;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-3;
}

void BM_RendererStartUp(benchmark::State& state) {
    double started = 0, bare = 0;
    for (auto _ : state) {
        bool ok = true;
        started += ChildCpuMs("1", ok);
        bare += ChildCpuMs("0", ok);
        if (!ok) {
            state.SkipWithError("the child run failed");
            return;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["renderer start-up cpu ms"] = (started - bare) / n;
    state.counters["bare process cpu ms"] = bare / n;
}
BENCHMARK(BM_RendererStartUp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SmallBoardAudit(benchmark::State& state) {
    const BoardSpec spec{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    RunAudit(state, spec, "board" + std::to_string(spec.copperLayers) + "_" + std::to_string(spec.nets));
}
BENCHMARK(BM_SmallBoardAudit)->Args({100, 2})->Args({300, 4})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EmptyBoardAudit(benchmark::State& state) { RunAudit(state, BoardSpec{1, 2}, "board_one_net"); }
BENCHMARK(BM_EmptyBoardAudit)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each report action alone on the imported 2-layer board.
void BM_ReportActionAlone(benchmark::State& state) {
    static ZrJob* job = [] {
        std::string netlist;
        const std::vector<std::wstring> paths = WriteBoard(BoardSpec{100, 2}, BenchFolder("alone"), netlist);
        ZrJob* j = ZrJob::Create();
        j->SetJobName(L"board");
        std::string warning;
        AutoTreatParsePost(j, paths, warning);
        if (j->GetWorkStep()) j->GetWorkStep()->setDefaultPathAndAnalysis(netlist);
        return j;
    }();
    if (!job->GetWorkStep()) {
        state.SkipWithError("the board could not be imported");
        return;
    }
    const int index = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ActionBase* action = ReportActionTable()[index]();
        action->job = job;
        if (auto* snapshot = dynamic_cast<ActionSnapshot*>(action))
            snapshot->outputFolder = ZrStringToWString(BenchFolder("alone"));
        action->StartAction();
        state.SetLabel(platform::Cp936ToUtf8(action->GetActionKey()));
        action->Release();
    }
}
BENCHMARK(BM_ReportActionAlone)->DenseRange(0, kReportActionCount - 1)->Unit(benchmark::kMillisecond);

}  // namespace


