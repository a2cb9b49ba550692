/*
 * Stands in for the audit window so that items can run without any interface. A test sets the
 * public fields first, runs the item, then reads the call list and the last solution pointer to
 * see what the item asked for and in which order.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "deskshell/audititems/ZrAuditHost.h"

// The audit window as the items see it, for tests: records every call by
// name and returns canned answers.
class FakeAuditHost : public ZrAuditHost {
public:
    void OnPCBSizeCal(bool isuirel, bool isitem) override {
        // The flags are written as numbers, so a call with true and false reads
        // "OnPCBSizeCal(1,0)".
        calls << QStringLiteral("OnPCBSizeCal(%1,%2)").arg(isuirel).arg(isitem);
    }
    bool GetPCBSize(BoundBox& out) override {
        calls << QStringLiteral("GetPCBSize");
        // The box is copied out even when sizeFound is false, so a caller that ignores the return
        // value still sees it change.
        out = box;
        return sizeFound;
    }
    QString GetGerberFilePath() override {
        calls << QStringLiteral("GetGerberFilePath");
        return gerberPath;
    }
    QString GetBomFilePath() override {
        calls << QStringLiteral("GetBomFilePath");
        return bomPath;
    }
    void CloseIpcComparison() override { calls << QStringLiteral("CloseIpcComparison"); }
    int SelectIpcPath() override {
        calls << QStringLiteral("SelectIpcPath");
        return selectResult;
    }
    void CompareIpc() override { calls << QStringLiteral("CompareIpc"); }
    // The two counts and the count text are answered without an entry in the call list.
    int IpcOpenCount() override { return opens; }
    int IpcShortCount() override { return shorts; }
    QString IpcCountText() override { return countText; }
    void SetIpcItemSol(ZrAnalysisItemSol* sol) override {
        calls << QStringLiteral("SetIpcItemSol");
        ++solsHanded;
        // Keeps the pointer without taking ownership.
        lastSol = sol;
    }
    bool AnalyzeComponents(const QString& path, AuditComponentCounts& out) override {
        calls << QStringLiteral("AnalyzeComponents(%1)").arg(path);
        out = counts;
        return analyzed;
    }

    QStringList calls;
    BoundBox box;
    bool sizeFound = false;
    QString gerberPath;
    QString bomPath;
    int selectResult = 0;
    int opens = 0;
    int shorts = 0;
    QString countText;
    int solsHanded = 0;
    ZrAnalysisItemSol* lastSol = nullptr;  // the dialog's, as the host keeps it
    AuditComponentCounts counts;
    bool analyzed = false;
};
