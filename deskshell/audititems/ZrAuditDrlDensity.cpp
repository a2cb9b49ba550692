// The hole analyser's header comes before any Qt header: its members named
// "slots" would otherwise meet Qt's keyword macro.
#include "auditcore/drillmask/DrillAnalyze.h"

#include "deskshell/audititems/ZrAuditDrlDensity.h"

#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditLog.h"

ZrAuditDrlDensity::ZrAuditDrlDensity(ZrAuditContext* context) : ZrAuditHoleItem(context) {}

int ZrAuditDrlDensity::GetScore() {
    return score;
}

void ZrAuditDrlDensity::Run() {
    if (!context || !drill) return;
    const QString name = GetName();
    context->kinds[name] = QStringList{name};
    limit = ReadIntLimit(QStringLiteral("density"));
    if (!context->step) return;
    // The hole count comes from the general hole analysis, which runs once
    // per run for all hole items; the density divides it by the profile box.
    PrepareDrillTables();
    drill->GetHoleDensity();
    GradeDensity(drill->drlCount, drill->holeDensity);
}

void ZrAuditDrlDensity::GradeDensity(int count, int density) {
    state = density > limit ? 2 : 1;
    const QString densityText = QString::number(density / 10000.0, 'f', 2) + Translate("Ten thousand per square meter");
    const QString countText = QString::number(count);
    score = 1;
    resultText = Translate("Pcs/SET drl count is:") + countText + Translate("pcs") + QLatin1Char(';') +
                 Translate("Hole density is ") + densityText;
    if (state == 2) resultText += Translate("hole density yellow");
    if (context) context->holeCount = count;
    resultValue = countText + QLatin1Char(';') + densityText;
    compareText = countText + Translate("PCS;") + densityText;
    isLength = false;
}

void ZrAuditDrlDensity::WriteLogValues(FILE* file) {
    const int count = drill ? drill->drlCount : 0;
    const int density = drill ? drill->holeDensity : 0;
    auditlog::WriteLines(file, {"钻孔数", "孔密度", "time"}, filePath.toStdString(),
                         {auditlog::Int(count), auditlog::Int(density), auditlog::TimeCell(startTick, endTick)});
}
