#pragma once

#include <vector>

#include "deskshell/audititems/AuditGrading.h"
#include "deskshell/audititems/ZrAuditItem.h"

class PadWidthAnalyze;
struct BgaAreaInfo;
struct MinPadResult;

// "PadWidth": the smallest pads of the outer layers in three kinds (BGA
// pads, regular pads, long narrow "trip" pads), each graded against its own
// limits ("bga_*", "regular_*", "trip_*", all raised for heavier copper).
// Reported in millimetres.
class ZrAuditPadWidthAnalyze : public ZrAuditItem {
    Q_OBJECT

public:
    explicit ZrAuditPadWidthAnalyze(ZrAuditContext* context);
    ~ZrAuditPadWidthAnalyze() override;

    void Run() override;
    int GetScore() override;
    // The first regular and the first trip finding's width, the symbol width
    // of the first BGA pad (mm; 100 each without one), the run time.
    void WriteLogValues(FILE* file) override;

    // The grading and filing step of Run for the analyser's three lists;
    // sets the state, the context's smallest BGA pad, the summary, the score
    // and the messages.
    void GradePads(const std::vector<BgaAreaInfo>& bgaAreas, const std::vector<MinPadResult*>& regular,
                   const std::vector<MinPadResult*>& trip);

    PadWidthAnalyze* analyser = nullptr;
    GradeLimits bga;  // mm, after the copper adjustment
    GradeLimits regular;
    GradeLimits trip;
    int score = 0;

private:
    void ReadLimits();
    void FileBgaPads(const std::vector<BgaAreaInfo>& areas, const QString& itemName, const QString& kindName,
                     KindGrade& grade);
    void FilePads(const std::vector<MinPadResult*>& pads, const QString& itemName, const QString& kindName,
                  const GradeLimits& limits, KindGrade& grade);
    // The summary value from the overall minimum (mm).
    void Summarize(double minimum);
    QStringList KindNames() const;
};
