/*
 * Turns the line form's widgets into settings of the workspace's add-line operation, which is
 * looked up at each use and not kept in the page. A refresh makes that operation when none is
 * current, then sends width, direction, shape and polarity. The handlers for those four, finding
 * no operation, ask for a refresh instead of sending their own value. Lengths are typed in the
 * page's unit and handed over in millimetres. A grab runs the other way: the button starts it, and
 * the later pick writes the aperture's size into the width field.
 */
#include "deskshell/boardview/ZrDrawToolPageLine.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "auditcore/workspace/ZrEditOperations.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "deskshell/boardview/ZrDrawToolPageForm.h"

namespace {

// Sizes equal as far as a field's 6 significant digits tell them apart: a
// rectangle shown in mil and read back differs from its size in the sixth
// digit.
bool SameSize(double a, double b) { return std::fabs(a - b) <= 1e-5 * std::max(std::fabs(a), std::fabs(b)) + 1e-9; }

// A null symbol, or one of another kind, fails the cast and counts as no match. The sides are
// compared in order, so 10 x 20 does not match 20 x 10.
bool IsRect(ZrSymbol* s, double w, double h) {
    auto* r = dynamic_cast<ZrSymbolRect*>(s);
    return r && SameSize(r->GetWidth(), w) && SameSize(r->GetHeight(), h);
}

// The work layer's rectangular aperture of the size, made when it has none.
ZrSymbol* RectAperture(ZrLayerref* work, double w, double h) {
    // Reusing a matching aperture keeps the layer from gaining another one each time the same size
    // is applied.
    for (ZrSymbol* s : work->GetAllSymbol())
        if (IsRect(s, w, h)) return s;
    ZrSymbolRect* r = ZrSymbolRect::Create();
    r->SetWidth(w);
    r->SetHeight(h);
    r->SetName(L"rect");
    // The index is asked of the layer before the new symbol is appended to it.
    r->SetSymbolIndex(zredit::NextSymbolIndex(work));
    work->AppendSymbol(r);
    return r;
}

}  // namespace

// The form is built first because the connections use its widgets, which are null until then.
ZrDrawLineWidget::ZrDrawLineWidget(QWidget* parent) : ZrDrawToolPage(parent, true) {
    BuildForm();
    groupBox_custom_angel->hide();
    for (QRadioButton* b : {radioButton_none, radioButton_45_90, radioButton_value})
        connect(b, &QRadioButton::clicked, this, &ZrDrawLineWidget::onAngleTypeChanged);
    connect(toolButton_grap, &QToolButton::clicked, this, &ZrDrawLineWidget::on_grap_btn_clicked);
    connect(comboBox_polarity, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZrDrawLineWidget::on_comboBox_polarity_currentIndexChanged);
    connect(comboBox_shape_setting, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZrDrawLineWidget::on_comboBox_shape_setting_currentIndexChanged);
    connect(lineEdit_size, &QLineEdit::editingFinished, this, &ZrDrawLineWidget::on_lineEdit_size_editingFinished);
    connect(lineEdit_custom_angle, &QLineEdit::textChanged, this,
            &ZrDrawLineWidget::on_lineEdit_custom_angle_textChanged);
}

void ZrDrawLineWidget::BuildForm() {
    setWindowTitle(tr("Form"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(pageform::Label(this, "label", tr("Attribut")), 0, 0);
    comboBox_polarity = pageform::Combo(this, "comboBox_polarity", {tr("Positive"), tr("Negative")});
    grid->addWidget(comboBox_polarity, 0, 1);

    grid->addWidget(pageform::Label(this, "label_3", tr("Size")), 1, 0);
    auto* size = new QHBoxLayout();
    lineEdit_size = pageform::Field(this, "lineEdit_size", QStringLiteral("20"));
    lineEdit_size->setMaximumWidth(60);
    size->addWidget(lineEdit_size);
    unit_label = pageform::Label(this, "unit_label", QStringLiteral("mil"));
    size->addWidget(unit_label);
    size->addStretch();
    grid->addLayout(size, 1, 1, 1, 2);
    toolButton_grap = pageform::GrabButton(this, "toolButton_grap", tr("Grap Aperture"));
    grid->addWidget(toolButton_grap, 0, 3, 2, 1);

    grid->addWidget(pageform::Label(this, "label_2", tr("Type")), 2, 0);
    comboBox_shape_setting = pageform::Combo(this, "comboBox_shape_setting", {tr("Line"), tr("Rect")});
    grid->addWidget(comboBox_shape_setting, 2, 1);
    label_icon = pageform::Picture(this);
    grid->addWidget(label_icon, 2, 2);

    grid->addWidget(pageform::Label(this, "label_4", tr("Direction")), 3, 0);
    radioButton_none = pageform::Radio(this, "radioButton_none", tr("Any Angle"), true);
    radioButton_45_90 = pageform::Radio(this, "radioButton_45_90", QStringLiteral("45°、90°"), false);
    radioButton_value = pageform::Radio(this, "radioButton_value", tr("Custom"), false);
    auto* directions = new QHBoxLayout();
    for (QRadioButton* b : {radioButton_none, radioButton_45_90, radioButton_value}) directions->addWidget(b);
    grid->addLayout(directions, 3, 1, 1, 3);

    // The box holds both the label and the field, so one hide or show covers the two.
    groupBox_custom_angel = pageform::PlainBox(this, "groupBox_custom_angel");
    auto* angle = new QHBoxLayout(groupBox_custom_angel);
    angle->setContentsMargins(0, 0, 0, 0);
    angle->addWidget(pageform::Label(groupBox_custom_angel, "label_5", tr("Angle:")));
    lineEdit_custom_angle = pageform::Field(groupBox_custom_angel, "lineEdit_custom_angle", QStringLiteral("30"));
    angle->addWidget(lineEdit_custom_angle);
    angle->addStretch();
    grid->addWidget(groupBox_custom_angel, 4, 1, 1, 3);
    grid->setRowStretch(5, 1);
}

void ZrDrawLineWidget::SetShapePicture(int index) {
    pageform::SetPicture(label_icon, index == 0 ? ":/icon/img/tool_img/line_type.png" : ":/icon/img/tool_img/rect_img.png");
}

// The picture is set before the checks, so it matches the combo even on a hidden page or without a
// workspace. The rest needs both a visible page and a workspace.
void ZrDrawLineWidget::RefreshPage() {
    SetShapePicture(comboBox_shape_setting->currentIndex());
    if (!isVisible() || !GuardedWorkspace()) return;
    const RefreshScope scope(this);
    // The handlers called below can call RefreshPage back when no operation is current; a scope
    // that was not entered ends the call here.
    if (!scope.Entered()) return;
    if (!Current<ZrAddSegOperation>()) Workspace()->SetAddSegOperation();
    // Looked up again, since the operation may have just been made; if there is still none,
    // nothing is sent.
    ZrAddSegOperation* op = Current<ZrAddSegOperation>();
    if (!op) return;
    ApplyWidth(op);
    angleTypeSwitch();
    on_comboBox_shape_setting_currentIndexChanged(comboBox_shape_setting->currentIndex());
    on_comboBox_polarity_currentIndexChanged(comboBox_polarity->currentIndex());
}

// Two numbers select a rectangle and one number a round aperture. With the page in mil, "10 20"
// gives 0.254 x 0.508 mm.
void ZrDrawLineWidget::ApplyWidth(ZrAddSegOperation* op) {
    double w = 0, h = 0;
    if (NumberPair(lineEdit_size->text(), QChar(' '), w, h)) {
        // A rectangle (grabbed, or typed as two numbers) is kept as it is:
        // read as one number it would become a round aperture of radius 0.
        ZrLayerref* work = WorkLayer();
        w = ToMM(w);
        h = ToMM(h);
        // An aperture that already fits is left in place. A 1 mm side shows as 39.3701 mil and
        // reads back as 1.00000054 mm, which SameSize accepts, so showing a size and applying it
        // again makes no new aperture. Without a work layer the operation keeps the symbol it has.
        if (!IsRect(op->GetSymBol(), w, h) && work) op->symbol = RectAperture(work, w, h);
        return;
    }
    // The field holds a diameter and the operation takes a radius: 20 mil is 0.508 mm, so 0.254 mm
    // is passed.
    op->setDefaultSymbol(ToMM(Number(lineEdit_size)) * 0.5);
}

void ZrDrawLineWidget::on_comboBox_polarity_currentIndexChanged(int index) {
    if (!Workspace()) return;
    ZrAddSegOperation* op = Current<ZrAddSegOperation>();
    // The refresh reads the combo itself, so the index is not sent a second time here.
    if (!op) {
        RefreshPage();
        return;
    }
    op->SetPositive(index == 0);
}

void ZrDrawLineWidget::on_comboBox_shape_setting_currentIndexChanged(int index) {
    if (!Workspace()) return;
    ZrAddSegOperation* op = Current<ZrAddSegOperation>();
    if (!op) {
        RefreshPage();
        return;
    }
    SetShapePicture(index);
    // repaint draws the new picture at once instead of waiting for the event loop.
    label_icon->repaint();
    op->setLineType(index == 0);
}

// The box is hidden first and shown again only for the custom button. This relies on sender(), so
// the slot has to be reached through a button's signal; RefreshPage calls angleTypeSwitch directly
// instead.
void ZrDrawLineWidget::onAngleTypeChanged() {
    groupBox_custom_angel->hide();
    if (sender() == radioButton_value) groupBox_custom_angel->show();
    angleTypeSwitch();
}

void ZrDrawLineWidget::angleTypeSwitch() {
    if (!Workspace()) return;
    ZrAddSegOperation* op = Current<ZrAddSegOperation>();
    if (!op) {
        RefreshPage();
        return;
    }
    if (radioButton_none->isChecked()) {
        op->setMode(ADD_SEG_FREE);
    } else if (radioButton_45_90->isChecked()) {
        op->setMode(ADD_SEG_DIAGONAL);
    } else if (radioButton_value->isChecked()) {
        op->setMode(ADD_SEG_APPOINTED);
        // A refresh comes here without passing through onAngleTypeChanged, so the box is shown
        // here as well.
        groupBox_custom_angel->show();
    }
}

void ZrDrawLineWidget::on_lineEdit_size_editingFinished() {
    if (!Workspace()) return;
    ZrAddSegOperation* op = Current<ZrAddSegOperation>();
    if (!op) {
        RefreshPage();
        return;
    }
    ApplyWidth(op);
}

// Sent at every change of the text, so typing "30" sends 3 and then 30. Without an operation the
// value is dropped and no refresh is asked for.
void ZrDrawLineWidget::on_lineEdit_custom_angle_textChanged(const QString& text) {
    if (ZrAddSegOperation* op = Workspace() ? Current<ZrAddSegOperation>() : nullptr) op->setAppointAngle(Number(text));
}

void ZrDrawLineWidget::on_grap_btn_clicked() {
    Q_EMIT mouseChange(0);
    if (!Workspace()) return;
    // The refresh may make the operation, so it is looked up again before the grab is started.
    if (!Current<ZrAddSegOperation>()) RefreshPage();
    if (ZrAddSegOperation* op = Current<ZrAddSegOperation>()) op->AgainSnatchSymbol();
}

void ZrDrawLineWidget::onUpdatemMouseClcked() {
    if (!GuardedWorkspace()) return;
    ZrAddSegOperation* op = Current<ZrAddSegOperation>();
    // Without a grabbed symbol the page stays as it is and mouseChange(1) is not emitted.
    if (!op || !op->GetSymBol()) return;
    Q_EMIT mouseChange(1);
    ZrSymbol* symbol = op->GetSymBol();
    // The operation already holds the grabbed aperture: the field only shows
    // its size, and writing it sends nothing.
    if (auto* c = dynamic_cast<ZrSymbolCircle*>(symbol)) {
        // The radius is doubled to match the field, which holds a diameter: 0.254 mm shows as 20
        // in mil.
        SetQuietly(lineEdit_size, Format(FromMM(2 * c->GetRadius())));
        unit_label->setText(UnitText(InMM()));
    } else if (auto* r = dynamic_cast<ZrSymbolRect*>(symbol)) {
        unit_label->setText(UnitText(InMM()));
        // The space between the sizes is the separator ApplyWidth splits on, so the text reads
        // back as a rectangle.
        SetQuietly(lineEdit_size, QStringLiteral("%1 %2").arg(Format(FromMM(r->GetWidth())), Format(FromMM(r->GetHeight()))));
    }
}

void ZrDrawLineWidget::ConvertUnit() {
    if (!ConvertFields(unit_label, {lineEdit_size}, {unit_label})) return;
    // The operation takes the converted width, as it is shown.
    if (ZrAddSegOperation* op = Current<ZrAddSegOperation>()) ApplyWidth(op);
}
