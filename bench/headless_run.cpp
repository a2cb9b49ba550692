// Wall time of the headless audit run on the bundled sample board and on a
// generated six-layer board, with each item's time taken from its audit-log
// line (start and end ticks), and the shell's own share of a run: the
// workspace, the rule file, the items and the log writes; and the run on the
// small boards of bench/small_board_audit.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>

#include "auditcore/workspace/ZrWorkspace.h"
#include "deskshell/auditrules/AuditRuleFile.h"
#include "deskshell/audititems/AuditItemBuilder.h"
#include "deskshell/audititems/AuditItemRegistry.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditItem.h"
#include "deskshell/audititems/ZrAuditLog.h"
#include "deskshell/shell/ZrHeadlessRun.h"
#include "small_board_files.h"

namespace {

const QString kRules = QStringLiteral(PELLORA_SOURCE_DIR "/resources/data/sys_reset.json");
const QString kSample = QStringLiteral(PELLORA_TESTDATA_DIR "/tracespace/packages/fixtures/boards/arduino-uno");

// The audit log goes to a folder of the benchmark's own.
class BenchLogSource : public ZrAuditLogSource {
public:
    std::string ProgramDir() const override { return dir; }
    std::string dir;
};

struct LogScope {
    QTemporaryDir temp;
    BenchLogSource source;
    LogScope()
    {
        source.dir = temp.path().toStdString();
        SetAuditLogSource(&source);
    }
    ~LogScope() { SetAuditLogSource(nullptr); }

    // Item file name -> summed milliseconds of its lines (the last cell).
    std::map<std::string, double> ItemTimes() const
    {
        std::map<std::string, double> times;
        for (QDirIterator it(temp.path() + QStringLiteral("/AuditLog"), {QStringLiteral("*.csv")}, QDir::Files,
                             QDirIterator::Subdirectories);
             it.hasNext();) {
            const QString path = it.next();
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            const QList<QByteArray> lines = f.readAll().split('\n');
            for (int i = 1; i < lines.size(); ++i) {
                if (lines[i].isEmpty()) continue;
                times[QFileInfo(path).completeBaseName().toStdString()] += lines[i].split(',').last().toDouble();
            }
        }
        return times;
    }
};

// A six-layer board: four inner planes' worth of tracks on six copper
// layers, each a grid of short tracks and pads, and an outline.
QString MakeSixLayerBoard(const QString& folder, int featuresPerLayer)
{
    QDir().mkpath(folder);
    const char* names[] = {"board.GTL", "board.G1", "board.G2", "board.G3", "board.G4", "board.GBL"};
    const int side = 1;
    for (const char* name : names) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(name));
        f.open(QIODevice::WriteOnly);
        QByteArray text = "%FSLAX36Y36*%\n%MOMM*%\n%ADD10C,0.150000*%\n%ADD11C,0.600000*%\n";
        char line[96];
        const int columns = 400;
        for (int i = 0; i < featuresPerLayer; ++i) {
            const long x = long(i % columns) * 500000L * side;
            const long y = long(i / columns) * 500000L;
            if (i % 4 == 3) {
                std::snprintf(line, sizeof line, "D11*\nX%ldY%ldD03*\n", x + 250000, y + 250000);
            } else {
                std::snprintf(line, sizeof line, "D10*\nX%ldY%ldD02*\nX%ldY%ldD01*\n", x, y, x + 300000, y);
            }
            text += line;
        }
        text += "M02*\n";
        f.write(text);
    }
    QFile outline(folder + QStringLiteral("/board.GKO"));
    outline.open(QIODevice::WriteOnly);
    outline.write("%FSLAX36Y36*%\n%MOMM*%\n%ADD10C,0.100000*%\nD10*\nX-1000000Y-1000000D02*\n"
                  "X201000000Y-1000000D01*\nX201000000Y70000000D01*\nX-1000000Y70000000D01*\n"
                  "X-1000000Y-1000000D01*\nM02*\n");
    return folder;
}

void ReportItemTimes(benchmark::State& state, const LogScope& log)
{
    for (const auto& entry : log.ItemTimes())
        state.counters["item ms: " + entry.first] =
            benchmark::Counter(entry.second / double(state.iterations()), benchmark::Counter::kDefaults);
}

void RunOn(benchmark::State& state, const QString& input)
{
    LogScope log;
    QTemporaryDir extract;
    int result = 0;
    for (auto _ : state) {
        ZrHeadlessRun run(QStringLiteral("bench"), input, kRules, extract.path());
        result = run.Run();
        benchmark::DoNotOptimize(result);
    }
    state.counters["result"] = result;
    ReportItemTimes(state, log);
}

void BM_HeadlessRunSample(benchmark::State& state)
{
    if (!QFileInfo::exists(kSample)) {
        state.SkipWithError("no bundled sample in the test data");
        return;
    }
    RunOn(state, kSample);
}
BENCHMARK(BM_HeadlessRunSample)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HeadlessRunSixLayers(benchmark::State& state)
{
    QTemporaryDir temp;
    const QString board = MakeSixLayerBoard(temp.path() + QStringLiteral("/six"), int(state.range(0)));
    RunOn(state, board);
    state.counters["features"] = double(state.range(0)) * 6;
}
// The small boards of bench/small_board_audit through the launcher's run: a
// 2-layer board of 100 nets and a 4-layer board of 300 nets with their
// netlist (named .ipc, which the run's netlist search takes).
void BM_HeadlessRunSmallBoard(benchmark::State& state)
{
    QTemporaryDir temp;
    const small_board::BoardSpec spec{int(state.range(0)), int(state.range(1))};
    const std::string folder = temp.path().toStdString() + "/board";
    std::string netlist;
    small_board::WriteBoard(spec, folder, "board.ipc", netlist);
    RunOn(state, QString::fromStdString(folder));
    state.counters["nets"] = spec.nets;
    state.counters["copper layers"] = spec.copperLayers;
}
BENCHMARK(BM_HeadlessRunSmallBoard)->Args({100, 2})->Args({300, 4})->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_HeadlessRunSixLayers)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The shell's own work in a run, without the import and the analyses: a
// workspace made and released, the rule file read, the items built and
// deleted, and one log line written for each.
void BM_HeadlessShellShare(benchmark::State& state)
{
    LogScope log;
    registerAuditItems();
    for (auto _ : state) {
        ZrWorkspace* workspace = ZrWorkspace::Create();
        ZrAuditContext context;
        const AuditRuleList rules = readAuditRules(kRules);
        AuditItemList items = createHeadlessAuditItems(rules, &context, QStringLiteral("bench-input"));
        for (ZrAuditItem* item : items.items) {
            item->StartTiming();
            item->writeAuditLog();
        }
        for (ZrAuditItem* item : items.items) delete item;
        workspace->Release();
    }
}
BENCHMARK(BM_HeadlessShellShare)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
