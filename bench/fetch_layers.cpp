// A job load from a loopback server whose every layer file answers after
// 250 ms: the worker pool should overlap the waits (40 files on 5 workers
// in about 40 x 0.25 / 5 = 2 s plus reading, not 10 s).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>


#include <json/json.h>

#include "auditcore/framework/AuditJson.h"
#include "auditcore/framework/AuditResultInfo.h"
#include "auditcore/intake/MD5.h"
#include "boardkit/model/ZrCompress.h"
#include "boardkit/model/ZrJob.h"
#include "deskshell/testsupport/netkit/HttpTestServer.h"
#include "fetchagent/ClientLoadFile.h"
#include "fetchagent/FetchCommon.h"
#include "loopback_bench_main.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLayers = 40;
constexpr int kDelayMs = 250;

QByteArray PackedBytes(const std::string& text) {
    char* out = nullptr;
    const int n = ZrCompress().CompressMemory(text.data(), static_cast<int>(text.size()), out);
    QByteArray packed(out, n);
    delete[] out;
    return packed;
}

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
        const std::string base = server.BaseUrl().toStdString();
        Json::Value records(Json::arrayValue);
        std::string names;
        for (int i = 0; i < kLayers; ++i) {
            const std::string name = "layer" + std::to_string(100 + i) + ".gbr";
            netkit::HttpReply reply;
            reply.body = PackedBytes(LayerText(i));
            reply.delayMs = kDelayMs;
            server.SetReply(QByteArray::fromStdString("/files/" + name + ".zip"), reply);
            Json::Value record;
            record["oldName"] = name;
            record["name"] = "L" + std::to_string(i);
            record["layerType"] = 1;
            record["fileMD5"] = MD5().ToMD5(reply.body.toStdString());
            record["fileFormat"]["fileType"] = 0;
            records.append(record);
            names += (i ? "??" : "") + name + ".zip";
        }
        Json::Value root;
        root[WideToJsonText(L"层信息")]["LayerInfo"] = records;
        netkit::HttpReply result;
        result.body = PackedBytes(JsonToText(root, JsonLayout::OneLine));
        server.SetReply("/files/result.zip", result);
        Json::Value query;
        query["code"] = 1;
        query["data"]["uniqueKey"] = "bench";
        query["data"]["downLoadUrl"] = base + "/files";
        query["data"]["resultFileName"] = "result.zip";
        query["data"]["gerberNameList"] = names;
        netkit::HttpReply answer;
        answer.body = QByteArray::fromStdString(JsonToText(query, JsonLayout::OneLine));
        server.SetReply("/cam/queryResult", answer);
        std::ofstream(program / "clientConfig.ini") << "[Client]\ndomainUrl=" << base << "\nthreadCount=5\n";
        fetchagent::SetProgramFolderForTests(program.string());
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
