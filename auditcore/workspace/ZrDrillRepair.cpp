// Drill-format repair after an import.
#include "auditcore/workspace/ZrDrillRepair.h"

#include <vector>

#include "auditcore/intake/AutoDrillFormat.h"
#include "boardkit/camio/ExcellonParse.h"
#include "boardkit/camio/FileFormat.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"

namespace {

// The static is built on the first call, so it is ready even when another file's static
// initialisation asks for it. Installing another guesser assigns through this reference.
DrillFormatGuesser& Guesser() {
    static DrillFormatGuesser guesser = AutoDrillFormatGuesser();
    return guesser;
}

// A layer without a file format counts as no drill file, so callers may dereference
// GetFileFormat() once this has passed.
bool IsDrillFile(const ZrLayerref* ref) {
    const FileFormat* f = ref->GetFileFormat();
    return f && f->GetFileType() == FILE_EXCELLON;
}

bool MarkedDrill(const ZrLayer* layer) {
    const Attribute* a = layer->GetObjectAttribute();
    ZrVariant value;
    return a && a->GetValue("int_DrillLayer_Attri", value) && value.GetInt32() == 1;
}

// Copies what the aligned file says about its numbers; the Y digits and the
// absolute flag are the file's own.
void TakeAlignedNumberFormat(FileFormat* to, const FileFormat* from) {
    to->SetUnitType(from->GetUnitType());
    to->SetToolUnit(from->GetToolUnit());
    to->SetDecimal(from->IsDecimal());
    to->SetLZero(from->GetLZero());
    int integer = 0;
    int decimal = 0;
    from->GetDigtalFormatX(integer, decimal);
    to->SetDigtalFormatX(integer, decimal);
    double x = 0;
    double y = 0;
    from->GetOffset(x, y);
    to->SetOffset(x, y);
}

}  // namespace

// Each call builds a fresh AutoDrillFormat, so nothing found on one layer carries over to the
// next.
DrillFormatGuesser AutoDrillFormatGuesser() {
    return [](ZrLayerref* drill, bool severalDrills) {
        AutoDrillFormat guess;
        guess.SetLayerref(drill);
        guess.SetMultiDrl(severalDrills);
        return guess.StartAnalyzeDrillFormat();
    };
}

const DrillFormatGuesser& GetDrillFormatGuesser() {
    return Guesser();
}

void SetDrillFormatGuesser(DrillFormatGuesser guesser) {
    Guesser() = std::move(guesser);
}

// The old entities and symbols must go first, or the newly read holes would join those placed
// under the former format.
void RereadDrillLayer(ZrLayerref* layerref) {
    layerref->ClearAllEntity();
    layerref->ClearAllSymbol();
    ExcellonParse parse(layerref->GetFileFormat(), layerref);
    parse.ImportExcellon();
    // Without this the index would still refer to the released entities
    // until the next redraw, and a run without a view has none.
    layerref->Update();
}

void RepairDrillFormats(ZrStep* step, const DrillFormatGuesser& guess) {
    if (!step) return;
    const std::vector<ZrLayerref*> refs = step->GetAllLayerref();
    // Marked layers count here although they are not guessed: one plain and one marked drill layer
    // give 2, so the plain one is guessed with severalDrills true.
    int drills = 0;
    for (ZrLayerref* r : refs)
        if (IsDrillFile(r) && r->GetLayer() && r->GetLayer()->GetLayerType() == LAYER_DRILL) ++drills;

    const FileFormat* reference = nullptr;
    std::vector<ZrLayerref*> deferred;
    for (ZrLayerref* r : refs) {
        if (!IsDrillFile(r)) continue;
        if (const ZrLayer* layer = r->GetLayer()) {
            if (layer->GetLayerType() == LAYER_ROUTING || MarkedDrill(layer)) {
                deferred.push_back(r);
                continue;
            }
        }
        // The guesser writes into the layer's format in place, so only a copy taken beforehand can
        // show whether it changed.
        FileFormat* before = r->GetFileFormat()->Clone();
        // An empty guesser makes this false for each layer; no reference is then found and the
        // function returns before touching the deferred ones.
        const bool aligned = guess && guess(r, drills > 1);
        if (aligned)
            reference = r->GetFileFormat();
        else
            deferred.push_back(r);
        // This also applies when the guess failed but altered the format, as the features must
        // match the format the layer now holds.
        if (!r->GetFileFormat()->IsSameFormat(before)) RereadDrillLayer(r);
        before->Release();
    }
    if (!reference) return;
    // The reference belongs to an aligned layer, which is never deferred, so this loop cannot
    // change it while copying from it.
    for (ZrLayerref* r : deferred) {
        TakeAlignedNumberFormat(r->GetFileFormat(), reference);
        RereadDrillLayer(r);
    }
}
