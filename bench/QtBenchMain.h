#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

// The main of a benchmark that needs a QApplication: the per-user folders
// under `base`, Qt's offscreen platform unless another one is set, no GL
// shader cache. `beforeExit` runs while the application still exists (to
// let go of widgets the benchmarks kept).
inline int RunQtBenchmarks(int argc, char** argv, const std::filesystem::path& base,
                           const std::function<void()>& beforeExit = {}) {
    std::filesystem::create_directories(base);
    const std::string folder = base.string();
    for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) setenv(name, folder.c_str(), 1);
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeExit) beforeExit();
    return 0;
}
