// The hole analyser's header comes before any Qt header: its members named
// "slots" would otherwise meet Qt's keyword macro.
#include "auditcore/drillmask/DrillAnalyze.h"

#include "deskshell/audititems/ZrAuditHoleKinds.h"

#include <algorithm>

#include "auditcore/copper/NpthCheck.h"
#include "auditcore/copper/SingleCheck.h"
#include "auditcore/copper/ZrHoleGapChecks.h"
#include "auditcore/framework/ResultBase.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditLog.h"

namespace {

// Grades holes that need special processes in five kinds, whose enum values index the kind names,
// the grades and kindStates alike. Run reads the limits, lets the shared hole analyser and two
// further checks collect findings, and gives each list to a grading method that files records in
// the context and raises the grade of its kind. Finish then turns the five grades into the state,
// the messages and the summary. The order counts: the laser tables come from the blind tables, and
// an interrupted spacing check ends the run before Finish.
enum : int { kHalf = 0, kBlind, kBlindSpacing, kLaser, kSquare };

// The step's outline layer named by "ptr_Step_profileGko", when it is still
// a layer of the step and of the rout type; else none.
ZrLayerref* OutlineLayer(ZrStep* step) {
    if (!step) return nullptr;
    Attribute* table = step->GetObjectAttribute();
    _variant_t value;
    if (!table || !table->GetValue("ptr_Step_profileGko", value)) return nullptr;
    // The stored pointer is only compared, not followed, until it matches a layer the step still
    // lists. An attribute that outlives its layer therefore gives null here instead of a dangling
    // access.
    ZrLayerref* stored = value.GetPointerAs<ZrLayerref>();
    for (ZrLayerref* layer : step->GetAllLayerref())
        if (layer == stored && layer->GetLayer() && layer->GetLayer()->GetLayerType() == LAYER_ROUT) return layer;
    return nullptr;
}

// A record of features with the value and mark 1, filed under the first layer.
ResultBase* FileFeatures(ZrAuditContext& context, const QString& itemName, const QString& kind,
                         std::vector<ZrLayerref*> layers, const std::vector<ZrEntity*>& features, double value) {
    ResultBase* record = TransToResultShowEntities(layers, features);
    if (!record) return nullptr;
    record->value = value;
    record->mark = 1;
    // The list must not be empty, since its first layer is the one the record is filed under; both
    // callers start it with the drill layer.
    fileResult(context, itemName, layers.front(), kind, record);
    return record;
}

}  // namespace

// The square check is a member rather than a local of the grading step because WriteLogValues
// still reads its layer list after Run.
ZrAuditSpecialHole::ZrAuditSpecialHole(ZrAuditContext* context)
    : ZrAuditHoleItem(context), squareCheck(std::make_unique<SquareHoleCheck>()) {}

// Defined here because the header only forward-declares SquareHoleCheck, and unique_ptr needs the
// complete type to delete it.
ZrAuditSpecialHole::~ZrAuditSpecialHole() = default;

// Findings do not enter the score. An item that has not run yet also gives 1, because interrupted
// starts as false.
int ZrAuditSpecialHole::GetScore() {
    return interrupted ? 0 : 1;
}

// The order must match the enum, since the grading methods pick their kind name by its index.
QStringList ZrAuditSpecialHole::KindNames() const {
    return {Translate("Half Hole"), Translate("Blind/buride via"), Translate("blind drl distance"),
            Translate("Laser Hole"), Translate("Squared / Rectangle-shaped Hole")};
}

void ZrAuditSpecialHole::ReadLimits() {
    halfHoleLimit = ReadLimit(QStringLiteral("halfhole"));
    halfHoleGen = ReadLimit(QStringLiteral("halfhole_gen"));
    blindHoleLimit = ReadLimit(QStringLiteral("blindhole"));
    blindDistance = ReadGradeLimits(QStringLiteral("blind_distance_"), false);
}

void ZrAuditSpecialHole::Run() {
    if (!context || !drill) return;
    // Values of an earlier run are cleared first, so that a run cut short leaves no old spacing
    // figures or kind states behind.
    blindDistanceCount = 0;
    smallestBlindDistance = 0.0;
    interrupted = false;
    kindStates.clear();
    context->kinds[GetName()] = KindNames();
    ReadLimits();
    drill->step = context->step;
    std::vector<KindGrade> grades(5);

    if (drill->IsHalfHole())
        GradeHalfHoles(drill->halfHole.halfHoles, OutlineLayer(context->step), grades[kHalf]);
    // The laser holes are the small holes of the blind tables just made.
    const bool blind = drill->IsBlindHole();
    drill->LaserTablesOfBlindTables();
    state = 1;
    // Blind tables are graded only when the analyser reported blind holes. The laser tables are
    // graded further down in either case, where an empty list leaves the grade as it is.
    if (blind) GradeDrlTables(drill->blindTables, kBlind, grades[kBlind]);

    ZrBlindDrlDistanceCheck spacing;
    spacing.setStep(context->step);
    // The check works with the same upper limit that GradeBlindSpacing later compares the smallest
    // distance with.
    spacing.dLimit = blindDistance.up;
    spacing.startCheck();
    if (ZrWorkspace::getInterrupt()) {
        // The check's records were never handed over: they are freed here.
        for (ResultBase* record : spacing.vecResult)
            if (record) record->Release();
        // Half and blind holes filed above stay in the context, but Finish is not reached:
        // kindStates stays empty, so both Found methods answer false, and GetScore gives 0.
        interrupted = true;
        state = 0;
        return;
    }
    GradeBlindSpacing(spacing.mapResult[kBlindDrlDistanceKey], spacing.dMinDist, grades[kBlindSpacing]);
    GradeDrlTables(drill->laserTables, kLaser, grades[kLaser]);
    GradeSquareHoles(grades[kSquare]);
    Finish(grades);
}

void ZrAuditSpecialHole::GradeHalfHoles(const std::vector<HalfHoleGroup*>& groups, ZrLayerref* outline,
                                        KindGrade& grade) {
    const QString name = GetName();
    const QString kind = KindNames()[kHalf];
    for (const HalfHoleGroup* group : groups) {
        if (!group) continue;
        std::vector<ZrLayerref*> layers{group->drlLayer, group->signLayer};
        if (outline) layers.push_back(outline);
        ResultBase* record = FileFeatures(*context, name, kind, layers, group->holes, group->dia);
        // The mark on the record does not soften the grade below. With a limit of 0.5 and a
        // general value of 0.6, sizes 0.4, 0.5 and 0.7 give states 3, 2 and 2, and only 0.7 is
        // marked as over the limit.
        if (record) record->overLimit = group->dia > halfHoleGen;
        // Passing or not, a half hole needs the special process: a warning.
        grade.state = std::max(grade.state, group->dia < halfHoleLimit ? 3 : 2);
        // Finish quotes this smallest size in the error text.
        grade.minimum = std::min(grade.minimum, group->dia);
    }
}

void ZrAuditSpecialHole::GradeDrlTables(const std::vector<DrlTable*>& tables, int kind, KindGrade& grade) {
    const QString name = GetName();
    const QString kindName = KindNames()[kind];
    for (const DrlTable* table : tables) {
        if (!table) continue;
        // The test runs the other way round than for half holes: larger is worse. With a limit of
        // 0.3, a size of 0.3 warns and 0.35 is an error. The state is raised before filing, so a
        // table counts even when no record comes back for it.
        grade.state = std::max(grade.state, table->dia > blindHoleLimit ? 3 : 2);
        FileFeatures(*context, name, kindName, {table->layer}, table->holes, table->dia);
    }
}

void ZrAuditSpecialHole::GradeBlindSpacing(const std::vector<ResultBase*>& records, double smallest,
                                           KindGrade& grade) {
    const QString name = GetName();
    const QString kind = KindNames()[kBlindSpacing];
    for (ResultBase* record : records) {
        if (!record) continue;
        // The second layer of a record is the one it is filed under; a record with fewer layers is
        // filed under a null layer.
        ZrLayerref* layer = record->layers.size() > 1 ? record->layers[1] : nullptr;
        fileResult(*context, name, layer, kind, record);
    }
    // The grade rests on the smallest distance handed in, not on the records, and both limits are
    // inclusive. With up 0.2 and low 0.15, a smallest spacing of 0.15 is an error, 0.2 a warning,
    // and 0.25 leaves the state alone.
    if (blindDistance.up >= smallest) {
        grade.state = blindDistance.low >= smallest ? 3 : 2;
        resultNumber = static_cast<float>(smallest);
    }
    grade.minimum = smallest;
    blindDistanceCount = static_cast<int>(records.size());
    smallestBlindDistance = smallest;
}

void ZrAuditSpecialHole::GradeSquareHoles(KindGrade& grade) {
    squareCheck->pStep = context->step;
    squareCheck->AnalyzeSquare();
    LayerAnalyze layers;
    layers.pStep = context->step;
    if (layers.pStep) layers.StartAnalyze();
    const QString name = GetName();
    const QString kind = KindNames()[kSquare];
    for (std::size_t i = 0; i < squareCheck->vecSquareLayer.size(); ++i) {
        ZrLayerref* layer = squareCheck->vecSquareLayer[i];
        // The layer of square holes comes first; the top signal layer is added behind it when the
        // step has one.
        std::vector<ZrLayerref*> shown{layer};
        if (layers.pTopSignal) shown.push_back(layers.pTopSignal);
        ResultBase* record = TransToResultShowLayer(shown, layer);
        if (!record) continue;
        // The value is only the position in the list, which is why the record is marked as not
        // being a length.
        record->value = static_cast<double>(i);
        record->isLength = false;
        fileResult(*context, name, layer, kind, record);
        // This kind goes no higher than a warning, and only when a record was made.
        grade.state = std::max(grade.state, 2);
    }
}

QString ZrAuditSpecialHole::BlindSpacingMessage(int kindState, double spacingMm) const {
    // The spacing arrives in mm and is shown in mil with two decimals, so 0.2 mm reads 7.87. The 6
    // and 8 mil in the texts are fixed wording and do not follow the limits read.
    const QString mil = QString::number(mmToMil(spacingMm), 'f', 2);
    if (kindState == 3)
        return Translate("The minimum limit of the original factory is 6~8 mil, less than 8 mil will affect the "
                         "reliability of the product; your \"blind hole\" minimum spacing is %1mil, it is "
                         "recommended that the minimum spacing of \"blind holes\" >= 8 mil")
            .arg(mil);
    if (kindState == 2)
        return Translate("The minimum spacing of your \"blind and buried vias\" of %1 mil will affect production "
                         "efficiency and quality yield. It is recommended that the minimum spacing of \"blind and "
                         "buried vias\" is >= 8mil")
            .arg(mil);
    return QString();
}

bool ZrAuditSpecialHole::FoundHalfHoles() const {
    // The size test covers the empty list before a finished run; states above 1 are a warning or
    // an error.
    return kindStates.size() > static_cast<std::size_t>(kHalf) && kindStates[kHalf] > 1;
}

bool ZrAuditSpecialHole::FoundBlindHoles() const {
    // Only the blind kind is asked: a spacing or laser state does not count by itself.
    return kindStates.size() > static_cast<std::size_t>(kBlind) && kindStates[kBlind] > 1;
}

void ZrAuditSpecialHole::Finish(const std::vector<KindGrade>& grades) {
    state = worstState(grades);
    kindStates.clear();
    for (const KindGrade& grade : grades) kindStates.push_back(grade.state);
    // A kind below state 2 still adds an empty string, so messages keeps five entries in enum
    // order.
    const auto pick = [](int s, const QString& error, const QString& warning) {
        return s == 3 ? error : s == 2 ? warning : QString();
    };
    messages.clear();
    // The arguments are built whatever the state is; the text with the minimum is dropped unless
    // the state is 3.
    messages << pick(grades[kHalf].state,
                     composeMessage(Translate("Your half min metal hole is "), grades[kHalf].minimum,
                                    QStringLiteral("mm"), Translate(", half min metal hole red")),
                     Translate("Half min metal hole yellow"));
    messages << pick(grades[kBlind].state, Translate("Your design is blind/buride via red"),
                     Translate("Your design is blind/buride via yellow"));
    // Relies on GradeBlindSpacing having stored the smallest distance before Finish runs.
    messages << BlindSpacingMessage(grades[kBlindSpacing].state, smallestBlindDistance);
    messages << pick(grades[kLaser].state, Translate("Your design is Laser red"),
                     Translate("Your design is Laser yellow"));
    messages << pick(grades[kSquare].state, QString(), Translate("There are square holes yellow"));
    resultValue = state == 1 ? Translate("None") : Translate("Has");
    compareText = resultValue.toString();
    isLength = false;
}

void ZrAuditSpecialHole::WriteLogValues(FILE* file) {
    const bool none = !drill || drill->halfHole.halfHoles.empty() || !drill->halfHole.halfHoles.front();
    const std::string half = none ? std::string("100") : auditlog::Fixed3(drill->halfHole.halfHoles.front()->dia);
    // Headings and cells are matched by position, so a new column has to be added at the same
    // place in both lists.
    auditlog::WriteLines(file, {"半孔", "blind distance analyze count", "blind min dis", "square count", "time"},
                         filePath.toStdString(),
                         {half, auditlog::Int(blindDistanceCount), auditlog::Fixed3(smallestBlindDistance),
                          auditlog::Int(static_cast<int>(squareCheck->vecSquareLayer.size())),
                          auditlog::TimeCell(startTick, endTick)});
}
