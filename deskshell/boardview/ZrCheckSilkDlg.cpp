/*
 * Runs a silkscreen check, lists the boxes found for the top and bottom sides and locates a chosen
 * one on the board. RunCheck copies the findings into m_top and m_bottom and fills both lists; a
 * click on a side refills the positions, and a chosen position zooms, outlines and switches
 * layers. m_side decides which findings the position list stands for, and a row number there is an
 * index into that vector, so list and vector must keep the same order. The check runs on the
 * calling thread behind a busy dialog.
 */
#include "deskshell/boardview/ZrCheckSilkDlg.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "auditcore/copper/SingleCheck.h"
#include "auditcore/copper/ZrSilkCheck.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrSpirit.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/shell/ZrLoadingDialog.h"
#include "deskshell/shell/ZrMessageBox.h"

const char* const ZrCheckSilkDlg::kNoSilkText = QT_TR_NOOP("Not find silk screen layer!");

namespace {

// LayerItemChange compares the entry's text with these two strings to find the side, so list and
// comparison must use the same ones.
const QString kTopSilk = QStringLiteral("Top silk");
const QString kBottomSilk = QStringLiteral("Bottom silk");

QString Number(double v) {
    // Six significant digits, not six decimals: 123.456789 becomes 123.457, and 1234567 becomes
    // 1.23457e+06.
    return QString::number(v, 'g', 6);
}

// The job's work step of the workspace; null without either.
ZrStep* WorkStepOf(ZrWorkspace* ws) {
    ZrJob* job = ws ? ws->GetCurJob() : nullptr;
    return job ? job->GetWorkStep() : nullptr;
}

}  // namespace

ZrCheckSilkDlg::ZrCheckSilkDlg(QWidget* parent) : ZrDialog(parent) {
    setObjectName(QStringLiteral("ZrCheckSilkDlg"));
    setWindowTitle(tr("ZrCheckSilkDlg"));
    resize(607, 348);
    BuildForm();
    connect(pushButton_check, &QPushButton::clicked, this, &ZrCheckSilkDlg::RunCheck);
    connect(listWidget_layer, &QListWidget::itemClicked, this, &ZrCheckSilkDlg::LayerItemChange);
    // Both signals are needed: a click on the row that is already current changes no row, and
    // moving with the arrow keys makes no click.
    connect(listWidget_pos, &QListWidget::itemClicked, this, &ZrCheckSilkDlg::PosItemChange);
    // When no row is current, as after the list is emptied, row is -1 and item gives null, which
    // PosItemChange ignores.
    connect(listWidget_pos, &QListWidget::currentRowChanged, this,
            [this](int row) { PosItemChange(listWidget_pos->item(row)); });
    connect(pushButton_close, &QPushButton::clicked, this, &ZrCheckSilkDlg::CloseDialog);
}

void ZrCheckSilkDlg::BuildForm() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(9, 9, 9, 9);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    auto* inside = new QVBoxLayout(frame);
    auto* lists = new QHBoxLayout();
    listWidget_layer = new QListWidget(frame);
    listWidget_layer->setObjectName(QStringLiteral("listWidget_layer"));
    listWidget_pos = new QListWidget(frame);
    listWidget_pos->setObjectName(QStringLiteral("listWidget_pos"));
    lists->addWidget(listWidget_layer, 1);
    lists->addWidget(listWidget_pos, 2);
    inside->addLayout(lists, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    pushButton_check = new QPushButton(tr("check"), frame);
    pushButton_check->setObjectName(QStringLiteral("pushButton_check"));
    pushButton_close = new QPushButton(tr("close"), frame);
    pushButton_close->setObjectName(QStringLiteral("pushButton_close"));
    for (QPushButton* b : {pushButton_check, pushButton_close}) {
        // Keeps the Return key from pressing a button that merely has the focus.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    inside->addLayout(buttons);
    outer->addWidget(frame);
}

void ZrCheckSilkDlg::ClearResult() {
    listWidget_layer->clear();
    listWidget_pos->clear();
    m_top.clear();
    m_bottom.clear();
}

void ZrCheckSilkDlg::BoardChanged(ZrBoardChange change) {
    // Worked out before ClearResult, which empties everything looked at here.
    const bool held = !m_top.empty() || !m_bottom.empty() || listWidget_layer->count() > 0;
    ClearResult();
    // The false says that nothing was taken again: the user has to run the check anew for the
    // changed board.
    ShowBoardNotice(this, change, false, held);
}

// User input is left out while events are processed, so a second click on the check button cannot
// start another run from inside this one. The dialog has no parent, so the caller must pass it to
// EndBusy.
ZrLoadingDialog* ZrCheckSilkDlg::ShowBusy() {
    auto* busy = new ZrLoadingDialog(nullptr);
    busy->SetState(0);
    busy->setGeometry(QRect(frameGeometry().topLeft(), QSize(500, 500)));
    busy->setModal(true);
    busy->show();
    busy->StartMovie();
    // The check runs on this thread: let the busy dialog draw before it starts.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return busy;
}

void ZrCheckSilkDlg::EndBusy(ZrLoadingDialog* busy) {
    busy->StopMovie();
    // Deleted later from the event loop, so events still under way for the dialog can finish.
    busy->deleteLater();
}

void ZrCheckSilkDlg::RunCheck() {
    ZrLoadingDialog* busy = ShowBusy();
    if (!CheckFindings()) {
        ZrMessageBox box(this);
        box.setText(tr(kNoSilkText));
        box.addButton(QMessageBox::Ok);
        box.exec();
        hide();
    }
    // Runs after the message as well, so the findings of a side that has its silkscreen are in the
    // lists when the dialog is shown again.
    ShowResult();
    EndBusy(busy);
}

bool ZrCheckSilkDlg::CheckFindings() {
    ZrSilkCheck* check = ZrSilkCheck::Create();
    ZrWorkspace* ws = winMsg ? winMsg->workspace : nullptr;
    check->setWorkspace(ws);
    int result = 0;
    // Without a workspace or job the check is not started and result stays 0, so the method
    // returns true and no message appears.
    if (ws && ws->GetCurJob()) {
        check->setStep(ws->GetCurJob()->GetWorkStep());
        result = check->startCheck();
    }
    // A side that could be checked is listed even when the other could not.
    m_top = check->vecTopArea;
    m_bottom = check->vecBotArea;
    // The findings belong to the check object, so they are copied before it is released.
    check->Release();
    // Only a result of 1 is taken as a missing silkscreen layer; other values count as a completed
    // check.
    return result != 1;
}

void ZrCheckSilkDlg::ShowResult() {
    listWidget_layer->clear();
    listWidget_pos->clear();
    // A side without findings gets no entry, so row 0 may be the bottom side; this is why
    // LayerItemChange goes by the text and not by the row.
    if (!m_top.empty()) listWidget_layer->addItem(kTopSilk);
    if (!m_bottom.empty()) listWidget_layer->addItem(kBottomSilk);
    // Right after a check each position is the box's upper-left corner.
    for (const BoundBox& box : SideFindings())
        listWidget_pos->addItem(QStringLiteral("Pos X:") + Number(box.minx) + QStringLiteral("  Y:") +
                                Number(box.maxy));
    // Made current without a click: the positions are not refilled.
    listWidget_layer->setCurrentRow(0);
}

void ZrCheckSilkDlg::LayerItemChange(QListWidgetItem* item) {
    // Emptied before the checks, so a click that selects no single side leaves no positions of the
    // former one behind.
    listWidget_pos->clear();
    const QList<QListWidgetItem*> selected = listWidget_layer->selectedItems();
    if (!item || selected.size() != 1 || selected.front() != item) return;
    if (item->text() == kTopSilk)
        m_side = Side::Top;
    else if (item->text() == kBottomSilk)
        m_side = Side::Bottom;
    else
        return;
    // m_side must be set by now, since ShowCentres reads both the findings and the text format
    // from it.
    ShowCentres();
}

void ZrCheckSilkDlg::ShowCentres() {
    const bool top = m_side == Side::Top;
    for (const BoundBox& box : SideFindings()) {
        const AcGePoint2d c = box.Center();
        // The two sides differ in wording: a centre at (1.5, 2) reads "Pos X:1.5  Y:2" on top and
        // "Pos:1.5  2" on the bottom. The text is only for display and is not read back.
        listWidget_pos->addItem(top ? QStringLiteral("Pos X:") + Number(c.x) + QStringLiteral("  Y:") + Number(c.y)
                                    : QStringLiteral("Pos:") + Number(c.x) + QStringLiteral("  ") + Number(c.y));
    }
}

void ZrCheckSilkDlg::PosItemChange(QListWidgetItem* item) {
    const QList<QListWidgetItem*> selected = listWidget_pos->selectedItems();
    // The row signal can come before the selection has caught up, so the entry must also be the
    // single selected one.
    if (!item || selected.size() != 1 || selected.front() != item) return;
    const int row = listWidget_pos->row(item);
    const std::vector<BoundBox>& findings = SideFindings();
    ZrWorkspace* ws = winMsg ? winMsg->workspace : nullptr;
    // With 3 findings the rows 0 to 2 pass; anything else is turned away before the vector is
    // indexed.
    if (!ws || row < 0 || row >= static_cast<int>(findings.size())) return;
    const BoundBox& box = findings[row];
    // A copy is widened for the view, so the outline below still follows the finding's own box.
    BoundBox view = box;
    view.Extend(kViewMargin);
    if (ZrContext* context = ws->GetActiveContext()) context->SetViewMatrix(view);
    // The outline: four segments from (min x, min y) round the box.
    if (ZrSpirit* overlay = ws->GetSpirit()) overlay->ClearGeo();
    SingleCheck::OutlineBox(ws, box);
    if (ws->GetCurJob()) ShowSideLayers();
}

// Relies on PosItemChange having found a workspace, as winMsg is used here without a test.
void ZrCheckSilkDlg::ShowSideLayers() {
    ZrWorkspace* ws = winMsg->workspace;
    ZrStep* step = WorkStepOf(ws);
    if (!step) return;
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    const bool top = m_side == Side::Top;
    ZrLayerref* mask = top ? layers.pTopMask : layers.pBotMask;
    ZrLayerref* silk = top ? layers.pTopSilk : layers.pBotSilk;
    // Everything is switched off first and the wanted layers are then switched on. A side may lack
    // either layer, so each is tested on its own.
    step->SetAllLayerOff();
    if (mask) step->SetShowLayerref(mask, true);
    if (silk) {
        step->SetShowLayerref(silk, true);
        step->SetWorkLayerref(silk, true);
    }
    // Sent after the layers are set, so that listeners and the redraw that follows work with the
    // new state.
    Q_EMIT winMsg->UpdateLP();
    ws->WorldRedraw();
}

void ZrCheckSilkDlg::CloseDialog() {
    ZrWorkspace* ws = winMsg ? winMsg->workspace : nullptr;
    // Takes the outline off the overlay when the dialog goes. The findings and lists are kept, so
    // they are still there when it is shown again.
    if (ws && ws->GetSpirit()) ws->GetSpirit()->ClearGeo();
    hide();
}
