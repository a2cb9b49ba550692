/*
 * Shifts the current selection by a typed offset, or to a typed position, and hands the shift to
 * the workspace as one edit. The OK handler decides the route: an empty field starts the
 * workspace's mouse move, a readable pair goes on to MoveBy, and anything else does nothing. The
 * checked state of the switch button is the only record of relative or absolute mode, and MoveBy
 * reads it at the moment of the move.
 */
#include "deskshell/boardview/ZrMoveDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QPushButton>
#include <QToolButton>

#include "auditcore/workspace/ZrOperation.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"

ZrMoveDialog::ZrMoveDialog(QWidget* parent) : ZrSelTransformFrame(parent) {
    setWindowTitle(tr("Dialog"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    switch_btn = new QToolButton(this);
    switch_btn->setObjectName(QStringLiteral("switch_btn"));
    // The first caption is the form's own, as it was designed.
    switch_btn->setText(tr("Relative Corrdinates"));
    switch_btn->setMinimumHeight(28);
    switch_btn->setCheckable(true);
    switch_btn->setChecked(true);
    row->addWidget(switch_btn);
    label = new QLabel(tr("X Y:"), this);
    label->setObjectName(QStringLiteral("label"));
    row->addWidget(label);
    pos_lineedit = new QLineEdit(this);
    pos_lineedit->setObjectName(QStringLiteral("pos_lineedit"));
    row->addWidget(pos_lineedit);
    ok_btn = new QPushButton(tr("OK"), this);
    ok_btn->setObjectName(QStringLiteral("ok_btn"));
    ok_btn->setAutoDefault(false);
    row->addWidget(ok_btn);
    QMetaObject::connectSlotsByName(this);
}

// Keeping empty parts makes a lone "," split into two empty strings, which is refused here. "5,"
// has one part written and is left to ReadPoint, as is text without a comma.
bool ZrMoveDialog::ReadPair(const QString& text, ZRUnitType unit, AcGePoint2d& out) {
    const QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (parts.size() == 2 && parts[0].isEmpty() && parts[1].isEmpty()) return false;
    return ReadPoint(text, kCommaForm, unit, out);
}

// A checkable button toggles before it sends clicked, so isChecked already gives the new mode.
void ZrMoveDialog::on_switch_btn_clicked() {
    switch_btn->setText(switch_btn->isChecked() ? tr("Relative coordinates") : tr("Absolute coordinates"));
}

void ZrMoveDialog::on_ok_btn_clicked() {
    ZrWorkspace* ws = Workspace();
    if (!ws) return;
    const QString text = pos_lineedit->text();
    if (text.isEmpty()) {
        // No pair: the user places the selection with the mouse.
        if (ws->GetOperationType() != OPERATION_MOVE) ws->SetMoveOperation(false);
        return;
    }
    AcGePoint2d pair;
    if (!ReadPair(text, ws->GetCurUnitMode(), pair)) return;
    MoveBy(pair);
}

// With the box's left-bottom corner at (10, 20) and the pair (15, 18), relative mode shifts by
// (15, 18) and absolute mode by (5, -2).
void ZrMoveDialog::MoveBy(const AcGePoint2d& pair) {
    ZrWorkspace* ws = Workspace();
    ZrLayerref* work = WorkLayer();
    if (!ws || !work) return;
    std::vector<ZrEntity*> moved;
    ws->GetOperationEntity(moved);
    if (moved.empty()) return;
    // The box has to be taken before the loop below, since the absolute offset is measured from
    // where the features stand now.
    const BoundBox box = ws->getSelectEntity(false);
    const AcGeVector2d offset = switch_btn->isChecked() ? AcGeVector2d(pair.x, pair.y)
                                                        : AcGeVector2d(pair.x - box.minx, pair.y - box.miny);
    for (ZrEntity* e : moved) {
        e->Offset(offset.x, offset.y);
        e->SetDirty(true);
    }
    // Records the computed offset, not the typed pair, which differs from it in absolute mode. The
    // list is given away here, so the loop over it must come first.
    ws->ItemMoved(ws, work, std::move(moved), offset);
    for (ZrLayerref* layer : ws->GetSelectableLayers()) {
        layer->SetDirty(true);
        layer->Update();
    }
    FinishEdit();
    ws->getSelectEntity(true);
}
