// One design-file conversion against the loopback service with its due
// time 0: upload, forwarding, the poll, the download and unpacking of the
// three result archives, until the client reports the local folders.
// Expected well under 1 s per round trip.
#include <benchmark/benchmark.h>

#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <json/json.h>

#include "deskshell/net/ServiceCipher.h"
#include "deskshell/net/ServiceClientSettings.h"
#include "deskshell/net/ServiceEnvelope.h"
#include "deskshell/net/ServiceJson.h"
#include "deskshell/net/ServiceState.h"
#include "deskshell/net/ZrZipUtil.h"
#include "deskshell/net/zrDataTransManagement.h"
#include "deskshell/testsupport/netkit/DispatchTestServer.h"
#include "deskshell/testsupport/netkit/HttpTestServer.h"
#include "loopback_bench_main.h"

namespace {

// Creates the parent folders first, because QFile creates a missing file but not a missing
// directory; the nested folders under "made" depend on that.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

// The body goes in as a string of already written JSON, so the outer write escapes it and the
// reader has to parse twice: first the envelope, then the text in "body".
std::string Reply(const Json::Value& body) {
    Json::Value envelope;
    envelope["version"] = "V1.5";
    envelope["body"] = ServiceJsonWrite(body);
    return ServiceJsonWrite(envelope);
}

// The loopback service: upload, forwarding, result query and the archives.
struct LoopbackService {
    // Declared before the servers: members are destroyed in reverse order, so both servers are
    // gone before the temporary folder with the served archives is removed.
    QTemporaryDir dir;
    netkit::DispatchTestServer dispatch;
    netkit::HttpTestServer http;
    QString design;

    LoopbackService() {
        // Taken from the process-wide service state and not written out here, so the archives are
        // packed with whatever key that state holds.
        const std::string key = ServiceState::Instance().ServiceKey();
        QDir().mkpath(dir.path() + "/served");
        for (const char* kind : {"gerber", "bom", "coord"}) {
            const QString source = dir.path() + "/made/" + kind;
            // Each kind has a source folder of its own because ZipFolder packs a whole folder. The
            // archives land in "served", outside "made", so none is packed into another.
            WriteBytes(source + "/" + kind + ".dat", QByteArray(200000, 'g'));
            ZrZipUtil().ZipFolder(source.toStdWString(), (dir.path() + "/served/" + kind + ".zip").toStdWString(),
                                  key);
        }
        http.ServeFolder("/results", dir.path() + "/served");
        design = dir.path() + "/board.PcbDoc";
        WriteBytes(design, QByteArray(500000, 'd'));

        Json::Value upload;
        upload["code"] = "0";
        upload["data"]["pcburl"] = "http://files/stored.zip";
        upload["data"]["pushdata"] = "{\"job\":1}";
        netkit::HttpReply answer;
        answer.body = QByteArray::fromStdString(ServiceJsonWrite(upload));
        http.SetReply("/upload", answer);
        Json::Value forwarded;
        forwarded["code"] = "0";
        dispatch.SetAnswer("PcbTransRequest", Reply(forwarded));

        ServiceClientSettings& settings = ServiceClientSettings::Instance();
        // The settings are one process-wide instance and take the port and base URL from the
        // servers, so the servers must exist before this block runs.
        settings.SetService("127.0.0.1", dispatch.Port(), 1000, 5000);
        settings.SetUploadUrl((http.BaseUrl() + "/upload").toStdString());
        settings.SetCacheDir((dir.path() + "/cache").toStdString());
        settings.SetTransTime("AD", 0);
        // AnswerPollFor puts the same token text into its answer; change both together.
        ServiceState::Instance().SetAccessToken("TOKEN-BENCH");
    }

    // Separate from the constructor because the answer carries the md5 of the design file, which
    // the caller computes once the file is written. The URLs join the "/results" mount with the
    // archive names made in the constructor, so "gerber" there must stay "gerber.zip" here.
    void AnswerPollFor(const QString& md5) {
        ServiceEnvelope result;
        result.body.token = "TOKEN-BENCH";
        result.body.md5 = md5.toStdString();
        result.body.code = "0";
        const std::string base = (http.BaseUrl() + "/results/").toStdString();
        result.body.gerberresult = result.body.bomresult = result.body.coordresult = "0";
        result.body.gerberurl = base + "gerber.zip";
        result.body.bomurl = base + "bom.zip";
        result.body.coordurl = base + "coord.zip";
        // Signing comes after the last field is set and before ToJson, so the signature belongs to
        // the body that is sent.
        SignEnvelope(result);
        dispatch.SetAnswer("GetTransResultRequest", result.ToJson());
    }
};

void BM_ConversionRoundTrip(benchmark::State& state) {
    LoopbackService service;
    zrDataTransManagement* client = zrDataTransManagement::GetInstance();
    int results = 0;
    bool fetched = true;
    QObject::connect(client, &zrDataTransManagement::processResult, [&](ResultData result) {
        // Once false it stays false, so one failed result ends the benchmark at the next check.
        fetched = fetched && result.gerberresult == 0 && result.coordresult == 0;
        ++results;
    });
    QString md5;
    QString tool;
    FileMd5Hex(service.design, md5);
    // The answer is in place before the first upload starts, and updateFile is later given the
    // same md5, so the poll finds a result for this very file.
    service.AnswerPollFor(md5);
    for (auto _ : state) {
        // The count runs on across iterations, so the target is relative: the third iteration
        // starts with 2 results and waits for the third.
        const int wanted = results + 1;
        int code = -1;
        // updateFile runs on a thread of its own so that this thread stays free to process events
        // while the upload is under way.
        std::unique_ptr<QThread> worker(QThread::create([&] { code = client->updateFile(service.design, 7, md5, tool); }));
        worker->start();
        // Sleeps until the client posts its result to this thread.
        while (results < wanted) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Only after wait() is the worker's write to code certain to be finished, and a QThread
        // must not be destroyed while it still runs.
        worker->wait();
        if (code != 0 || !fetched) {
            state.SkipWithError(code != 0 ? "the upload failed" : "a result archive did not arrive");
            break;
        }
        state.PauseTiming();
        // Removes the downloaded results outside the timing, so each iteration starts without the
        // files of the one before.
        QDir(service.dir.path() + "/cache/tmpDownDir").removeRecursively();
        state.ResumeTiming();
    }
}
// Real time is needed because this thread mostly sleeps in the event loop while other threads
// work; its CPU time would leave out most of the round trip.
BENCHMARK(BM_ConversionRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    // The client's result threads end while the application object lives.
    return RunLoopbackBenchmarks(argc, argv, [] { zrDataTransManagement::GetInstance()->ClearResource(); });
}
