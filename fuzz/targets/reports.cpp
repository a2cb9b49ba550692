// The drill report and layer-extension report readers, each on the same
// bytes.
#include <cstdio>

#include "boardkit/camio/DrrFileParse.h"
#include "boardkit/camio/ExtrepParse.h"
#include "boardkit/model/ZrJob.h"
#include "fuzz/FuzzTarget.h"

// Runs two report parsers in turn over one temporary file, the second with a job set and its
// signal layer list read back afterwards.
PELLORA_FUZZ_TARGET(reports) {
    fuzz::TempFile file(data, size, ".rep");
    if (std::FILE* f = std::fopen(file.Path().c_str(), "rb")) {
        DrrFileParse* drr = DrrFileParse::Create();
        drr->ParseDrr(f);
        drr->Release();
        std::fclose(f);
    }
    // A fresh handle starts at the first byte again, wherever the drill report parser stopped
    // reading.
    if (std::FILE* f = std::fopen(file.Path().c_str(), "rb")) {
        ZrJob* job = ZrJob::Create();
        ExtrepParse* extrep = ExtrepParse::Create();
        extrep->SetJob(job);
        extrep->ParseEXTREP(f);
        std::vector<std::string> signals;
        extrep->GetSignLayer(signals);
        extrep->Release();
        job->Release();
        std::fclose(f);
    }
    return 0;
}
