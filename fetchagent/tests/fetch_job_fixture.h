#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <json/json.h>

#include "auditcore/framework/AuditDispatch.h"
#include "auditcore/framework/AuditJson.h"
#include "auditcore/intake/GerberSetIntake.h"
#include "boardkit/camio/GerberImport.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "fetchagent/tests/fetch_test_support.h"
#include "platform/CodePage936.h"

namespace fetchtest {

// A job as the online service keeps it: the packed result file written by
// the project's own report driver (its layer action packs every layer file
// beside itself and records the packed file's digest) and the packed layer
// files, all in one folder to serve.
struct PreparedJob {
    fs::path served;                  // result.zip and the packed layer files
    std::vector<std::string> layers;  // packed layer file names, "<file>.zip"
    Json::Value root;                 // the result as the driver wrote it
};

// Reads the files of the folder as one layer set into a new job (null on
// failure).
inline ZrJob* ImportSet(const fs::path& folder, const std::vector<std::string>& files) {
    std::wstring list;
    for (const std::string& f : files) list += ZrStringToWString((folder / f).string()) + L"\n";
    ZrJob* job = ZrJob::Create();
    std::string warning;
    if (!AutoPrase(job, list, warning, false)) {
        job->Release();
        return nullptr;
    }
    if (!job->GetWorkStep() && !job->GetSteps().empty()) job->GetSteps().back()->SetWork(true);
    return job;
}

inline bool PrepareJob(const fs::path& source, const std::vector<std::string>& files, const fs::path& work,
                       PreparedJob& out) {
    fs::create_directories(work / "set");
    fs::create_directories(work / "out");
    fs::create_directories(work / "served");
    for (const std::string& f : files) fs::copy_file(source / f, work / "set" / f, fs::copy_options::overwrite_existing);
    WriteBytes(work / "AuditListSimple.ini",
               platform::Utf8ToCp936("{\"AutoAudit\":{\"1oz\":{\"层信息\":{\"action\":true}}}}"));
    ZrJob* job = ImportSet(work / "set", files);
    if (!job) return false;
    job->SetJobName(L"prepared");
    {
        AuditDispatch dispatch;
        dispatch.configFolder = work.string();
        dispatch.outputFolder = ZrStringToWString((work / "out").string());
        if (!dispatch.Init(job, 1.6, 1, 1)) {
            job->Release();
            return false;
        }
        dispatch.Actions();
        dispatch.SaveResult();
    }
    job->Release();
    out.served = work / "served";
    fs::copy_file(work / "out" / "prepared.json.zip", out.served / "result.zip", fs::copy_options::overwrite_existing);
    if (!JsonFromText(ReadAll(work / "out" / "prepared.json"), out.root)) return false;
    out.layers.clear();
    for (const std::string& f : files) {
        out.layers.push_back(f + ".zip");
        fs::copy_file(work / "set" / (f + ".zip"), out.served / (f + ".zip"), fs::copy_options::overwrite_existing);
    }
    return true;
}

// The result as a packed file in the served folder.
inline void ServeResult(const PreparedJob& job, const Json::Value& root) {
    WriteBytes(job.served / "result.zip", Packed(JsonToText(root, JsonLayout::Styled)));
}

// Reads the files with the plain layer reader alone (no intake steps
// after it), as the loader reads each packed file.
inline ZrJob* ReadFilesPlain(const fs::path& folder, const std::vector<std::string>& files) {
    ZrJob* job = ZrJob::Create();
    ZrStep* step = ZrStep::Create();
    job->AppendStep(step);
    GerberImport* import = GerberImport::Create();
    import->SetJobW(job);
    import->SetStep(step);
    for (const std::string& f : files) import->paths.push_back(ZrStringToWString((folder / f).string()));
    std::atomic<int> done{0}, total{0};
    import->StartImport(done, total);
    import->Release();
    return job;
}

// What a layer of a loaded or imported job is compared by.
struct LayerSummary {
    std::wstring oldName;  // the file name
    std::wstring name;
    int type = 0;
    int fileType = 0;
    std::size_t features = 0;
    BoundBox box;
};

inline std::vector<LayerSummary> Summaries(ZrJob* job) {
    std::vector<LayerSummary> out;
    ZrStep* step = job->GetWorkStep();
    if (!step) return out;
    for (ZrLayerref* ref : step->GetAllLayerref()) {
        LayerSummary s;
        s.oldName = ref->GetLayer()->GetOldName();
        if (s.oldName.empty()) s.oldName = ref->GetLayer()->GetName();
        s.name = ref->GetLayer()->GetName();
        s.type = ref->GetLayer()->GetLayerType();
        s.fileType = ref->GetFileFormat() ? ref->GetFileFormat()->GetFileType() : -1;
        s.features = CountLinks(ref->GetEntityHead());
        s.box = ref->GetBoundBox();
        out.push_back(s);
    }
    std::sort(out.begin(), out.end(), [](const LayerSummary& a, const LayerSummary& b) { return a.oldName < b.oldName; });
    return out;
}

// The loaded job against the job the service prepared (layer names and
// types) and, per layer, the feature count and the box within 1e-6 mm: of
// a plain reading of a Gerber file (the intake turns mask lines into pads
// after reading), of the prepared job for a drill file (its number format is
// the one the intake settled on, which the layer record carries).
inline void ExpectSameLayers(ZrJob* loaded, ZrJob* intake, ZrJob* plain) {
    const auto a = Summaries(loaded);
    const auto b = Summaries(intake);
    const auto c = Summaries(plain);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.size(), c.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::string file = ZrWStringToString(a[i].oldName);
        EXPECT_EQ(a[i].oldName, b[i].oldName);
        EXPECT_EQ(a[i].oldName, c[i].oldName);
        EXPECT_EQ(a[i].name, b[i].name) << file;
        EXPECT_EQ(a[i].type, b[i].type) << file;
        const LayerSummary& ref = a[i].fileType == FILE_EXCELLON ? b[i] : c[i];
        EXPECT_EQ(a[i].features, ref.features) << file;
        EXPECT_GT(a[i].features, 0u) << file;
        EXPECT_NEAR(a[i].box.minx, ref.box.minx, 1e-6) << file;
        EXPECT_NEAR(a[i].box.maxx, ref.box.maxx, 1e-6) << file;
        EXPECT_NEAR(a[i].box.miny, ref.box.miny, 1e-6) << file;
        EXPECT_NEAR(a[i].box.maxy, ref.box.maxy, 1e-6) << file;
    }
}

// The job service's reply naming the served files.
inline std::string QueryReply(const std::string& key, const std::string& downLoadUrl, const std::string& resultName,
                              const std::vector<std::string>& names) {
    Json::Value root;
    root["code"] = 1;
    Json::Value& data = root["data"];
    data["uniqueKey"] = key;
    data["downLoadUrl"] = downLoadUrl;
    data["resultFileName"] = resultName;
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) list += (i ? "??" : "") + names[i];
    data["gerberNameList"] = list;
    data["attachentUrl"] = downLoadUrl + "/attach";
    data["attachentNameList"] = "a.pdf??b.pdf";
    return JsonToText(root, JsonLayout::OneLine);
}

}  // namespace fetchtest
