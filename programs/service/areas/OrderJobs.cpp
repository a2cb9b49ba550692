/*
 * Turns an order's design archive into a folder of packed job files that can be served by name.
 * Prepare drives the steps in a fixed order: empty the job folder, write the report settings,
 * unpack, flatten the tree into "files", run the report, then collect the packed layers. Each step
 * relies on what the one before left on disk, and the first failure ends the run with a reason in
 * `problem`. The key, folder and file name functions derive everything from the order number, so
 * the serving side finds the same paths without storing them.
 */
#include "programs/service/areas/OrderJobs.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>

#include "auditcore/framework/AuditDispatch.h"
#include "auditcore/intake/GerberSetIntake.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "platform/Archive.h"
#include "platform/CodePage936.h"
#include "programs/service/ServiceHttp.h"

namespace fs = std::filesystem;

namespace order_jobs {

namespace {

// Held for the whole of Prepare, so two runs never empty or fill job folders at the same time.
std::mutex g_prepareMutex;

// The report settings of a job: the layer section alone.
const char* const kLayerSectionSettings = "{\"AutoAudit\":{\"1oz\":{\"层信息\":{\"action\":true}}}}";

// Every regular file of the unpacked tree moved into `files` under a safe
// name of its own; nested archives and links are left out.
std::vector<std::string> Flatten(const fs::path& tree, const fs::path& files) {
    std::vector<std::string> names;
    std::set<std::string> taken;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(tree, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // The link test comes first because is_regular_file follows links and would accept one
        // that points at a file.
        if (it->is_symlink() || !it->is_regular_file()) continue;
        std::string name = service_http::SafeFileName(it->path().filename().string());
        // Packed layers are recognised later as "<name>.zip" in this same folder, so an archive
        // from the design must not take such a name.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".zip") == 0) continue;
        // The prefixes pile up: a second "a.gbr" becomes "2_a.gbr", and if that is taken too,
        // "3_2_a.gbr".
        for (int n = 2; taken.count(name); ++n) name = std::to_string(n) + "_" + name;
        taken.insert(name);
        fs::rename(it->path(), files / name, ec);
        if (!ec) names.push_back(name);
        // The loop condition tests the same error code, so a failed move left in it would end the
        // walk early. The file is merely skipped.
        ec.clear();
    }
    return names;
}

// Report names this folder as the configuration folder, so the settings must be written before it
// runs. The text is converted from UTF-8 to code page 936.
bool WriteSettings(const fs::path& folder) {
    std::ofstream out(folder / "AuditListSimple.ini", std::ios::binary);
    out << platform::Utf8ToCp936(kLayerSectionSettings);
    return static_cast<bool>(out);
}

// Reads the files as one layer set and writes the layer section; false when
// the set cannot be read or the result was not written.
bool Report(const fs::path& folder, const fs::path& files, const std::vector<std::string>& names,
            std::int64_t order, double thicknessMm, std::string& problem) {
    std::wstring list;
    for (const std::string& name : names) list += ZrStringToWString((files / name).string()) + L"\n";
    ZrJob* job = ZrJob::Create();
    std::string warning;
    if (!AutoPrase(job, list, warning, false)) {
        job->Release();
        problem = "the design files are no layer set that can be read";
        return false;
    }
    // When no step is marked as the work step, the last one is chosen.
    if (!job->GetWorkStep() && !job->GetSteps().empty()) job->GetSteps().back()->SetWork(true);
    // The result is looked for below under a name that starts with this key.
    job->SetJobName(ZrStringToWString(JobKey(order)).c_str());
    bool written = false;
    {
        // The inner block destroys the dispatch before the job it was given is released.
        AuditDispatch dispatch;
        dispatch.configFolder = folder.string();
        dispatch.outputFolder = ZrStringToWString(folder.string());
        if (dispatch.Init(job, thicknessMm, 1, 1)) {
            dispatch.Actions();
            dispatch.SaveResult();
            written = fs::exists(folder / ResultFileName(order));
        }
    }
    job->Release();
    if (!written) problem = "the job's result could not be written";
    return written;
}

}  // namespace

std::string JobKey(std::int64_t order) { return "order-" + std::to_string(static_cast<long long>(order)); }

std::string JobFolder(const std::string& dataDir, std::int64_t order) {
    return dataDir + "/jobs/" + std::to_string(static_cast<long long>(order));
}

std::string ResultFileName(std::int64_t order) { return JobKey(order) + ".json.zip"; }

bool Prepare(const std::string& dataDir, std::int64_t order, const std::string& archive, double thicknessMm,
             std::vector<std::string>& layerFiles, std::string& problem) {
    std::lock_guard<std::mutex> lock(g_prepareMutex);
    const fs::path folder = JobFolder(dataDir, order);
    const fs::path unpacked = folder / "unpacked";
    const fs::path files = folder / "files";
    std::error_code ec;
    fs::remove_all(folder, ec);
    // create_directories returns false for a folder that already exists, so remains that
    // remove_all could not delete also stop the run here instead of mixing with the new files.
    if (!fs::create_directories(unpacked, ec) || !fs::create_directories(files, ec) || !WriteSettings(folder)) {
        problem = "the job folder " + folder.string() + " cannot be made";
        return false;
    }
    std::string reason;
    if (platform::Extract(archive, unpacked.string(), platform::kExtractDeadline, &reason) != platform::kArchiveOk) {
        problem = "the design archive cannot be unpacked: " + reason;
        return false;
    }
    const std::vector<std::string> names = Flatten(unpacked, files);
    fs::remove_all(unpacked, ec);
    if (names.empty()) {
        problem = "the design archive holds no files";
        return false;
    }
    if (!Report(folder, files, names, order, thicknessMm, problem)) return false;
    // The report packed every file that became a layer beside it.
    layerFiles.clear();
    // A design file that did not become a layer has no archive beside it and is left out of the
    // list.
    for (const std::string& name : names)
        if (fs::exists(files / (name + ".zip"))) layerFiles.push_back(name + ".zip");
    if (layerFiles.empty()) {
        problem = "no design file became a layer";
        return false;
    }
    return true;
}

}  // namespace order_jobs
