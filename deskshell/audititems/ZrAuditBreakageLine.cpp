/*
 * Runs five copper checks on one step and folds their findings into one state, score and summary.
 * Each check returns groups of entities; the matching Grade method files a record for each group
 * that is not empty, raises the state of its kind, adds points and appends one message.
 * BeginGrading has to come first because the Grade methods build on the shared states and total,
 * and FinishGrading last because it reads them. An interrupt noticed after one of the first four
 * checks ends the run early.
 */
#include "deskshell/audititems/ZrAuditBreakageLine.h"

#include <algorithm>

#include "auditcore/copper/BreakageLine.h"
#include "auditcore/copper/ZrWiringAngleCheck.h"
#include "auditcore/framework/ResultBase.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrSymbol.h"
#include "deskshell/audititems/AuditGrading.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditLog.h"

namespace {

// The groups of a check's result map in map order.
template <typename Map>
ZrAuditBreakageLine::Groups GroupsOf(const Map& map) {
    // The groups are copied out of the map, so they stay usable after the check that owns the map
    // is gone.
    ZrAuditBreakageLine::Groups groups;
    groups.reserve(map.size());
    for (const auto& entry : map) groups.push_back(entry.second);
    return groups;
}

bool Interrupted() {
    return ZrWorkspace::GetGlobalWorkspace()->getInterrupt();
}

// The width of the symbol's bounding box, used as the value of a record; 0 for an entity without a
// symbol.
double SymbolWidth(ZrEntity* entity) {
    ZrSymbol* symbol = entity->GetSymbol();
    return symbol ? symbol->GetBoundBox().Width() : 0.0;
}

}  // namespace

ZrAuditBreakageLine::ZrAuditBreakageLine(ZrAuditContext* context)
    : ZrAuditItem(context), breakage(new BreakageLine()) {}

ZrAuditBreakageLine::~ZrAuditBreakageLine() {
    delete breakage;
}

void ZrAuditBreakageLine::Interrupt() {
    // Run tests this workspace flag each time one of its first four checks returns. The calls
    // below tell the checks themselves, so that one already at work can stop sooner.
    ZrWorkspace::setInterrupt(true);
    breakage->interrupt();
    innerCheck.interrupt();
    padCheck.interrupt();
    viaCheck.interrupt();
}

int ZrAuditBreakageLine::GetScore() {
    return score;
}

// Names are picked with the Kind value as index, so their order has to follow the enum, as must
// any new entry.
QStringList ZrAuditBreakageLine::KindNames() const {
    return QStringList{Translate("breakage Line"), Translate("Isolated copper"), Translate("unvalid via"),
                       Translate("SMD disconnect Line"), Translate("Acute Angle")};
}

ZrAuditBreakageLine::Groups ZrAuditBreakageLine::RunCheck(Kind kind) {
    ZrStep* step = context->step;
    switch (kind) {
    case BrokenTrack:
        breakage->pStep = step;
        // The step preparation has already marked the dead copper.
        breakage->bDeadCopper = false;
        breakage->StartAnalyze();
        return GroupsOf(breakage->results);
    case IsolatedCopper:
        innerCheck.setStep(step);
        innerCheck.startCheck();
        return GroupsOf(innerCheck.mapResult);
    case InvalidVia:
        viaCheck.setStep(step);
        viaCheck.startCheck();
        return GroupsOf(viaCheck.mapResult);
    case IsolatedPad:
        padCheck.setStep(step);
        padCheck.startCheck();  // false without a netlist: no findings then
        return GroupsOf(padCheck.getResult());
    case AcuteAngle:
    default: {
        // This check lives only for the call; its groups are copied into the return value before
        // it is destroyed.
        ZrWiringAngleCheck angles;
        angles.setStep(step);
        angles.startCheck();
        return GroupsOf(angles.mapResult);
    }
    }
}

void ZrAuditBreakageLine::Run() {
    if (!context) return;
    context->kinds[GetName()].append(KindNames());

    const Groups broken = RunCheck(BrokenTrack);
    // Grading has not begun yet, so an interrupt here leaves the state and score as they were and
    // files nothing. Later interrupts need StopInterrupted to clear what grading has set.
    if (Interrupted()) return;
    BeginGrading();
    GradeBrokenTracks(broken);

    // The next three checks each stop the run when it was interrupted.
    using Step = void (ZrAuditBreakageLine::*)(const Groups&);
    // The order of the rows is also the order in which records are filed and messages appended.
    const struct {
        Kind kind;
        Step grade;
    } checks[] = {{IsolatedCopper, &ZrAuditBreakageLine::GradeIsolatedCopper},
                  {InvalidVia, &ZrAuditBreakageLine::GradeInvalidVias},
                  {IsolatedPad, &ZrAuditBreakageLine::GradeIsolatedPads}};
    for (const auto& check : checks) {
        const Groups groups = RunCheck(check.kind);
        if (Interrupted()) {
            StopInterrupted();
            return;
        }
        (this->*check.grade)(groups);
    }
    // The last check is graded with whatever it returned, without another look at the interrupt
    // flag.
    GradeAcuteAngles(RunCheck(AcuteAngle));
    FinishGrading();
}

void ZrAuditBreakageLine::BeginGrading() {
    state = 1;
    // 1 means no finding. The Grade methods only raise these values, and later tests against 1 ask
    // whether the kind found anything.
    for (int& kindState : m_kindStates) kindState = 1;
    m_total = 0;
}

// Points go by the number of groups, not by their size: 1 to 9 groups give 3, exactly 10 give 4,
// and 11 or more give 10.
int ZrAuditBreakageLine::GroupPoints(std::size_t groups) {
    if (groups == 0) return 0;
    if (groups < 10) return 3;
    return groups == 10 ? 4 : 10;
}

void ZrAuditBreakageLine::FileEntities(Kind kind, const Group& group, double value) {
    // The group must not be empty. The layer of its first entity stands for the whole group, both
    // in the record and in the filing.
    ZrLayerref* layer = group.front()->GetOwnerLayer();
    std::vector<ZrLayerref*> layers{layer};
    ResultBase* record = TransToResultShowEntities(layers, group);
    if (record) record->value = value;
    fileResult(*context, GetName(), layer, KindNames()[kind], record);
}

void ZrAuditBreakageLine::AppendMessage(Kind kind, const QString& problem) {
    // Reads the state of the kind, so it has to be called after the groups of that kind are
    // graded. A kind without findings still adds "Normal", which keeps one message per kind.
    messages.append(m_kindStates[kind] == 1 ? Translate("Normal") : problem);
}

void ZrAuditBreakageLine::GradeBrokenTracks(const Groups& groups) {
    for (const Group& group : groups) {
        if (group.empty()) continue;
        m_kindStates[BrokenTrack] = 3;
        // The total counts single entities while the points count groups: three groups of two
        // tracks add 6 to the total and 3 to the score.
        m_total += static_cast<int>(group.size());
        FileEntities(BrokenTrack, group, SymbolWidth(group.front()));
    }
    // Many broken-track groups take the score to 10 whatever came before.
    if (groups.size() > 10)
        score = 10;
    else
        score += GroupPoints(groups.size());
    isLength = false;
    AppendMessage(BrokenTrack, Translate("Your design has breakage line, please check"));
}

void ZrAuditBreakageLine::GradeIsolatedCopper(const Groups& groups) {
    int count = 0;
    for (const Group& group : groups) {
        if (group.empty()) continue;
        ++count;
        // A group counts once whatever its size, because only its first entity is shown.
        ++m_total;
        m_kindStates[IsolatedCopper] = 3;
        ZrEntity* first = group.front();
        std::vector<ZrLayerref*> layers{first->GetOwnerLayer()};
        // A box record: its value is the shorter side of the entity's box.
        fileResult(*context, GetName(), layers[0], KindNames()[IsolatedCopper],
                   TransToResultBoxSpirit(first->GetBoundBox(), layers, 0.0508));
    }
    isolatedCopperCount = count;
    // A flat 3 points, however many groups were found.
    if (m_kindStates[IsolatedCopper] != 1) score += 3;
    AppendMessage(IsolatedCopper,
                  Translate("There is \"isolated copper\" in your design, which may affect electrical performance. "
                            "It is recommended to troubleshoot."));
}

void ZrAuditBreakageLine::GradeInvalidVias(const Groups& groups) {
    int count = 0;
    for (const Group& group : groups) {
        if (group.empty()) continue;
        // Vias are counted singly: a group of four adds 4 to both the count and the total.
        count += static_cast<int>(group.size());
        m_total += static_cast<int>(group.size());
        m_kindStates[InvalidVia] = 3;
        FileEntities(InvalidVia, group, 0.0);
    }
    invalidViaCount = count;
    if (m_kindStates[InvalidVia] != 1) score += 3;
    AppendMessage(InvalidVia,
                  Translate("There is an invalid via in your design: its copper joins fewer than two layers. It is "
                            "recommended to remove it or connect it."));
}

void ZrAuditBreakageLine::GradeIsolatedPads(const Groups& groups) {
    int count = 0;
    for (const Group& group : groups) {
        if (group.empty()) continue;
        // The pad count goes by groups and the total by pads: two groups of three pads give a
        // count of 2 and add 6 to the total.
        ++count;
        m_total += static_cast<int>(group.size());
        m_kindStates[IsolatedPad] = 3;
        FileEntities(IsolatedPad, group, 0.0);
    }
    score += GroupPoints(groups.size());
    isolatedPadCount = count;
    AppendMessage(IsolatedPad, Translate("There is an isolated pad in your file and there is a risk of open circuit"));
}

void ZrAuditBreakageLine::GradeAcuteAngles(const Groups& groups) {
    for (const Group& group : groups) {
        if (group.empty()) continue;
        ++acuteAngleCount;
        ++m_total;
        FileEntities(AcuteAngle, group, SymbolWidth(group.front()));
        // Acute angles reach state 2 at most, so on their own they never bring the item to state
        // 3.
        if (m_kindStates[AcuteAngle] == 1) m_kindStates[AcuteAngle] = 2;
    }
    if (m_kindStates[AcuteAngle] != 1) score += 3;
    AppendMessage(AcuteAngle,
                  Translate("There is an acute angle connection mode in your design,which will affect the signal "
                            "integrity of the \t\t\t\t\t\t\tproduct.it is recommended to adjust the acute angle "
                            "posintion to arc or obtuse angle connection mode"));
}

void ZrAuditBreakageLine::FinishGrading() {
    state = 1;
    // The worst kind decides: kind states 1, 1, 3, 1 and 2 give the item state 3.
    for (int kindState : m_kindStates) state = std::max(state, kindState);
    if (state == 1) {
        resultValue = Translate("Normal");
        compareText = Translate("Normal");
        return;
    }
    // The first text holds only the isolated-pad count, the second the total over the five kinds.
    // Five broken tracks and two groups of one pad each give 2 and 7, each followed by the
    // translated "p".
    resultValue = QString::number(isolatedPadCount) + Translate("p");
    compareText = QString::number(m_total) + Translate("p");
}

void ZrAuditBreakageLine::StopInterrupted() {
    // An interrupted item is shown as not run: no state and no points. The
    // records of the kinds finished so far stay filed.
    state = 0;
    score = 0;
}

// The counts are those left by the Grade methods: groups for copper, pads and angles, single
// entities for vias.
void ZrAuditBreakageLine::WriteLogValues(FILE* file) {
    // One header cell per cell written, each naming its count.
    auditlog::WriteLines(
        file, {"breakline count", "isolated pad count", "unvalid via", "acute angle count", "time"},
        filePath.toStdString(),
        {auditlog::Int(isolatedCopperCount), auditlog::Int(isolatedPadCount), auditlog::Int(invalidViaCount),
         auditlog::Int(acuteAngleCount), auditlog::TimeCell(startTick, endTick)});
}
