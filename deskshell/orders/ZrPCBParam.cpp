/*
 * Builds the order-option form in code, keeps dependent controls in step and hands the values to
 * the load and save methods. The constructor creates the controls, then connects the rules between
 * them, then lets Qt bind the named slots. SetBoardInfo adapts the form to a board and ends by
 * loading the per-user file, so the bridge from SetWinMsg has to be set before it for the path and
 * the display scale. Radio button ids, combo indexes and check box positions double as the stored
 * values, so their numbering is part of the file format.
 */
#include "deskshell/orders/ZrPCBParam.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/orders/OrderMessage.h"
#include "deskshell/orders/OrderRules.h"
#include "deskshell/orders/ZrPCBComboBox.h"

namespace {

// Index of "N/A" in the list ConnectRules gives comboBox_rail. The index is also saved as "side",
// so reordering that list changes both this rule and the meaning of existing files.
constexpr int kRailNone = 3;

QLabel* NamedLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QLineEdit* NamedEdit(const QString& name, const QString& text, QWidget* parent) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    return edit;
}

QComboBox* NamedCombo(const QString& name, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    return combo;
}

// One row of the form: its caption followed by the widgets, left-aligned.
QHBoxLayout* AddRow(QGridLayout* grid, QLabel* caption) {
    // Read once before anything is added: placing the caption raises the row count, and a second
    // call would put the widgets one row below their caption.
    const int row = grid->rowCount();
    grid->addWidget(caption, row, 0, Qt::AlignLeft | Qt::AlignTop);
    auto* line = new QHBoxLayout;
    grid->addLayout(line, row, 1);
    return line;
}

}  // namespace

ZrPCBParam::ZrPCBParam(QWidget* parent) : ZrDialog(parent) {
    // Registers the type by name so that PCBParamChange can also carry it through a queued
    // connection.
    qRegisterMetaType<ZrPCBParamItem>("ZrPCBParamItem");
    setObjectName("ZrPCBParam");
    setWindowTitle(tr("Technical Parameters"));
    BuildForm();
    ConnectRules();
    // Binds slots such as on_btn_ok_clicked by searching the children for the object name
    // "btn_ok". It therefore has to follow BuildForm, and renaming a control disconnects its slot
    // without a compile error.
    QMetaObject::connectSlotsByName(this);
}

ZrPCBParam::~ZrPCBParam() = default;

void ZrPCBParam::BuildForm() {
    // The groups come first because AddRadio adds each button to its group while the rows are
    // built.
    maskGroup = new QButtonGroup(this);
    silkGroup = new QButtonGroup(this);
    viaGroup = new QButtonGroup(this);
    finishGroup = new QButtonGroup(this);
    enigGroup = new QButtonGroup(this);
    // One grid for all option rows, so that their captions share a column.
    auto* column = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    column->addLayout(grid);
    // Only the widget column takes spare width; the captions keep their own.
    grid->setColumnStretch(1, 1);
    BuildBoardRows(grid);
    BuildOptionRows(grid);
    BuildCheckRows(grid);
    column->addStretch(1);
    column->addWidget(BuildButtons());
}

// The layer count and size fields are read-only because SetBoardInfo fills them from the board.
// The thickness list stays empty until then, since its choices depend on the layer count.
void ZrPCBParam::BuildBoardRows(QGridLayout* grid) {
    QWidget* box = this;
    QLabel* quantityLabel = NamedLabel("label_quantity", tr("Quantity:"), box);
    comboBox_quantity = new ZrPCBComboBox(box);
    comboBox_quantity->setObjectName("comboBox_quantity");
    AddRow(grid, quantityLabel)->addWidget(comboBox_quantity, 1);

    QLabel* layerLabel = NamedLabel("label_layercnt", tr("Layer Count:"), box);
    lineEdit_layercnt = NamedEdit("lineEdit_layercnt", QString(), box);
    lineEdit_layercnt->setReadOnly(true);
    AddRow(grid, layerLabel)->addWidget(lineEdit_layercnt, 1);

    QLabel* sizeLabel = NamedLabel("label_size", tr("Size:"), box);
    lineEdit_size = NamedEdit("lineEdit_size", QString(), box);
    lineEdit_size->setReadOnly(true);
    QHBoxLayout* sizeRow = AddRow(grid, sizeLabel);
    sizeRow->addWidget(lineEdit_size, 1);
    sizeRow->addWidget(NamedLabel("label_2", tr("mm"), box));

    QHBoxLayout* setRow = AddRow(grid, NamedLabel("label_set", tr("Set:"), box));
    lineEdit_setX = NamedEdit("lineEdit_setX", "1", box);
    lineEdit_setY = NamedEdit("lineEdit_setY", "1", box);
    lineEdit_setX->setValidator(new QIntValidator(lineEdit_setX));
    lineEdit_setY->setValidator(new QIntValidator(lineEdit_setY));
    setRow->addWidget(lineEdit_setX);
    setRow->addWidget(NamedLabel("label_3", "X", box));
    setRow->addWidget(lineEdit_setY);
    setRow->addStretch(1);

    QHBoxLayout* railRow = AddRow(grid, NamedLabel("label_rail", tr("Break-away Rail:"), box));
    comboBox_rail = NamedCombo("comboBox_rail", box);
    lineEdit_rail = NamedEdit("lineEdit_rail", "0", box);
    lineEdit_rail->setValidator(new QDoubleValidator(lineEdit_rail));
    railRow->addWidget(comboBox_rail);
    railRow->addWidget(lineEdit_rail);
    railRow->addWidget(NamedLabel("label_5", tr("mm"), box));
    railRow->addStretch(1);
    for (QLineEdit* edit : {lineEdit_setX, lineEdit_setY, lineEdit_rail}) edit->setMaximumWidth(80);

    QLabel* thicknessLabel = NamedLabel("label_thickness", tr("PCB Thickness:"), box);
    comboBox_thickness = NamedCombo("comboBox_thickness", box);
    AddRow(grid, thicknessLabel)->addWidget(comboBox_thickness, 1);

    QLabel* copperLabel = NamedLabel("label_copperweight", tr("Finished Copper:"), box);
    QHBoxLayout* copperRow = AddRow(grid, copperLabel);
    comboBox_outer = NamedCombo("comboBox_outer", box);
    comboBox_outer->addItems({"1oz", "2oz"});
    label_inner = NamedLabel("label_inner", tr("Inner layer:"), box);
    comboBox_inner = NamedCombo("comboBox_inner", box);
    comboBox_inner->addItems({"0.5oz", "1oz"});
    copperRow->addWidget(NamedLabel("label_outer", tr("Outer layer:"), box));
    copperRow->addWidget(comboBox_outer);
    copperRow->addWidget(label_inner);
    copperRow->addWidget(comboBox_inner);
    copperRow->addStretch(1);
    // Their width is set in SetBoardInfo, where the display scale is available.
    fixedWidthLabels = {quantityLabel, layerLabel, sizeLabel, thicknessLabel, copperLabel};
}

// The id is what SaveParameters writes and what LoadParameters and ButtonText look up. The button
// belongs to the dialog; the caller places it in a row.
QRadioButton* ZrPCBParam::AddRadio(QButtonGroup* group, int id, const QString& name, const QString& text) {
    auto* button = new QRadioButton(text, this);
    button->setObjectName(name);
    group->addButton(button, id);
    return button;
}

// Ids run on from group to group: mask 1 to 7, silkscreen 8 and 9, via 10 and 11, finish 12 to 15.
// They must stay unique, because ButtonText searches the groups by id alone, and must agree with
// the zrorders constants.
void ZrPCBParam::BuildOptionRows(QGridLayout* grid) {
    QWidget* box = this;
    const struct {
        QButtonGroup* group;
        int first;
        QString caption;
        QString captionName;
        QStringList texts;
    } rows[] = {
        {maskGroup, 1, tr("Solder Mask Color:"), "label_soldmaskcol",
         {tr("Green"), tr("Blue"), tr("Red"), tr("Yellow"), tr("Black"), tr("Matt Black"), tr("White")}},
        {silkGroup, 8, tr("Silkscreen:"), "label_silkscreen", {tr("White"), tr("Black")}},
        {viaGroup, 10, tr("Via Process:"), "label_viaProcess", {tr("Tenting Vias"), tr("Vias not covered")}},
        {finishGroup, 12, tr("Surface Finish:"), "label_surfaceFinish",
         {tr("HASL"), tr("Lead free HASL"), tr("ENIG"), tr("OSP")}},
    };
    for (const auto& r : rows) {
        QHBoxLayout* line = AddRow(grid, NamedLabel(r.captionName, r.caption, box));
        for (int i = 0; i < r.texts.size(); ++i) {
            // For example, "ENIG" is at index 2 of the finish row, so it gets 12 + 2 = 14 and the
            // name "radioButton_14". Inserting a text in the middle shifts the ids after it and so
            // changes what saved files select.
            const int id = r.first + i;
            const QString name = id == 1 ? QStringLiteral("radioButton") : QStringLiteral("radioButton_%1").arg(id);
            line->addWidget(AddRadio(r.group, id, name, r.texts[i]));
        }
        line->addStretch(1);
    }
    // The results of button() are used unchecked, so each constant here must be an id from the
    // table above.
    maskGroup->button(zrorders::kMaskFirst)->setChecked(true);
    silkGroup->button(zrorders::kSilkWhite)->setChecked(true);
    // Matches what ApplyMaskRule does for a mask other than white. It is set by hand because
    // checking a button in code does not emit idClicked.
    silkGroup->button(zrorders::kSilkBlack)->setEnabled(false);
    viaGroup->button(zrorders::kViaFirst)->setChecked(true);
    finishGroup->button(zrorders::kFinishFirst)->setChecked(true);
}

// Appending fixes the stored position, so the order of the calls matters and a new box belongs at
// the end of its list, except in the marking list, where the production box has to stay last.
QCheckBox* ZrPCBParam::AddCheck(QList<QCheckBox*>& list, const QString& name, const QString& text) {
    auto* box = new QCheckBox(text, this);
    box->setObjectName(name);
    list.append(box);
    return box;
}

void ZrPCBParam::BuildCheckRows(QGridLayout* grid) {
    QWidget* box = this;
    // Marking: the list order is the stored position; the grid pairs them.
    QCheckBox* logo = AddCheck(markingBoxes, "checkBox", tr("Manufacturer Logo"));
    QCheckBox* ul = AddCheck(markingBoxes, "checkBox_2", tr("UL Logo"));
    QCheckBox* leadFree = AddCheck(markingBoxes, "checkBox_5", tr("Lead-free Logo"));
    QCheckBox* antiStatic = AddCheck(markingBoxes, "checkBox_6", tr("Anti-static Logo"));
    // Added last on purpose: on_checkBox_production_clicked reads markingBoxes.last(). Its stored
    // position is 4.
    QCheckBox* production = AddCheck(markingBoxes, "checkBox_production", tr("Production Cycle"));
    auto* marking = new QGridLayout;
    marking->addWidget(logo, 0, 0);
    marking->addWidget(leadFree, 0, 1);
    marking->addWidget(ul, 1, 0);
    marking->addWidget(antiStatic, 1, 1);
    auto* cycle = new QHBoxLayout;
    comboBox_wy = NamedCombo("comboBox_wy", box);
    label_eg = NamedLabel("label_eg", tr("E.g: 20year35week: 2035"), box);
    cycle->addWidget(production);
    cycle->addWidget(comboBox_wy);
    cycle->addWidget(label_eg);
    cycle->addStretch(1);
    marking->addLayout(cycle, 2, 0, 1, 2);
    // AddRow is not used here because the right cell holds a grid, not a single line. The row is
    // read once so that caption and grid share it.
    const int markingRow = grid->rowCount();
    grid->addWidget(NamedLabel("label_markingRequirements", tr("Marking requirements:"), box), markingRow, 0,
                    Qt::AlignLeft | Qt::AlignTop);
    grid->addLayout(marking, markingRow, 1);
    // Both stay hidden until the production box is checked.
    comboBox_wy->hide();
    label_eg->hide();

    label_enig = NamedLabel("label", tr("ENIG Weight:"), box);
    QHBoxLayout* enigRow = AddRow(grid, label_enig);
    // The caption counts from one: kEnigFirst shows "1U", the next id "2U".
    for (int id = zrorders::kEnigFirst; id <= zrorders::kEnigLast; ++id)
        enigRow->addWidget(AddRadio(enigGroup, id, QStringLiteral("radioButton_%1").arg(id),
                                    QStringLiteral("%1U").arg(id - zrorders::kEnigFirst + 1)));
    enigRow->addStretch(1);
    // One weight is checked from the start and the group is exclusive, so checkedId() yields a
    // real id for saving even while the row is hidden.
    enigGroup->button(zrorders::kEnigFirst)->setChecked(true);
    SetEnigRowVisible(false);

    QHBoxLayout* reportRow = AddRow(grid, NamedLabel("label_report", tr("Report:"), box));
    reportRow->addWidget(AddCheck(reportBoxes, "checkBox_4", tr("Finished Product Test Report")));
    reportRow->addWidget(AddCheck(reportBoxes, "checkBox_7", tr("Testing Report")));
    reportRow->addWidget(AddCheck(reportBoxes, "checkBox_8", tr("Slice Report")));
    reportRow->addWidget(AddCheck(reportBoxes, "checkBox_9", tr("Impedance Report")));
    reportRow->addStretch(1);
}

QWidget* ZrPCBParam::BuildButtons() {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    const QPair<QString, QString> buttons[] = {{"btn_export", tr("Export Template")},
                                               {"btn_import", tr("Import Template")},
                                               {"btn_ok", tr("OK")},
                                               {"btn_apply", tr("Apply")},
                                               {"btn_close", tr("Close")}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(b.second, this);
        button->setObjectName(b.first);
        // Push buttons in a QDialog are auto-default; without this, Enter in an edit field could
        // press one of them.
        button->setAutoDefault(false);
        row->addWidget(button);
        // The stretch keeps the two template buttons on the left and pushes the others to the
        // right.
        if (b.first == QLatin1String("btn_import")) row->addStretch(1);
    }
    return box;
}

void ZrPCBParam::ConnectRules() {
    // idClicked reports clicks, not setChecked(). LoadParameters therefore calls ApplyMaskRule and
    // SetEnigRowVisible itself.
    connect(maskGroup, &QButtonGroup::idClicked, this, &ZrPCBParam::OnButtonClicked);
    connect(finishGroup, &QButtonGroup::idClicked, this, &ZrPCBParam::OnbuttonClicked);
    // The rail rule runs once for the initial side, leaving "0" read-only.
    connect(comboBox_rail, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ZrPCBParam::OnComboBoxRail);
    // Filling the empty combo selects index 0, which makes the rule write "5"; selecting index 3
    // next brings it back to "0" and read-only.
    comboBox_rail->addItems({tr("Left&Right"), tr("Top&Bottom"), tr("All 4 sides"), tr("N/A")});
    comboBox_rail->setCurrentIndex(kRailNone);
    // Connected before the items arrive, so the example starts as "(YYWW)".
    connect(comboBox_wy, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ZrPCBParam::OnComboBoxwy);
    comboBox_wy->addItems({tr("year-week"), tr("week-year")});
    connect(comboBox_outer, &QComboBox::currentTextChanged, this, &ZrPCBParam::OncomboBox_outer);
}

// The permitted colour is enabled and checked before the other is disabled. The exclusive group
// unchecks the other one, so a disabled colour is never left selected.
void ZrPCBParam::ApplyMaskRule(int maskId) {
    const bool white = maskId == zrorders::kMaskWhite;
    QAbstractButton* kept = silkGroup->button(white ? zrorders::kSilkBlack : zrorders::kSilkWhite);
    QAbstractButton* barred = silkGroup->button(white ? zrorders::kSilkWhite : zrorders::kSilkBlack);
    kept->setEnabled(true);
    kept->setChecked(true);
    barred->setEnabled(false);
}

void ZrPCBParam::SetEnigRowVisible(bool visible) {
    label_enig->setVisible(visible);
    for (QAbstractButton* button : enigGroup->buttons()) button->setVisible(visible);
}

// Handles the mask group. The finish handler below differs in name only by the case of one letter,
// so take care when connecting either.
void ZrPCBParam::OnButtonClicked(int id) { ApplyMaskRule(id); }

void ZrPCBParam::OnbuttonClicked(int id) { SetEnigRowVisible(id == zrorders::kFinishEnig); }

// Rebuilds the inner list, which offers "2oz" only under a "2oz" outer layer, and restores the
// previous choice if it is still listed. With both at "2oz", changing the outer to "1oz" leaves
// the inner at the first entry, "0.5oz"; an inner "1oz" would have survived.
void ZrPCBParam::OncomboBox_outer(const QString& text) {
    const QString inner = comboBox_inner->currentText();
    comboBox_inner->clear();
    comboBox_inner->addItems({"0.5oz", "1oz"});
    if (text == QLatin1String("2oz")) comboBox_inner->addItem("2oz");
    const int index = comboBox_inner->findText(inner);
    if (index >= 0) comboBox_inner->setCurrentIndex(index);
}

// Each change of side overwrites the width, including a typed one, so code that sets both must set
// the side first.
void ZrPCBParam::OnComboBoxRail(int index) {
    const bool none = index == kRailNone;
    lineEdit_rail->setText(none ? "0" : "5");
    lineEdit_rail->setReadOnly(none);
}

void ZrPCBParam::OnComboBoxwy(int index) { label_eg->setText(index == 0 ? "(YYWW)" : "(WWYY)"); }

// Also called by LoadParameters, because setChecked() does not emit clicked().
void ZrPCBParam::on_checkBox_production_clicked() {
    const bool shown = markingBoxes.last()->isChecked();
    comboBox_wy->setVisible(shown);
    label_eg->setVisible(shown);
}

QString ZrPCBParam::UserFilePath() const {
    // Without a bridge the path is empty, which the file helpers treat as a failed read or write.
    if (!m_winMsg) return QString();
    return m_winMsg->dataDir + QStringLiteral("/parameters.json");
}

void ZrPCBParam::SetBoardInfo(const double& length, const double& width, const int& layers) {
    // A negative length stands for no board size: the field shows "0X0" and the quantity minimums
    // stay as they were.
    if (length < 0) {
        lineEdit_size->setText("0X0");
    } else {
        // Two decimals each: 100 by 80.5 shows as "100.00X80.50".
        lineEdit_size->setText(QString::number(length, 'f', 2) + "X" + QString::number(width, 'f', 2));
        comboBox_quantity->SetBoardSize(length, width);
    }
    lineEdit_layercnt->setText(QString::number(layers));
    // Inner copper applies only above two layers. The hidden combo keeps its value and is still
    // saved.
    label_inner->setVisible(layers > 2);
    comboBox_inner->setVisible(layers > 2);
    comboBox_thickness->clear();
    comboBox_thickness->addItems(zrorders::ThicknessChoices(layers));
    comboBox_thickness->setCurrentText("1.6");
    // Set directly so that the item has a thickness even when the load below fails and never
    // reaches RefreshItem.
    m_item.thickness = 1.6;
    m_item.thicknessText = "1.6";
    // A missing bridge or a factor of zero or less counts as scale 1. With 1.5 a caption gets 150
    // pixels, or its own width if that is larger.
    const double factor = m_winMsg && m_winMsg->dpiFactor > 0 ? m_winMsg->dpiFactor : 1.0;
    // 100 pixels scaled; a caption that the font makes wider keeps its width
    // rather than being cut off.
    for (QLabel* label : fixedWidthLabels)
        label->setFixedWidth(qMax(static_cast<int>(100 * factor), label->sizeHint().width()));
    // Has to come last: a saved thickness can be selected only once the list for this layer count
    // is filled.
    LoadParameters(UserFilePath());
}

bool ZrPCBParam::SaveOrReport(const QString& path) {
    if (SaveParameters(path)) return true;
    zrorders::ShowOrderMessage(tr("The order parameters could not be saved to %1.").arg(path));
    return false;
}

void ZrPCBParam::on_btn_ok_clicked() {
    // A failed save leaves the dialog open with its values, so the user can try again.
    if (!SaveOrReport(UserFilePath())) return;
    close();
    zrorders::ShowOrderMessage(tr("Set successfully"));
}

void ZrPCBParam::on_btn_apply_clicked() {
    if (!SaveOrReport(UserFilePath())) return;
    // Unlike OK this does not call close(); what happens to the window is up to whatever is
    // connected to the signal.
    Q_EMIT PCBParamClose();
    zrorders::ShowOrderMessage(tr("Set successfully"));
}

void ZrPCBParam::on_btn_close_clicked() { close(); }

void ZrPCBParam::on_btn_export_clicked() {
    const QString path = QFileDialog::getSaveFileName(this, tr("Export File"), m_templateFolder + "/parameters.json",
                                                      "JSON (*.json)");
    if (path.isEmpty()) return;
    // Runs the full save, so PCBParamChange is emitted for an export too, though the per-user file
    // is not written unless it is the chosen path.
    SaveOrReport(path);
}

void ZrPCBParam::on_btn_import_clicked() {
    const QString path = QFileDialog::getOpenFileName(this, tr("Open File"), m_templateFolder, "JSON (*.json)");
    if (path.isEmpty()) return;
    // Changes the controls only; the per-user file takes the imported values on the next OK or
    // Apply.
    LoadParameters(path);
}

// Gives the caption in the language of the form, or an empty string for an id that no group holds.
QString ZrPCBParam::ButtonText(int id) const {
    for (QButtonGroup* group : {maskGroup, silkGroup, viaGroup, finishGroup, enigGroup})
        if (QAbstractButton* button = group->button(id)) return button->text();
    return QString();
}
