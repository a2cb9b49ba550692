/*
 * Looks for marker points on the step and reports how many there are and how large. ZrMarkerCheck
 * delivers them in groups with a layer and a size; Run files a record for each group that yields
 * one and gathers the smallest size and the marks per diameter. WriteLogValues prints what the
 * last Run left in the members, so it has to follow it.
 */
#include "deskshell/audititems/ZrAuditMarkerPoints.h"

#include <algorithm>
#include <string>

#include "auditcore/copper/ZrMarkerCheck.h"
#include "auditcore/framework/ResultBase.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrSymbol.h"
#include "deskshell/audititems/AuditGrading.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditLog.h"

namespace {

// The diameter of a mark: the width of its symbol's box (its pad's box
// without a symbol).
double MarkDiameter(ZrEntity* mark) {
    ZrSymbol* symbol = mark->GetSymbol();
    return symbol ? symbol->GetBoundBox().Width() : mark->GetBoundBox().Width();
}

}  // namespace

ZrAuditMarkerPoints::ZrAuditMarkerPoints(ZrAuditContext* context) : ZrAuditItem(context) {}

// Marks take no points off the file score, whatever the state says.
int ZrAuditMarkerPoints::GetScore() {
    return 0;
}

void ZrAuditMarkerPoints::Run() {
    sizeMap.clear();
    markSize = ReadLimit(QStringLiteral("marker_value"));
    if (!context) return;
    const QString name = GetName();
    // Filed before the step is checked, so the item has its one kind name, and with it one help
    // link and picture, even without a step.
    context->kinds[name] = QStringList{name};
    if (!context->step) return;
    LayerAnalyze layers;
    layers.pStep = context->step;
    layers.StartAnalyze();

    ZrMarkerCheck check;
    check.dSizeLimit = markSize;
    check.setStep(context->step);
    check.startCheck();
    groupCount = static_cast<int>(check.vecMarkerInfo.size());
    // One group is not enough: 0 or 1 gives state 2, although a single group already reads "Has"
    // below.
    state = groupCount < 2 ? 2 : 1;
    // Stays infinite when no group is found, and the log cell then reads "inf".
    smallestMark = std::numeric_limits<double>::infinity();
    for (MarkerInfo& group : check.vecMarkerInfo) {
        std::vector<ZrLayerref*> recordLayers{group.pLayer};
        ResultBase* record = TransToResultShowEntities(recordLayers, group.vecMarker);
        // A group without a record is not filed, but its size and marks still count below.
        if (record) {
            record->value = group.dSize;
            record->mark = 1;
            fileResult(*context, name, group.pLayer, name, record);
        }
        smallestMark = std::min(smallestMark, group.dSize);
        // The check keeps the marks' shapes, not their pad symbols; the
        // width of each mark's symbol box is the same diameter.
        for (ZrEntity* mark : group.vecMarker) sizeMap[QString::number(MarkDiameter(mark), 'g', 6)].append(QString());
    }
    // Counts single marks on both sides, whereas groupCount counts groups.
    const std::size_t marks = check.vecTopMarker.size() + check.vecBotMarker.size();
    resultText = Translate("Your mark points size is%1").arg(QString::number(marks));
    isLength = false;
    if (groupCount > 0) {
        resultValue = Translate("Has");
        compareText = Translate("Has");
        messages.append(Translate(""));
    } else {
        resultValue = Translate("None");
        compareText = Translate("None");
    }
}

void ZrAuditMarkerPoints::WriteLogValues(FILE* file) {
    auditlog::WriteLines(file, {"marker count", "min marker", "time"}, filePath.toStdString(),
                         {auditlog::Int(groupCount), QString::number(smallestMark, 'f', 2).toStdString(),
                          auditlog::TimeCell(startTick, endTick)});
    std::string lines;
    // One line per diameter follows the record, with the path column left empty: three marks of
    // width 1 give ",1,3".
    for (auto it = sizeMap.cbegin(); it != sizeMap.cend(); ++it)
        lines += "," + auditlog::QuoteCell(it.key().toStdString()) + "," + auditlog::Int(it.value().size()) + "\n";
    std::fwrite(lines.data(), 1, lines.size(), file);
}
