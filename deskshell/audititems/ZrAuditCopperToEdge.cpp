/*
 * Measures how close copper, SMD pads and holes lie to the board edge and turns the findings into
 * one state, score and set of messages. Run reads the limits, drives three analysers and passes
 * their lists to GradeFindings, which files each kind and takes the worst state. The copper
 * analyser's list outlives the run because the log reads it, while the hole analyser is gone by
 * then and its figures are kept in members. The log therefore has to be written after the run.
 */
#include "deskshell/audititems/ZrAuditCopperToEdge.h"

#include <algorithm>
#include <cfloat>

#include "auditcore/copper/AnalyzeSMDDistanceEdge.h"
#include "auditcore/copper/CopperDistanceEdge.h"
#include "auditcore/drillmask/HoleDistanceEdge.h"
#include "auditcore/framework/ResultBase.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditLog.h"

namespace {

// The layers of a finding, the null ones left out.
std::vector<ZrLayerref*> FindingLayers(ZrLayerref* first, ZrLayerref* second) {
    std::vector<ZrLayerref*> layers;
    if (first) layers.push_back(first);
    if (second) layers.push_back(second);
    return layers;
}

// Two decimals, so 0.254 mm reads "10.00".
QString MilText(double mm) {
    return QString::number(mmToMil(mm), 'f', 2);
}

}  // namespace

// Both analysers come from their Create functions and go back through Release in the destructor,
// not through delete.
ZrAuditCopperToEdge::ZrAuditCopperToEdge(ZrAuditContext* context)
    : ZrAuditItem(context),
      copperAnalyser(CopperDistanceEdge::Create()),
      smdAnalyser(AnalyzeSMDDistanceEdge::Create()) {}

ZrAuditCopperToEdge::~ZrAuditCopperToEdge() {
    if (copperAnalyser) copperAnalyser->Release();
    if (smdAnalyser) smdAnalyser->Release();
}

int ZrAuditCopperToEdge::GetScore() {
    return score;
}

QStringList ZrAuditCopperToEdge::KindNames() const {
    return {Translate("Track/Pad/Copper to Edge Gap"), Translate("SMD to Edge Gap"), Translate("hole to Edge Gap")};
}

void ZrAuditCopperToEdge::ReadLimits() {
    const double factor = context ? context->copperFactor : 0.0;
    // The adjusted value is the copper search distance and also the general limit when copper and
    // holes are graded, so the raise for heavier copper reaches the hole grading too.
    genLimit = copperAdjusted(ReadLimit(QStringLiteral("gen")), factor);
    upLimit = ReadLimit(QStringLiteral("up"));
    lowLimit = ReadLimit(QStringLiteral("low"));
    holeLimit = ReadLimit(QStringLiteral("hole_to_page_low"));
    smdYellowLimit = ReadLimit(QStringLiteral("SMDToEdge_yellow_up"));
    smdRedLimit = ReadLimit(QStringLiteral("SMDToEdge_red_up"));
}

ZrLayerref* ZrAuditCopperToEdge::StepOutlineLayer(ZrStep* step) {
    Attribute* table = step ? step->GetObjectAttribute() : nullptr;
    _variant_t value;
    if (!table || !table->GetValue("ptr_Step_profileGko", value)) return nullptr;
    // Only a layer still in the step is followed, so a stale pointer is never
    // dereferenced.
    ZrLayerref* stored = value.GetPointerAs<ZrLayerref>();
    // The stored pointer is compared by address alone, and the type test reads the step's own
    // entry. When nothing matches, the caller gets null and the copper analyser runs with a null
    // outline layer.
    for (ZrLayerref* ref : step->GetAllLayerref())
        if (ref == stored && ref->GetLayer() && ref->GetLayer()->GetLayerType() == LAYER_ROUT) return ref;
    return nullptr;
}

void ZrAuditCopperToEdge::Run() {
    // Cleared before the context test, so a run that ends there does not keep the hole figures of
    // an earlier one.
    holeCount = 0;
    holeMin = 0.0;
    holeState = 0;
    if (!context) return;
    // These names are also the keys the records are filed under. GradeFindings builds the same
    // list again, so the order copper, SMD, hole has to stay the same in both places.
    context->kinds[GetName()] = KindNames();
    ReadLimits();

    // Both kept analysers append to what an earlier run left.
    copperAnalyser->ClearResult();
    copperAnalyser->pStep = context->step;
    copperAnalyser->dLimit = genLimit;
    copperAnalyser->pOutlineLayer = StepOutlineLayer(context->step);
    copperAnalyser->StartAnalyze();

    // SMD findings are held by value, so emptying the vector is enough here, while the copper
    // findings are pointers and go through ClearResult.
    smdAnalyser->vecResult.clear();
    smdAnalyser->pStep = context->step;
    smdAnalyser->dLimit = smdYellowLimit;
    smdAnalyser->StartCheck();

    HoleDistanceEdge* holes = HoleDistanceEdge::Create();
    holes->step = context->step;
    holes->limit = holeLimit;
    holes->StartAnalyze();

    // The hole findings and their outline layer are read from the analyser during this call, so it
    // may be released only afterwards.
    GradeFindings(copperAnalyser->vecResult, smdAnalyser->vecResult, holes->results, holes->outlineLayer);
    HoleDistanceEdge::Release(holes);
}

KindGrade ZrAuditCopperToEdge::FileCopper(const CopperFindings& copper, const QString& itemName,
                                          const QString& kindName) {
    const GradeLimits limits{genLimit, upLimit, lowLimit};
    KindGrade grade;
    // The finding has only the copper's layer.
    for (const CopperToBoardResult* f : copper)
        if (f) fileSegmentFinding(*context, itemName, kindName, {f->pLayer}, f->ptCopper, f->ptEdge, limits, grade);
    return grade;
}

// The state comes from the measured distance, the minimum from the value of the filed record. With
// a red limit of 0.2 and a yellow limit of 0.25, a pad at 0.15 sets state 3 and a later pad at
// 0.22 leaves it at 3 through std::max. A distance equal to a limit does not trip that limit.
KindGrade ZrAuditCopperToEdge::FileSmd(const SmdFindings& smd, const QString& itemName, const QString& kindName) {
    KindGrade grade;
    double minimum = DBL_MAX;
    // Set for an empty list too. A count of 0 tells the log that smdMin holds nothing from this
    // run, as smdMin is not reset here.
    smdCount = static_cast<int>(smd.size());
    for (const SmdEdgeResult& f : smd) {
        std::vector<ZrLayerref*> layers = FindingLayers(f.pPadLayer, f.pEdgeLayer);
        ResultBase* record = TransToResultSegSpirit(f.ptPad, f.ptEdge, layers, 0.0508);
        fileResult(*context, itemName, f.pPadLayer, kindName, record);
        // Graded by the measured distance, red before yellow; never passed.
        if (smdRedLimit > f.dDistance)
            grade.state = 3;
        else if (smdYellowLimit > f.dDistance)
            grade.state = std::max(grade.state, 2);
        // The small margin keeps rounding noise from replacing an equal minimum. The first record
        // passes because the search starts at the largest double.
        if (record->value < minimum - 1e-8) {
            minimum = record->value;
            smdMin = record->value;
        }
    }
    // Without a finding the grade keeps its default minimum instead of taking over the start value
    // of the search.
    if (minimum != DBL_MAX) grade.minimum = minimum;
    return grade;
}

KindGrade ZrAuditCopperToEdge::FileHoles(const CopperFindings& holes, ZrLayerref* outline, const QString& itemName,
                                         const QString& kindName) {
    // Holes are graded with the copper limits; the hole limit only bounds the
    // search.
    const GradeLimits limits{genLimit, upLimit, lowLimit};
    KindGrade grade;
    for (const CopperToBoardResult* f : holes)
        if (f)
            fileSegmentFinding(*context, itemName, kindName, FindingLayers(f->pLayer, outline), f->ptCopper, f->ptEdge,
                               limits, grade);
    holeState = grade.state;
    // The size includes null entries, which the loop above skips, so the count can be higher than
    // the number of findings graded.
    holeCount = static_cast<int>(holes.size());
    // The largest double marks "no finding" and is what WriteLogValues tests for. Any other marker
    // would be printed as a distance.
    holeMin = grade.hasFinding() ? grade.minimum : DBL_MAX;
    return grade;
}

void ZrAuditCopperToEdge::GradeFindings(const CopperFindings& copper, const SmdFindings& smd,
                                        const CopperFindings& holes, ZrLayerref* holeOutline) {
    resetSummary(*this);
    const QString name = GetName();
    const QStringList kindNames = KindNames();
    state = 1;
    isLength = false;
    // A braced list is evaluated from left to right, so records are filed in kind order. The
    // position of each grade also selects its row of texts in Messages.
    std::vector<KindGrade> grades{FileCopper(copper, name, kindNames[0]), FileSmd(smd, name, kindNames[1]),
                                  FileHoles(holes, holeOutline, name, kindNames[2])};
    state = worstState(grades);
    // Scored once from the worst state, not summed over the kinds: states 3, 2 and 1 give 3
    // points, and three kinds in state 3 give 3 as well.
    score = state == 3 ? 3 : state == 2 ? 1 : 0;
    // A verdict rather than a number; the result number keeps its -1.
    const QString verdict = state == 1 ? Translate("Normal") : Translate("To Edge Abnormal");
    resultValue = verdict;
    compareText = verdict;
    messages = Messages(grades);
}

QStringList ZrAuditCopperToEdge::Messages(const std::vector<KindGrade>& grades) const {
    // The SMD texts name the limit the pad failed: the yellow one for a
    // warning, the red one for an error.
    const QString space = Translate(" space < ");
    const QString mil = QStringLiteral("mil");
    // One row per kind in the order of the grades, because kindMessages receives grades, values
    // and texts as parallel lists.
    const std::vector<KindMessageTexts> texts{
        {Translate("Your copper to edge is yellow"), Translate(", copper to edge yellow"),
         Translate("Your copper to edge is red"), Translate(", copper to edge red"), mil},
        {Translate("Your SMD to edge is yellow"),
         space + MilText(smdYellowLimit) + mil + Translate(", SMD to edge yellow"), Translate("Your SMD to edge is red"),
         space + MilText(smdRedLimit) + mil + Translate(", SMD to edge red"), mil},
        {Translate("Your hole to edge is yellow"), Translate(", copper to edge yellow"),
         Translate("Your hole to edge is red"), Translate(", copper to edge red"), mil},
    };
    std::vector<double> values;
    // The grades hold millimetres and the texts carry the unit "mil", so the minima are converted
    // first.
    for (const KindGrade& grade : grades) values.push_back(mmToMil(grade.minimum));
    return kindMessages(grades, values, texts);
}

void ZrAuditCopperToEdge::WriteLogValues(FILE* file) {
    const CopperFindings& copper = copperAnalyser->vecResult;
    // Takes the first finding in the list, which need not be the closest one. A null first entry
    // counts as no finding.
    const std::string first =
        copper.empty() || !copper.front() ? std::string("100") : auditlog::Fixed3(mmToMil(copper.front()->dDistance));
    // Without a hole finding the member keeps the largest double, the start
    // of the search for the smallest distance; the cell then shows the log's
    // "none" value 100, as the copper cell does.
    const std::string holeMinimum = holeMin == DBL_MAX ? std::string("100") : auditlog::Fixed3(holeMin);
    // Likewise the SMD minimum, which keeps its start value 0 without a
    // finding: a 0 distance would read as a pad on the edge.
    const std::string smdMinimum = smdCount == 0 ? std::string("100") : auditlog::Fixed3(smdMin);
    // Titles and cells are matched by position, so a new column needs an entry at the same place
    // in both lists.
    auditlog::WriteLines(file,
                         {"铜到板边", "hole edge distance analyze count", "hole edge min dis", "smd到板边距离数量",
                          "smd到板边距离", "time"},
                         filePath.toStdString(),
                         {first, auditlog::Int(holeCount), holeMinimum, auditlog::Int(smdCount),
                          smdMinimum, auditlog::TimeCell(startTick, endTick)});
}
