#pragma once

#include <cstdlib>

#include <QCoreApplication>

#include <benchmark/benchmark.h>

// The main of a benchmark that talks to loopback servers: no proxy from the
// environment, a QCoreApplication for Qt's networking, then the benchmarks;
// `beforeExit` (when given) runs while the application object still lives.
inline int RunLoopbackBenchmarks(int argc, char** argv, void (*beforeExit)() = nullptr) {
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
        unsetenv(name);
    setenv("no_proxy", "*", 1);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeExit) beforeExit();
    return 0;
}
