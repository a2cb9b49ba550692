#pragma once

#include <map>
#include <vector>

#include "deskshell/audititems/AuditGrading.h"
#include "deskshell/audititems/ZrAuditItem.h"

class MinLineWidth;
class ZrEntity;
class ZrSymbol;

// "MinLineWidth": the narrowest round-aperture tracks of the work step, one
// finding per aperture, graded against the track rule ("gen", "up", "low",
// raised for heavier copper).
class ZrAuditMinLineWidth : public ZrAuditItem {
    Q_OBJECT

public:
    using ApertureMap = std::map<ZrSymbol*, std::vector<ZrEntity*>>;

    explicit ZrAuditMinLineWidth(ZrAuditContext* context);
    ~ZrAuditMinLineWidth() override;

    // Sets the process-wide interrupt flag that the analyser polls.
    void Interrupt() override;
    void Run() override;
    int GetScore() override;
    // "最小线宽", "time": the narrowest width of the run in mil (100 without
    // one) and the run time.
    void WriteLogValues(FILE* file) override;

    // The grading and filing step of Run: one record per aperture with
    // tracks, graded, filed, and the state, summary, score and message set.
    void GradeApertures(const ApertureMap& apertures);

    MinLineWidth* analyser = nullptr;
    double upLimit = 0.0;   // mm, after the copper adjustment
    double lowLimit = 0.0;  // mm
    double genLimit = 0.0;  // mm
    int score = 0;

private:
    void ReadLimits();
};
