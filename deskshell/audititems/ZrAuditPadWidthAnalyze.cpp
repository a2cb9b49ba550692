/*
 * Grades the widths of BGA, regular and trip pads against three separate limit sets and reports
 * one overall minimum in millimetres. Run reads the limits, passes their general values to the
 * analyser, starts it and hands its three result lists to GradePads. GradePads files the findings
 * kind by kind, takes the worst state, picks the reported kind and lets Summarize write the result
 * text. The analyser object lives as long as the item, because WriteLogValues reads its lists
 * again after the run.
 */
#include "deskshell/audititems/ZrAuditPadWidthAnalyze.h"

#include <algorithm>
#include <cfloat>

#include "auditcore/copper/PadWidthAnalyze.h"
#include "auditcore/framework/ResultBase.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrSymbol.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditLog.h"
#include "geometry/ZrMath.h"
#include "geometry/ZrTolerance.h"

namespace {

// The width of a BGA pad: its aperture symbol's box, else the pad box's
// shorter side (the box record's own value) when the symbol is missing.
double BgaPadWidth(const BgaAreaInfo& area, std::size_t index, const BoundBox& box) {
    // The symbol list runs parallel to the box list but may be shorter or hold null entries, so
    // both cases fall back to the box.
    ZrSymbol* symbol = index < area.vecSymbol.size() ? area.vecSymbol[index] : nullptr;
    if (symbol) return symbol->GetBoundBox().Width();
    return std::min(box.Width(), box.Height());
}

QString Millimetres(double mm) {
    return QString::number(mm, 'f', 2) + QStringLiteral("mm");
}

}  // namespace

ZrAuditPadWidthAnalyze::ZrAuditPadWidthAnalyze(ZrAuditContext* context)
    : ZrAuditItem(context), analyser(PadWidthAnalyze::Create()) {}

// The analyser is given back through its own Release, the counterpart of Create, and not deleted
// here.
ZrAuditPadWidthAnalyze::~ZrAuditPadWidthAnalyze() {
    if (analyser) analyser->Release();
}

int ZrAuditPadWidthAnalyze::GetScore() {
    return score;
}

QStringList ZrAuditPadWidthAnalyze::KindNames() const {
    return {Translate("BGA Pad"), Translate("Regular Pad"), Translate("Trip Pad")};
}

// The second argument asks for the copper adjustment, so the three sets hold raised values when
// the copper is heavier. Run must call this before it fills the analyser's limits.
void ZrAuditPadWidthAnalyze::ReadLimits() {
    bga = ReadGradeLimits(QStringLiteral("bga_"), true);
    regular = ReadGradeLimits(QStringLiteral("regular_"), true);
    trip = ReadGradeLimits(QStringLiteral("trip_"), true);
}

void ZrAuditPadWidthAnalyze::Run() {
    if (!context) return;
    // The kinds are registered before the analysis, so the item has its kind names in the context
    // even when the run is interrupted.
    context->kinds[GetName()] = KindNames();
    ReadLimits();

    // The analyser appends to what an earlier run left.
    analyser->ClearResult();
    analyser->pStep = context->step;
    analyser->regLimit = regular.gen;
    analyser->tripLimit = trip.gen;
    analyser->bgaSize = bga.gen;
    analyser->StartAnalyze();
    // After an interrupt nothing is graded or filed, and the state, score and messages stay as
    // they were before this run.
    if (ZrWorkspace::GetGlobalWorkspace()->getInterrupt()) return;

    GradePads(analyser->vecBgaArea, analyser->vecRegularPad, analyser->vecTripPad);
}

// The context's smallest BGA pad is written whenever a pad's width equals the kind's minimum after
// filing, so it follows the running minimum. The comparison is exact, and when no width matches,
// the context value is left alone.
void ZrAuditPadWidthAnalyze::FileBgaPads(const std::vector<BgaAreaInfo>& areas, const QString& itemName,
                                         const QString& kindName, KindGrade& grade) {
    for (const BgaAreaInfo& area : areas) {
        for (std::size_t i = 0; i < area.vecBox.size(); ++i) {
            const BoundBox& box = area.vecBox[i];
            const double width = BgaPadWidth(area, i, box);
            ResultBase* record =
                fileBoxFinding(*context, itemName, kindName, {area.pSignalLayer}, box, width, bga, grade);
            if (record) record->mark = 1;
            // The order panel prices the board by its smallest BGA pad.
            if (grade.minimum == width) context->minBgaPad = width;
        }
    }
}

void ZrAuditPadWidthAnalyze::FilePads(const std::vector<MinPadResult*>& pads, const QString& itemName,
                                      const QString& kindName, const GradeLimits& limits, KindGrade& grade) {
    for (const MinPadResult* pad : pads) {
        if (!pad) continue;
        ResultBase* record =
            fileBoxFinding(*context, itemName, kindName, {pad->pSignalLayer}, pad->box, pad->dWidth, limits, grade);
        if (record) record->mark = 1;
    }
}

// Index 0 is BGA, 1 regular and 2 trip in the kind names, the grades, the minima and the message
// texts, so a new or moved kind must change in all four. The lists are only read; null entries in
// the two pad lists are skipped.
void ZrAuditPadWidthAnalyze::GradePads(const std::vector<BgaAreaInfo>& bgaAreas,
                                       const std::vector<MinPadResult*>& regularPads,
                                       const std::vector<MinPadResult*>& tripPads) {
    resetSummary(*this);
    const QString name = GetName();
    const QStringList kindNames = KindNames();
    state = 1;
    std::vector<KindGrade> grades(3);
    FileBgaPads(bgaAreas, name, kindNames[0], grades[0]);
    FilePads(regularPads, name, kindNames[1], regular, grades[1]);
    FilePads(tripPads, name, kindNames[2], trip, grades[2]);
    // The state must be final before the score and Summarize, which both read it.
    state = worstState(grades);

    // The overall minimum prefers the regular kind over BGA pads and the trip
    // kind over both when the values tie.
    const double bgaMin = grades[0].hasFinding() ? grades[0].minimum : DBL_MAX;
    const double regularMin = grades[1].hasFinding() ? grades[1].minimum : DBL_MAX;
    const double tripMin = grades[2].hasFinding() ? grades[2].minimum : DBL_MAX;
    // A kind without a finding counts as DBL_MAX and so cannot win against a real width. With BGA
    // 0.25, regular 0.20 and trip 0.20 the minimum is 0.20 and the trip kind is reported.
    double minimum = regularMin > bgaMin ? bgaMin : regularMin;
    if (tripMin <= minimum) minimum = tripMin;
    // When neither test matches, worstKind keeps what resetSummary left. Without any finding all
    // three values tie at DBL_MAX and the trip kind is chosen here, which the better-than form in
    // Summarize sets back to 0.
    if (ZrMath::Compare(minimum, tripMin, COMPARE_EQUAL, ZrGeoLib::g_tol))
        worstKind = 2;
    else if (ZrMath::Compare(minimum, regularMin, COMPARE_EQUAL, ZrGeoLib::g_tol))
        worstKind = 1;
    score = state == 3 ? 2 : state == 2 ? 1 : 0;
    Summarize(minimum);

    const QString mm = QStringLiteral("mm");
    const std::vector<KindMessageTexts> texts{
        {Translate("Your min BGA Pad is yellow"), Translate(", min BGA Pad yellow"), Translate("Your min BGA Pad is red"),
         Translate(", min BGA Pad red"), mm},
        {Translate("Your min pad is yellow"), Translate(", min pad yellow"), Translate("Your min pad is red"),
         Translate(", min pad red"), mm},
        {Translate("Your min trip pad is yellow"), Translate(", min trip pad yellow"),
         Translate("Your min trip pad is red"), Translate(", min trip pad red"), mm},
    };
    messages = kindMessages(grades, {grades[0].minimum, grades[1].minimum, grades[2].minimum}, texts);
}

// For general limits 0.25, 0.20 and 0.15 and no finding, the text is ">0.15mm": the smallest limit
// is the one bound that holds for all kinds together. A minimum of 0.18 is shown as "0.18mm" even
// in state 1, since it does not exceed the largest limit.
void ZrAuditPadWidthAnalyze::Summarize(double minimum) {
    const double largestGen = std::max({bga.gen, regular.gen, trip.gen});
    const double smallestGen = std::min({bga.gen, regular.gen, trip.gen});
    isLength = false;
    if (state == 1 && largestGen < minimum) {
        // Nothing at or below any general limit: the better-than form.
        resultValue = QStringLiteral(">") + Millimetres(smallestGen);
        compareText = QStringLiteral(">");
        worstKind = 0;
        resultNumber = static_cast<float>(smallestGen);
        return;
    }
    // The exact minimum; the compare text stays empty, since no bound is
    // reported.
    resultValue = Millimetres(minimum);
    compareText.clear();
    resultNumber = static_cast<float>(minimum);
}

void ZrAuditPadWidthAnalyze::WriteLogValues(FILE* file) {
    // Takes the first entry of the list, not a searched minimum; an empty list or a null first
    // entry gives 100.
    const auto firstWidth = [](const std::vector<MinPadResult*>& pads) {
        return pads.empty() || !pads.front() ? std::string("100") : auditlog::Fixed3(pads.front()->dWidth);
    };
    // Looks only at the first symbol of the first area. Unlike the grading, it does not fall back
    // to the pad box, so a missing symbol leaves 100.
    std::string bgaCell("100");
    const std::vector<BgaAreaInfo>& areas = analyser->vecBgaArea;
    if (!areas.empty() && !areas.front().vecSymbol.empty() && areas.front().vecSymbol.front())
        bgaCell = auditlog::Fixed3(areas.front().vecSymbol.front()->GetBoundBox().Width());
    auditlog::WriteLines(file, {"常规结果最小值", "长条结果最小值", "bga", "time"}, filePath.toStdString(),
                         {firstWidth(analyser->vecRegularPad), firstWidth(analyser->vecTripPad), bgaCell,
                          auditlog::TimeCell(startTick, endTick)});
}
