#pragma once

#include <vector>

#include "deskshell/audititems/AuditGrading.h"
#include "deskshell/audititems/ZrAuditHoleItem.h"

struct HoleSegDistResult;

// "RingHole": the annular rings that the top and bottom signal layers leave
// around plated holes, component holes and vias graded apart against their
// own up and low limits (raised for heavier copper). The item reports
// whether narrow rings exist, not a number.
class ZrRingHole : public ZrAuditHoleItem {
    Q_OBJECT

public:
    using Rings = std::vector<HoleSegDistResult*>;

    explicit ZrRingHole(ZrAuditContext* context);
    ~ZrRingHole() override;

    void Run() override;
    int GetScore() override;
    // The first ring width of the analyser's component-hole and via ring
    // lists (100 each when a list is empty), the run time.
    void WriteLogValues(FILE* file) override;

    // The grading and filing step of Run for the two ring lists; sets the
    // state, the summary and the messages.
    void GradeRings(const Rings& componentRings, const Rings& viaRings);

    GradeLimits viaLimits;   // mm, copper-adjusted
    GradeLimits plugLimits;  // mm, copper-adjusted
    int score = 0;           // the item never rates a score

private:
    void ReadLimits();
    QStringList KindNames() const;
    // Files and grades one class's rings under its kind.
    void FileRings(const Rings& rings, const QString& kind, const GradeLimits& limits, KindGrade& grade);
};
