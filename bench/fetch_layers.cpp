// A job load from a loopback server whose every layer file answers after
// 250 ms: the worker pool should overlap the waits (40 files on 5 workers
// in about 40 x 0.25 / 5 = 2 s plus reading, not 10 s).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "auditcore/framework/AuditResultInfo.h"
#include "boardkit/model/ZrJob.h"
#include "fetchagent/ClientLoadFile.h"
#include "fetchagent/FetchCommon.h"
#include "loopback_bench_main.h"
#include "served_job_util.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLayers = 40;
constexpr int kDelayMs = 250;

// A small copper layer of its own per file: a frame of tracks and a row of
// pads shifted by the layer number.
std::string LayerText(int index) {
    std::string text = "%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,0.2*%\n%ADD11R,1.0X0.6*%\nD10*\n";
    for (int i = 0; i < 200; ++i) {
        const int x = (i * 5000 + index * 100) % 1000000;
        text += "X" + std::to_string(x) + "Y0D02*\nX" + std::to_string(x) + "Y500000D01*\n";
    }
    text += "D11*\n";
    for (int i = 0; i < 200; ++i) text += "X" + std::to_string(i * 4000) + "Y" + std::to_string(index * 1000) + "D03*\n";
    return text + "M02*\n";
}

// The served job: every layer file delayed, the result and the query not.
struct ServedJob {
    netkit::HttpTestServer server;
    fs::path program;

    ServedJob() {
        program = fs::temp_directory_path() / "pellora_fetch_layers_bench";
        fs::remove_all(program);
        fs::create_directories(program);
        servedjob::Layers layers;
        for (int i = 0; i < kLayers; ++i) {
            netkit::HttpReply reply;
            reply.body = servedjob::Packed(LayerText(i));
            reply.delayMs = kDelayMs;
            servedjob::AddLayer(server, layers, i, reply);
        }
        servedjob::ServeJob(server, layers, program, 5);
    }
    ~ServedJob() {
        fetchagent::SetProgramFolderForTests("");
        fs::remove_all(program);
    }
};

void BM_FetchLayers(benchmark::State& state) {
    ServedJob served;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(served.program / "cache");
        ZrJob* job = ZrJob::Create();
        state.ResumeTiming();
        ClientLoadFile loader;
        loader.SetParam(job, "\"key=1&sign=2\"");
        if (loader.StartWork() != 0) state.SkipWithError(loader.GetErrMessage());
        state.PauseTiming();
        ReleaseJobAuditResult(job);
        job->Release();
        state.ResumeTiming();
    }
    state.counters["layers"] = kLayers;
}
BENCHMARK(BM_FetchLayers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return RunLoopbackBenchmarks(argc, argv);
}
