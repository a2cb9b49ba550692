// The board size of the audit window's current design, the panel tools
// that use it, and the host operations the audit items call.

#include <QThread>

#include "auditcore/bomsmt/SmtAnalyze.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/outline/AutoPCBSize.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/audititems/ZrAuditCopperToEdge.h"
#include "deskshell/auditwindow/ZrAuditOP.h"
#include "deskshell/auditwindow/ZrAuditPreview.h"
#include "deskshell/auditwindow/ZrAuditWidget.h"
#include "deskshell/boardview/ZrCalPCBSize.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/boardview/ZrStampHole.h"
#include "deskshell/shell/ZrRecentlyFile.h"
#include "deskshell/tools/ZrIPCComparison.h"
#include "deskshell/tools/ZrTypesDevicesDlg.h"

namespace {

// Follows the chain from bridge to workspace, job and work step, and gives null as soon as a link
// is missing, so callers need only one check.
ZrStep* CurrentStepOf(ZrWinMsg* bridge) {
    ZrJob* job = bridge && bridge->workspace ? bridge->workspace->GetCurJob() : nullptr;
    return job ? job->GetWorkStep() : nullptr;
}

// A box is empty when its limits are crossed on either axis. Equal limits do not count: minx 5 and
// maxx 5 is a box of zero width, not an empty one.
bool EmptyBox(const BoundBox& box) { return box.minx > box.maxx || box.miny > box.maxy; }

}  // namespace

// Runs the call on the window's thread and returns when it is done, so callers may capture their
// locals by reference. On the window's own thread it runs directly, since a blocking queued call
// to the same thread would deadlock.
template <class Call>
void ZrAuditWidget::OnUiThread(Call call) {
    if (QThread::currentThread() == thread()) {
        call();
        return;
    }
    // The destructor serves these while it waits for the thread; a closing
    // window runs nothing.
    QMetaObject::invokeMethod(
        this,
        [this, &call] {
            // When the call is dropped here, the caller keeps the values it started with:
            // SelectIpcPath returns -1 and the counts return 0.
            if (!closing) call();
        },
        Qt::BlockingQueuedConnection);
}

void ZrAuditWidget::OnPCBSizeCal(bool isuirel) { OnPCBSizeCal(isuirel, false); }

// Finds the size if needed, then serves two kinds of request: isuirel selects the size row and
// toggles the outline, and isitem stores the box and reports width and height.
void ZrAuditWidget::OnPCBSizeCal(bool isuirel, bool isitem) {
    OnUiThread([this, isuirel, isitem] {
        ZrWinMsg* bridge = HostBridge();
        ZrStep* step = CurrentStepOf(bridge);
        if (!bridge || !bridge->ready || !step) return;
        if (bridge != winMsg) {
            // A run of a tab behind: its size is kept apart from the panels,
            // which show the tab in front.
            FindRunBoardSize(step);
            return;
        }
        // State 0 means not yet looked for, 1 found and 2 not found. A failed search is not
        // repeated here while the state stays 2.
        if (boardSizeState == 0) FindBoardSize(step);
        if (isuirel && !preview->IsAnalysing()) {
            rightPanel->SelectItemRow(tr("Size"));
            ToggleOutlineDisplay(step);
        }
        if (!isitem) return;
        if (ZrGLWidget* view = GetCurrentGLWidget()) rightPanel->SetLayerCount(view->AuditState()->layerCount);
        // The order in boardBox is minx, maxx, maxy, miny, and GetPCBSize reads it back the same
        // way. A box from 10 to 110 and from 0 to 80 is reported as 100 by 80.
        if (boardSizeState == 1) {
            const BoundBox box = step->GetProfBox();
            boardBox[0] = box.minx;
            boardBox[1] = box.maxx;
            boardBox[2] = box.maxy;
            boardBox[3] = box.miny;
            Q_EMIT UpdatePCBSize(box.maxx - box.minx, box.maxy - box.miny);
        } else {
            Q_EMIT UpdatePCBSize(-2, -1);
        }
    });
}

// Takes the profile box if it has an extent, else the box AutoPCBSize finds. If both fail, the
// state stays 2 and runBoardBox holds the empty box, so readers must check the state first.
void ZrAuditWidget::FindRunBoardSize(ZrStep* step) {
    runBoardBox = step->GetProfBox();
    runBoardState = EmptyBox(runBoardBox) ? 2 : 1;
    if (runBoardState == 1) return;
    AutoPCBSize finder;
    if (!finder.AutoPCBSizeAnalyze(step)) return;
    runBoardBox = finder.GetPCBSize();
    runBoardState = 1;
}

// Gives the bridge of the design a run works on, which may be in a tab behind, and the front
// design's bridge when there is no run view.
ZrWinMsg* ZrAuditWidget::HostBridge() const {
    ZrGLWidget* view = runView ? runView.data() : nullptr;
    return view ? view->winMsg : winMsg;
}

// Points the shared dialogs at the run's design for the length of one call and then back. It
// changes dialog state, so the callers enter it through OnUiThread.
template <class Call>
void ZrAuditWidget::WithHostDialogs(Call call) {
    ZrWinMsg* bridge = HostBridge();
    ipcComparison->winMsg = bridge;
    typesDevices->SetBridge(bridge);
    if (bridge != winMsg) ipcComparison->TakeCurrentViewTool();
    call();
    // winMsg is read again after the call, so if the front design changed meanwhile, the dialogs
    // follow the new one.
    ipcComparison->winMsg = winMsg;
    typesDevices->SetBridge(winMsg);
    if (bridge != winMsg) ipcComparison->TakeCurrentViewTool();
}

void ZrAuditWidget::FindBoardSize(ZrStep* step) {
    if (!EmptyBox(step->GetProfBox())) {
        boardSizeState = 1;
        // Left hidden, so that a ToggleOutlineDisplay following in OnPCBSizeCal shows the outline
        // on the first request.
        step->SetProfileShow(false);
        return;
    }
    AutoPCBSize finder;
    if (finder.AutoPCBSizeAnalyze(step)) {
        boardSizeState = 1;
        step->SetProfileShow(false);
        const BoundBox box = finder.GetPCBSize();
        Q_EMIT UpdatePCBSize(box.maxx - box.minx, box.maxy - box.miny);
    } else {
        Q_EMIT UpdatePCBSize(-2, -1);
        boardSizeState = 2;
    }
}

void ZrAuditWidget::ToggleOutlineDisplay(ZrStep* step) {
    if (boardSizeState != 1) {
        step->SetProfileShow(false);
        return;
    }
    if (step->IsProfileShow()) {
        // A second request hides the outline again.
        step->SetProfileShow(false);
        winMsg->workspace->WorldRedraw();
        return;
    }
    ZrLayerref* outline = ZrAuditCopperToEdge::StepOutlineLayer(step);
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    // The top signal layer is preferred, and the bottom one stands in when there is no top one.
    ZrLayerref* signal = layers.pTopSignal ? layers.pTopSignal : layers.pBotSignal;
    bool switched = false;
    if (signal) {
        // All layers go off first, so that only the signal layer and the outline remain. Without a
        // signal layer the display is kept and the outline is just added.
        step->SetAllLayerOff();
        step->SetShowLayerref(signal, true);
        if (outline) step->SetShowLayerref(outline, true);
        switched = true;
    } else if (outline) {
        step->SetShowLayerref(outline, true);
        switched = true;
    }
    if (switched) Q_EMIT winMsg->UpdateLP();
    step->SetProfileShow(true);
    winMsg->workspace->WorldRedraw();
}

void ZrAuditWidget::OnUpdatePCBSize(double w, double h) {
    ZrStep* step = CurrentStepOf(winMsg);
    if (!step) return;
    // A negative width is the mark for no size, as in the pair -2, -1 that the searches emit.
    if (w < 0) {
        boardSizeState = 2;
        rightPanel->SetSizeInfo(-2, -1, 1);
        step->SetProfileShow(false);
    } else {
        boardSizeState = 1;
        rightPanel->SetSizeInfo(w, h, 1);
        step->SetProfileShow(true);
    }
    winMsg->workspace->WorldRedraw();
}

void ZrAuditWidget::OnInitialPCBSize(double w, double h) {
    // Only a width above 0 counts as found: 100 gives state 1, -2 gives state 2.
    boardSizeState = w > 0 ? 1 : 2;
    rightPanel->SetSizeInfo(w, h, 1);
}

void ZrAuditWidget::OnShowCalPCBSizeDlg() {
    if (winMsg->ready && boardSizeDialog->InitFromWorkLayer()) boardSizeDialog->show();
}

void ZrAuditWidget::OnSetStampHole(int xCnt, double xOffset, int yCnt, double yOffset) {
    stampHoleDialog->SetArrayParam(xCnt, xOffset, yCnt, yOffset);
    stampHoleDialog->show();
}

// Copies the stored box whatever the state is, so the caller has to check that the returned state
// is 1. Note the order of the arguments: maxY comes before minY.
int ZrAuditWidget::GetPCBSize(double& minX, double& maxX, double& maxY, double& minY) const {
    minX = boardBox[0];
    maxX = boardBox[1];
    maxY = boardBox[2];
    minY = boardBox[3];
    return boardSizeState;
}

// May be called from the run's thread. For a design behind, the box is written only when its size
// was found; the result is false if there is no size or the window is closing.
bool ZrAuditWidget::GetPCBSize(BoundBox& box) {
    int state = 0;
    OnUiThread([this, &box, &state] {
        if (HostBridge() == winMsg) {
            state = GetPCBSize(box.minx, box.maxx, box.maxy, box.miny);
            return;
        }
        state = runBoardState;
        if (state == 1) box = runBoardBox;
    });
    return state == 1;
}

// For a converted design the first path is entry 0 and the second entry 1, with an empty string if
// the entry is absent. A design that was not converted gives its own path for both.
QString ZrAuditWidget::RecentFilePath(bool second) const {
    ZrRecentlyFile* recent = ZrRecentlyFile::GetInstance();
    const ZrWinMsg* bridge = HostBridge();
    const ZrJobFileInfo info =
        bridge && bridge->workspace ? recent->GetJobFileInfo(bridge->workspace->getFileId()) : ZrJobFileInfo{};
    // The design's own file record; the latest entry only without one.
    if (bridge && bridge->workspace && info.valid && !info.path.isEmpty())
        return info.converted ? info.convertedPaths.value(second ? 1 : 0) : info.path;
    if (recent->IsPCBFile()) return second ? recent->GetSecondPCBPath() : recent->GetFirstPCBPath();
    return recent->GetLatestFilePath();
}

QString ZrAuditWidget::GetGerberFilePath() {
    QString path;
    OnUiThread([this, &path] { path = RecentFilePath(false); });
    return path;
}

QString ZrAuditWidget::GetBomFilePath() {
    QString path;
    OnUiThread([this, &path] { path = RecentFilePath(true); });
    return path;
}

void ZrAuditWidget::CloseIpcComparison() {
    OnUiThread([this] { WithHostDialogs([this] { Q_EMIT ipcComparison->ToClose(); }); });
}

int ZrAuditWidget::SelectIpcPath() {
    int result = -1;
    OnUiThread([this, &result] { WithHostDialogs([this, &result] { result = ipcComparison->SelectIPCPath(); }); });
    return result;
}

void ZrAuditWidget::CompareIpc() {
    OnUiThread([this] { WithHostDialogs([this] { ipcComparison->Comparison(); }); });
}

int ZrAuditWidget::IpcOpenCount() {
    int count = 0;
    OnUiThread([this, &count] { count = ipcComparison->openCount; });
    return count;
}

int ZrAuditWidget::IpcShortCount() {
    int count = 0;
    OnUiThread([this, &count] { count = ipcComparison->shortCount; });
    return count;
}

QString ZrAuditWidget::IpcCountText() {
    QString text;
    OnUiThread([this, &text] { text = ipcComparison->summary; });
    return text;
}

// The dialog receives the object only if the call really ran. When a closing window drops it,
// taken stays false and the object is deleted here, so it does not leak.
void ZrAuditWidget::SetIpcItemSol(ZrAnalysisItemSol* sol) {
    bool taken = false;
    OnUiThread([this, sol, &taken] {
        ipcComparison->SetItemSol(sol);
        taken = true;
    });
    if (!taken) delete sol;
}

bool ZrAuditWidget::AnalyzeComponents(const QString& bomPath, AuditComponentCounts& counts) {
    bool analysed = false;
    OnUiThread([this, &bomPath, &counts, &analysed] {
        WithHostDialogs([this, &bomPath, &analysed] { analysed = typesDevices->analyzeComponents(bomPath); });
        const ZrComponentAnalysis& last = typesDevices->LastAnalysis();
        // Device statistics count only after a successful analysis; otherwise the fallback lists
        // are used if present. With neither, counts keeps the caller's values.
        if (analysed && last.devices) {
            const ZrDeviceStatistics statistics = last.devices->GetStatistics();
            counts.top = statistics.topKeys.size();
            counts.bottom = statistics.bottomKeys.size();
            counts.plugIn = statistics.plugGroups.size();
        } else if (last.fallback) {
            counts.top = static_cast<int>(last.fallback->topPasteList.size());
            counts.bottom = static_cast<int>(last.fallback->botPasteList.size());
            // Plug-in parts of both sides are added together: 3 on top and 2 at the bottom give 5.
            counts.plugIn = static_cast<int>(last.fallback->topPlugList.size() + last.fallback->botPlugList.size());
        }
    });
    return analysed;
}
