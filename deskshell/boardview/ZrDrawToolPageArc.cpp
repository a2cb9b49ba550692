/*
 * Turns the arc page's fields into settings of the workspace's ZrAddArcOperation and shows an
 * aperture picked on the board as a size. The field handlers ask OperationOrRefresh for the
 * current operation and pass on their own setting; if another operation is current, RefreshPage
 * makes the arc operation current and sends the fields together. Lengths leave the page through
 * ToMM and come back through FromMM. A grab runs the other way: the button asks the operation for
 * a pick, and onUpdatemMouseClcked later writes the result into the size field.
 */
#include "deskshell/boardview/ZrDrawToolPageArc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

#include "auditcore/workspace/ZrEditOperations.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolObRound.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "deskshell/boardview/ZrDrawToolPageForm.h"

// The connections follow BuildForm because filling a combo box moves its index from -1 to 0, which
// would otherwise already run a handler.
ZrDrawArcWidget::ZrDrawArcWidget(QWidget* parent) : ZrDrawToolPage(parent, true) {
    BuildForm();
    // Both boxes start hidden to match radioButton_none, the mode checked at first, for which
    // ShowModeBoxes shows neither.
    groupBox_custom_angel->hide();
    for (QRadioButton* b : {radioButton_none, radioButton_45_90, radioButton_value})
        connect(b, &QRadioButton::clicked, this, &ZrDrawArcWidget::onDrawArcType);
    connect(checkBoxccw, &QCheckBox::stateChanged, this, &ZrDrawArcWidget::onStateChanged);
    groupBox_clock_angle->hide();
    connect(comboBox_polarity, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZrDrawArcWidget::on_comboBox_polarity_currentIndexChanged);
    connect(comboBox_shape_setting, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZrDrawArcWidget::on_comboBox_shape_setting_currentIndexChanged);
    connect(lineEdit_size, &QLineEdit::editingFinished, this, &ZrDrawArcWidget::on_lineEdit_size_editingFinished);
    connect(lineEdit_custom_radius, &QLineEdit::editingFinished, this,
            &ZrDrawArcWidget::on_lineEdit_custom_radius_editingFinished);
    connect(toolButton_grab_aperture, &QToolButton::clicked, this,
            &ZrDrawArcWidget::on_toolButton_grab_aperture_clicked);
}

void ZrDrawArcWidget::BuildForm() {
    setWindowTitle(tr("Form"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(pageform::Label(this, "label", tr("Attribut")), 0, 0);
    comboBox_polarity = pageform::Combo(this, "comboBox_polarity", {tr("Positive"), tr("Negative")});
    grid->addWidget(comboBox_polarity, 0, 1);
    grid->addWidget(pageform::Label(this, "label_8", tr("Size")), 1, 0);
    // The starting texts are in mil to match unit_label: 5 mil is 0.127 mm. ConvertFields goes by
    // the label, so texts and label have to start in the same unit.
    lineEdit_size = pageform::Field(this, "lineEdit_size", QStringLiteral("5"));
    grid->addWidget(lineEdit_size, 1, 1);
    unit_label = pageform::Label(this, "unit_label", QStringLiteral("mil"));
    grid->addWidget(unit_label, 1, 2);
    toolButton_grab_aperture = pageform::GrabButton(this, "toolButton_grab_aperture", QString());
    grid->addWidget(toolButton_grab_aperture, 0, 3, 2, 1);
    grid->addWidget(pageform::Label(this, "label_2", tr("Type")), 2, 0);
    comboBox_shape_setting = pageform::Combo(this, "comboBox_shape_setting", {tr("Arc"), tr("Ring")});
    grid->addWidget(comboBox_shape_setting, 2, 1);

    radioButton_none = pageform::Radio(this, "radioButton_none", tr("Any Two Points"), true);
    radioButton_45_90 = pageform::Radio(this, "radioButton_45_90", tr("Any Center"), false);
    radioButton_value = pageform::Radio(this, "radioButton_value", tr("Radius"), false);
    auto* modes = new QHBoxLayout();
    for (QRadioButton* b : {radioButton_none, radioButton_45_90, radioButton_value}) modes->addWidget(b);
    grid->addLayout(modes, 3, 0, 1, 4);

    groupBox_clock_angle = pageform::PlainBox(this, "groupBox_clock_angle");
    auto* clock = new QHBoxLayout(groupBox_clock_angle);
    clock->setContentsMargins(0, 0, 0, 0);
    checkBoxccw = new QCheckBox(tr("Clockwise"), groupBox_clock_angle);
    checkBoxccw->setObjectName(QStringLiteral("checkBoxccw"));
    checkBoxccw->setChecked(true);
    clock->addWidget(checkBoxccw);
    grid->addWidget(groupBox_clock_angle, 4, 0, 1, 2);

    groupBox_custom_angel = pageform::PlainBox(this, "groupBox_custom_angel");
    auto* radius = new QHBoxLayout(groupBox_custom_angel);
    radius->setContentsMargins(0, 0, 0, 0);
    radius->addWidget(pageform::Label(groupBox_custom_angel, "label_5", tr("Radius")));
    lineEdit_custom_radius = pageform::Field(groupBox_custom_angel, "lineEdit_custom_radius", QStringLiteral("80"));
    lineEdit_custom_radius->setMaximumWidth(60);
    radius->addWidget(lineEdit_custom_radius);
    grid->addWidget(groupBox_custom_angel, 4, 2, 1, 2);
    grid->setRowStretch(5, 1);
}

// Null tells the caller to send nothing, because RefreshPage hands over the fields itself. While a
// refresh is already running, RefreshScope ends the nested call at once.
ZrAddArcOperation* ZrDrawArcWidget::OperationOrRefresh() {
    if (!GuardedWorkspace()) return nullptr;
    if (ZrAddArcOperation* op = Current<ZrAddArcOperation>()) return op;
    RefreshPage();
    return nullptr;
}

// A hidden page must not act, or it would replace the operation of the tool in front with its own.
void ZrDrawArcWidget::RefreshPage() {
    if (!isVisible() || !GuardedWorkspace()) return;
    const RefreshScope scope(this);
    if (!scope.Entered()) return;
    if (!Current<ZrAddArcOperation>()) Workspace()->SetAddArcOperation();
    if (!Current<ZrAddArcOperation>()) return;
    on_comboBox_polarity_currentIndexChanged(comboBox_polarity->currentIndex());
    on_comboBox_shape_setting_currentIndexChanged(comboBox_shape_setting->currentIndex());
    onDrawArcType();
    on_lineEdit_size_editingFinished();
    onStateChanged(0);
}

// The item order set in BuildForm carries the meaning: index 0 is Positive here, and index 1 is
// Ring, sent as CIRCLE, in the handler below.
void ZrDrawArcWidget::on_comboBox_polarity_currentIndexChanged(int index) {
    if (ZrAddArcOperation* op = OperationOrRefresh()) op->SetPositive(index == 0);
}

void ZrDrawArcWidget::on_comboBox_shape_setting_currentIndexChanged(int index) {
    if (ZrAddArcOperation* op = OperationOrRefresh())
        op->setShapType(index == 1 ? ZrAddArcOperation::CIRCLE : ZrAddArcOperation::ARC);
}

void ZrDrawArcWidget::ShowModeBoxes() {
    groupBox_custom_angel->setVisible(radioButton_value->isChecked());
    groupBox_clock_angle->setVisible(radioButton_45_90->isChecked() || radioButton_value->isChecked());
}

void ZrDrawArcWidget::onDrawArcType() {
    // Taking the focus from a text field makes it emit editingFinished, so a size or radius still
    // being typed reaches its handler before the mode is sent.
    setFocus();
    // The boxes follow the buttons also while no design is open.
    ShowModeBoxes();
    ZrAddArcOperation* op = OperationOrRefresh();
    if (!op) return;
    if (radioButton_none->isChecked()) {
        op->setDrawArcShapType(ZrAddArcOperation::ANY_TWO_POINTS);
    } else if (radioButton_45_90->isChecked()) {
        op->setDrawArcShapType(ZrAddArcOperation::START_CENTER);
    } else if (radioButton_value->isChecked()) {
        op->setDrawArcShapType(ZrAddArcOperation::FIXED_RADIUS);
        // The radius goes along with the mode: 100 typed in mil is sent as 2.54.
        op->setRadius(ToMM(Number(lineEdit_custom_radius)));
    }
    onStateChanged(0);
}

void ZrDrawArcWidget::onStateChanged(int) {
    // The box is captioned Clockwise, so its state is inverted: checked gives setCCW(false). The
    // signal's argument is not read, which lets other methods pass 0.
    if (ZrAddArcOperation* op = OperationOrRefresh()) op->setCCW(!checkBoxccw->isChecked());
}

void ZrDrawArcWidget::on_lineEdit_custom_radius_editingFinished() {
    if (ZrAddArcOperation* op = OperationOrRefresh()) op->setRadius(ToMM(Number(lineEdit_custom_radius)));
}

void ZrDrawArcWidget::on_lineEdit_size_editingFinished() {
    ZrAddArcOperation* op = OperationOrRefresh();
    if (!op) return;
    double w = 0, h = 0;
    // A grabbed rectangle or obround ("w,h") stays the arc's aperture: read as
    // one number it would give the arc no width.
    if (NumberPair(lineEdit_size->text(), QChar(','), w, h)) return;
    // setSize takes half the width: 20 in mil is 0.508 mm and is sent as 0.254. The pick handler
    // doubles GetRadius to get back to a width.
    op->setSize(ToMM(Number(lineEdit_size)) * 0.5);
}

void ZrDrawArcWidget::on_toolButton_grab_aperture_clicked() {
    if (!GuardedWorkspace()) return;
    // OperationOrRefresh would return null after starting the operation and the click would be
    // lost, so the refresh is followed by a second lookup here.
    if (!Current<ZrAddArcOperation>()) RefreshPage();
    ZrAddArcOperation* op = Current<ZrAddArcOperation>();
    if (!op) return;
    Q_EMIT mouseChange(0);
    op->AgainSnatchSymbol();
}

void ZrDrawArcWidget::onUpdatemMouseClcked() {
    if (!GuardedWorkspace()) return;
    // Picks from other documents arrive too; the lookup through this page's own bridge goes on
    // only if its own document has an arc operation.
    ZrAddArcOperation* op = Current<ZrAddArcOperation>();
    if (!op || !op->GetSymBol()) return;
    Q_EMIT mouseChange(1);
    ZrSymbol* symbol = op->GetSymBol();
    // No handler reads the field here: the operation keeps the grabbed aperture.
    if (auto* c = dynamic_cast<ZrSymbolCircle*>(symbol)) {
        SetQuietly(lineEdit_size, Format(FromMM(2 * c->GetRadius())));
    } else if (auto* r = dynamic_cast<ZrSymbolRect*>(symbol)) {
        // With the unit in mil, a rectangle of 0.508 by 0.254 mm is shown as "20,10"; the comma is
        // what NumberPair looks for later.
        SetQuietly(lineEdit_size, QStringLiteral("%1,%2").arg(Format(FromMM(r->GetWidth())), Format(FromMM(r->GetHeight()))));
    } else if (auto* o = dynamic_cast<ZrSymbolObRound*>(symbol)) {
        SetQuietly(lineEdit_size, QStringLiteral("%1,%2").arg(Format(FromMM(o->GetWidth())), Format(FromMM(o->GetHeight()))));
    } else {
        return;
    }
    unit_label->setText(UnitText(InMM()));
}

// The operation is not told, since the lengths stay the same in another unit. Without a work layer
// the label keeps its old unit, so a later call still converts.
void ZrDrawArcWidget::ConvertUnit() {
    if (!GuardedWorkspace()) return;
    // The radius is read in the workspace's unit like the width, so it
    // changes unit with it (80 mil stays 2.032 mm, not 80 mm).
    ConvertFields(unit_label, {lineEdit_size, lineEdit_custom_radius}, {unit_label}, QChar(','));
}
