/*
 * Finds the narrowest tracks per aperture and grades their widths. Run reads the limits, has the
 * analyser group the tracks by aperture symbol and passes that map to GradeApertures, which files
 * one finding per symbol and folds them all into a single grade. State, summary, score and message
 * come from that grade. The log reads the analyser's separate width list instead.
 */
#include "deskshell/audititems/ZrAuditMinLineWidth.h"

#include "auditcore/copper/MinLineWidth.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrSymbol.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditLog.h"

ZrAuditMinLineWidth::ZrAuditMinLineWidth(ZrAuditContext* context)
    : ZrAuditItem(context), analyser(MinLineWidth::Create()) {}

ZrAuditMinLineWidth::~ZrAuditMinLineWidth() {
    if (analyser) analyser->Release();
}

void ZrAuditMinLineWidth::Interrupt() {
    ZrWorkspace::setInterrupt(true);
}

int ZrAuditMinLineWidth::GetScore() {
    return score;
}

void ZrAuditMinLineWidth::ReadLimits() {
    const GradeLimits limits = ReadGradeLimits(QString(), true);
    genLimit = limits.gen;
    upLimit = limits.up;
    lowLimit = limits.low;
}

void ZrAuditMinLineWidth::Run() {
    if (!context) return;
    const QString name = GetName();
    context->kinds[name].append(name);
    ReadLimits();

    analyser->pStep = context->step;
    analyser->dLimit = genLimit;
    analyser->AnalyzeAllLayers();
    // Leaves before grading, so a partly filled aperture map is never filed.
    if (ZrWorkspace::GetGlobalWorkspace()->getInterrupt()) return;

    GradeApertures(analyser->mapApert);
}

void ZrAuditMinLineWidth::GradeApertures(const ApertureMap& apertures) {
    const QString name = GetName();
    const GradeLimits limits{genLimit, upLimit, lowLimit};
    state = 1;
    KindGrade grade;
    for (const auto& entry : apertures) {
        const std::vector<ZrEntity*>& tracks = entry.second;
        // An aperture without tracks has no first track to take the symbol and layer from.
        if (tracks.empty()) continue;
        ZrEntity* first = tracks.front();
        ZrSymbol* symbol = first->GetSymbol();
        // The tracks of an entry share their aperture, so the first one gives the width for the
        // whole group, measured as the width of the symbol's bounding box. A track without a
        // symbol counts as width 0.
        const double width = symbol ? symbol->GetBoundBox().Width() : 0.0;
        fileEntitiesFinding(*context, name, name, {first->GetOwnerLayer()}, tracks, width, limits, grade);
    }
    state = grade.state;

    // The track item reports its one kind and leaves worstKind as it is.
    const int kind = worstKind;
    applySummary(*this, summarizeMinimum(state, {grade}, genLimit));
    worstKind = kind;
    // A flat charge by state: ten narrow apertures cost no more than one.
    score = state == 3 ? 3 : state == 2 ? 1 : 0;

    KindMessageTexts texts;
    texts.warningLead = Translate("Your min Track is yellow");
    texts.warningTail = Translate(", min Track yellow");
    texts.errorLead = Translate("Your min Track is red");
    texts.errorTail = Translate(", min Track red");
    messages = kindMessages({grade}, {mmToMil(grade.minimum)}, {texts});
}

void ZrAuditMinLineWidth::WriteLogValues(FILE* file) {
    const std::vector<MinLineWidthResult*>& widths = analyser->vecResult;
    const std::string first = widths.empty() ? std::string("100") : auditlog::Fixed3(mmToMil(widths.front()->dWidth));
    auditlog::WriteLines(file, {"最小线宽", "time"}, filePath.toStdString(),
                         {first, auditlog::TimeCell(startTick, endTick)});
}
