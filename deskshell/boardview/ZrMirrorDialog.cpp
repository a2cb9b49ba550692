/*
 * Mirrors the current selection about a base point chosen from the selection's box or typed in,
 * and hands the result to the workspace as one edit. The check boxes are reduced to one axis code,
 * the combo box to one base point, and both go unchanged to every feature and to the edit record.
 * OK and Apply share the same handler; OK then also hides the dialog and clears the overlay. Input
 * that cannot be used ends the handler before a feature is touched.
 */
#include "deskshell/boardview/ZrMirrorDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrSpirit.h"
#include "deskshell/boardview/ZrDialogButtons.h"

ZrMirrorDialog::ZrMirrorDialog(QWidget* parent) : ZrSelTransformFrame(parent) {
    setWindowTitle(tr("Mirror"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    auto* baseRow = new QHBoxLayout();
    baseRow->addWidget(new QLabel(tr("Mirror Base Point"), this));
    base_combox = new QComboBox(this);
    base_combox->setObjectName(QStringLiteral("base_combox"));
    // The position of an entry is its meaning: the index goes straight to BoxPoint and is compared
    // with kTypedPoint, so entries must not be reordered or inserted without changing those too.
    base_combox->addItems({tr("center"), tr("left-bottom"), tr("right-bottom"), tr("right-up"), tr("left-up"),
                           tr("custom")});
    base_combox->setMinimumSize(90, 25);
    baseRow->addWidget(base_combox);
    layout->addLayout(baseRow);

    custom_widget = new QWidget(this);
    custom_widget->setObjectName(QStringLiteral("custom_widget"));
    auto* customRow = new QHBoxLayout(custom_widget);
    customRow->setContentsMargins(0, 0, 0, 0);
    customRow->addWidget(new QLabel(tr("Pos X Y:"), custom_widget));
    lineEdit_custom_pos = new QLineEdit(QStringLiteral("0,0"), custom_widget);
    lineEdit_custom_pos->setObjectName(QStringLiteral("lineEdit_custom_pos"));
    lineEdit_custom_pos->setMaximumWidth(90);
    customRow->addWidget(lineEdit_custom_pos);
    customRow->addStretch();
    layout->addWidget(custom_widget);

    auto* axisRow = new QHBoxLayout();
    mirror_x = new QCheckBox(tr("Mirror-X"), this);
    mirror_x->setObjectName(QStringLiteral("mirror_x"));
    mirror_x->setChecked(true);
    mirror_y = new QCheckBox(tr("Mirror-Y"), this);
    mirror_y->setObjectName(QStringLiteral("mirror_y"));
    axisRow->addWidget(mirror_x);
    axisRow->addWidget(mirror_y);
    axisRow->addStretch();
    layout->addLayout(axisRow);

    layout->addLayout(NewButtonRow(this, {{&confirm_btn, "confirm_btn", tr("OK")},
                                          {&ok_btn, "ok_btn", tr("Apply")},
                                          {&cancel_btn, "cancel_btn", tr("Cancel")}}));

    // Wires on_ok_btn_clicked and on_cancel_btn_clicked by object name, so it must run after the
    // buttons exist and carry their names. A renamed button would lose its slot without a build
    // error.
    QMetaObject::connectSlotsByName(this);
    // OK hides the dialog even when the handler returned early, for instance with no axis ticked.
    connect(confirm_btn, &QPushButton::clicked, this, [this] {
        on_ok_btn_clicked();
        hide();
        ClearOverlay();
    });
    connect(base_combox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZrMirrorDialog::onCurrentIndexChanged);
    SetTypedPointWidgets({custom_widget});
}

// Both boxes ticked give 2, Mirror-Y alone gives 1, and neither gives -1, which on_ok_btn_clicked
// takes as nothing to do.
int ZrMirrorDialog::AxisCode() const {
    const bool x = mirror_x->isChecked();
    const bool y = mirror_y->isChecked();
    if (x && y) return 2;
    if (x) return 0;
    return y ? 1 : -1;
}

void ZrMirrorDialog::on_ok_btn_clicked() {
    const int axis = AxisCode();
    ZrWorkspace* ws = Workspace();
    if (axis < 0 || !ws) return;
    // The joint box of the selection (whole layers where nothing is selected).
    const BoundBox box = ws->getSelectEntity(false);
    ZrLayerref* work = WorkLayer();
    if (!work) return;
    // For a typed point this first value is only a placeholder that ReadTypedPoint replaces; text
    // that cannot be read leaves here with the board unchanged.
    AcGePoint2d base = BoxPoint(box, base_combox->currentIndex());
    if (base_combox->currentIndex() == kTypedPoint && !ReadTypedPoint(lineEdit_custom_pos->text(), kCommaForm, base))
        return;
    std::vector<ZrEntity*> changed =
        TransformSelection([&](ZrEntity* e) { e->SetToMirroring(base, axis, false, true); });
    if (changed.empty()) return;
    // The record must carry the same base, axis and flags that SetToMirroring was given above, or
    // it would describe another mirror than the one made. The list is moved away, so it cannot be
    // used after this call.
    ws->ItemMirror(ws, work, std::move(changed), base, axis, false, true);
    FinishEdit();
    ws->getSelectEntity(true);
}

void ZrMirrorDialog::on_cancel_btn_clicked() {
    hide();
    ClearOverlay();
}

void ZrMirrorDialog::onCurrentIndexChanged(int index) { ShowTypedPointFor(index); }

void ZrMirrorDialog::ClearOverlay() const {
    ZrWorkspace* ws = Workspace();
    if (ws && ws->GetSpirit()) ws->GetSpirit()->ClearGeo();
}
