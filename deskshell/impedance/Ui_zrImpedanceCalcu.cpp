/*
 * Builds the widget tree of the impedance dialog, then fills in its texts. An upper area holds the
 * stack-up column beside the impedance table column, and a lower area holds the calculation pages
 * with their button row. The setup methods hand their results on through member layouts: each one
 * adds its finished part to a layout that its caller created before, so their order fixes both the
 * validity of the pointers and the places on screen. Tab order, texts and slot connections come
 * last because they need all the widgets to exist.
 */
#include "deskshell/impedance/Ui_zrImpedanceCalcu.h"

#include <QMetaObject>

#include "deskshell/impedance/Ui_zrImpedanceCalcuParts.h"

using impedance_form::Named;
using impedance_form::NewSpacer;
using impedance_form::SetStretch;
using impedance_form::Tr;

// Works from the outer layout inwards and has to run before any other use of the members. The
// dialog becomes the parent of the widgets, directly or through a group box, and so deletes them
// with itself.
void Ui_zrImpedanceCalcu::setupUi(QDialog* dialog)
{
    // A name the caller has already given is kept.
    if (dialog->objectName().isEmpty()) dialog->setObjectName(QStringLiteral("zrImpedanceCalcu"));
    dialog->resize(1458, 608);
    verticalLayoutDialog = Named(new QVBoxLayout(dialog), "verticalLayoutDialog");
    verticalLayoutDialog->setSpacing(0);
    verticalLayoutDialog->setContentsMargins(0, 0, 0, 0);
    verticalLayoutAreas = Named(new QVBoxLayout(), "verticalLayoutAreas");
    verticalLayoutAreas->setSpacing(0);
    setupUpper(dialog);
    setupLower(dialog);
    // Both areas ask for an equal share, but minimum sizes come first. At the initial height of
    // 608 half would be 304, while the lower area needs 280 for the pages and 73 for margins and
    // spacing (20 + 10 + 25 + 9 + 9) even before its button row, so the upper area gets less than
    // half.
    SetStretch(verticalLayoutAreas, {1, 1});
    verticalLayoutDialog->addLayout(verticalLayoutAreas);

    // Each call places the second widget right after the first, so the pairs form a chain that has
    // to be written from front to back. A new widget in the middle means changing the pair it
    // splits as well.
    QWidget::setTabOrder(lineEditLayerCnt, comboBoxBoardThickness);
    QWidget::setTabOrder(comboBoxBoardThickness, comboBoxCopperThickness);
    QWidget::setTabOrder(comboBoxCopperThickness, comboBoxUnit);
    QWidget::setTabOrder(comboBoxUnit, tableWidgetStack);
    QWidget::setTabOrder(tableWidgetStack, tableWidgetImpedance);
    QWidget::setTabOrder(tableWidgetImpedance, pushButtonAllCalculation);
    QWidget::setTabOrder(pushButtonAllCalculation, pushButtonExportPressInfo);
    // Gets the last widget of the chain above; if the chain is given another end, this argument
    // has to change with it.
    setPageTabOrder(pushButtonExportPressInfo);

    retranslateUi(dialog);
    stackedWidget->setCurrentIndex(0);
    // Connects slots named on_<object name>_<signal> to the children found by object name, so
    // renaming a widget silently cuts such a slot off. Coming last, it also keeps the texts and
    // the page index set above from reaching those slots.
    QMetaObject::connectSlotsByName(dialog);
}

// Creates the row for the two columns before calling their setup methods, as both add themselves
// to it. The order of the calls puts the stack-up on the left.
void Ui_zrImpedanceCalcu::setupUpper(QDialog* dialog)
{
    verticalLayoutUpper = Named(new QVBoxLayout(), "verticalLayoutUpper");
    verticalLayoutUpper->setSpacing(0);
    horizontalLayoutColumns = Named(new QHBoxLayout(), "horizontalLayoutColumns");
    horizontalLayoutColumns->setSpacing(0);
    setupStackColumn(dialog);
    setupImpedanceColumn(dialog);
    // Of 14 parts the stack-up column gets 5, about 520 of the initial width of 1458. That leaves
    // room for the minimum width of 480 its group box asks for.
    SetStretch(horizontalLayoutColumns, {5, 9});
    verticalLayoutUpper->addLayout(horizontalLayoutColumns);
    SetStretch(verticalLayoutUpper, {13});
    verticalLayoutAreas->addLayout(verticalLayoutUpper);
}

// Builds the left column: the row of board choices on top, and below it a group box with the
// stack-up table and the thickness line. Needs horizontalLayoutColumns from setupUpper.
void Ui_zrImpedanceCalcu::setupStackColumn(QDialog* dialog)
{
    verticalLayoutStack = Named(new QVBoxLayout(), "verticalLayoutStack");
    verticalLayoutStack->setSpacing(0);
    verticalLayoutStack->setContentsMargins(10, 0, 0, 0);
    horizontalLayoutBoard = Named(new QHBoxLayout(), "horizontalLayoutBoard");
    horizontalLayoutBoard->setSpacing(6);
    horizontalLayoutBoard->setContentsMargins(10, 9, 0, 9);
    labelLayer = Named(new QLabel(dialog), "labelLayer");
    lineEditLayerCnt = Named(new QLineEdit(dialog), "lineEditLayerCnt");
    lineEditLayerCnt->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    lineEditLayerCnt->setMinimumWidth(30);
    // Only a hint for input methods such as on-screen keyboards; it does not validate, so code
    // that reads the layer count still has to deal with other text.
    lineEditLayerCnt->setInputMethodHints(Qt::ImhDigitsOnly);
    labelBoardThick = Named(new QLabel(dialog), "labelBoardThick");
    comboBoxBoardThickness = Named(new QComboBox(dialog), "comboBoxBoardThickness");
    labelCopperThickness = Named(new QLabel(dialog), "labelCopperThickness");
    comboBoxCopperThickness = Named(new QComboBox(dialog), "comboBoxCopperThickness");
    labelStructure = Named(new QLabel(dialog), "labelStructure");
    comboBoxStructure = Named(new QComboBox(dialog), "comboBoxStructure");
    // The casts give the braced list a single element type, without which the loop does not
    // compile; the later loops over only labels or only buttons need none.
    for (QWidget* widget : {static_cast<QWidget*>(labelLayer), static_cast<QWidget*>(lineEditLayerCnt),
                            static_cast<QWidget*>(labelBoardThick), static_cast<QWidget*>(comboBoxBoardThickness),
                            static_cast<QWidget*>(labelCopperThickness),
                            static_cast<QWidget*>(comboBoxCopperThickness), static_cast<QWidget*>(labelStructure),
                            static_cast<QWidget*>(comboBoxStructure)})
        horizontalLayoutBoard->addWidget(widget);
    // One factor for each widget in the order added above, labels included, so adding or moving a
    // widget means editing this list too. The structure choice gets 5 of 21 parts.
    SetStretch(horizontalLayoutBoard, {2, 3, 2, 2, 3, 2, 2, 5});
    verticalLayoutStack->addLayout(horizontalLayoutBoard);

    groupBox = Named(new QGroupBox(dialog), "groupBox");
    groupBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    groupBox->setMinimumWidth(480);
    verticalLayoutGroupStack = Named(new QVBoxLayout(groupBox), "verticalLayoutGroupStack");
    verticalLayoutGroupStack->setSpacing(0);
    // Read before the margins are overwritten: a layout installed on a widget starts with the
    // margins of the desktop style. Top and right keep them, while left and bottom become 0
    // because the inner rows bring their own indent of 10.
    const QMargins style = verticalLayoutGroupStack->contentsMargins();
    verticalLayoutGroupStack->setContentsMargins(0, style.top(), style.right(), 0);
    horizontalLayoutStackTable = Named(new QHBoxLayout(), "horizontalLayoutStackTable");
    horizontalLayoutStackTable->setSpacing(6);
    horizontalLayoutStackTable->setContentsMargins(10, 0, 0, 0);
    tableWidgetStack = Named(new QTableWidget(groupBox), "tableWidgetStack");
    // Without a selector the colours apply to the table and to widgets placed inside it, such as
    // cell editors.
    tableWidgetStack->setStyleSheet(
        QStringLiteral("selection-background-color: rgb(0, 140, 255);\nselection-color: rgb(255, 255, 255);"));
    horizontalLayoutStackTable->addWidget(tableWidgetStack);
    verticalLayoutGroupStack->addLayout(horizontalLayoutStackTable);

    horizontalLayoutThickness = Named(new QHBoxLayout(), "horizontalLayoutThickness");
    horizontalLayoutThickness->setSpacing(6);
    horizontalLayoutThickness->setContentsMargins(10, 9, 0, 9);
    pushButtonSaveStack = Named(new QPushButton(groupBox), "pushButtonSaveStack");
    labelPressingThickness = Named(new QLabel(groupBox), "labelPressingThickness");
    labelPressingThickNessValue = Named(new QLabel(groupBox), "labelPressingThickNessValue");
    labelCompleteBoardThickness = Named(new QLabel(groupBox), "labelCompleteBoardThickness");
    labelCompleteBoardThickNessValue = Named(new QLabel(groupBox), "labelCompleteBoardThickNessValue");
    // Together with the maximum set in the loop below, this label stays between 23 and 26 high.
    labelCompleteBoardThickNessValue->setMinimumHeight(23);
    horizontalLayoutThickness->addWidget(pushButtonSaveStack);
    for (QLabel* label : {labelPressingThickness, labelPressingThickNessValue, labelCompleteBoardThickness,
                          labelCompleteBoardThickNessValue}) {
        label->setMaximumHeight(26);
        horizontalLayoutThickness->addWidget(label);
    }
    horizontalSpacerThickness = NewSpacer();
    // addItem passes ownership to the layout, so the spacer must not be deleted through its
    // member.
    horizontalLayoutThickness->addItem(horizontalSpacerThickness);
    verticalLayoutGroupStack->addLayout(horizontalLayoutThickness);
    verticalLayoutStack->addWidget(groupBox);
    SetStretch(verticalLayoutStack, {1, 7});
    horizontalLayoutColumns->addLayout(verticalLayoutStack);
}

// Builds the right column in the same shape as the left one: a row with the template button and
// the unit choice, then a group box with the impedance table and its buttons.
void Ui_zrImpedanceCalcu::setupImpedanceColumn(QDialog* dialog)
{
    verticalLayoutImpedance = Named(new QVBoxLayout(), "verticalLayoutImpedance");
    verticalLayoutImpedance->setSpacing(0);
    // The left margin of 20 is the whole gap between the columns, since the row around them has no
    // spacing and the left column no right margin.
    verticalLayoutImpedance->setContentsMargins(20, 0, 10, 0);
    horizontalLayoutTemplate = Named(new QHBoxLayout(), "horizontalLayoutTemplate");
    horizontalLayoutTemplate->setSpacing(6);
    horizontalLayoutTemplate->setContentsMargins(0, 9, 0, 9);
    pushButtonLoadStack = Named(new QPushButton(dialog), "pushButtonLoadStack");
    label_4 = Named(new QLabel(dialog), "label_4");
    comboBoxUnit = Named(new QComboBox(dialog), "comboBoxUnit");
    horizontalLayoutTemplate->addWidget(pushButtonLoadStack);
    horizontalSpacerTemplate = NewSpacer();
    horizontalLayoutTemplate->addItem(horizontalSpacerTemplate);
    horizontalLayoutTemplate->addWidget(label_4);
    horizontalLayoutTemplate->addWidget(comboBoxUnit);
    verticalLayoutImpedance->addLayout(horizontalLayoutTemplate);

    groupBox_2 = Named(new QGroupBox(dialog), "groupBox_2");
    verticalLayoutGroupImpedance = Named(new QVBoxLayout(groupBox_2), "verticalLayoutGroupImpedance");
    verticalLayoutGroupImpedance->setSpacing(0);
    const QMargins style = verticalLayoutGroupImpedance->contentsMargins();
    verticalLayoutGroupImpedance->setContentsMargins(0, style.top(), style.right(), 0);
    horizontalLayoutImpedanceTable = Named(new QHBoxLayout(), "horizontalLayoutImpedanceTable");
    horizontalLayoutImpedanceTable->setSpacing(6);
    horizontalLayoutImpedanceTable->setContentsMargins(9, 0, 0, 0);
    tableWidgetImpedance = Named(new QTableWidget(groupBox_2), "tableWidgetImpedance");
    tableWidgetImpedance->setStyleSheet(
        QStringLiteral("selection-background-color: rgb(220,236,236);\nselection-color: rgb(0, 0, 0);\n"));
    horizontalLayoutImpedanceTable->addWidget(tableWidgetImpedance);
    verticalLayoutGroupImpedance->addLayout(horizontalLayoutImpedanceTable);

    horizontalLayoutImpedanceButtons = Named(new QHBoxLayout(), "horizontalLayoutImpedanceButtons");
    horizontalLayoutImpedanceButtons->setSpacing(6);
    horizontalLayoutImpedanceButtons->setContentsMargins(9, 9, 0, 9);
    pushButtonAddImpedance = Named(new QPushButton(groupBox_2), "pushButtonAddImpedance");
    pushButtonMakeImpedance = Named(new QPushButton(groupBox_2), "pushButtonMakeImpedance");
    pushButtonAllInverseCalculation = Named(new QPushButton(groupBox_2), "pushButtonAllInverseCalculation");
    pushButtonAllCalculation = Named(new QPushButton(groupBox_2), "pushButtonAllCalculation");
    pushButtonExportPressInfo = Named(new QPushButton(groupBox_2), "pushButtonExportPressInfo");
    // Only these three get the policy; the add and export bar buttons keep the default of
    // QPushButton.
    for (QPushButton* button : {pushButtonAllInverseCalculation, pushButtonAllCalculation, pushButtonExportPressInfo})
        button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    pushButtonAllCalculation->setMaximumHeight(26);
    pushButtonExportPressInfo->setMaximumHeight(26);
    horizontalLayoutImpedanceButtons->addWidget(pushButtonAddImpedance);
    horizontalSpacerImpedanceButtons = NewSpacer();
    horizontalLayoutImpedanceButtons->addItem(horizontalSpacerImpedanceButtons);
    // The order here decides the places on screen, not the order of creation: the add button
    // stands before the spacer and these four after it.
    for (QPushButton* button :
         {pushButtonMakeImpedance, pushButtonAllInverseCalculation, pushButtonAllCalculation, pushButtonExportPressInfo})
        horizontalLayoutImpedanceButtons->addWidget(button);
    verticalLayoutGroupImpedance->addLayout(horizontalLayoutImpedanceButtons);
    verticalLayoutImpedance->addWidget(groupBox_2);
    // The same 1 to 7 split as in the stack-up column; changing just one of them would set the two
    // group boxes at different heights.
    SetStretch(verticalLayoutImpedance, {1, 7});
    horizontalLayoutColumns->addLayout(verticalLayoutImpedance);
}

// Builds the calculation box with the pages above and the calculation row below, and adds it as
// the second item of verticalLayoutAreas, which the stretch factors in setupUi count on.
void Ui_zrImpedanceCalcu::setupLower(QDialog* dialog)
{
    horizontalLayoutLower = Named(new QHBoxLayout(), "horizontalLayoutLower");
    horizontalLayoutLower->setSpacing(6);
    horizontalLayoutLower->setContentsMargins(10, 9, 10, 9);
    groupBox_3 = Named(new QGroupBox(dialog), "groupBox_3");
    verticalLayoutCalculation = Named(new QVBoxLayout(groupBox_3), "verticalLayoutCalculation");
    verticalLayoutCalculation->setSpacing(25);
    verticalLayoutCalculation->setContentsMargins(9, 20, 0, 10);
    stackedWidget = Named(new QStackedWidget(groupBox_3), "stackedWidget");
    stackedWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // Equal minimum and maximum fix the height at 280, so switching pages never shifts the row
    // below; a page that needs more room means raising both values.
    stackedWidget->setMinimumHeight(280);
    stackedWidget->setMaximumHeight(280);
    // Runs only now because the pages go into stackedWidget, which has to exist first.
    setupPages();
    verticalLayoutCalculation->addWidget(stackedWidget);

    horizontalLayoutCalcRow = Named(new QHBoxLayout(), "horizontalLayoutCalcRow");
    horizontalLayoutCalcRow->setSpacing(0);
    horizontalLayoutCalcInner = Named(new QHBoxLayout(), "horizontalLayoutCalcInner");
    horizontalLayoutCalcInner->setSpacing(10);
    pushButtonParameterConfig = Named(new QPushButton(groupBox_3), "pushButtonParameterConfig");
    pushButtonZ0Calculation = Named(new QPushButton(groupBox_3), "pushButtonZ0Calculation");
    lineEditZ0Calculation = Named(new QLineEdit(groupBox_3), "lineEditZ0Calculation");
    horizontalLayoutCalcInner->addWidget(pushButtonParameterConfig);
    horizontalLayoutCalcInner->addWidget(pushButtonZ0Calculation);
    horizontalLayoutCalcInner->addWidget(lineEditZ0Calculation);
    horizontalSpacerCalcInner = NewSpacer();
    horizontalLayoutCalcInner->addItem(horizontalSpacerCalcInner);
    SetStretch(horizontalLayoutCalcInner, {2, 2, 2, 3});
    horizontalSpacerCalcLeft = NewSpacer();
    horizontalLayoutCalcRow->addItem(horizontalSpacerCalcLeft);
    horizontalLayoutCalcRow->addLayout(horizontalLayoutCalcInner);
    horizontalSpacerCalcRight = NewSpacer();
    horizontalLayoutCalcRow->addItem(horizontalSpacerCalcRight);
    // The spacers at both ends count as items: the controls take the middle 5 of 16 parts,
    // starting after 6, which puts them slightly right of the centre.
    SetStretch(horizontalLayoutCalcRow, {6, 5, 5});
    verticalLayoutCalculation->addLayout(horizontalLayoutCalcRow);
    horizontalLayoutLower->addWidget(groupBox_3);
    verticalLayoutAreas->addLayout(horizontalLayoutLower);
}

// Writes into widgets that setupUi has created, so it cannot run before them. The combo boxes,
// line edits and tables outside the pages get no text here.
void Ui_zrImpedanceCalcu::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(Tr("zrImpedanceCalcu"));
    labelLayer->setText(Tr("Layer Count:"));
    labelBoardThick->setText(Tr("Board Thickness:"));
    labelCopperThickness->setText(Tr("Copper Thickness:"));
    labelStructure->setText(Tr("Structure:"));
    groupBox->setTitle(Tr("Press Fit Structure"));
    pushButtonSaveStack->setText(Tr("Save Stack Template"));
    labelPressingThickness->setText(Tr("Pressing Thickness:"));
    // Puts the shown value back to zero, as does the complete board thickness below, so after a
    // later call both have to be filled in again.
    labelPressingThickNessValue->setText(Tr("0.0000"));
    labelCompleteBoardThickness->setText(Tr("Complete Board Thickness:"));
    labelCompleteBoardThickNessValue->setText(Tr("0.0000"));
    pushButtonLoadStack->setText(Tr("Load Custom Stack Template"));
    label_4->setText(Tr("Unit:"));
    groupBox_2->setTitle(Tr("Impedance Meter"));
    pushButtonAddImpedance->setText(Tr("Add Impedance"));
    pushButtonMakeImpedance->setText(Tr("Export Impadance Bar"));
    pushButtonAllInverseCalculation->setText(Tr("Inverse All Line Width"));
    pushButtonAllCalculation->setText(Tr("All Calculation"));
    pushButtonExportPressInfo->setText(Tr("Press Structure /Impedance Meter Export"));
    groupBox_3->setTitle(Tr("Impedance Calculation"));
    pushButtonParameterConfig->setText(Tr("Configuration"));
    pushButtonZ0Calculation->setText(Tr("Calculation"));
    retranslatePages();
}
