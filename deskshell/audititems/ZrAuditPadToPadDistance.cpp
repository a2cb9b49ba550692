/*
 * Grades pad-to-pad gaps in four kinds, each with its own set of limits, and files every pair as a
 * segment finding. Run gives the analyser the four "gen" limits as search distances and passes its
 * four lists to GradePairs, which files them, derives the state and score and lets Summarize and
 * Messages produce the texts. Names, grades and messages are matched by index in the order same
 * net, different net, same component, different component. The log uses another order and reads
 * the analyser's lists directly.
 */
#include "deskshell/audititems/ZrAuditPadToPadDistance.h"

#include <algorithm>
#include <cfloat>

#include "auditcore/workspace/ZrWorkspace.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditLog.h"

namespace {

// DBL_MAX stands for a kind without findings, so that std::min passes over it.
double KindMinimum(const KindGrade& grade) {
    return grade.hasFinding() ? grade.minimum : DBL_MAX;
}

// Two decimals in mil: 0.2032 mm gives "8.00".
QString MilText(double mm) {
    return QString::number(mmToMil(mm), 'f', 2);
}

}  // namespace

ZrAuditPadToPadDistance::ZrAuditPadToPadDistance(ZrAuditContext* context) : ZrAuditItem(context) {}

ZrAuditPadToPadDistance::~ZrAuditPadToPadDistance() = default;

int ZrAuditPadToPadDistance::GetScore() {
    return score;
}

// The position is the kind index used in GradePairs, and the names are the keys the findings are
// filed under, so both the order and the texts matter.
QStringList ZrAuditPadToPadDistance::KindNames() const {
    return {Translate("SMD Pad To Pad Same Net"), Translate("Pad to Pad Different Net"), Translate("Same Smd"),
            Translate("Different Smd")};
}

// The prefix selects the limits of one kind. This must run before the analyser is set up, which
// takes its search distances from the "gen" values.
void ZrAuditPadToPadDistance::ReadLimits() {
    diffNet = ReadGradeLimits(QStringLiteral("diffNet_"), true);
    sameNet = ReadGradeLimits(QStringLiteral("sameNet_"), true);
    sameComponent = ReadGradeLimits(QStringLiteral("sameComponent_"), true);
    diffComponent = ReadGradeLimits(QStringLiteral("diffComponent_"), true);
}

void ZrAuditPadToPadDistance::Run() {
    if (!context) return;
    context->kinds[GetName()] = KindNames();
    ReadLimits();

    analyser.pStep = context->step;
    analyser.dDiffNetLimit = diffNet.gen;
    analyser.dSameNetLimit = sameNet.gen;
    analyser.dSameCompLimit = sameComponent.gen;
    analyser.dDiffCompLimit = diffComponent.gen;
    hasNetlist = analyser.StartAnalyze();

    // The two Ipc lists are what the component kinds are graded from. The four parameters have the
    // same type, so the compiler would not notice a swapped order.
    GradePairs(analyser.vecSameBoardNet, analyser.vecDiffBoardNet, analyser.vecSameIpcNet, analyser.vecDiffIpcNet);
}

void ZrAuditPadToPadDistance::FileKind(const Pairs& pairs, const QString& itemName, const QString& kindName,
                                       const GradeLimits& limits, KindGrade& grade) {
    // Null entries are skipped here, whereas the log's counts are plain list sizes and include
    // them.
    for (const PadSpaceResult* pair : pairs)
        if (pair) fileSegmentFinding(*context, itemName, kindName, {pair->pLayer}, pair->point, pair->point2, limits, grade);
}

void ZrAuditPadToPadDistance::GradePairs(const Pairs& sameNetPairs, const Pairs& diffNetPairs,
                                         const Pairs& sameComponentPairs, const Pairs& diffComponentPairs) {
    // Placed ahead of the interrupt exit, so that a stopped run does not go on showing the
    // previous summary.
    resetSummary(*this);
    const QString name = GetName();
    const QStringList kindNames = KindNames();
    state = 1;
    std::vector<KindGrade> grades(4);
    FileKind(sameNetPairs, name, kindNames[0], sameNet, grades[0]);
    FileKind(diffNetPairs, name, kindNames[1], diffNet, grades[1]);
    // Checked between the net kinds and the component kinds. The net findings are already filed by
    // now and remain in the context.
    if (ZrWorkspace::GetGlobalWorkspace()->getInterrupt()) {
        // Stopped half way: the run must not look normal.
        state = 0;
        score = 0;
        return;
    }
    FileKind(sameComponentPairs, name, kindNames[2], sameComponent, grades[2]);
    FileKind(diffComponentPairs, name, kindNames[3], diffComponent, grades[3]);
    state = worstState(grades);

    const double netMin = std::min(KindMinimum(grades[0]), KindMinimum(grades[1]));
    const double componentMin = std::min(KindMinimum(grades[2]), KindMinimum(grades[3]));
    Summarize(std::min(netMin, componentMin));
    // Only the worst state counts: 5 points for an error and 2 for a warning, whatever the number
    // of pairs.
    score = state == 3 ? 5 : state == 2 ? 2 : 0;
    messages = Messages(grades);
    // Without a netlist the component kinds are simply empty; the state
    // stays the one the pad gaps give.
}

// Chooses between "wider than the limit" and an exact figure. With a largest "gen" of 0.2032 mm,
// state 1 and a minimum of 0.25 mm or DBL_MAX, the text is ">8mil" and the number 0.2032; a
// minimum of 0.1524 mm gives "6.00mil".
void ZrAuditPadToPadDistance::Summarize(double minimum) {
    // The largest of the four is used because one ">" statement has to hold for all kinds at once.
    // A gap above its own limit but below this one is therefore shown as a figure.
    const double largestGen = std::max({diffNet.gen, sameNet.gen, sameComponent.gen, diffComponent.gen});
    isLength = false;
    if (state == 1 && largestGen < minimum) {
        resultValue = QStringLiteral(">") + QString::number(mmToMil(largestGen), 'g', 6) + QStringLiteral("mil");
        compareText = QStringLiteral(">");
        resultNumber = static_cast<float>(largestGen);
        return;
    }
    resultValue = MilText(minimum) + QStringLiteral("mil");
    resultNumber = static_cast<float>(minimum);
}

QStringList ZrAuditPadToPadDistance::Messages(const std::vector<KindGrade>& grades) const {
    const QString errorLead = Translate(
        "The minimum control ability of \"SMD Pad to SMD Pad Spacing\" in most factories is 3~6 mil, in production "
        "less than 6 mil will cause higher difficulty and lower efficiency; yours is");
    // The error text closes the value with "mil,".
    const QString errorTail =
        QStringLiteral(",") + Translate("we recommend \"Min.SMD Pad to SMD Pad Spacing\" to be >= 8 mil.");
    const QString warningLead = Translate("Your \"Min.SMD Pad to SMD Pad Spacing\" is ");
    const QString sameNetTail = Translate(
        "which will cause lower efficiency and higher defect rate in production, and also the rist of short circuit "
        "during soldering, we recommend \"Min. SMD Pad to SMD Pad Spacing\" to be>=8 mil");
    // Differs from the same-net text only by the space before ">=". The source text is what gets
    // translated, so the two are separate entries and merging them would need the translations
    // changed too.
    const QString otherTail = Translate(
        "which will cause lower efficiency and higher defect rate in production, and also the rist of short circuit "
        "during soldering, we recommend \"Min. SMD Pad to SMD Pad Spacing\" to be >=8 mil");
    std::vector<KindMessageTexts> texts;
    for (std::size_t kind = 0; kind < grades.size(); ++kind)
        texts.push_back({warningLead, kind == 0 ? sameNetTail : otherTail, errorLead, errorTail,
                         QStringLiteral("mil")});
    std::vector<double> values;
    // Converted to mil here to agree with the unit text passed along with each kind.
    for (const KindGrade& grade : grades) values.push_back(mmToMil(KindMinimum(grade)));
    return kindMessages(grades, values, texts);
}

void ZrAuditPadToPadDistance::WriteLogValues(FILE* file) {
    // Component lists first, then the net lists, which is the reverse of the grading order. The
    // header below follows this order.
    const Pairs* lists[] = {&analyser.vecSameIpcNet, &analyser.vecDiffIpcNet, &analyser.vecSameBoardNet,
                            &analyser.vecDiffBoardNet};
    std::vector<std::string> cells;
    for (const Pairs* list : lists)
        cells.push_back(list->empty() || !list->front() ? std::string("100")
                                                        : auditlog::Fixed3(mmToMil(list->front()->dDistance)));
    // The counts form a second block after the four distances instead of alternating with them, so
    // a new list adds one cell to each block and one header to each.
    for (const Pairs* list : lists) cells.push_back(auditlog::Int(static_cast<int>(list->size())));
    cells.push_back(auditlog::TimeCell(startTick, endTick));
    // The header names every value cell.
    auditlog::WriteLines(file,
                         {"相同smd最小距离", "不同smd最小距离", "同网络盘到盘最小距离", "不同网络盘到盘最小距离",
                          "相同smd数量", "不同smd数量", "同网络盘到盘数量", "不同网络盘到盘数量", "time"},
                         filePath.toStdString(), cells);
}
