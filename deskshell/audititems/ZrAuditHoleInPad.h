#pragma once

#include <vector>

#include "deskshell/audititems/ZrAuditHoleItem.h"

struct HoleInPadStruct;

// "HoleInPad": holes in small surface-mount pads of the outer paste layers,
// in four kinds (holes centred in BGA pads, component holes, vias and
// non-plated holes in pads). Findings are warnings only; the item reads no
// limits.
class ZrAuditHoleInPad : public ZrAuditHoleItem {
    Q_OBJECT

public:
    using Findings = std::vector<HoleInPadStruct*>;

    explicit ZrAuditHoleInPad(ZrAuditContext* context);
    ~ZrAuditHoleInPad() override;

    void Run() override;
    int GetScore() override;
    // The counts of holes in BGA pads, component holes and vias in pads,
    // then the BGA count again, the run time.
    void WriteLogValues(FILE* file) override;

    // The grading and filing step of Run for the four lists in kind order;
    // sets the state, the summary, the score and the messages.
    void GradeFindings(const std::vector<Findings>& kinds);

    // 0 without findings, 2 for up to five, then one more per five.
    static int ScoreForCount(int count);

    int score = 0;

private:
    QStringList KindNames() const;
};
