#include "deskshell/audititems/ZrAuditIPCComparison.h"

#include "auditcore/workspace/ZrWorkspace.h"
#include "deskshell/audititems/AuditStepPreparation.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditHost.h"
#include "deskshell/audititems/ZrAuditLog.h"
#include "deskshell/auditwindow/ZrAnalysisItemSol.h"
#include "deskshell/tools/ZrIPCComparisonCompute.h"

ZrAuditIPCComparison::ZrAuditIPCComparison(ZrAuditContext* context) : ZrAuditItem(context) {}

int ZrAuditIPCComparison::GetScore() {
    return score;
}

int ZrAuditIPCComparison::ProblemScore(int problems) {
    if (problems <= 0) return 0;
    if (problems <= 5) return 3;
    if (problems <= 10) return 3 + (problems - 5) / 5;
    return 10;
}

void ZrAuditIPCComparison::Run() {
    openCount = 0;
    shortCount = 0;
    compared = true;
    if (!context) return;
    ZrAuditHost* host = context->auditHost();
    const QString netlist = auditNetlist(findIpcNetlist(host ? host->GetGerberFilePath() : filePath), context->step);
    if (netlist.isEmpty()) {
        state = 1;
        resultValue = Translate("Normal");
        compareText = Translate("No analysis");
        return;
    }
    if (ZrWorkspace::getInterrupt()) return;
    if (host) {
        if (!CompareInWindow(*host)) return;
    } else {
        CompareHeadless(netlist);
    }
    score = ProblemScore(openCount + shortCount);
}

bool ZrAuditIPCComparison::CompareInWindow(ZrAuditHost& host) {
    host.CloseIpcComparison();
    if (host.SelectIpcPath() == -1) {
        state = 1;
        resultValue = Translate("No IPC");
        compareText = Translate("No IPC");
        return false;
    }
    host.CompareIpc();
    openCount = host.IpcOpenCount();
    shortCount = host.IpcShortCount();
    const bool problems = openCount > 0 || shortCount > 0;
    state = problems ? 2 : 1;
    const QString text = problems ? host.IpcCountText() : Translate("Normal");
    resultValue = text;
    compareText = text;

    auto* sol = new ZrAnalysisItemSol();
    sol->name = GetName();
    sol->state = state;
    sol->result = resultValue;
    sol->isLength = isLength;
    sol->description = GetDescription();
    sol->key = GetKey();
    sol->editable = true;
    host.SetIpcItemSol(sol);  // the dialog owns it from here
    return true;
}

void ZrAuditIPCComparison::CompareHeadless(const QString& netlist) {
    if (!context->step) return;
    // The comparison and its reading are the window's: a netlist that cannot
    // be read or matched with the board is an error, not a clean board, and
    // a net none of whose points lies on copper is an open.
    const ZrIPCComparisonResult result = ComputeIPCComparison(context->step, netlist);
    openCount = result.openCount;
    shortCount = result.shortCount;
    state = result.state;
    resultValue = result.resultText;
    compareText = result.resultText;
    compared = result.status == 0;
}

void ZrAuditIPCComparison::WriteLogValues(FILE* file) {
    // A netlist that could not be compared logs the error text where the
    // counts stand, so that its line never reads as a board without faults.
    const std::string opens = compared ? auditlog::Int(openCount) : resultValue.toString().toStdString();
    const std::string shorts = compared ? auditlog::Int(shortCount) : std::string();
    auditlog::WriteLines(file, {}, filePath.toStdString(), {opens, shorts, auditlog::TimeCell(startTick, endTick)});
}
