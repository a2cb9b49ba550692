// The hole analyser's header comes before any Qt header: its members named
// "slots" would otherwise meet Qt's keyword macro.
#include "auditcore/drillmask/DrillAnalyze.h"

#include "deskshell/audititems/ZrAuditHoleInPad.h"

#include <algorithm>

#include "auditcore/drillmask/HoleInPad.h"
#include "auditcore/framework/ResultBase.h"
#include "boardkit/model/ZrEntity.h"
#include "deskshell/audititems/AuditGrading.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditLog.h"

ZrAuditHoleInPad::ZrAuditHoleInPad(ZrAuditContext* context) : ZrAuditHoleItem(context) {}

ZrAuditHoleInPad::~ZrAuditHoleInPad() = default;

int ZrAuditHoleInPad::GetScore() {
    return score;
}

QStringList ZrAuditHoleInPad::KindNames() const {
    // The order has to match the lists Run passes to GradeFindings, because an index there picks
    // the name, the state and the message.
    return {Translate("Hole In Pad (BGA)"), Translate("PTH Hole In Pad (BGA)"), Translate("VIA Hole In Pad (BGA)"),
            Translate("NPTH Hole In Pad (BGA)")};
}

// Up to five findings cost 2 points, and each further full five adds one. The integer division
// drops the remainder: 9 gives 2 + 4 / 5 = 2, 10 gives 3 and 15 gives 4.
int ZrAuditHoleInPad::ScoreForCount(int count) {
    if (count <= 0) return 0;
    return count <= 5 ? 2 : 2 + (count - 5) / 5;
}

void ZrAuditHoleInPad::Run() {
    if (!context || !drill) return;
    context->kinds[GetName()] = KindNames();
    // A reference into the shared hole analyser, not a copy, so the lists stay there after the run
    // for WriteLogValues to read.
    HoleInPad& analyser = drill->holeInPad;
    analyser.step = context->step;
    analyser.Analyze();
    GradeFindings({analyser.centredPadHoles, analyser.pthInPads, analyser.viaInPads, analyser.npthInPads});
}

void ZrAuditHoleInPad::GradeFindings(const std::vector<Findings>& kinds) {
    state = 1;
    const QString name = GetName();
    const QStringList kindNames = KindNames();
    std::vector<int> states(kindNames.size(), 1);
    int count = 0;
    // Bounded by both sizes, so a shorter table of findings leaves the remaining kinds at state 1.
    for (std::size_t k = 0; k < kinds.size() && k < states.size(); ++k) {
        // Findings of this item are warnings at most; no path here sets state 3.
        if (!kinds[k].empty()) states[k] = 2;
        for (const HoleInPadStruct* finding : kinds[k]) {
            if (!finding) continue;
            // Counted before the record is made, so a finding whose record cannot be built still
            // adds to the score.
            ++count;
            // The pad's box; a finding without its pad shows the hole's box.
            ZrEntity* shown = finding->pad ? finding->pad : finding->hole;
            const BoundBox padBox = shown ? shown->GetBoundBox() : BoundBox();
            BoundBox box = padBox;
            box.Extend(0.0508);
            std::vector<ZrLayerref*> layers{finding->padLayer, finding->drlLayer};
            ResultBase* record = TransToResultBoxSpirit(box, layers, 0.0508);
            if (!record) continue;
            record->mark = 1;
            // The width is taken from the box before it was extended, so the margin drawn around
            // the pad does not enter the reported value.
            record->value = padBox.Width();
            fileResult(*context, name, finding->padLayer, kindNames[static_cast<int>(k)], record);
        }
        state = std::max(state, states[k]);
    }

    isLength = false;
    // Reads indexes 1 to 3 directly and so relies on KindNames returning four names.
    const bool otherKinds = states[1] != 1 || states[2] != 1 || states[3] != 1;
    if (states[0] != 1)
        resultValue = Translate("Has Hole In Pad (BGA)");
    else
        resultValue = otherKinds ? Translate("Has") : Translate("None");
    compareText = resultValue.toString();

    // Each kind gets an entry, an empty one when it has no findings, so that a message's position
    // still tells its kind.
    messages.clear();
    for (std::size_t k = 0; k < states.size(); ++k) {
        if (states[k] == 1)
            messages << QString();
        else if (k == 0)
            messages << Translate("Your design exist hole in BGA pad, this may extra cost");
        else
            messages << Translate("Your design exist hole in SMD pad, this will may affect the pad when SMT");
    }
    // The count runs over all kinds together: 3 centred holes and 4 via holes make 7 and cost 2
    // points. A hole present in two lists counts twice.
    score = ScoreForCount(count);
}

void ZrAuditHoleInPad::WriteLogValues(FILE* file) {
    // Without a hole analyser the lists are null and their cells show 0.
    const HoleInPad* analyser = drill ? &drill->holeInPad : nullptr;
    const auto count = [](const Findings* list) { return auditlog::Int(list ? static_cast<int>(list->size()) : 0); };
    const Findings* bga = analyser ? &analyser->centredPadHoles : nullptr;
    auditlog::WriteLines(file, {"BGA盘中孔", "插件孔", "via上焊盘", "BGA盘中孔", "time"}, filePath.toStdString(),
                         {count(bga), count(analyser ? &analyser->pthInPads : nullptr),
                          count(analyser ? &analyser->viaInPads : nullptr), count(bga),
                          auditlog::TimeCell(startTick, endTick)});
}
