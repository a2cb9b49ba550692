// The audit window's design tabs and small window-wide services: closing a
// design tab, the toolbar check of the current mouse operation and the
// "ShowDemo" reset of "basic.json".

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include "auditcore/workspace/ZrOperation.h"
#include "auditcore/workspace/ZrRunCommand.h"
#include "auditcore/workspace/ZrUndoStack.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "deskshell/auditwindow/CTabWidget.h"
#include "deskshell/auditwindow/ZrAuditPreview.h"
#include "deskshell/auditwindow/ZrAuditWidget.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/boardview/ZrLoadFileProgress.h"
#include "deskshell/shell/ZrMessageBox.h"
#include "deskshell/tools/ZrToolWorker.h"

void ZrAuditWidget::closeTab(int index) {
    // Only design tabs close (the "+" tab has no board view), and never the
    // last one: the window always has a current design.
    auto* page = qobject_cast<ZrGLWidget*>(tabWidget->widget(index));
    if (!page || views.size() <= 1) return;
    // Its run still reads the page's workspace and fills its record.
    if (RunInProgress() && runView == page) {
        ShowFileMessage(tr("A DFM analysis is already running, please wait until it ends !"));
        return;
    }
    // A server job writes into the page's job until it ended.
    if (webJobView == page) return;
    if (!ConfirmDiscardEdits(page)) return;
    const bool wasLoading = page->IsLoading();
    ReleaseViewRun(page);
    tabWidget->removeTab(index);
    views.removeAll(page);
    const bool plusTab = tabWidget->count() > 0 && !qobject_cast<ZrGLWidget*>(tabWidget->widget(tabWidget->count() - 1));
    const int current = std::max(tabWidget->count() - (plusTab ? 2 : 1), 0);
    tabWidget->setCurrentIndex(current);
    onTabBarClicked(current);

    // The page goes first (its loading thread ends with it), then its
    // workspace. The bridge stays with the window, without a workspace, in
    // case a dialog still points at it.
    ZrWinMsg* bridge = page->winMsg;
    ZrToolWorker::WaitForWorkspace(bridge->workspace);
    bridge->workspace->SetMsgWindow(nullptr);
    delete page;
    bridge->workspace->Release();
    bridge->workspace = nullptr;
    // A load that the close ended never reports its end.
    if (wasLoading) loadProgress->OnCloseProgressDlg();
}

bool ZrAuditWidget::HasUnsavedEdits(ZrGLWidget* view) {
    ZrWorkspace* ws = view && view->winMsg ? view->winMsg->workspace : nullptr;
    ZrUndoStack* stack = ws ? ws->GetUndoStack() : nullptr;
    return stack && ws->GetCurJob() && userEditCount(stack) != view->AuditState()->savedUndoIndex;
}

bool ZrAuditWidget::ConfirmDiscardEdits(ZrGLWidget* view) {
    if (!HasUnsavedEdits(view)) return true;
    const int index = tabWidget->indexOf(view);
    ZrMessageBox box(this);
    box.setText(tr("The design \"%1\" has edits that are not saved (moves, deletions, drawn features). Discard "
                   "them? To keep them, cancel and export the job first (Export ODB++, or a layer's output in the "
                   "layer panel).")
                    .arg(index >= 0 ? tabWidget->tabText(index) : QString()));
    box.addButton(QMessageBox::Discard);
    box.addButton(QMessageBox::Cancel);
    box.setBoxWidth(460);
    return box.exec() == QMessageBox::Discard;
}

bool ZrAuditWidget::ConfirmQuit() {
    for (ZrGLWidget* view : views)
        if (!ConfirmDiscardEdits(view)) return false;
    return true;
}

void ZrAuditWidget::PrepareQuit() {
    // The run stops at once (its items give up where they are), then its
    // end is handled and every dialog of the window closes.
    StopRunAndWait();
    QCoreApplication::processEvents();
    preview->close();
    loadProgress->OnCloseProgressDlg();
    OnCloseAllDlg();
}

void ZrAuditWidget::OnUpdateOperation() {
    ZrWorkspace* ws = winMsg ? winMsg->workspace : nullptr;
    QAction* action = nullptr;
    switch (ws ? ws->GetOperationType() : OPERATION_NONE) {
        case OPERATION_SINGLE_SELECT: action = tbSingleSelect; break;
        case OPERATION_RECT_SELECT: action = tbRectSelect; break;
        case OPERATION_NET_SELECT: action = tbNetSelect; break;
        case OPERATION_BOARD_NET_SELECT: action = tbBoardNetSelect; break;
        case OPERATION_POLYLINE_SELECT: action = tbPolylineSelect; break;
        case OPERATION_ZOOM_AREA: action = tbZoomArea; break;
        case OPERATION_MEASURE: action = tbMeasure; break;
        default: break;
    }
    if (action) {
        action->setChecked(true);
        return;
    }
    // An exclusive group keeps one action checked: none is, for a while.
    operationGroup->setExclusive(false);
    for (QAction* each : operationGroup->actions()) each->setChecked(false);
    operationGroup->setExclusive(true);
}

bool ZrAuditWidget::ResetShowDemo(const QString& dataDir) {
    const QString path = dataDir + QStringLiteral("/basic.json");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    file.close();
    // A file that is not a JSON object holds settings this reset cannot
    // keep: it stays as it is.
    if (!document.isObject()) return false;
    QJsonObject root = document.object();
    root.insert(QStringLiteral("ShowDemo"), 0);
    // Written whole or not at all.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    out.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    return out.commit();
}
