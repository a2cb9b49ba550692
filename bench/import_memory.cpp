// The memory of a process that imports one fabrication set through the
// workspace, as the program's headless run does, told stage by stage:
//
//   import_memory FOLDER
//
// Per stage the resident memory (VmRSS), its peak so far (VmHWM) and the
// process's CPU time: at the start of main (the libraries loaded and their
// static set-up), after the application object when the program is built
// with Qt (import_memory_desk: linked as the program is, with DeskShell and
// Qt's widgets on the offscreen platform), after the workspace is made, and
// after the import, with the number of features read. The difference
// between the stages is the fixed cost; the last stage's peak is the
// process's need for that set.
#include <stdlib.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "gerber_bench_util.h"

#ifdef PELLORA_PROBE_QT
#include <QApplication>
#endif

namespace {

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void Stage(const char* what) {
    std::printf("%-22s rss %7.1f MB  peak %7.1f MB  cpu %6.3f s\n", what, gerber_bench::RssKiB() / 1024.0,
                gerber_bench::PeakRssKiB() / 1024.0, CpuSeconds());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    Stage("start");
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    // The workspace keeps its per-user files under the XDG folders; they go
    // to a scratch folder unless the caller chose them.
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "pellora-import-memory";
    std::filesystem::create_directories(scratch);
    setenv("XDG_DATA_HOME", scratch.c_str(), 0);
    setenv("XDG_CACHE_HOME", scratch.c_str(), 0);
#ifdef PELLORA_PROBE_QT
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    Stage("application");
#endif
    ZrWorkspace* ws = ZrWorkspace::Create();
    Stage("workspace");
    ws->GerberFileOpen(ZrStringToWString(argv[1]) + L"\n", nullptr, nullptr, true);
    long long features = 0;
    if (ZrJob* job = ws->GetCurJob())
        for (ZrLayerref* l : job->GetWorkStep()->GetAllLayerref())
            features += static_cast<long long>(l->GetAllEntity().size());
    Stage("imported");
    std::printf("features %lld\n", features);
    ws->Release();
    return features > 0 ? 0 : 1;
}
