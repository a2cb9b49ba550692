#pragma once

#include <string>

#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStringUtil.h"
#include "jobarchive/FeatrueParser.h"
#include "jobarchive/FeatureContext.h"

// Reads a millimetre features file into a new layer in step of the job and
// rebuilds its index once, as the job reader does per layer. The caller
// releases the layer in step and its layer; warnings reports the drops.
inline ZrLayerref* ReadFeaturesForBench(const std::string& path, ZrJob* job, bool& read, std::size_t& warnings) {
    ZrLayerref* layerref = ZrLayerref::Create();
    layerref->SetLayer(ZrLayer::Create());
    FeatureContext context;
    context.layerref = layerref;
    context.job = job;
    context.unitCode = 2;
    context.attributeNames[0] = ".drill";
    FeatrueParser parser(ZrStringToWString(path));
    parser.SetJob(job);
    parser.SetUnits(2);
    read = parser.Parse(context);
    warnings = parser.GetWarningCount();
    layerref->Update();
    return layerref;
}

inline void ReleaseBenchLayer(ZrLayerref* layerref) {
    ZrLayer* layer = layerref->GetLayer();
    layerref->Release();
    layer->Release();
}
