#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The job of a placed order, as the job loader of the desktop fetches it:
// the order's design files read as one layer set, the report's layer
// section written as the packed result file "<key>.json.zip", and every
// layer file packed beside it ("<file>.zip"), all under
// <data>/jobs/<order number>/.
namespace order_jobs {

// "order-<number>": the job's name and the folder the loader keeps it in.
std::string JobKey(std::int64_t order);
std::string JobFolder(const std::string& dataDir, std::int64_t order);
// The packed result file's name.
std::string ResultFileName(std::int64_t order);

// Unpacks the stored design archive and prepares the job from it; the
// packed layer files' names on success, false with `problem` set otherwise.
// Jobs are prepared one at a time.
bool Prepare(const std::string& dataDir, std::int64_t order, const std::string& archive, double thicknessMm,
             std::vector<std::string>& layerFiles, std::string& problem);

}  // namespace order_jobs
