#pragma once

#include "deskshell/audititems/ZrAuditItem.h"

class AreaAnalyze;

// "GoldAreaRatio": the share of the board's profile box that is copper open
// in the solder mask (the gold-finish area), both sides summed, against the
// rule's "goldAreaRate". Files no records and always costs one point.
class ZrAuditAreaAnalyze : public ZrAuditItem {
    Q_OBJECT

public:
    explicit ZrAuditAreaAnalyze(ZrAuditContext* context);
    ~ZrAuditAreaAnalyze() override;

    void Run() override;
    int GetScore() override;
    // The gold-area ratio (0 to 1) and the run time.
    void WriteLogValues(FILE* file) override;

    // The grading of Run for a measured ratio: state 2 at or above the
    // limit, else 1; the percentage texts and the score.
    void GradeRatio(double ratio);

    AreaAnalyze* area = nullptr;  // owned
    double limit = 0.0;           // "goldAreaRate", a fraction of the box
    int score = 0;
};
