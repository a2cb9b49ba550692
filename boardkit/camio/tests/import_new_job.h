#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "boardkit/camio/GerberImport.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStep.h"

namespace camio_test {

// What an import into a new job left: the job (released by the caller), its
// one step, whether the import succeeded, the progress counters and the
// files it passed over.
struct NewJobImport {
    ZrJob* job = nullptr;
    ZrStep* step = nullptr;
    bool imported = false;
    int done = 0;
    int total = 0;
    std::vector<std::wstring> skipped;
};

// Imports Gerber/Excellon files and folders into a new job with one step, as
// the workspace's folder import does, on `threads` reading threads (0: every
// core the process may use).
inline NewJobImport ImportIntoNewJob(const std::vector<std::wstring>& paths, int threads) {
    NewJobImport out;
    out.job = ZrJob::Create();
    out.step = ZrStep::Create();
    out.job->AppendStep(out.step);
    GerberImport* g = GerberImport::Create();
    g->SetJobW(out.job);
    g->SetStep(out.step);
    g->SetReadThreads(threads);
    g->paths = paths;
    std::atomic<int> done{0}, total{0};
    out.imported = g->StartImport(done, total);
    out.done = done.load();
    out.total = total.load();
    out.skipped = g->skippedFiles;
    g->Release();
    return out;
}

}  // namespace camio_test
