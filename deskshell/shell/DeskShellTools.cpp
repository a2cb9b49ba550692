// The document window's tool dialogs: made once, each pointed at the bridge
// of the design in front, shown on request and put away when the window is
// asked to close.
#include <QComboBox>

#include "deskshell/boardview/ZrDrawTool.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/boardview/ZrMeasure.h"
#include "deskshell/boardview/ZrMirrorDialog.h"
#include "deskshell/boardview/ZrMoveDialog.h"
#include "deskshell/boardview/ZrRotateDialog.h"
#include "deskshell/boardview/ZrZoomDialog.h"
#include "deskshell/settings/ZrSnapTypeDialog.h"
#include "deskshell/shell/DeskShell.h"
#include "deskshell/tools/ZrCompareFileDialog.h"
#include "ui_DeskShell.h"

void DeskShell::CreateToolDialogs() {
    QWidget* owner = parentWidget() ? parentWidget() : this;
    measureDlg = new ZrMeasure(owner);
    mirrorDlg = new ZrMirrorDialog(owner);
    compareFileDlg = new ZrCompareFileDialog(owner);
    zoomDlg = new ZrZoomDialog(owner);
    snapTypeDlg = new ZrSnapTypeDialog(owner);
    moveDlg = new ZrMoveDialog(owner);
    PointToolDialogs(winMsg);
    // The snap dialog and the snap combo box show the same type; the dialog
    // reports only the choices made in it.
    connect(snapTypeDlg, &ZrSnapTypeDialog::currentIndexChange, ui->comboBox_snap, &QComboBox::setCurrentIndex);
    connect(ui->comboBox_snap, QOverload<int>::of(&QComboBox::currentIndexChanged), snapTypeDlg,
            &ZrSnapTypeDialog::onCurrentIndexChange);
}

QList<QWidget*> DeskShell::ToolDialogs() const {
    QList<QWidget*> out;
    for (QWidget* dialog : std::initializer_list<QWidget*>{moveDlg, snapTypeDlg, zoomDlg, mirrorDlg, rotateDlg,
                                                           measureDlg, drawTool, compareFileDlg})
        if (dialog) out.append(dialog);
    return out;
}

namespace {

template <class Dialog>
void DeleteUnlessChildOf(QPointer<Dialog>& dialog, const QObject* window) {
    if (dialog && dialog->parent() != window) delete dialog.data();
}

}  // namespace

void DeskShell::ReleaseForeignToolDialogs() {
    DeleteUnlessChildOf(measureDlg, this);
    DeleteUnlessChildOf(mirrorDlg, this);
    DeleteUnlessChildOf(compareFileDlg, this);
    DeleteUnlessChildOf(zoomDlg, this);
    DeleteUnlessChildOf(snapTypeDlg, this);
    DeleteUnlessChildOf(moveDlg, this);
}

void DeskShell::PointToolDialogs(ZrWinMsg* bridge) {
    for (ZrAttachMsg* dialog : std::initializer_list<ZrAttachMsg*>{measureDlg, mirrorDlg, rotateDlg, zoomDlg,
                                                                   snapTypeDlg, moveDlg, compareFileDlg})
        if (dialog) dialog->winMsg = bridge;
    if (drawTool) drawTool->SetWinMsg(bridge);
}

void DeskShell::ShowDrawTool() {
    if (!drawTool) {
        drawTool = new ZrDrawTool(this);
        connect(this, &DeskShell::UnitChange, drawTool, &ZrDrawTool::onUnitChange);
        // The cursor requests go to the board view in front when they come.
        connect(drawTool, &ZrDrawTool::setmouseCursorChanged, this, [this](int type) {
            if (ZrGLWidget* view = GetCurrentGLWidget()) view->onMouseCursorChanged(type);
        });
    }
    // The labels take the workspace's unit before the dialog shows, and the
    // fields reach the operation once the page they are on is visible.
    drawTool->SetWinMsg(winMsg);
    drawTool->show();
    drawTool->RefreshTool();
}

void DeskShell::ShowRotateDialog() {
    if (!rotateDlg) rotateDlg = new ZrRotateDialog(this);
    rotateDlg->winMsg = winMsg;
    rotateDlg->show();
}
