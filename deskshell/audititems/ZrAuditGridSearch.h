#pragma once

#include <map>

#include "deskshell/audititems/AuditGrading.h"
#include "deskshell/audititems/ZrAuditItem.h"

class GridSearch;
class ZrLayerref;
struct GridNetInfo;

// "GridSearch": hatched (grid) copper whose lines are narrower than
// "lineWidth_gen" or whose gaps are smaller than "lineSpace_gen", graded
// against the line-width and line-space limits (raised for heavier copper).
class ZrAuditGridSearch : public ZrAuditItem {
    Q_OBJECT

public:
    // Layer-in-step -> hatch id -> hatch finding, as the analyser keeps them.
    using HatchMap = std::map<ZrLayerref*, std::map<int, GridNetInfo>>;

    explicit ZrAuditGridSearch(ZrAuditContext* context);
    ~ZrAuditGridSearch() override;

    void Run() override;
    int GetScore() override;
    // The number of hatch findings over all layers, their smallest line
    // width and smallest line spacing (100 each without a finding), the run
    // time.
    void WriteLogValues(FILE* file) override;

    // The grading and filing step of Run; sets the state, summary, score and
    // messages.
    void GradeHatches(const HatchMap& hatches);

    GridSearch* analyser = nullptr;
    GradeLimits lineWidth;  // mm, after the copper adjustment
    GradeLimits lineSpace;
    int score = 0;

private:
    void ReadLimits();
    QStringList KindNames() const;
};
