#pragma once

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>

#include <benchmark/benchmark.h>

// The main of a benchmark of widgets that talk to loopback servers: no
// proxy from the environment, Qt's offscreen platform unless another one is
// set, no GL shader cache, the program's per-user files in a folder of
// their own, a QApplication, then the benchmarks.
inline int RunWidgetLoopbackBenchmarks(int argc, char** argv) {
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
        unsetenv(name);
    setenv("no_proxy", "*", 1);
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    QTemporaryDir home;
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        setenv(name, home.path().toUtf8().constData(), 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
