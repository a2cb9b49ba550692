#pragma once

#include <vector>

#include "deskshell/audititems/AuditGrading.h"
#include "deskshell/audititems/ZrAuditHoleItem.h"

struct SlotTable;

// "Slot": slotted holes from the shared hole analyser's slot table, in three
// kinds: slots narrower than "minSlot_gen" (graded by "minSlot_up" and
// "minSlot_low"), slots wider than "maxMetalSlot" (warnings only) and slots
// whose length-to-width ratio is below "slotRatio_gen" and "slotRatio_up"
// (an error below "slotRatio_low"). Limits are used as read.
class ZrAuditSlot : public ZrAuditHoleItem {
    Q_OBJECT

public:
    using Tables = std::vector<SlotTable*>;

    explicit ZrAuditSlot(ZrAuditContext* context);
    ~ZrAuditSlot() override;

    void Run() override;
    int GetScore() override;
    // The width of the slot table's first and last entry (100 and -1 when it
    // is empty), the smallest slot ratio, the run time.
    void WriteLogValues(FILE* file) override;

    // The grading and filing step of Run for a slot table; sets the state,
    // the reported kind, the summary, the score and the messages.
    void GradeSlots(const Tables& tables);

    GradeLimits widthLimits;  // "minSlot_gen", "_up", "_low", mm
    double maxMetalSlot = 0.0;  // mm
    GradeLimits ratioLimits;  // "slotRatio_gen", "_up", "_low"
    // The start of the search for the smallest ratio: no slot was visited.
    static constexpr double kNoSlotRatio = 1000.0;
    double smallestRatio = kNoSlotRatio;  // of every slot visited
    int score = 0;

private:
    void ReadLimits();
    QStringList KindNames() const;
};
