/*
 * Measures the gold area ratio with one analyser owned by the item and turns it into a state,
 * texts and a fixed score. Run classifies the layers, fills in the analyser's inputs, starts it
 * and grades the ratio it leaves behind. The log reads that same field later, so the analyser has
 * to live as long as the item.
 */
#include "deskshell/audititems/ZrAuditAreaAnalyze.h"

#include "auditcore/copper/AreaAnalyze.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/audititems/AuditGrading.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditLog.h"

ZrAuditAreaAnalyze::ZrAuditAreaAnalyze(ZrAuditContext* context) : ZrAuditItem(context), area(AreaAnalyze::Create()) {}

ZrAuditAreaAnalyze::~ZrAuditAreaAnalyze() {
    // Pairs with Create in the constructor; the analyser is released, not deleted.
    if (area) area->Release();
}

int ZrAuditAreaAnalyze::GetScore() {
    return score;
}

void ZrAuditAreaAnalyze::Run() {
    if (!context || !area) return;
    const QString name = GetName();
    // Entered before the step is tested, so the kind is listed even when there is no step to
    // measure.
    context->kinds[name] = QStringList{name};
    limit = ReadLimit(QStringLiteral("goldAreaRate"));
    ZrStep* step = context->step;
    if (!step) return;

    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    area->dThickness = context->boardThickness;
    area->pTopSignal = layers.pTopSignal;
    area->pTopMask = layers.pTopMask;
    area->pBotSignal = layers.pBotSignal;
    area->pBotMask = layers.pBotMask;
    area->pDrillLayer = busiestLayer(layers.vecDrill);
    area->box = step->GetProfBox();
    // An interrupted analysis still grades what it measured.
    area->StartAnalyze();
    GradeRatio(area->dGoldRatio);
}

void ZrAuditAreaAnalyze::GradeRatio(double ratio) {
    // A ratio equal to the limit already counts as reaching it. With a limit of 0.1, a ratio of
    // 0.1234 gives state 2 and the text "12.34%".
    state = ratio >= limit ? 2 : 1;
    const QString text = QString::number(ratio * 100, 'f', 2) + QLatin1Char('%');
    resultValue = text;
    compareText = text;
    isLength = false;
    score = 1;
    resultText = Translate("Gold Area Ratio is ") + text;
    if (state == 2) resultText += Translate(", Gold Area Ratio yellow");
}

void ZrAuditAreaAnalyze::WriteLogValues(FILE* file) {
    const double ratio = area ? area->dGoldRatio : 0.0;
    auditlog::WriteLines(file, {"金面积比", "time"}, filePath.toStdString(),
                         {auditlog::Fixed3(ratio), auditlog::TimeCell(startTick, endTick)});
}
