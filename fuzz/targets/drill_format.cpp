// The Excellon format guesser of the intake on a drill layer beside a small
// copper layer whose pads the holes may fit.
#include <cstring>

#include "auditcore/intake/AutoDrillFormat.h"
#include "boardkit/camio/FileFormat.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "fuzz/FuzzBoard.h"
#include "fuzz/FuzzTarget.h"

// Lays out pads on a copper layer, attaches the input as Excellon text to a drill layer in the
// same step, then runs the guesser on that drill layer.
PELLORA_FUZZ_TARGET(drill_format) {
    ZrJob* job = ZrJob::Create();
    ZrStep* step = ZrStep::Create();
    job->AppendStep(step);
    ZrLayerref* top = fuzz::AddBoardLayer(job, step, L"gtl", LAYER_SIGNAL, 10, 0.8);
    // The pads climb diagonally, from (5, 3) at k = 0 to (93.9, 20.78) at k = 7.
    for (int k = 0; k < 8; ++k) fuzz::AddPad(top, 10, 5.0 + 12.7 * k, 3.0 + 2.54 * k);
    top->Update();
    ZrLayerref* drill = fuzz::AddBoardLayer(job, step, L"drill", LAYER_DRILL);
    // The extra byte holds a closing zero that the size passed on leaves out.
    char* buffer = new char[size + 1];
    if (size) std::memcpy(buffer, data, size);
    buffer[size] = '\0';
    drill->SetFileFormat(FileFormat::Create(FILE_EXCELLON, L"fuzz.drl", buffer, static_cast<int>(size), 3, 3,
                                            ZR_UNIT_MM, true, ZERO_TRAILING, 0, 0));
    AutoDrillFormat guesser;
    guesser.SetLayerref(drill);
    guesser.StartAnalyzeDrillFormat();
    job->Release();
    return 0;
}
