// The hole analyser's header comes before any Qt header: its members named
// "slots" would otherwise meet Qt's keyword macro.
#include "auditcore/drillmask/DrillAnalyze.h"

#include "deskshell/audititems/ZrAuditSlot.h"

#include <algorithm>
#include <limits>

#include "auditcore/framework/ResultBase.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditLog.h"

namespace {

// A record of the slot's features with the value and mark 1; filed, not graded.
ResultBase* FileSlot(ZrAuditContext& context, const QString& itemName, const QString& kind, const SlotTable& table,
                     double value) {
    std::vector<ZrLayerref*> layers{table.layer};
    ResultBase* record = TransToResultShowEntities(layers, table.slots);
    record->value = value;
    record->mark = 1;
    fileResult(context, itemName, table.layer, kind, record);
    return record;
}

}  // namespace

ZrAuditSlot::ZrAuditSlot(ZrAuditContext* context) : ZrAuditHoleItem(context) {}

ZrAuditSlot::~ZrAuditSlot() = default;

int ZrAuditSlot::GetScore() {
    return score;
}

QStringList ZrAuditSlot::KindNames() const {
    return {Translate("Min Slot"), Translate("Max Metal Slot"), Translate("Slot Ratio")};
}

void ZrAuditSlot::ReadLimits() {
    widthLimits = ReadGradeLimits(QStringLiteral("minSlot_"), false);
    maxMetalSlot = ReadLimit(QStringLiteral("maxMetalSlot"));
    ratioLimits = ReadGradeLimits(QStringLiteral("slotRatio_"), false);
}

void ZrAuditSlot::Run() {
    if (!context || !drill) return;
    context->kinds[GetName()] = KindNames();
    ReadLimits();
    // The tables an earlier hole item of the run built are used as they are.
    PrepareDrillTables();
    GradeSlots(drill->slotTables);
}

void ZrAuditSlot::GradeSlots(const Tables& tables) {
    resetSummary(*this);
    state = 1;
    const QString name = GetName();
    const QStringList kinds = KindNames();
    std::vector<KindGrade> grades(3);
    double largest = -1.0;
    double ratioMin = std::numeric_limits<double>::infinity();
    for (const SlotTable* table : tables) {
        if (!table) continue;
        const double w = table->width;
        const double ratio = table->ratio;
        smallestRatio = std::min(smallestRatio, ratio);
        if (widthLimits.gen > w) {
            ResultBase* record = FileSlot(*context, name, kinds[0], *table, w);
            record->overLimit = gradeFinding(w, widthLimits, grades[0]);
        }
        if (w > maxMetalSlot) {
            FileSlot(*context, name, kinds[1], *table, w);
            grades[1].state = std::max(grades[1].state, 2);
            largest = std::max(largest, w);
        }
        // The ratio is compared with the ratio limits, like with like.
        if (ratioLimits.gen > ratio && ratioLimits.up > ratio) {
            ResultBase* record = FileSlot(*context, name, kinds[2], *table, ratio);
            record->isLength = false;
            grades[2].state = std::max(grades[2].state, ratio < ratioLimits.low ? 3 : 2);
            ratioMin = std::min(ratioMin, ratio);
        }
    }

    worstKind = sizeReportedKind(grades);
    state = grades[worstKind].state;
    applySizeSummary(*this, widthLimits.gen, grades[0].minimum, largest, ratioMin);
    score = 0;
    for (const KindGrade& g : grades)
        if (g.state >= 2) ++score;

    const QString mm = QStringLiteral("mm");
    const std::vector<KindMessageTexts> texts{
        {Translate("Your min slot is yellow"), Translate(", min slot yellow"), Translate("Your min slot is red"),
         Translate(", min slot red"), mm},
        {Translate("Your max metal slot is yellow"), Translate(", max metal slot yellow"), QString(), QString(), mm},
        {Translate("Your slot ratio is yellow"), Translate("slot ratio yellow"), Translate("Your slot ratio is red"),
         Translate("slot ratio red"), QString()},
    };
    messages = kindMessages(grades, {grades[0].minimum, largest, ratioMin}, texts);
}

void ZrAuditSlot::WriteLogValues(FILE* file) {
    const Tables* tables = drill ? &drill->slotTables : nullptr;
    const bool empty = !tables || tables->empty();
    const std::string first = empty ? std::string("100") : auditlog::Fixed3(tables->front()->width);
    const std::string last = empty ? std::string("-1") : auditlog::Fixed3(tables->back()->width);
    // Without a slot the smallest ratio keeps the start value of its search,
    // which is no ratio; the cell then shows the log's "none" value 100, as
    // the width cell does.
    const std::string ratio = smallestRatio >= kNoSlotRatio ? std::string("100") : auditlog::Fixed3(smallestRatio);
    auditlog::WriteLines(file, {"最小槽宽", "最大槽宽", "长宽比", "time"}, filePath.toStdString(),
                         {first, last, ratio, auditlog::TimeCell(startTick, endTick)});
}
