// The document window's status bar: selection count, cursor position, unit
// and snap switching, and the command box with its hidden command words.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "auditcore/workspace/ZrMessages.h"
#include "auditcore/workspace/ZrOperation.h"
#include "auditcore/workspace/ZrUndoStack.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/shell/DeskShell.h"
#include "deskshell/shell/ZrBasicSettings.h"
#include "deskshell/shell/ZrCommandText.h"
#include "deskshell/shell/ZrMessageWindow.h"
#include "deskshell/tools/ZrIPCComparison.h"
#include "ui_DeskShell.h"

namespace {

// The work step of the workspace's job, or null.
ZrStep* WorkStepOf(const ZrWorkspace* ws) {
    ZrJob* job = ws ? ws->GetCurJob() : nullptr;
    return job ? job->GetWorkStep() : nullptr;
}

// The unit button's texts; they stay untranslated.
const QString kInchText = QStringLiteral("Inch");
const QString kMMText = QStringLiteral("MM");

constexpr double kMMPerInch = 25.4;
// The gap below which copper features join one board net, in millimetres.
constexpr double kBoardNetGap = 2.54e-4;

}  // namespace

void DeskShell::OnShowSelCnt() {
    if (!winMsg || winMsg->showImage) return;
    ZrStep* step = WorkStepOf(winMsg->workspace);
    if (!step) return;
    std::size_t total = 0;
    for (ZrLayerref* layer : step->GetAllLayerref()) {
        if (!layer->IsWorkLayer() && !layer->IsAffectLayer()) continue;
        const std::size_t selected = layer->CountSelectedEntity();
        layer->setIsSelect(selected > 0);
        total += selected;
    }
    label_sel->setText(tr("Selected : ") + QString::number(total));
}

void DeskShell::OnPosInGL(const int& x, const int& y) {
    // While a picture replaces the board no position is shown.
    if (!winMsg || !winMsg->workspace || winMsg->showImage) return;
    ZrWorkspace* ws = winMsg->workspace;
    const ZrContext* context = ws->GetActiveContext();
    if (!context) return;
    AcGePoint2d point = context->Window2View(AcGePoint2d(x, y));
    if (!WorkStepOf(ws)) return;
    if (ws->GetCurUnitMode() == ZR_UNIT_INCH) point = AcGePoint2d(point.x / kMMPerInch, point.y / kMMPerInch);
    label_cood->setText(QStringLiteral("X:%1, Y:%2").arg(point.x, 0, 'f', 2).arg(point.y, 0, 'f', 2));
}

void DeskShell::OnInch() { SetUnit(ZR_UNIT_INCH); }

void DeskShell::OnMM() { SetUnit(ZR_UNIT_MM); }

void DeskShell::SetUnit(int unit) {
    ZrGLWidget* view = GetCurrentGLWidget();
    if (!view) return;
    // Inch tests the window's current bridge, millimetre the view's own;
    // the audit window keeps them the same.
    const ZrWinMsg* bridge = unit == ZR_UNIT_MM ? view->winMsg : winMsg;
    if (!bridge || !bridge->ready || !WorkStepOf(bridge->workspace)) return;
    ZrWorkspace* ws = view->winMsg->workspace;
    if (ws->GetCurUnitMode() == unit) return;
    ui->toolButton->setText(unit == ZR_UNIT_MM ? kMMText : kInchText);
    ws->SetCurUnitMode(static_cast<ZRUnitType>(unit));
    // A shown measure result is redone in the new unit.
    if (ws->GetOperationType() == OPERATION_MEASURE) msgWindow->Send(platform::Message::Plain(zrmsg::kMeasureAgain));
    lastUnitIsMM = unit == ZR_UNIT_MM;
    Q_EMIT UnitChange(unit);
}

void DeskShell::onSnapCurrentIndexChanged(int type) {
    if (!winMsg || !winMsg->workspace) return;
    // A combo box without a current item reports -1.
    if (type < SNAP_OFF || type > SNAP_ARC_CENTER) return;
    winMsg->workspace->SetSnapType(static_cast<SnapType>(type));
    winMsg->workspace->ReDraw();
    // Kept for the next start, as the other settings are.
    const ZrBasicSettings settings(winMsg->dataDir);
    if (!winMsg->dataDir.isEmpty() && settings.GetSnapType() != type) settings.SetSnapType(type);
}

void DeskShell::onEditingFinished() {
    // Enter in the box runs the command; the box losing the focus does not.
    if (ui->lineEdit_command->hasFocus()) onCommandOkBtnClicked();
}

void DeskShell::onCommandOkBtnClicked() {
    const QString text = ui->lineEdit_command->text();
    if (text == QLatin1String("580685")) {
        RunBoardNetCheck();
        return;
    }
    ZrWorkspace* ws = CurrentWorkspace();
    // The hidden words give a mouse button the pan operator.
    static const struct {
        const char* word;
        const char* button;
    } kMouseWords[] = {{"947", "left"}, {"658", "right"}, {"828", "mousemid"}};
    for (const auto& w : kMouseWords)
        if (ws && text == QLatin1String(w.word)) ws->setMouseShortcut(w.button, MOUSE_PAN);

    const ZrCommandPair pair = ParseCommandPair(text);
    if (!pair.isPair) return;
    if (!pair.valid) {
        // Clicking at 0 for a mistyped number would act where nobody aimed.
        OnShowInfo(tr("Not a coordinate: \"%1\"").arg(pair.badPart));
        return;
    }
    const double scale = ui->toolButton->text() == kMMText ? 1.0 : kMMPerInch;
    if (ws && ws->getOperation()) ws->getOperation()->OnLButtonDown(AcGePoint2d(pair.x * scale, pair.y * scale));
}

void DeskShell::RunBoardNetCheck() {
    ZrWorkspace* ws = CurrentWorkspace();
    ZrStep* step = WorkStepOf(ws);
    if (!step) return;
    // While a job loads or a DFM run reads the board (its edits are banned
    // meanwhile), nets and the netlist layer are not made under it.
    if (ws->GetBanMsg()) {
        OnShowInfo(tr("The board is busy; run the command again when it has loaded or its analysis has ended."));
        return;
    }
    step->ExtractBoardNet(kBoardNetGap);
    {
        // The comparison dialog, never shown, finds the netlist beside the
        // job: the first file ending in ".ipc", ".d356" or ".356".
        ZrIPCComparison comparison;
        comparison.winMsg = winMsg;
        comparison.SelectIPCPath();
        const QString path = comparison.GetIPCPath();
        if (!path.isEmpty()) {
            // The netlist layer is made anew and the old one's features are
            // freed: recorded edits may point at them, so they go first.
            ZrUndoStack* edits = ws->GetUndoStack();
            if (edits->count() > 0) edits->clear();
            // Paths are UTF-8 narrow strings throughout the libraries.
            step->setDefaultPathAndAnalysis(path.toStdString());
            step->GetIPCDataLayerref();
            step->ShowIPCLayer();
        }
    }
    UpdateJobStep();
}
