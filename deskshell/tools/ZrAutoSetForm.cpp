/*
 * Builds the widget tree and layouts of a panel array form on a dialog it is given, and fills in
 * the texts. setupUi creates each widget without its text, stores the pointer in the form's
 * members, and calls retranslateUi at the end to write the texts. The small helpers above the two
 * methods keep label, edit and grid creation uniform. No signals are connected and no input is
 * interpreted here, so the owner of the form wires the buttons and reads the fields. Ownership
 * follows Qt parents: deleting the dialog deletes the widgets and leaves the form's pointers
 * dangling.
 */
#include "deskshell/tools/ZrAutoSetForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The label starts empty because retranslateUi sets its text, which keeps the translatable strings
// in one place.
QLabel* Label(QWidget* parent) {
    return new QLabel(parent);
}

// The name becomes the Qt object name, through which findChild and style sheets reach the edit. No
// validator is installed, so whoever reads the field has to cope with empty or non-numeric text.
QLineEdit* NewEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

// The widgets side by side in one row of the grid, from column 0.
void AddRow(QGridLayout* grid, int row, std::initializer_list<QWidget*> widgets) {
    // Columns follow the order of the braced list: {labelFrom, comboBox, labelOrig} lands in
    // columns 0, 1 and 2. Reordering a list therefore moves the widgets on screen.
    int column = 0;
    for (QWidget* w : widgets) grid->addWidget(w, row, column++);
}

// The form is a plain struct without a tr() of its own, so the context is given by hand. It has to
// match the context in the translation files; when no entry is found, Qt returns the source text.
QString Tr(const char* text) {
    return QCoreApplication::translate("ZrAutoSet", text);
}

}  // namespace

// Meant to run once per dialog: a second call would overwrite the member pointers, and Qt does not
// install a second layout on a widget that already has one.
void Ui_ZrAutoSet::setupUi(QDialog* dialog) {
    dialog->setObjectName(QStringLiteral("ZrAutoSet"));
    dialog->resize(374, 405);
    auto* outer = new QVBoxLayout(dialog);

    // Source and target layer.
    auto* layers = new QGridLayout();
    labelFrom = Label(dialog);
    comboBox = new QComboBox(dialog);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    // The expanding policy lets the box take spare width in column 1, which it shares with
    // lineEdit_set in the next row, so the two fields line up.
    comboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    labelOrig = Label(dialog);
    labelTo = Label(dialog);
    lineEdit_set = NewEdit(dialog, "lineEdit_set");
    labelSetName = Label(dialog);
    AddRow(layers, 0, {labelFrom, comboBox, labelOrig});
    AddRow(layers, 1, {labelTo, lineEdit_set, labelSetName});
    outer->addLayout(layers);

    // Mode and the direction boxes, which only the rotate and mirror modes use.
    auto* modeRow = new QHBoxLayout();
    labelMode = Label(dialog);
    combobox_setmode = new QComboBox(dialog);
    combobox_setmode->setObjectName(QStringLiteral("combobox_setmode"));
    // Three empty entries are created now because setItemText in retranslateUi changes existing
    // items only. Their index is the mode: 0 general, 1 rotate, 2 mirror.
    combobox_setmode->addItems({QString(), QString(), QString()});
    // The three check boxes are children of this frame, so hiding or disabling the frame acts on
    // all of them together. It starts out visible.
    frame_rot_mir = new QFrame(dialog);
    frame_rot_mir->setObjectName(QStringLiteral("frame_rot_mir"));
    auto* directions = new QHBoxLayout(frame_rot_mir);
    // Zero margins keep the boxes level with the mode box, as the frame would otherwise add its
    // own border space.
    directions->setContentsMargins(0, 0, 0, 0);
    checkBox_xDir = new QCheckBox(frame_rot_mir);
    checkBox_xDir->setObjectName(QStringLiteral("checkBox_xDir"));
    checkBox_yDir = new QCheckBox(frame_rot_mir);
    checkBox_yDir->setObjectName(QStringLiteral("checkBox_yDir"));
    checkBox_fst = new QCheckBox(frame_rot_mir);
    checkBox_fst->setObjectName(QStringLiteral("checkBox_fst"));
    directions->addWidget(checkBox_xDir);
    directions->addWidget(checkBox_yDir);
    directions->addWidget(checkBox_fst);
    modeRow->addWidget(labelMode);
    modeRow->addWidget(combobox_setmode);
    modeRow->addWidget(frame_rot_mir);
    modeRow->addStretch();
    outer->addLayout(modeRow);

    // Craft sides with the mark points.
    groupBox = new QGroupBox(dialog);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto* craft = new QVBoxLayout(groupBox);
    auto* widths = new QGridLayout();
    labelL = Label(groupBox);
    lineEdit_L = NewEdit(groupBox, "lineEdit_L");
    labelR = Label(groupBox);
    lineEdit_R = NewEdit(groupBox, "lineEdit_R");
    labelT = Label(groupBox);
    lineEdit_T = NewEdit(groupBox, "lineEdit_T");
    labelB = Label(groupBox);
    lineEdit_B = NewEdit(groupBox, "lineEdit_B");
    // Labels and edits alternate over four columns, so L and R share the first row and T and B the
    // second, with their fields aligned.
    AddRow(widths, 0, {labelL, lineEdit_L, labelR, lineEdit_R});
    AddRow(widths, 1, {labelT, lineEdit_T, labelB, lineEdit_B});
    craft->addLayout(widths);
    // Two nested containers: hiding widget_markpoint removes the whole mark-point row, while
    // hiding widget_mark_point_param removes the sizes and leaves the check box reachable.
    widget_markpoint = new QWidget(groupBox);
    widget_markpoint->setObjectName(QStringLiteral("widget_markpoint"));
    auto* mark = new QHBoxLayout(widget_markpoint);
    mark->setContentsMargins(0, 0, 0, 0);
    checkBox_markPoint = new QCheckBox(widget_markpoint);
    checkBox_markPoint->setObjectName(QStringLiteral("checkBox_markPoint"));
    // Checked before the caller can connect to the box, so a slot connected after setupUi gets no
    // toggled signal for this initial state.
    checkBox_markPoint->setChecked(true);
    widget_mark_point_param = new QWidget(widget_markpoint);
    widget_mark_point_param->setObjectName(QStringLiteral("widget_mark_point_param"));
    auto* markParam = new QHBoxLayout(widget_mark_point_param);
    markParam->setContentsMargins(0, 0, 0, 0);
    lineEdit_markpoint_size = NewEdit(widget_mark_point_param, "lineEdit_markpoint_size");
    // The two point sizes are the only edits with a starting value; the others stay empty until
    // the owner or the user fills them.
    lineEdit_markpoint_size->setText(QStringLiteral("1.0"));
    labelLocSize = Label(widget_mark_point_param);
    lineEdit_loc_point_size = NewEdit(widget_mark_point_param, "lineEdit_loc_point_size");
    lineEdit_loc_point_size->setText(QStringLiteral("2.0"));
    markParam->addWidget(lineEdit_markpoint_size);
    markParam->addWidget(labelLocSize);
    markParam->addWidget(lineEdit_loc_point_size);
    mark->addWidget(checkBox_markPoint);
    mark->addWidget(widget_mark_point_param);
    craft->addWidget(widget_markpoint);
    outer->addWidget(groupBox);

    // The array.
    groupBox_2 = new QGroupBox(dialog);
    groupBox_2->setObjectName(QStringLiteral("groupBox_2"));
    auto* array = new QGridLayout(groupBox_2);
    label_6_x_gyb_gap = Label(groupBox_2);
    label_6_x_gyb_gap->setObjectName(QStringLiteral("label_6_x_gyb_gap"));
    lineEdit_gyb_gap_x = NewEdit(groupBox_2, "lineEdit_gyb_gap_x");
    label_15_y_gyb_gap = Label(groupBox_2);
    label_15_y_gyb_gap->setObjectName(QStringLiteral("label_15_y_gyb_gap"));
    lineEdit_gyb_gap_y = NewEdit(groupBox_2, "lineEdit_gyb_gap_y");
    labelXGap = Label(groupBox_2);
    lineEdit_xgap = NewEdit(groupBox_2, "lineEdit_xgap");
    labelYGap = Label(groupBox_2);
    lineEdit_ygap = NewEdit(groupBox_2, "lineEdit_ygap");
    labelXCount = Label(groupBox_2);
    lineEdit_xcnt = NewEdit(groupBox_2, "lineEdit_xcnt");
    labelYCount = Label(groupBox_2);
    lineEdit_ycnt = NewEdit(groupBox_2, "lineEdit_ycnt");
    labelSize = Label(groupBox_2);
    lineEdit_size = NewEdit(groupBox_2, "lineEdit_size");
    // Read-only stops typing but not setText, so code can still show a computed size here.
    lineEdit_size->setReadOnly(true);
    AddRow(array, 0, {label_6_x_gyb_gap, lineEdit_gyb_gap_x, label_15_y_gyb_gap, lineEdit_gyb_gap_y});
    AddRow(array, 1, {labelXGap, lineEdit_xgap, labelYGap, lineEdit_ygap});
    AddRow(array, 2, {labelXCount, lineEdit_xcnt, labelYCount, lineEdit_ycnt});
    array->addWidget(labelSize, 3, 0);
    // Spans one row and three columns (1 to 3), filling the width under the label and edit pairs
    // above.
    array->addWidget(lineEdit_size, 3, 1, 1, 3);
    outer->addWidget(groupBox_2);

    auto* buttons = new QHBoxLayout();
    btn_apply = new QPushButton(dialog);
    btn_apply->setObjectName(QStringLiteral("btn_apply"));
    pushButton_stampHole = new QPushButton(dialog);
    pushButton_stampHole->setObjectName(QStringLiteral("pushButton_stampHole"));
    btn_utilization = new QPushButton(dialog);
    btn_utilization->setObjectName(QStringLiteral("btn_utilization"));
    // The stretch in front pushes the three buttons to the right edge.
    buttons->addStretch();
    buttons->addWidget(btn_apply);
    buttons->addWidget(pushButton_stampHole);
    buttons->addWidget(btn_utilization);
    outer->addLayout(buttons);
    // Surplus height goes into this last stretch when the dialog grows, so the rows above stay
    // together at the top.
    outer->addStretch();

    // Has to come last, since retranslateUi dereferences the labels, boxes and buttons created
    // above.
    retranslateUi(dialog);
}

// Needs a finished setupUi. It changes texts only, so it can be called again after a language
// change without losing typed values or check states.
void Ui_ZrAutoSet::retranslateUi(QDialog* dialog) {
    dialog->setWindowTitle(Tr("ZrAutoSet"));
    labelFrom->setText(Tr("From :"));
    labelOrig->setText(Tr(" (Orig Layer Name)"));
    labelTo->setText(Tr("To :"));
    labelSetName->setText(Tr(" (Set Layer Name)"));
    labelMode->setText(Tr("mode:"));
    // Renaming the items in place keeps the current selection, which clearing and refilling the
    // box would lose.
    combobox_setmode->setItemText(0, Tr("general"));
    combobox_setmode->setItemText(1, Tr("rotate"));
    combobox_setmode->setItemText(2, Tr("mirror"));
    checkBox_xDir->setText(Tr("xDir"));
    checkBox_yDir->setText(Tr("yDir"));
    checkBox_fst->setText(Tr("first_rot_mir"));
    groupBox->setTitle(Tr("Craft side( Unit: mm )"));
    labelL->setText(Tr("L"));
    labelR->setText(Tr("R"));
    labelT->setText(Tr("T"));
    labelB->setText(Tr("B"));
    checkBox_markPoint->setText(Tr("markPoint"));
    labelLocSize->setText(Tr("localPoint:"));
    groupBox_2->setTitle(Tr("Set Param,spacing can be negative( Unit: mm )"));
    label_6_x_gyb_gap->setText(Tr("X gyb gap"));
    label_15_y_gyb_gap->setText(Tr("Y gyb gap"));
    labelXGap->setText(Tr("x gap "));
    labelYGap->setText(Tr(" y gap "));
    labelXCount->setText(Tr("x count "));
    labelYCount->setText(Tr(" y count "));
    labelSize->setText(Tr("Size(mm)"));
    btn_apply->setText(Tr("Apply"));
    pushButton_stampHole->setText(Tr("StampHole"));
    btn_utilization->setText(Tr("Utilization"));
}
