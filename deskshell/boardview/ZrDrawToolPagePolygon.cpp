/*
 * Passes a polarity and a choice between free shape and rectangle to the workspace's add-polygon
 * operation. Both handlers look the operation up and, when there is none, call for a refresh,
 * which makes one and then runs the same two handlers to send the form's state. The widgets thus
 * hold the settings, and a new operation is filled from them.
 */
#include "deskshell/boardview/ZrDrawToolPagePolygon.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

#include "auditcore/workspace/ZrEditOperations.h"
#include "deskshell/boardview/ZrDrawToolPageForm.h"

ZrDrawPolygonWidget::ZrDrawPolygonWidget(QWidget* parent) : ZrDrawToolPage(parent, false) {
    setWindowTitle(tr("Form"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(pageform::Label(this, "label", tr("Attribut")), 0, 0);
    comboBox_polarity = pageform::Combo(this, "comboBox_polarity", {tr("Positive"), tr("Negative")});
    grid->addWidget(comboBox_polarity, 0, 1, 1, 2);
    grid->addWidget(pageform::Label(this, "label_4", tr("Type")), 1, 0);
    radioButton_any_shape = pageform::Radio(this, "radioButton_any_shape", tr("Any Shap"), true);
    radioButton_rect = pageform::Radio(this, "radioButton_rect", tr("Rect"), false);
    grid->addWidget(radioButton_any_shape, 1, 1);
    grid->addWidget(radioButton_rect, 1, 2);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(3, 1);

    // One slot serves both buttons. It uses clicked, which comes from the pressed button alone, so
    // a choice is sent once; toggled would also come from the button being released.
    connect(radioButton_any_shape, &QRadioButton::clicked, this, &ZrDrawPolygonWidget::onTypeRadioBtnClicked);
    connect(radioButton_rect, &QRadioButton::clicked, this, &ZrDrawPolygonWidget::onTypeRadioBtnClicked);
    connect(comboBox_polarity, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZrDrawPolygonWidget::on_comboBox_polarity_currentIndexChanged);
}

void ZrDrawPolygonWidget::RefreshPage() {
    if (!GuardedWorkspace()) return;
    const RefreshScope scope(this);
    // The two handlers below call RefreshPage when they find no operation; a scope that was not
    // entered ends the call here.
    if (!scope.Entered()) return;
    if (!Current<ZrAddPolygonOperation>()) Workspace()->SetAddPolygonOperation();
    if (!Current<ZrAddPolygonOperation>()) return;
    onTypeRadioBtnClicked();
    on_comboBox_polarity_currentIndexChanged(comboBox_polarity->currentIndex());
}

void ZrDrawPolygonWidget::onTypeRadioBtnClicked() {
    if (!Workspace()) return;
    ZrAddPolygonOperation* op = Current<ZrAddPolygonOperation>();
    if (!op) {
        RefreshPage();
        return;
    }
    // Only one button is asked, so rectangle is what remains when "Any Shap" is not checked.
    op->setShapType(radioButton_any_shape->isChecked() ? ZrAddPolygonOperation::POLYGON
                                                       : ZrAddPolygonOperation::RECTANGLE);
}

void ZrDrawPolygonWidget::on_comboBox_polarity_currentIndexChanged(int index) {
    if (!Workspace()) return;
    ZrAddPolygonOperation* op = Current<ZrAddPolygonOperation>();
    if (!op) {
        RefreshPage();
        return;
    }
    // Index 0 is "Positive", so the order of the combo's items matters.
    op->SetPositive(index == 0);
}
