// The updater's downloader on a large file: 200 MB from a loopback HTTP
// server (Python's http.server in a process of its own, so that its memory
// is not counted) into a file. The file is written as it arrives, so the
// resident memory of this process should grow by far less than the file.
// Counters: rss_growth_MB (peak resident size after the download minus the
// resident size before it) and MB_per_s.
#include <cstdio>
#include <fstream>
#include <string>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include "bench/loopback_bench_main.h"
#include "programs/updater/ZRThreadDownLoad.h"

namespace {

constexpr qint64 kFileBytes = 200ll * 1024 * 1024;

// A /proc/self/status value in kB ("VmRSS", "VmHWM").
long StatusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
    }
    return 0;
}

quint16 FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Up to 60 s: a Python start behind a version shim on a loaded machine
// takes several seconds.
bool WaitListening(quint16 port) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60000) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(100)) return true;
        QThread::msleep(10);
    }
    return false;
}

void BM_UpdateDownload(benchmark::State& state) {
    QTemporaryDir dir;
    const QString served = dir.path() + "/served";
    QDir().mkpath(served);
    {
        std::ofstream big((served + "/big.bin").toStdString(), std::ios::binary);
        std::string block(1 << 20, 'u');
        for (qint64 written = 0; written < kFileBytes; written += static_cast<qint64>(block.size())) big << block;
    }
    const quint16 port = FreePort();
    QProcess server;
    server.setWorkingDirectory(served);
    server.start("python3", {"-m", "http.server", QString::number(port), "--bind", "127.0.0.1"});
    if (!server.waitForStarted(10000) || !WaitListening(port)) {
        state.SkipWithError("the loopback server did not start");
        return;
    }
    const QString url = QStringLiteral("http://127.0.0.1:%1/big.bin").arg(port);
    double growthMb = 0;
    double seconds = 0;
    for (auto _ : state) {
        const long before = StatusKb("VmRSS");
        QElapsedTimer timer;
        timer.start();
        ZRThreadDownLoad worker;
        const bool ok = worker.DownloadFile(url, dir.path() + "/download/big.bin");
        seconds += timer.elapsed() / 1000.0;
        growthMb = std::max(growthMb, (StatusKb("VmHWM") - before) / 1024.0);
        if (!ok || QFileInfo(dir.path() + "/download/big.bin").size() != kFileBytes) {
            state.SkipWithError("the download failed");
            break;
        }
        QFile::remove(dir.path() + "/download/big.bin");
    }
    server.terminate();
    server.waitForFinished(5000);
    state.counters["rss_growth_MB"] = growthMb;
    state.counters["MB_per_s"] = seconds > 0 ? state.iterations() * (kFileBytes / 1048576.0) / seconds : 0;
}
BENCHMARK(BM_UpdateDownload)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return RunLoopbackBenchmarks(argc, argv);
}
