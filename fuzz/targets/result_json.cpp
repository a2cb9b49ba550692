// The stored audit result reader: the JSON text, then every list of it
// turned back into records on a small board.
#include <string>
#include <vector>

#include "auditcore/framework/AuditResultInfo.h"
#include "auditcore/framework/ResultBase.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "fuzz/FuzzBoard.h"
#include "fuzz/FuzzTarget.h"

// Loads the input as a stored result, then converts each top-level member of the JSON root into
// records tied to the step of a one-pad board.
PELLORA_FUZZ_TARGET(result_json) {
    const std::string text = fuzz::AsText(data, size);
    ZrJob* job = ZrJob::Create();
    ZrStep* step = ZrStep::Create();
    job->AppendStep(step);
    ZrLayerref* ref = fuzz::AddBoardLayer(job, step, L"gtl", LAYER_SIGNAL, 1, 0.5);
    fuzz::AddPad(ref, 1, 1.0, 1.0);
    AuditResultInfo* info = AuditResultInfo::Create(job);
    // Valid JSON may still have an array or a number as its root, and member names can be asked
    // only of an object.
    if (info->LoadAuditResult(text.c_str()) == 0 && info->root.isObject()) {
        for (const std::string& name : info->root.getMemberNames()) {
            std::vector<ResultBase*> records;
            JsonDataToResult(info->root, ZrStringToWString(name), step, records);
            // The vector holds plain pointers, so the records must be released before it goes out
            // of scope with this member.
            for (ResultBase* r : records) r->Release();
        }
    }
    info->Release();
    job->Release();
    return 0;
}
