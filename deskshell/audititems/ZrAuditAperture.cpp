// The hole analyser's header comes before any Qt header: its members named
// "slots" would otherwise meet Qt's keyword macro.
#include "auditcore/drillmask/DrillAnalyze.h"

#include "deskshell/audititems/ZrAuditAperture.h"

#include <algorithm>
#include <cfloat>

#include "auditcore/framework/ResultBase.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditLog.h"

namespace {

// Whether a hole's board-thickness ratio is rated: a drill layer without a
// span (or none at all) goes through the whole board.
bool IsThroughDrill(ZrLayerref* layer) {
    return !layer || !layer->GetLayer() || layer->GetLayer()->GetStartPos() == -1;
}

// A record of the table's holes with the value and mark; filed, not graded.
ResultBase* FileHoleResult(ZrAuditContext& context, const QString& itemName, const QString& kind, const DrlTable& table,
                      double value, int mark) {
    std::vector<ZrLayerref*> layers{table.layer};
    ResultBase* record = TransToResultShowEntities(layers, table.holes);
    record->value = value;
    record->mark = mark;
    fileResult(context, itemName, table.layer, kind, record);
    return record;
}

}  // namespace

ZrAuditAperture::ZrAuditAperture(ZrAuditContext* context) : ZrAuditHoleItem(context) {}

ZrAuditAperture::~ZrAuditAperture() = default;

int ZrAuditAperture::GetScore() {
    return score;
}

QStringList ZrAuditAperture::KindNames() const {
    return {Translate("Min Drilled Hole"), Translate("Max Drilled Hole"), Translate("Thickness Ratio")};
}

void ZrAuditAperture::ReadLimits() {
    minGen = ReadLimit(QStringLiteral("min_gen"));
    minUp = ReadLimit(QStringLiteral("min_up"));
    minLow = ReadLimit(QStringLiteral("min_low"));
    maximum = ReadLimit(QStringLiteral("max"));
    ratioUp = ReadLimit(QStringLiteral("thicknessRatio_up"));
    ratioLow = ReadLimit(QStringLiteral("thicknessRatio_low"));
}

void ZrAuditAperture::Run() {
    if (!context || !drill) return;
    context->kinds[GetName()] = KindNames();
    ReadLimits();

    // The table an earlier hole item of the run built is used as it is.
    PrepareDrillTables();

    GradeTables(drill->drlTables);
}

void ZrAuditAperture::GradeTables(const Tables& tables) {
    resetSummary(*this);
    const QString name = GetName();
    const QStringList kindNames = KindNames();
    const GradeLimits smallLimits{minGen, minUp, minLow};
    state = 1;
    std::vector<KindGrade> grades(3);
    double smallest = DBL_MAX;
    double largest = -1.0;
    double ratioMax = -1.0;
    for (const DrlTable* table : tables) {
        if (!table) continue;
        const double d = table->dia;
        if (minGen > d) {
            ResultBase* record = FileHoleResult(*context, name, kindNames[0], *table, d, 1);
            record->overLimit = gradeFinding(d, smallLimits, grades[0]);
            smallest = std::min(smallest, d);
        }
        if (d > maximum) {
            // Too large is a warning at most and never passes.
            grades[1].state = std::max(grades[1].state, 2);
            FileHoleResult(*context, name, kindNames[1], *table, d, 1);
            largest = std::max(largest, d);
        }
        // A hole without a diameter has no meaningful ratio; it is still
        // listed under the small holes above.
        if (d <= 0.0 || !IsThroughDrill(table->layer)) continue;
        const double ratio = context->boardThickness / d;
        if (ratio > ratioLow) {
            if (grades[2].state == 1) grades[2].state = 2;
            ResultBase* record = FileHoleResult(*context, name, kindNames[2], *table, ratio, 0);
            record->isLength = false;  // a plain ratio
            if (grades[2].state != 3 && ratio > ratioUp) grades[2].state = 3;
            ratioMax = std::max(ratioMax, ratio);
            largestRatio = ratioMax;
        }
    }

    worstKind = sizeReportedKind(grades);
    state = grades[worstKind].state;
    applySizeSummary(*this, minGen, smallest, largest, ratioMax);
    const auto kindScore = [&grades](int kind, int warning, int error) {
        return grades[kind].state == 3 ? error : grades[kind].state == 2 ? warning : 0;
    };
    score = kindScore(0, 1, 2) + kindScore(1, 1, 1) + kindScore(2, 1, 1);

    const QString mm = QStringLiteral("mm");
    const std::vector<KindMessageTexts> texts{
        {Translate("Your min hole is yellow"), Translate(", min hole yellow"), Translate("Your min hole is red"),
         Translate(", min hole red"), mm},
        {Translate("Your max metal hole is yellow"), Translate("max metal hole yellow"), QString(), QString(), mm},
        {Translate("Your thickness hole rate is yellow"), Translate("thickness hole rate yellow"),
         Translate("Your thickness hole rate is red"), Translate("thickness hole rate red"), QString()},
    };
    messages = kindMessages(grades, {smallest, largest, ratioMax}, texts);
}

void ZrAuditAperture::WriteLogValues(FILE* file) {
    const Tables* tables = drill ? &drill->drlTables : nullptr;
    const bool empty = !tables || tables->empty();
    const std::string first = empty ? std::string("100") : auditlog::Fixed3(tables->front()->dia);
    const std::string last = empty ? std::string("-1") : auditlog::Fixed3(tables->back()->dia);
    auditlog::WriteLines(file, {"最小孔", "最大孔", "m_ThicknessRatio", "time"}, filePath.toStdString(),
                         {first, last, auditlog::Fixed3(largestRatio), auditlog::TimeCell(startTick, endTick)});
}
