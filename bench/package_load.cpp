// zrPackageLoad::Load of an enciphered package database of 5000 packages
// (100 component types of 50 packages each), written once through the
// SQLITECIPHER driver: open with the key, the join query, the table built
// and handed to the package table (its patterns compiled).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "PackageDbWriter.h"
#include "deskshell/net/NetFacadeSettings.h"
#include "deskshell/net/zrPackageLoad.h"

namespace {

constexpr int kTypes = 100;
constexpr int kPackagesPerType = 50;

PackageDbContent LargeContent() {
    PackageDbContent c;
    for (int t = 1; t <= kTypes; ++t) {
        c.types.append({t, QStringLiteral("type%1").arg(t), t % 2});
        for (int p = 0; p < kPackagesPerType; ++p) {
            PackageDbPackage package;
            package.typeId = t;
            package.name = QStringLiteral("PKG%1-%2").arg(t).arg(p);
            package.alias = package.name + QStringLiteral(";ALT") + QString::number(p);
            package.regex = QStringLiteral("pkg%1-%2\\b").arg(t).arg(p);
            package.numbers = QStringList{"1.6", "0.1", "0.5", "0.1", "0.8", "0.1", "2",
                                          QString::number(p % 5), "0.8", QString::number(kPackagesPerType - p)};
            c.packages.append(package);
        }
    }
    return c;
}

void BM_PackageLoad(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/dfmbominfo.db");
    QString error;
    if (!WritePackageDb(path, net_facade_settings::PackageDbPassword(), LargeContent(), error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        zrPackageLoad loader;
        if (!loader.Load(path)) state.SkipWithError("the database did not load");
    }
    state.counters["packages"] = kTypes * kPackagesPerType;
}
BENCHMARK(BM_PackageLoad)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
