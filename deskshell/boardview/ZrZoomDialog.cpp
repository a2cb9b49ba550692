/*
 * Lays out the size dialog and applies the typed amount to the work layer. The OK slot reads the
 * text, takes the workspace and work layer from the base class, has the workspace resize the
 * selection or the whole layer, and ends the edit with FinishEdit.
 */
#include "deskshell/boardview/ZrZoomDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"

namespace {

// Corner style of offset outlines: mitred.
constexpr int kResizeMode = 2;

}  // namespace

ZrZoomDialog::ZrZoomDialog(QWidget* parent) : ZrSelTransformFrame(parent) {
    setObjectName(QStringLiteral("ZrZoomDialog"));
    setWindowTitle(tr("Dialog"));
    resize(373, 128);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setStyleSheet(QStringLiteral("background-color: rgb(207, 207, 207);"));
    outer->addWidget(widget);
    auto* layout = new QVBoxLayout(widget);

    auto* sizeRow = new QHBoxLayout();
    label = new QLabel(tr("Size"), widget);
    label->setObjectName(QStringLiteral("label"));
    sizeRow->addWidget(label);
    size_lineedit = new QLineEdit(widget);
    size_lineedit->setObjectName(QStringLiteral("size_lineedit"));
    sizeRow->addWidget(size_lineedit);
    sizeRow->addStretch();
    layout->addLayout(sizeRow);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    cancel_btn = new QPushButton(tr("取消"), widget);
    cancel_btn->setObjectName(QStringLiteral("cancel_btn"));
    cancel_btn->setMinimumSize(120, 28);
    cancel_btn->setMaximumHeight(28);
    cancel_btn->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background-color: rgba(51, 127, 209, 230); border-radius: 4px; }"));
    ok_btn = new QPushButton(tr("确认"), widget);
    ok_btn->setObjectName(QStringLiteral("ok_btn"));
    ok_btn->setMinimumSize(120, 28);
    ok_btn->setMaximumHeight(30);
    ok_btn->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background-color: rgb(214, 71, 59); border-radius: 4px; }"
        "QPushButton:hover { background-color: rgb(235, 78, 55); }"));
    // In a QDialog, Enter typed in the size field clicks an auto-default button. It is turned off
    // for both, so that Enter does not pick one of them by itself.
    for (QPushButton* b : {cancel_btn, ok_btn}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    // Finds the two click slots through the names cancel_btn and ok_btn, so it has to follow the
    // setObjectName calls; a name changed alone would leave its button without effect.
    QMetaObject::connectSlotsByName(this);
}

// Only hides the dialog, so the typed amount is still there when it is shown again.
void ZrZoomDialog::on_cancel_btn_clicked() { hide(); }

void ZrZoomDialog::on_ok_btn_clicked() {
    // Text that is no number resizes by 0.
    const double mil = size_lineedit->text().trimmed().toDouble();
    // Both are looked up at each click, and if either is missing the slot returns before any
    // geometry changes.
    ZrWorkspace* ws = Workspace();
    ZrLayerref* work = WorkLayer();
    if (!ws || !work) return;
    // Resized and recorded so that undo restores the exact geometry.
    ws->ItemResize(ws, work, SelectionOrAll(work), mil, kResizeMode);
    work->SetDirty(true);
    work->Update();
    FinishEdit();
}
