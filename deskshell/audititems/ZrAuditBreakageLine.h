#pragma once

#include <QString>
#include <vector>

#include "auditcore/copper/ZrHolePadChecks.h"
#include "auditcore/copper/ZrInvalidVia.h"
#include "auditcore/copper/ZrSmdChecks.h"
#include "deskshell/audititems/ZrAuditItem.h"

class BreakageLine;
class ZrEntity;

// "BreakageLine": five connectivity checks of the copper gathered into one
// item. It counts findings instead of measuring them: broken tracks,
// isolated inner-layer copper, invalid vias and isolated SMD pads are
// errors, acute-angle joints warnings. Counts are reported with the unit
// "p" and the score is the sum of the kinds' points.
class ZrAuditBreakageLine : public ZrAuditItem {
    Q_OBJECT

public:
    // One finding: the entities a check groups together.
    using Group = std::vector<ZrEntity*>;
    // A check's findings in the order of its result map, empty groups kept.
    using Groups = std::vector<Group>;

    // The kinds in kind order.
    enum Kind { BrokenTrack = 0, IsolatedCopper, InvalidVia, IsolatedPad, AcuteAngle, KindCount };

    explicit ZrAuditBreakageLine(ZrAuditContext* context);
    ~ZrAuditBreakageLine() override;

    // Raises the process-wide interrupt flag, then tells the broken-track
    // analyser and the inner-layer, isolated-pad and via checks, in this
    // order. The acute-angle check has no stop of its own.
    void Interrupt() override;
    void Run() override;
    int GetScore() override;
    // The isolated-copper, isolated-pad, invalid-via and acute-angle counts
    // and the run time.
    void WriteLogValues(FILE* file) override;

    // The grading steps of Run, usable on tables of groups. BeginGrading
    // sets the state to 1; each Grade step files its kind's records, adds
    // its points and appends its message; FinishGrading sets the state and
    // the result texts. StopInterrupted ends an interrupted run.
    void BeginGrading();
    void GradeBrokenTracks(const Groups& groups);
    void GradeIsolatedCopper(const Groups& groups);
    void GradeInvalidVias(const Groups& groups);
    void GradeIsolatedPads(const Groups& groups);
    void GradeAcuteAngles(const Groups& groups);
    void FinishGrading();
    void StopInterrupted();

    BreakageLine* breakage = nullptr;
    ZrInnerCircuitCheck innerCheck;
    ZrSMDNotConnectLineCheck padCheck;
    ZrInvalidVia viaCheck;
    int isolatedCopperCount = 0;
    int invalidViaCount = 0;
    int acuteAngleCount = 0;
    int isolatedPadCount = 0;
    int score = 0;

protected:
    // Runs the check of one kind on the context's step and returns its
    // groups; the acute-angle check is made for the call and destroyed.
    virtual Groups RunCheck(Kind kind);

private:
    QStringList KindNames() const;
    // Points of a kind counted by groups: 1 to 9 groups 3, 10 groups 4,
    // more than 10 groups 10 (0 without groups).
    static int GroupPoints(std::size_t groups);
    // Files an entities record of the group under its first entity's layer.
    void FileEntities(Kind kind, const Group& group, double value);
    void AppendMessage(Kind kind, const QString& problem);

    int m_kindStates[KindCount] = {1, 1, 1, 1, 1};
    int m_total = 0;
};
