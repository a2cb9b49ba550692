// The ODB++ features reader on one layer of a job folder, then the layer's
// update.
#include <filesystem>
#include <fstream>

#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStringUtil.h"
#include "fuzz/FuzzTarget.h"
#include "jobarchive/FeatrueParser.h"
#include "jobarchive/FeatureContext.h"

// Copies the input to the features path of a minimal job folder, parses it into a layer reference,
// and updates that reference only if the parse succeeds.
PELLORA_FUZZ_TARGET(odb_features) {
    fuzz::TempFile file(data, size, "");
    const std::filesystem::path job = std::filesystem::path(file.Folder()) / "job";
    const std::filesystem::path features = job / "steps/pcb/layers/top/features";
    // The copy does not create missing parent folders, so they must exist first.
    std::filesystem::create_directories(features.parent_path());
    std::filesystem::copy_file(file.Path(), features);
    ZrJob* owner = ZrJob::Create();
    ZrLayer* layer = ZrLayer::Create();
    ZrLayerref* ref = ZrLayerref::Create();
    ref->SetLayer(layer);
    FeatureContext context;
    context.layerref = ref;
    context.job = owner;
    // The same unit code is given to the parser below; keep the two equal.
    context.unitCode = 1;
    context.jobFolder = ZrStringToWString(job.string());
    FeatrueParser parser(ZrStringToWString(features.string()));
    parser.SetJob(owner);
    parser.SetUnits(1);
    if (parser.Parse(context)) ref->Update();
    // Nothing here was appended to the job, so each object is released separately, the reference
    // before its layer.
    ref->Release();
    layer->Release();
    owner->Release();
    return 0;
}
