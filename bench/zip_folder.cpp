// Zipping a tree of 200 folders and 2000 small files with the service
// client's zip tool (the upload packs PCB folders this way). The bound is
// file I/O and deflating: the walk does not pause after a folder listing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "deskshell/net/ServiceText.h"
#include "deskshell/net/ZrZipUtil.h"

namespace fs = std::filesystem;

namespace {

// 20 top folders of 9 subfolders each (200 folders), 10 files of about
// 2 KB of Gerber-like text in every folder (2000 files).
void WriteFiles(const fs::path& folder, const std::string& text) {
    fs::create_directories(folder);
    for (int file = 0; file < 10; ++file) std::ofstream(folder / ("f" + std::to_string(file) + ".gbr")) << text;
}

fs::path MakeTree() {
    const char* tmp = std::getenv("TMPDIR");
    const fs::path root = fs::path(tmp && *tmp ? tmp : "/tmp") / ("zip_folder_bench_" + std::to_string(::getpid()));
    fs::remove_all(root);
    std::string text;
    for (int line = 0; line < 80; ++line) {
        text += "X" + std::to_string(line * 1270) + "Y" + std::to_string(line * 635) + "D01*\n";
    }
    for (int top = 0; top < 20; ++top) {
        const fs::path folder = root / "tree" / ("layer" + std::to_string(top));
        WriteFiles(folder, text);
        for (int sub = 0; sub < 9; ++sub) WriteFiles(folder / ("part" + std::to_string(sub)), text);
    }
    return root;
}

}  // namespace

static void BM_ZipFolder(benchmark::State& state) {
    const fs::path root = MakeTree();
    const std::wstring tree = AnsiToWide((root / "tree").u8string());
    const std::wstring archive = AnsiToWide((root / "tree.zip").u8string());
    for (auto _ : state) {
        ZrZipUtil zip;
        const bool ok = zip.ZipFolder(tree, archive, state.range(0) ? "key" : "");
        if (!ok) state.SkipWithError("zipping failed");
        benchmark::DoNotOptimize(ok);
    }
    fs::remove_all(root);
}
BENCHMARK(BM_ZipFolder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
