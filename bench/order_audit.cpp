// The order audit end to end, as the batch program runs it: read an 8-layer
// ODB++ job of 300 x 200 mm (and one of twice the area), extract the board
// nets and run every action of the shipped configuration. The per-day log
// line holds the milliseconds of each stage; they are reported as counters
// (parse, nets, one per action column, total).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "auditcore/framework/AuditJson.h"
#include "auditcore/framework/AutoGcAuditFlow.h"
#include "auditcore/framework/GcAuditActionBase.h"
#include "auditcore/framework/GcAuditActionRegistry.h"
#include "auditcore/framework/tests/order_job_fixture.h"
#include "boardkit/model/ZrStringUtil.h"
#include "platform/testsupport/TestTempDir.h"

namespace fs = std::filesystem;

namespace {

void OrderAudit(benchmark::State& state) {
    const platform::testing::TestTempDir dir("pellora_order");
    OrderJobSpec spec;
    spec.jobName = "bench";
    spec.innerLayers = 6;
    spec.maskAndSilk = true;
    spec.width = 300.0;
    spec.height = 200.0 * static_cast<double>(state.range(0));
    spec.pitch = 2.54;
    const std::string archive = WriteOrderJob(dir, "orders/bench.tgz", spec);
    fs::create_directories(dir.Path("program"));
    fs::copy_file(PELLORA_CONFIG_FILE, dir.Path("program/GcAuditConfig.json"));
    if (archive.empty()) {
        state.SkipWithError("cannot write the job");
        return;
    }
    std::vector<std::string> columns;
    for (auto _ : state) {
        AutoGcAuditFlow flow;
        flow.SetProgramFolder(dir.Path("program"));
        std::string program = "order_audit";
        std::string order = R"({"copperThick": "1", "signLayerCount": "8", "SlabThick": "1.6"})";
        std::vector<char*> argv{program.data(), const_cast<char*>(archive.c_str()), order.data()};
        if (!flow.ParseCmdLine(3, argv.data())) {
            state.SkipWithError("command line refused");
            return;
        }
        const int code = flow.StartAudit();
        if (code != 0) {
            state.SkipWithError(("audit returned " + std::to_string(code)).c_str());
            return;
        }
        fs::remove_all(dir.Path("orders/bench"));  // the unpacked job
        // The log line: order, path, parse, nets, actions...
        std::size_t pos = 0;
        columns = ReadCsvRecord(ZrWStringToString(flow.GetLogLine()), pos);
    }
    // The action columns follow the enabled actions in the audit's order.
    std::vector<std::string> names{"order", "path", "parse_ms", "nets_ms"};
    Json::Value config;
    JsonFromText(ReadFileBytes(PELLORA_CONFIG_FILE), config);
    for (GcAuditActionBase* action : CreateGcAuditActions()) {
        action->SetConfig(config[action->GetActionKey()]);
        if (action->m_bEnable) names.push_back(std::string(action->GetActionKey()) + "_ms");
        action->Release();
    }
    for (std::size_t i = 2; i < columns.size() && i < names.size(); ++i) state.counters[names[i]] = std::stod(columns[i]);
}

}  // namespace

BENCHMARK(OrderAudit)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);
