#pragma once

#include <vector>

#include "deskshell/audititems/AuditGrading.h"
#include "deskshell/audititems/ZrAuditItem.h"

class MinLineSpace;
class MinLineSpaceResult;

// "MinLineSpace": the smallest gaps between copper of different nets, in
// three kinds (track to track, pad to track, pad to pad), graded against the
// spacing rule ("gen", "up", "low", raised for heavier copper).
class ZrAuditMinLineSpace : public ZrAuditItem {
    Q_OBJECT

public:
    using Findings = std::vector<MinLineSpaceResult*>;

    explicit ZrAuditMinLineSpace(ZrAuditContext* context);
    ~ZrAuditMinLineSpace() override;

    // Forwards to the analyser, which stops only on the process-wide flag.
    void Interrupt() override;
    void Run() override;
    int GetScore() override;
    // The first distance of all findings in mil (100 without one), then per
    // kind its count and, when it has findings, its smallest distance; the
    // run time last.
    void WriteLogValues(FILE* file) override;

    // The grading and filing step of Run for the three finding lists in kind
    // order; sets the counts, minima, state, summary, score and messages.
    void GradeFindings(const Findings& segToSeg, const Findings& padToSeg, const Findings& padToPad);

    int segSegCount = 0;
    double segSegMin = 0.0;  // mm
    int padSegCount = 0;
    double padSegMin = 0.0;
    int padPadCount = 0;
    double padPadMin = 0.0;
    MinLineSpace* analyser = nullptr;
    double upLimit = 0.0;  // mm, after the copper adjustment
    double lowLimit = 0.0;
    double genLimit = 0.0;
    int score = 0;

private:
    void ReadLimits();
    // Grades and files one kind's findings; its smallest value, or the
    // largest double without findings.
    double FileKind(const Findings& findings, const QString& itemName, const QString& kindName, KindGrade& grade,
                    double& memberMinimum);
    // The kind whose minimum is reported: 2 pad to pad, 1 pad to track, or
    // -1 when neither holds it.
    static int ReportedKind(double segSeg, double padSeg, double padPad, double& reported);
};
