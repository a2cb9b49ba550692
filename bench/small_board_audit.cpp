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
#include "small_board_files.h"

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

using small_board::BoardSpec;

// The board's plot files as the import takes them.
std::vector<std::wstring> WriteBoard(const BoardSpec& spec, const std::string& folder, std::string& netlist) {
    std::vector<std::wstring> paths;
    for (const std::string& path : small_board::WriteBoard(spec, folder, "board.d356", netlist))
        paths.push_back(ZrStringToWString(path));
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


