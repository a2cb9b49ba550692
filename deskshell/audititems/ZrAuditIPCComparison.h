#pragma once

#include "deskshell/audititems/ZrAuditItem.h"

class ZrAuditHost;

// "IPCComparison": the board's nets against the IPC-D-356 netlist found
// beside the input. A netlist net on more than one board net is an open, a
// board net reached by more than one netlist net a short. Under the audit
// window the window's comparison dialog compares and receives the item's
// result summary; headless the item compares itself through the same
// comparison and grades as the window does (a netlist that cannot be read or
// matched is an error). The score grows with the number of problems.
class ZrAuditIPCComparison : public ZrAuditItem {
    Q_OBJECT

public:
    explicit ZrAuditIPCComparison(ZrAuditContext* context);

    void Run() override;
    int GetScore() override;
    // No header; the open count, the short count and the run time (for a
    // netlist that could not be compared: its error text and an empty cell
    // in place of the counts).
    void WriteLogValues(FILE* file) override;

    // The score of c problems (opens plus shorts): 0 for none, 3 for 1 to
    // 5, 3 + (c - 5) / 5 for 6 to 10, 10 above.
    static int ProblemScore(int problems);

    int score = 0;
    int openCount = 0;
    int shortCount = 0;
    // False when the last headless comparison could not read or match the
    // netlist.
    bool compared = true;

private:
    // The comparison through the window's dialog; false when the dialog
    // found no netlist.
    bool CompareInWindow(ZrAuditHost& host);
    // The comparison of the step with the netlist file, without a window.
    void CompareHeadless(const QString& netlist);
};
