// "All Calculation" and "Inverse All Line Width" of the impedance
// calculator over 50 rows against the impedance service played on
// 127.0.0.1, which answers every request after 20 ms. The runs send one
// request after the other by design, so the figure is the overhead per row
// beyond the service's latency (overhead_ms_per_row, expected under 10 ms):
// the wall time of the run less 50 x 20 ms, divided by 50.
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

#include "bench/QtBenchMain.h"
#include "deskshell/impedance/StackUpRules.h"
#include "deskshell/impedance/tests/loopback_impedance_service.h"
#include "deskshell/impedance/zrImpedanceCalcu.h"
#include "deskshell/net/ServiceClientSettings.h"
#include "deskshell/net/ServiceState.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/shell/ZrApp.h"
#include "deskshell/shell/ZrTranslate.h"

namespace {

constexpr int kRows = 50;
constexpr int kLatencyMs = 20;
const char kSignKey[] = "0123456789abcdef0123456789abcdef";

// The service, the client's settings pointing at it and a four-layer
// calculator of the program folder's templates with 50 rows on L1 to L4.
struct Setup {
    LoopbackImpedanceService service{QString::fromLatin1(kSignKey)};
    QTemporaryDir appDir;
    std::unique_ptr<zrImpedanceCalcu> calc;

    Setup()
    {
        ZrNetConnect::GetInstance();
        QFile ini(appDir.path() + "/DataTransManagement.ini");
        if (ini.open(QIODevice::WriteOnly)) ini.write(("[service]\napi_host=" + service.ApiHost() + "\n").toUtf8());
        ini.close();
        ServiceClientSettings::Instance().SetAppDir(appDir.path().toStdString());
        ServiceState::Instance().SetImpedanceSignKey(kSignKey);
        service.SetMode(LoopbackImpedanceService::Mode::Delay, kLatencyMs);

        ZrTranslate::GetInstance()->SetLanguage(QStringLiteral("en"));
        if (ZrApp::GetInstance()->GetDataPath().isEmpty()) ZrApp::GetInstance()->InitDataFolder();
        stackup::SetProgramFolder(QString::fromUtf8(PELLORA_PROGRAM_DIR));
        calc = std::make_unique<zrImpedanceCalcu>();
        calc->SetBoardInfo(4, QStringLiteral("1.6"), QStringLiteral("en"));
        const Ui_zrImpedanceCalcu& ui = calc->form();
        for (int row = 1; row < kRows; ++row) QMetaObject::invokeMethod(calc.get(), "addNewImpedanceRecord");
        const QStringList layers = calc->copperLayerNames();
        for (int row = 0; row < ui.tableWidgetImpedance->rowCount(); ++row) {
            if (auto* test = qobject_cast<QComboBox*>(ui.tableWidgetImpedance->cellWidget(row, 1)))
                test->setCurrentText(layers.value(row % layers.size()));
            ui.tableWidgetImpedance->item(row, 5)->setText(QStringLiteral("5"));
        }
    }
};

void Run(benchmark::State& state, void (zrImpedanceCalcu::*run)())
{
    Setup setup;
    if (!setup.service.Listening() || setup.calc->form().tableWidgetImpedance->rowCount() != kRows) {
        state.SkipWithError("no service or no rows");
        return;
    }
    double wallMs = 0;
    int requests = 0;
    for (auto _ : state) {
        const int before = setup.service.Requests().size();
        QElapsedTimer clock;
        clock.start();
        (setup.calc.get()->*run)();
        wallMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        requests = setup.service.Requests().size() - before;
    }
    state.counters["rows"] = kRows;
    state.counters["requests"] = requests;
    state.counters["wall_ms"] = wallMs;
    state.counters["overhead_ms_per_row"] = (wallMs - kRows * kLatencyMs) / kRows;
    state.counters["bad_signs"] = setup.service.BadSigns();
}

void BM_AllCalculation50Rows(benchmark::State& state) { Run(state, &zrImpedanceCalcu::calculationAllImpedance); }
void BM_InverseAllLineWidth50Rows(benchmark::State& state)
{
    Run(state, &zrImpedanceCalcu::inverseCalculationAllImpedance);
}

BENCHMARK(BM_AllCalculation50Rows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InverseAllLineWidth50Rows)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    // Loopback only: no proxy between the calculator and the service.
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
        unsetenv(name);
    QTemporaryDir home;
    return RunQtBenchmarks(argc, argv, home.path().toStdString());
}
