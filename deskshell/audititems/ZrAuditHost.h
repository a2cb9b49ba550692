#pragma once

#include <QString>

#include "boardkit/shapes/BoundBox.h"

class ZrAnalysisItemSol;

// Component counts the component statistics of the audit window report.
struct AuditComponentCounts {
    int top = 0;     // top-side SMT parts
    int bottom = 0;  // bottom-side SMT parts
    int plugIn = 0;  // through-hole parts
};

// What an audit item asks of the audit window it runs under. The window
// enters itself (as this interface) under "AuditWidget" of the run context;
// without that entry an item takes its headless branch.
class ZrAuditHost {
public:
    virtual ~ZrAuditHost() = default;

    // Works out the board size (isuirel: asked from the user interface,
    // isitem: asked by the board-size item).
    virtual void OnPCBSizeCal(bool isuirel, bool isitem) = 0;
    // The board box found last; the result is the state: true when a board
    // size was found.
    virtual bool GetPCBSize(BoundBox& box) = 0;
    virtual QString GetGerberFilePath() = 0;
    virtual QString GetBomFilePath() = 0;

    // The netlist comparison dialog: close it, let it choose the netlist
    // (-1 when it finds none), compare, and read its counts and count text.
    virtual void CloseIpcComparison() = 0;
    virtual int SelectIpcPath() = 0;
    virtual void CompareIpc() = 0;
    virtual int IpcOpenCount() = 0;
    virtual int IpcShortCount() = 0;
    virtual QString IpcCountText() = 0;
    // Hands the item's result summary to the dialog, which owns it from then on.
    virtual void SetIpcItemSol(ZrAnalysisItemSol* sol) = 0;

    // The component statistics dialog: analyses the BOM file and reports the
    // counts; false when nothing could be analysed.
    virtual bool AnalyzeComponents(const QString& bomPath, AuditComponentCounts& counts) = 0;
};
