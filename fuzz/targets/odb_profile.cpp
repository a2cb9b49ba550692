// The ODB++ step profile and step header readers on the same bytes.
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "fuzz/FuzzTarget.h"
#include "jobarchive/ProfileParser.h"

PELLORA_FUZZ_TARGET(odb_profile) {
    fuzz::TempFile file(data, size, "");
    ZrJob* job = ZrJob::Create();
    ZrStep* step = ZrStep::Create();
    job->AppendStep(step);
    ProfileParser profile(ZrStringToWString(file.Path()));
    profile.Parse(step);
    StephdrParser header(ZrStringToWString(file.Path()));
    StephdrData hdr;
    hdr.step = step;
    header.Parse(hdr);
    job->Release();
    return 0;
}
