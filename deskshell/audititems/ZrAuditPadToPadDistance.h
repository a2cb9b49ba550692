#pragma once

#include <vector>

#include "auditcore/copper/PadToPadDistance.h"
#include "deskshell/audititems/AuditGrading.h"
#include "deskshell/audititems/ZrAuditItem.h"

// "PadToPadDistance": the smallest gaps between neighbouring SMD pads in
// four kinds: same board net, different board net, and, when the step has
// an IPC-D-356 netlist, same and different netlist net. Each kind has its own
// limits ("sameNet_*", "diffNet_*", "sameComponent_*", "diffComponent_*",
// raised for heavier copper). Reported in mil.
class ZrAuditPadToPadDistance : public ZrAuditItem {
    Q_OBJECT

public:
    using Pairs = std::vector<PadSpaceResult*>;

    explicit ZrAuditPadToPadDistance(ZrAuditContext* context);
    ~ZrAuditPadToPadDistance() override;

    void Run() override;
    int GetScore() override;
    // The first gap in mil of the same-component, different-component,
    // same-net and different-net lists (100 for an empty list), the sizes
    // of the same four lists, the run time.
    void WriteLogValues(FILE* file) override;

    // The grading and filing step of Run for the four lists in kind order
    // (same net, different net, same component, different component). An
    // interrupt seen after the first two kinds ends the run as interrupted:
    // state 0 and score 0, with the records filed so far kept.
    void GradePairs(const Pairs& sameNet, const Pairs& diffNet, const Pairs& sameComponent,
                    const Pairs& diffComponent);

    PadToPadDistance analyser;
    GradeLimits diffNet;  // mm, after the copper adjustment
    GradeLimits sameNet;
    GradeLimits sameComponent;
    GradeLimits diffComponent;
    // Whether the last analysis had a netlist to split the pairs by.
    bool hasNetlist = false;
    int score = 0;

private:
    void ReadLimits();
    void FileKind(const Pairs& pairs, const QString& itemName, const QString& kindName, const GradeLimits& limits,
                  KindGrade& grade);
    // The summary value from the overall minimum (mm).
    void Summarize(double minimum);
    QStringList KindNames() const;
    QStringList Messages(const std::vector<KindGrade>& grades) const;
};
