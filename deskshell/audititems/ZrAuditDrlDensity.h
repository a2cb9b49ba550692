#pragma once

#include "deskshell/audititems/ZrAuditHoleItem.h"

// "DrlDensity": the number of drilled holes and the holes per square metre
// of the board's profile box, against the rule's "density". Uses the hole
// analyser the hole items share, files no records and always costs one
// point; the hole count goes to the run context.
class ZrAuditDrlDensity : public ZrAuditHoleItem {
    Q_OBJECT

public:
    explicit ZrAuditDrlDensity(ZrAuditContext* context);

    void Run() override;
    int GetScore() override;
    // The hole count and the density ("%d" each) and the run time.
    void WriteLogValues(FILE* file) override;

    // The grading of Run for a hole count and a density (holes per square
    // metre): state 2 above the limit, else 1; the texts, the score and the
    // context's hole count.
    void GradeDensity(int count, int density);

    int limit = 0;  // "density", holes per square metre
    int score = 0;
};
