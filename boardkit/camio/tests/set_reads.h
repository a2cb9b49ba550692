#pragma once

// A set read into a fresh job, kept as text: the layers in step order with
// their byte images (model_bytes.h), for tests that compare two reads or a
// read with a digest taken before.
#include <map>
#include <string>
#include <vector>

#include "boardkit/camio/ExtrepParse.h"
#include "boardkit/camio/tests/import_new_job.h"
#include "boardkit/camio/tests/model_bytes.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"

namespace camio_test {

struct ImportText {
    bool imported = false;
    int done = 0;
    int total = 0;
    std::vector<std::wstring> skipped;
    std::vector<std::string> extensions;  // of the layer extension report read
    std::vector<std::string> jobLayers;
    std::vector<std::string> stepLayers;  // names, in step order
    std::vector<std::string> layerBytes;  // LayerBytes, in step order
    long long features = 0;               // entities of all layers in step
};

// Imports the paths into a fresh job on the given number of reading threads;
// the job is released before returning, so its layer colours go back to
// the palette and the next import gets the same ones.
inline ImportText ImportWithThreads(const std::vector<std::wstring>& paths, int threads) {
    const NewJobImport in = ImportIntoNewJob(paths, threads);
    ImportText out;
    out.imported = in.imported;
    out.done = in.done;
    out.total = in.total;
    out.skipped = in.skipped;
    if (in.step->GetExtrepParse()) out.extensions = in.step->GetExtrepParse()->GetExtensions();
    for (ZrLayer* layer : in.job->GetLayers()) out.jobLayers.push_back(ZrWStringToString(layer->GetName()));
    for (ZrLayerref* ref : in.step->GetAllLayerref()) {
        out.stepLayers.push_back(ZrWStringToString(ref->GetLayer()->GetName()));
        out.layerBytes.push_back(LayerBytes(ref));
        out.features += static_cast<long long>(ref->GetAllEntity().size());
    }
    in.job->Release();
    return out;
}

// The read of a folder on one thread, made once in the program: the tests
// that compare other reads of the shared data with it share it.
inline const ImportText& SerialRead(const std::string& folder) {
    static std::map<std::string, ImportText> reads;
    auto it = reads.find(folder);
    if (it == reads.end()) it = reads.emplace(folder, ImportWithThreads({ZrStringToWString(folder)}, 1)).first;
    return it->second;
}

}  // namespace camio_test
