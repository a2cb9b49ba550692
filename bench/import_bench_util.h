#pragma once

#include <atomic>
#include <string>

#include "boardkit/camio/GerberImport.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"

namespace import_bench {

// Imports a Gerber/Excellon folder into a new job with one step, as the
// workspace's folder import does; the caller releases the job. `ok` (when
// given) tells whether the import succeeded. `threads` is the number of
// threads reading files (0: every core the process may use).
inline ZrJob* ImportFolder(const std::string& folder, bool* ok = nullptr, int threads = 1) {
    ZrJob* job = ZrJob::Create();
    ZrStep* step = ZrStep::Create();
    job->AppendStep(step);
    GerberImport* g = GerberImport::Create();
    g->SetJobW(job);
    g->SetStep(step);
    g->SetReadThreads(threads);
    g->paths = {ZrStringToWString(folder)};
    std::atomic<int> done{0}, total{0};
    const bool imported = g->StartImport(done, total);
    g->Release();
    if (ok) *ok = imported;
    return job;
}

}  // namespace import_bench
