#pragma once

#include <vector>

#include "deskshell/audititems/AuditGrading.h"
#include "deskshell/audititems/ZrAuditHoleItem.h"

struct HoleSegDistResult;
class PadSpaceResult;

// "HoleToLine": the distance from a hole to the nearest copper of a signal
// layer, graded per kind: vias and component holes on outer and on inner
// layers (inner limits with an allowance for many-layer boards) and
// non-plated holes. Component holes near surface-mount pads are listed,
// not graded. A finding passes at v >= up.
class ZrAuditHoleToLine : public ZrAuditHoleItem {
    Q_OBJECT

public:
    using Findings = std::vector<HoleSegDistResult*>;
    using DipFindings = std::vector<PadSpaceResult*>;

    // The analyser's lists in grading order.
    struct Lists {
        DipFindings dip;
        Findings npth;
        Findings outerVia;
        Findings outerPlug;
        Findings innerVia;
        Findings innerPlug;
    };

    explicit ZrAuditHoleToLine(ZrAuditContext* context);
    ~ZrAuditHoleToLine() override;

    void Run() override;
    int GetScore() override;
    // The first distance of the inner via, inner component, outer via and
    // outer component lists (mm, 100 each when empty), the size of the
    // non-plated list and its first distance (100 when empty), the run time.
    void WriteLogValues(FILE* file) override;

    // The grading and filing step of Run; sets the state, the summary, the
    // score and the messages.
    void GradeLists(const Lists& lists);

    // The allowance on the inner up and low limits: 0.05 mm per two layers
    // beyond four.
    static double InnerAllowance(int layerCount);

    GradeLimits viaOut, plugOut, viaIn, plugIn;  // mm, copper-adjusted
    GradeLimits npth;                             // up and low only
    int score = 0;

private:
    void ReadLimits();
    QStringList KindNames() const;
    void Summarize(const std::vector<KindGrade>& grades);
};
