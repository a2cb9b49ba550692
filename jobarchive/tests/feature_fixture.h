#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStringUtil.h"
#include "jobarchive/FeatrueParser.h"
#include "jobarchive/FeatureContext.h"
#include "test_job_dir.h"

// A job with a temporary folder and one layer in step that features files
// are read into.
class FeatureFixture {
public:
    FeatureFixture() : job(ZrJob::Create()), layer(ZrLayer::Create()), layerref(ZrLayerref::Create()) {
        layerref->SetLayer(layer);
        job->GetFontParse()->SetFontDir(std::string(PELLORA_SOURCE_DIR) + "/resources/fonts/");
    }
    ~FeatureFixture() {
        layerref->Release();
        layer->Release();
        job->Release();
    }
    FeatureFixture(const FeatureFixture&) = delete;
    FeatureFixture& operator=(const FeatureFixture&) = delete;

    // Reads the text as the file at the relative path into the layer in
    // step, starting in the unit code; true when the file was read.
    bool Read(const std::string& text, int units = 1, const std::string& relative = "steps/pcb/layers/top/features") {
        dir.Write(relative, text);
        return ReadFile(relative, units);
    }
    bool ReadFile(const std::string& relative, int units, ZrLayerref* into = nullptr) {
        FeatureContext context;
        context.layerref = into ? into : layerref;
        context.job = job;
        context.unitCode = units;
        context.jobFolder = dir.Wide();
        FeatrueParser parser(ZrStringToWString(dir.Path(relative)));
        parser.SetJob(job);
        parser.SetUnits(units);
        const bool ok = parser.Parse(context);
        warnings = parser.GetWarningCount();
        drops = parser.GetDropCounts();
        return ok;
    }
    std::vector<ZrEntity*> Entities() { return layerref->GetAllEntity(); }
    std::vector<ZrEntity*> Of(EntityType type) {
        std::vector<ZrEntity*> out;
        for (ZrEntity* e : Entities())
            if (e->GetEntityType() == type) out.push_back(e);
        return out;
    }

    TestJobDir dir;
    ZrJob* job;
    ZrLayer* layer;
    ZrLayerref* layerref;
    std::size_t warnings = 0;
    std::map<char, std::size_t> drops;
};
