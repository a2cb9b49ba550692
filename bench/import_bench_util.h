#pragma once

#include <string>

#include "boardkit/camio/tests/import_new_job.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStringUtil.h"

namespace import_bench {

// Imports a Gerber/Excellon folder into a new job with one step, as the
// workspace's folder import does; the caller releases the job. `ok` (when
// given) tells whether the import succeeded. `threads` is the number of
// threads reading files (0: every core the process may use).
inline ZrJob* ImportFolder(const std::string& folder, bool* ok = nullptr, int threads = 1) {
    const camio_test::NewJobImport in = camio_test::ImportIntoNewJob({ZrStringToWString(folder)}, threads);
    if (ok) *ok = in.imported;
    return in.job;
}

}  // namespace import_bench
