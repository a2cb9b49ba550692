/*
 * Reports hatched copper whose lines are too thin or whose gaps are too small. Run lets the
 * analyser search the layers of the step and, unless the run was interrupted, passes its map to
 * GradeHatches, which files the hatches below the limits and derives state, summary, score and
 * messages. The log reads the analyser's map again, so its count and minima also cover hatches
 * that were wide enough not to be filed.
 */
#include "deskshell/audititems/ZrAuditGridSearch.h"

#include <algorithm>
#include <cfloat>

#include "auditcore/copper/GridSearch.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditLog.h"
#include "geometry/ZrMath.h"
#include "geometry/ZrTolerance.h"

namespace {

// The score a kind in the state takes off: warning, error.
int KindScore(const KindGrade& grade, int warning, int error) {
    // A kind in neither the warning nor the error state costs nothing.
    return grade.state == 3 ? error : grade.state == 2 ? warning : 0;
}

}  // namespace

ZrAuditGridSearch::ZrAuditGridSearch(ZrAuditContext* context)
    : ZrAuditItem(context), analyser(GridSearch::Create()) {}

ZrAuditGridSearch::~ZrAuditGridSearch() {
    if (analyser) analyser->Release();
}

int ZrAuditGridSearch::GetScore() {
    return score;
}

QStringList ZrAuditGridSearch::KindNames() const {
    return {Translate("Line Width"), Translate("Line Space")};
}

void ZrAuditGridSearch::ReadLimits() {
    lineWidth = ReadGradeLimits(QStringLiteral("lineWidth_"), true);
    lineSpace = ReadGradeLimits(QStringLiteral("lineSpace_"), true);
}

void ZrAuditGridSearch::Run() {
    if (!context) return;
    context->kinds[GetName()] = KindNames();
    ReadLimits();

    analyser->pStep = context->step;
    analyser->AnalyzeAllLayers();
    // The search may have stopped part way, so nothing is graded and the state, summary and score
    // keep the values they had before.
    if (ZrWorkspace::GetGlobalWorkspace()->getInterrupt()) return;

    GradeHatches(analyser->mapResult);
}

void ZrAuditGridSearch::GradeHatches(const HatchMap& hatches) {
    resetSummary(*this);
    const QString name = GetName();
    const QStringList kindNames = KindNames();
    state = 1;
    std::vector<KindGrade> grades(2);
    for (const auto& layer : hatches) {
        for (const auto& entry : layer.second) {
            const GridNetInfo& hatch = entry.second;
            // Only hatches strictly below a general limit are reported.
            if (lineWidth.gen > hatch.dLineWidth)
                fileEntitiesFinding(*context, name, kindNames[0], {layer.first}, hatch.vecEntity, hatch.dLineWidth,
                                    lineWidth, grades[0]);
            // The record is a segment between the first two points. A hatch with fewer points is
            // left out even when its gap is below the limit, and then does not affect the state.
            if (lineSpace.gen > hatch.dLineSpace && hatch.vecPoint.size() >= 2)
                fileSegmentFinding(*context, name, kindNames[1], {layer.first}, hatch.vecPoint[0], hatch.vecPoint[1],
                                   lineSpace, grades[1]);
        }
    }
    state = worstState(grades);

    // A kind without a finding takes the largest double, so it loses the comparison against a kind
    // that has one.
    const double widthMin = grades[0].hasFinding() ? grades[0].minimum : DBL_MAX;
    const double spaceMin = grades[1].hasFinding() ? grades[1].minimum : DBL_MAX;
    const double reported = spaceMin > widthMin ? widthMin : spaceMin;
    // Spacing is named as the worst kind when it is the smaller value or ties with the width. Two
    // kinds without findings also compare equal and set 1 here, which the branch for state 1 puts
    // back to 0.
    if (ZrMath::Compare(reported, spaceMin, COMPARE_EQUAL, ZrGeoLib::g_tol)) worstKind = 1;
    isLength = false;
    if (state == 1) {
        resultValue = Translate("None");
        compareText = Translate("None");
        worstKind = 0;
    } else {
        resultValue = QString::number(mmToMil(reported), 'f', 2) + QStringLiteral("mil");
        resultNumber = static_cast<float>(reported);
    }
    // The kinds add up, and only the width costs more for an error than for a warning. A width
    // error with a spacing warning gives 2 + 1 = 3, which is also the highest score.
    score = KindScore(grades[0], 1, 2) + KindScore(grades[1], 1, 1);

    const std::vector<KindMessageTexts> texts{
        {Translate("Your min Grid width is yellow"), Translate(", min Grid width yellow"),
         Translate("Your min Grid width is red"), Translate(", min Grid width red")},
        {Translate("Your min Grid space is yellow"), Translate(", min Grid space yellow"),
         Translate("Your min Grid space is red"), Translate(", min Grid space red")},
    };
    messages = kindMessages(grades, {mmToMil(grades[0].minimum), mmToMil(grades[1].minimum)}, texts);
}

void ZrAuditGridSearch::WriteLogValues(FILE* file) {
    int count = 0;
    double widthMin = DBL_MAX;
    double spaceMin = DBL_MAX;
    for (const auto& layer : analyser->mapResult) {
        for (const auto& entry : layer.second) {
            ++count;
            widthMin = std::min(widthMin, entry.second.dLineWidth);
            spaceMin = std::min(spaceMin, entry.second.dLineSpace);
        }
    }
    // With no hatches the minima still hold the largest double, so the cell shows 100 instead.
    const auto cell = [count](double value) { return count == 0 ? std::string("100") : auditlog::Fixed3(value); };
    auditlog::WriteLines(file, {"网格数量", "网格线宽", "网格线距", "time"}, filePath.toStdString(),
                         {auditlog::Int(count), cell(widthMin), cell(spaceMin), auditlog::TimeCell(startTick, endTick)});
}
