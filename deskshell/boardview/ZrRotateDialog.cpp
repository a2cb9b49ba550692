/*
 * Turns the current selection about a base point by a whole number of degrees and hands the turn
 * to the workspace as one edit. The base is either a point of the work layer's selection box or a
 * typed pair; the angle comes from an editable combo box, with its sign set by the check box. The
 * handler checks the workspace, the work layer and the typed point first, and only then touches
 * the selection, turns the features and records the edit.
 */
#include "deskshell/boardview/ZrRotateDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrSeg.h"
#include "deskshell/boardview/ZrDialogButtons.h"
#include "geometry/AcGeCircArc2d.h"

namespace {

// The box a feature adds: the centre line of lines and arcs, the outline of
// every other kind.
void AddToBox(ZrEntity* e, BoundBox& box) {
    switch (e->GetEntityType()) {
        case ENTITY_SEG: {
            const auto* seg = static_cast<ZrSeg*>(e);
            box.Combine(seg->GetStartPoint().x, seg->GetStartPoint().y);
            box.Combine(seg->GetEndPoint().x, seg->GetEndPoint().y);
            break;
        }
        case ENTITY_ARC: {
            // An arc can reach beyond its end points: a half circle from (-1, 0) to (1, 0) also
            // extends to y = 1 or -1. The box therefore comes from the curve and not from its
            // ends.
            const ZrBoundBox2d b = static_cast<ZrArc*>(e)->TransToAcGeArc2d().GetBoundBox();
            box.Combine(b.minx, b.miny);
            box.Combine(b.maxx, b.maxy);
            break;
        }
        default:
            box.Combine(e->GetBoundBox());
    }
}

}  // namespace

ZrRotateDialog::ZrRotateDialog(QWidget* parent) : ZrSelTransformFrame(parent) {
    setWindowTitle(tr("Rotate"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    auto* grid = new QGridLayout();
    grid->addWidget(new QLabel(tr("Center Rotation"), this), 0, 0);
    center_combox = new QComboBox(this);
    center_combox->setObjectName(QStringLiteral("center_combox"));
    // The index of an entry is passed to BoxPoint and compared with kTypedPoint, so the order of
    // this list is part of the logic.
    center_combox->addItems({tr("Center"), tr("RotateLeftDown"), tr("RotateRightDown"), tr("RotateRightUp"),
                             tr("RotateLeftUp"), tr("RotateSelf")});
    center_combox->setMinimumSize(90, 25);
    grid->addWidget(center_combox, 0, 1);
    pos_title_label = new QLabel(tr("Pos X Y:"), this);
    pos_title_label->setObjectName(QStringLiteral("pos_title_label"));
    grid->addWidget(pos_title_label, 1, 0);
    lineEdit_rotate_pos = new QLineEdit(QStringLiteral("0 0"), this);
    lineEdit_rotate_pos->setObjectName(QStringLiteral("lineEdit_rotate_pos"));
    lineEdit_rotate_pos->setMaximumWidth(90);
    grid->addWidget(lineEdit_rotate_pos, 1, 1);
    anti_clockwise_combox = new QCheckBox(tr("Anti Clockwise"), this);
    anti_clockwise_combox->setObjectName(QStringLiteral("anti_clockwise_combox"));
    grid->addWidget(anti_clockwise_combox, 2, 0);
    rotate_combox = new QComboBox(this);
    rotate_combox->setObjectName(QStringLiteral("rotate_combox"));
    // Being editable, the box takes other angles than the four listed, for example 45.
    rotate_combox->setEditable(true);
    rotate_combox->addItems({QStringLiteral("0"), QStringLiteral("90"), QStringLiteral("180"), QStringLiteral("270")});
    rotate_combox->setMinimumWidth(80);
    grid->addWidget(rotate_combox, 2, 1);
    layout->addLayout(grid);

    layout->addLayout(NewButtonRow(this, {{&ok_btn_2, "ok_btn_2", tr("OK")},
                                          {&ok_btn, "ok_btn", tr("Apply")},
                                          {&cancel_btn, "cancel_btn", tr("Cancel")}}));

    // Connects only on_center_combox_currentIndexChanged, whose name follows the object-name
    // pattern. onOkBtnClicked does not, so the buttons are connected by hand below. The combo box
    // is filled before this, so its first entry does not trigger the slot.
    QMetaObject::connectSlotsByName(this);
    connect(ok_btn, &QPushButton::clicked, this, &ZrRotateDialog::onOkBtnClicked);
    connect(cancel_btn, &QPushButton::clicked, this, &QWidget::hide);
    // OK hides the dialog whether or not anything was turned, whereas Apply leaves it open.
    connect(ok_btn_2, &QPushButton::clicked, this, [this] {
        onOkBtnClicked();
        hide();
    });
    SetTypedPointWidgets({pos_title_label, lineEdit_rotate_pos});
}

// Looks at the given layer alone. SelectionOrAll may change the selection, so this is more than a
// query.
BoundBox ZrRotateDialog::SelectionBox(ZrLayerref* work) {
    BoundBox box;
    for (ZrEntity* e : SelectionOrAll(work)) AddToBox(e, box);
    return box;
}

void ZrRotateDialog::onOkBtnClicked() {
    const int choice = center_combox->currentIndex();
    bool whole = false;
    // Text that is not a whole decimal number, such as "45.5", leaves whole false and counts as 0
    // degrees further down.
    const int degrees = rotate_combox->currentText().toInt(&whole, 10);
    ZrWorkspace* ws = Workspace();
    ZrLayerref* work = WorkLayer();
    if (!ws || !work) return;
    // The typed point is read before anything is selected, so that a text
    // that cannot be read leaves the board as it was.
    AcGePoint2d base;
    if (choice == kTypedPoint && !ReadTypedPoint(lineEdit_rotate_pos->text(), kCommaOrBlankForm, base)) return;
    // Measured before the turn, because turning the features changes their box.
    const BoundBox box = SelectionBox(work);
    if (choice != kTypedPoint) base = BoxPoint(box, choice);
    // Positive angles run anti-clockwise, so the default direction negates: 90 with the box
    // unticked becomes -pi/2.
    double angle = (whole ? degrees : 0) * M_PI / 180.0;
    if (!anti_clockwise_combox->isChecked()) angle = -angle;
    // One shared base for all features keeps their positions relative to each other.
    std::vector<ZrEntity*> changed = TransformSelection([&](ZrEntity* e) { e->Rotated(base, angle); });
    if (changed.empty()) return;
    // Takes the signed angle in radians, the same value the features were turned by. The list is
    // moved away and must not be read afterwards.
    ws->ItemRotate(ws, work, std::move(changed), base, angle);
    FinishEdit();
}

void ZrRotateDialog::on_center_combox_currentIndexChanged(int index) { ShowTypedPointFor(index); }
