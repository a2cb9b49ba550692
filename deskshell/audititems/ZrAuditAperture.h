#pragma once

#include <vector>

#include "deskshell/audititems/AuditGrading.h"
#include "deskshell/audititems/ZrAuditHoleItem.h"

struct DrlTable;

// "Aperture": drilled hole sizes from the shared hole analyser's table, in
// three kinds: holes smaller than "min_gen" (graded by "min_up" and
// "min_low"), holes larger than "max" (warnings only), and through holes
// whose board thickness to diameter ratio exceeds "thicknessRatio_low"
// (an error above "thicknessRatio_up"). Limits are used as read.
class ZrAuditAperture : public ZrAuditHoleItem {
    Q_OBJECT

public:
    using Tables = std::vector<DrlTable*>;

    explicit ZrAuditAperture(ZrAuditContext* context);
    ~ZrAuditAperture() override;

    void Run() override;
    int GetScore() override;
    // The first and last diameter of the hole-size table (100 and -1 when
    // it is empty), the largest reported ratio (0 without one), the run time.
    void WriteLogValues(FILE* file) override;

    // The grading and filing step of Run for a hole-size table; sets the
    // state, the reported kind, the summary, the score and the messages.
    void GradeTables(const Tables& tables);

    double minUp = 0.0;   // mm
    double minLow = 0.0;  // mm
    double maximum = 0.0;  // mm
    double ratioUp = 0.0;
    double ratioLow = 0.0;
    double minGen = 0.0;  // mm
    double largestRatio = 0.0;  // written only when a ratio finding exists
    int score = 0;

private:
    void ReadLimits();
    QStringList KindNames() const;
};
