/*
 * Grades the gaps that the copper analyser finds between tracks and pads and files each as a line
 * segment between its two points. Run reads the limits, lets the analyser search up to the "gen"
 * limit and passes its three lists to GradeFindings. There FileKind turns each list into records
 * and returns its minimum, ReportedKind picks the kind to name, and the shared grading helpers
 * build the summary and messages. The kind order track to track, pad to track, pad to pad runs
 * through the names, grades, values and texts, which are matched by index. The log takes its first
 * cell from the analyser's own list, so the analyser has to outlive the run.
 */
#include "deskshell/audititems/ZrAuditMinLineSpace.h"

#include <cfloat>
#include <unordered_map>

#include "auditcore/copper/MinLineSpace.h"
#include "auditcore/framework/ResultBase.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditLog.h"
#include "geometry/ZrMath.h"
#include "geometry/ZrTolerance.h"

namespace {

using LeafList = std::vector<ResultBase*>;

// The result lists of one item and kind, one per layer. Each layer's list is
// looked up in the context's map once and reserved for that layer's share of
// the findings, so filing costs no map lookup per record.
class KindLeaves {
public:
    // An item without findings of the kind enters nothing in the map.
    KindLeaves(ZrAuditContext& context, const QString& itemName, const QString& kindName,
               const ZrAuditMinLineSpace::Findings& findings) {
        // Returning here matters because the lookup below would itself create an entry for the
        // item.
        if (findings.empty()) return;
        std::unordered_map<ZrLayerref*, std::size_t> counts;
        for (const MinLineSpaceResult* f : findings) ++counts[f->pLayer];
        auto& layers = context.results[itemName];
        // With 300 findings on one layer and 5 on another this makes two lookups and two
        // reservations instead of 305 lookups.
        for (const auto& entry : counts) {
            LeafList& leaf = layers[auditLayerName(entry.first)][kindName];
            leaf.reserve(leaf.size() + entry.second);
            // Keeps a pointer into the context's map, so it is valid only while that entry stays
            // in place. FileKind therefore builds this object for one list and drops it on return.
            m_leaves.emplace(entry.first, &leaf);
        }
    }

    // Throws for a layer that was not counted in the constructor, so it may be asked only about
    // findings of the list the object was built from.
    LeafList& For(ZrLayerref* layer) { return *m_leaves.at(layer); }

private:
    std::unordered_map<ZrLayerref*, LeafList*> m_leaves;
};

// Equal within the geometry tolerance, so two minima that differ by rounding alone count as a tie.
bool SameValue(double a, double b) {
    return ZrMath::Compare(a, b, COMPARE_EQUAL, ZrGeoLib::g_tol);
}

// The four parameters have the same type and the warning pair comes first; swapped arguments would
// compile and show the wrong text.
KindMessageTexts Texts(const QString& warningLead, const QString& warningTail, const QString& errorLead,
                       const QString& errorTail) {
    KindMessageTexts texts;
    texts.warningLead = warningLead;
    texts.warningTail = warningTail;
    texts.errorLead = errorLead;
    texts.errorTail = errorTail;
    return texts;
}

}  // namespace

ZrAuditMinLineSpace::ZrAuditMinLineSpace(ZrAuditContext* context)
    : ZrAuditItem(context), analyser(MinLineSpace::Create()) {}

ZrAuditMinLineSpace::~ZrAuditMinLineSpace() {
    MinLineSpace::Release(analyser);
}

void ZrAuditMinLineSpace::Interrupt() {
    if (analyser) analyser->interrupt();
}

int ZrAuditMinLineSpace::GetScore() {
    return score;
}

void ZrAuditMinLineSpace::ReadLimits() {
    const GradeLimits limits = ReadGradeLimits(QString(), true);
    genLimit = limits.gen;
    upLimit = limits.up;
    lowLimit = limits.low;
}

void ZrAuditMinLineSpace::Run() {
    if (!context) return;
    context->kinds[GetName()] =
        QStringList{Translate("SegToSeg"), Translate("PadToSeg"), Translate("PadToPad")};
    // Has to come before the analyser is set up, because the search limit is the "gen" value read
    // here.
    ReadLimits();

    analyser->pStep = context->step;
    analyser->dLimit = genLimit;
    // The step preparation has already marked the dead copper.
    analyser->bDeadCopper = false;
    analyser->AnalyseMinLineSpace();
    // An interrupted search may have incomplete lists, so nothing is graded or filed and the
    // members keep the values they had.
    if (ZrWorkspace::GetGlobalWorkspace()->getInterrupt()) return;

    GradeFindings(analyser->vecSegSeg, analyser->vecSegPad, analyser->vecPadPad);
}

// The minimum goes out in two ways. The return value is DBL_MAX for an empty list, so that the
// kind loses every comparison with a real gap; memberMinimum is written only when there is a
// finding and otherwise keeps its old value, which the log hides by checking the count.
double ZrAuditMinLineSpace::FileKind(const Findings& findings, const QString& itemName, const QString& kindName,
                                     KindGrade& grade, double& memberMinimum) {
    const GradeLimits limits{genLimit, upLimit, lowLimit};
    KindLeaves leaves(*context, itemName, kindName, findings);
    // One single-element list is reused for the whole loop, which saves an allocation per finding.
    std::vector<ZrLayerref*> layers(1);
    double minimum = DBL_MAX;
    for (const MinLineSpaceResult* finding : findings) {
        layers[0] = finding->pLayer;
        ResultShowSegSpirit* record = TransToResultSegSpirit(finding->point1, finding->point2, layers, 0.0508);
        // Does two jobs: it folds the value into the kind's grade and tells whether this record is
        // over the limit. The value graded is the one the new record carries, not the analyser's
        // distance.
        record->overLimit = gradeFinding(record->value, limits, grade);
        leaves.For(finding->pLayer).push_back(record);
        if (record->value < minimum) {
            minimum = record->value;
            memberMinimum = record->value;
        }
    }
    return minimum;
}

// Ties go to the later kind. With minima 0.10, 0.12 and 0.10 the reported value is 0.10 and the
// result is 2, although track to track is just as small; with 0.10, 0.12 and 0.20 the result is
// -1.
int ZrAuditMinLineSpace::ReportedKind(double segSeg, double padSeg, double padPad, double& reported) {
    reported = padSeg > segSeg ? segSeg : padSeg;
    if (padPad <= reported) reported = padPad;
    if (SameValue(reported, padPad)) return 2;
    if (SameValue(reported, padSeg)) return 1;
    return -1;
}

void ZrAuditMinLineSpace::GradeFindings(const Findings& segToSeg, const Findings& padToSeg,
                                        const Findings& padToPad) {
    const QString name = GetName();
    const QStringList kindNames{Translate("SegToSeg"), Translate("PadToSeg"), Translate("PadToPad")};
    state = 1;
    std::vector<KindGrade> grades(3);
    segSegCount = static_cast<int>(segToSeg.size());
    const double segSeg = FileKind(segToSeg, name, kindNames[0], grades[0], segSegMin);
    padSegCount = static_cast<int>(padToSeg.size());
    const double padSeg = FileKind(padToSeg, name, kindNames[1], grades[1], padSegMin);
    padPadCount = static_cast<int>(padToPad.size());
    const double padPad = FileKind(padToPad, name, kindNames[2], grades[2], padPadMin);
    state = worstState(grades);

    double reported = 0.0;
    const int kind = ReportedKind(segSeg, padSeg, padPad, reported);
    if (kind >= 0) worstKind = kind;
    // The summary gets one combined grade, made of the worst state of the three kinds and the
    // overall minimum, rather than the three separate grades.
    KindGrade overall;
    overall.state = state;
    overall.minimum = reported;
    const AuditSummary summary = summarizeMinimum(state, {overall}, genLimit);
    // Worked out before applySummary and stored again after it, so that the kind chosen here
    // stands whatever the helper writes. A summary with a compare text names no particular kind
    // and uses 0.
    const int reportedKind = summary.compareText.isEmpty() ? worstKind : 0;
    applySummary(*this, summary);
    worstKind = reportedKind;
    // The points follow the worst state alone: 3 for an error, 1 for a warning, however many kinds
    // or gaps are affected.
    score = state == 3 ? 3 : state == 2 ? 1 : 0;

    // In the same kind order as grades and the values passed below, since kindMessages receives
    // them as parallel lists.
    const std::vector<KindMessageTexts> texts{
        Texts(Translate("Your min track to track space is yellow"), Translate(", min track to track space yellow"),
              Translate("Your min track to track space is red"), Translate(", min track to track space red")),
        Texts(Translate("Your min pad to track is yellow"), Translate(", min pad to track yellow"),
              Translate("Your min pad to track is red"), Translate(", min pad to track red")),
        Texts(Translate("Your min pad to pad is yellow"), Translate(", min pad to pad yellow"),
              Translate("Your min pad to pad is red"), Translate(", min pad to pad red")),
    };
    messages = kindMessages(grades, {mmToMil(segSeg), mmToMil(padSeg), mmToMil(padPad)}, texts);
}

void ZrAuditMinLineSpace::WriteLogValues(FILE* file) {
    const std::vector<MinLineSpaceResult*>& all = analyser->vecResult;
    std::vector<std::string> cells;
    cells.push_back(all.empty() ? std::string("100") : auditlog::Fixed3(mmToMil(all.front()->dDistance)));
    // Every kind writes both its cells, so that the cells stay under their
    // headers: a kind without findings has no smallest distance (empty).
    const auto kindCells = [&cells](int count, double minimum) {
        cells.push_back(auditlog::Int(count));
        cells.push_back(count > 0 ? auditlog::Fixed3(minimum) : std::string());
    };
    kindCells(segSegCount, segSegMin);
    kindCells(padSegCount, padSegMin);
    kindCells(padPadCount, padPadMin);
    cells.push_back(auditlog::TimeCell(startTick, endTick));
    auditlog::WriteLines(file,
                         {"最小线宽", "线到线数量", "线到线最小距离", "盘到线数量", "盘到线最小距离", "盘到盘数量",
                          "盘到盘最小距离", "time"},
                         filePath.toStdString(), cells);
}
