#pragma once

#include "boardkit/shapes/BoundBox.h"
#include "deskshell/audititems/ZrAuditItem.h"

// "PCBSize": the board's dimensions. Under the audit window the window works
// the size out and the item takes its box and says whether one was found;
// headless the automatic outline finder gives the box, the state says
// whether it found one (1, else 2) and the text gives the size ("W x H mm").
// Files no kinds or records; without a usable box it costs three points.
class ZrAuditPCBSize : public ZrAuditItem {
    Q_OBJECT

public:
    explicit ZrAuditPCBSize(ZrAuditContext* context);

    void Run() override;
    // 3 for an unusable box, else 0.
    int GetScore() override;
    // No header; the board width and height (mm) and the run time. The
    // empty box (no board found) is written as -2 by -1, the size the
    // window reports for a board whose size was not found, instead of
    // infinite numbers.
    void WriteLogValues(FILE* file) override;

    // A box with min x above max x or min y above max y, or a width or
    // height below 1e-8 mm.
    static bool IsUnusable(const BoundBox& box);

    BoundBox box;  // empty at construction
};
