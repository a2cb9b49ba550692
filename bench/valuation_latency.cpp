// The result and order panel while the valuation service is slow: the
// loopback dispatch service holds every reply back 2 s, ten board-size
// edits are typed, and a 10 ms timer measures how late the event loop
// serves it (worst_latency_ms, expected well under 50 ms). The baseline
// values on the user interface's thread, as a synchronous call would, for
// comparison (expected about 2000 ms per edit).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <json/json.h>

#include "deskshell/auditwindow/ZrAuditOP.h"
#include "deskshell/net/ServiceClientSettings.h"
#include "deskshell/net/ServiceJson.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/shell/ZrTableWidget.h"
#include "deskshell/testsupport/netkit/DispatchTestServer.h"
#include "latency_probe.h"
#include "widget_loopback_main.h"

namespace {

constexpr int kReplyDelayMs = 2000;
constexpr int kEdits = 10;

std::string PriceReply() {
    Json::Value body(Json::objectValue);
    body["code"] = "0";
    body["data"]["valuationinfo"] = R"({"total":"120","gch":"120","m":"10000"})";
    Json::Value envelope(Json::objectValue);
    envelope["version"] = "V1.5";
    envelope["body"] = ServiceJsonWrite(body);
    return ServiceJsonWrite(envelope);
}

// Types ten sizes into the panel's size cell, `gapMs` apart, and waits
// until the last reply has been shown.
void TypeEdits(ZrAuditOP& panel, int gapMs) {
    for (int i = 0; i < kEdits; ++i) {
        const QString text = QString::number(50 + i) + QStringLiteral("X20mm");
        panel.ui->tableWidget->item(1, 1)->setText(text);
        panel.OnTextChange(1, text);
        ServeEvents(gapMs);
    }
    while (panel.ValuationBusy()) ServeEvents(20);
}

struct Service {
    netkit::DispatchTestServer dispatch;
    Service() {
        ZrNetConnect::GetInstance();
        ServiceClientSettings::Instance().SetService("127.0.0.1", dispatch.Port(), 1000, 10000);
        dispatch.SetAnswer("ValuationOrder", PriceReply());
        dispatch.SetDelayMs(kReplyDelayMs);
    }
};

void RunEdits(benchmark::State& state, int gapMs) {
    Service service;
    ZrWinMsg bridge;
    bridge.ready = true;
    bridge.dpiFactor = 1.0;
    ZrAuditOP panel;
    panel.winMsg = &bridge;
    panel.ClearAllItem();
    panel.show();
    for (auto _ : state) {
        const std::size_t before = service.dispatch.Calls().size();
        LatencyProbe probe;
        TypeEdits(panel, gapMs);
        state.counters["worst_latency_ms"] = static_cast<double>(probe.worst);
        state.counters["requests"] = static_cast<double>(service.dispatch.Calls().size() - before);
        state.counters["shown_total"] = panel.ui->label_price->text().toDouble();
    }
}

// Edits faster than the pause: one request for the burst.
void BM_TenQuickEditsSlowService(benchmark::State& state) { RunEdits(state, 100); }
// Edits slower than the pause: a request per edit, each superseding the last.
void BM_TenSpacedEditsSlowService(benchmark::State& state) { RunEdits(state, 400); }

// The synchronous call on the user interface's thread for two edits.
void BM_SynchronousBaselineTwoEdits(benchmark::State& state) {
    Service service;
    for (auto _ : state) {
        LatencyProbe probe;
        for (int i = 0; i < 2; ++i) {
            QTimer::singleShot(0, [] {
                ZrNetOrderInfoData form;
                ZrNetOrderValuationResult result;
                QString message;
                ZrNetConnect::GetInstance()->GetOrderValuation(form, result, message);
            });
            ServeEvents(100);
        }
        state.counters["worst_latency_ms"] = static_cast<double>(probe.worst);
    }
}

BENCHMARK(BM_TenQuickEditsSlowService)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TenSpacedEditsSlowService)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SynchronousBaselineTwoEdits)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return RunWidgetLoopbackBenchmarks(argc, argv); }
