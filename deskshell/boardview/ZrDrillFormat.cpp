/*
 * Lets the user correct how an Excellon layer's numbers are read and has its file read again.
 * Control runs from showEvent, which copies the layer's format into the combo boxes through
 * ShowFormat, to Apply, which writes the boxes into a clone through WriteFormat and hands it to
 * ReformatDrillLayer. ShowFormat and WriteFormat map between format values and combo box indexes
 * in opposite directions, so the item order set in the constructor is part of their contract. They
 * share m_layer: SetLayerref sets it, BoardChanged may drop it, and Apply returns at once without
 * it.
 */
#include "deskshell/boardview/ZrDrillFormat.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>

#include "auditcore/workspace/ZrDrillReformat.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/camio/FileFormat.h"
#include "boardkit/model/ZrLayerref.h"
#include "deskshell/boardview/ZrDialogButtons.h"
#include "deskshell/shell/ZrMessageBox.h"

namespace {

// DigitItems and DigitIndex both use this bound, so an index from one fits the list built by the
// other.
constexpr int kMaxDigits = 7;

// Filling an empty box selects its first item, so currentIndex() starts at 0 and not at -1.
QComboBox* NewCombo(QWidget* parent, const char* name, const QStringList& items) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->addItems(items);
    return combo;
}

QStringList DigitItems() {
    QStringList items;
    for (int d = 1; d <= kMaxDigits; ++d) items << QString::number(d);
    return items;
}

// Turns a digit count into a list index and forces counts outside the list to its ends: 4 gives 3,
// 0 gives 0 and 9 gives 6. WriteFormat adds the 1 back.
int DigitIndex(int digits) { return std::clamp(digits, 1, kMaxDigits) - 1; }

}  // namespace

// A static text cannot wait for an installed translator, so it is only marked here and
// ShowUnreadable translates it on use.
const char* const ZrDrillFormat::kUnreadableText = QT_TR_NOOP("The drill file could not be read with this format !");

ZrDrillFormat::ZrDrillFormat(QWidget* parent) : ZrDialog(parent) {
    setWindowTitle(tr("ZrDrillFormat"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    auto* grid = new QGridLayout();
    // Index 0 means inch and 1 millimetres in both unit boxes; ShowFormat and WriteFormat rely on
    // that order.
    const QStringList units = {QStringLiteral("Inch"), QStringLiteral("MM")};
    label_number = new QLabel(tr("Number Format"), this);
    comboBox_interDig = NewCombo(this, "comboBox_interDig", DigitItems());
    comboBox_decimalDig = NewCombo(this, "comboBox_decimalDig", DigitItems());
    comboBox_decimal = NewCombo(this, "comboBox_decimal", {QStringLiteral("No"), QStringLiteral("Yes")});
    label_omitzero = new QLabel(tr("Zeroes Omitted"), this);
    comboBox_omitzero = NewCombo(this, "comboBox_omitzero",
                                 {QStringLiteral("None"), QStringLiteral("Leading"), QStringLiteral("Trailing")});
    comboBox_cood = NewCombo(this, "comboBox_cood", {tr("Absolute"), tr("Incremetal")});
    comboBox_coodunit = NewCombo(this, "comboBox_coodunit", units);
    comboBox_toolunit = NewCombo(this, "comboBox_toolunit", units);
    grid->addWidget(label_number, 0, 0);
    grid->addWidget(comboBox_interDig, 0, 1);
    grid->addWidget(comboBox_decimalDig, 0, 2);
    grid->addWidget(new QLabel(tr("Decimal numbers"), this), 1, 0);
    grid->addWidget(comboBox_decimal, 1, 1, 1, 2);
    grid->addWidget(label_omitzero, 2, 0);
    grid->addWidget(comboBox_omitzero, 2, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Coordinates"), this), 3, 0);
    grid->addWidget(comboBox_cood, 3, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Coord Units"), this), 4, 0);
    grid->addWidget(comboBox_coodunit, 4, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Tool Units"), this), 5, 0);
    grid->addWidget(comboBox_toolunit, 5, 1, 1, 2);
    layout->addLayout(grid);

    layout->addLayout(NewButtonRow(this, {{&btn_ok, "btn_ok", tr("OK")},
                                          {&btn_apply, "btn_apply", tr("Apply")},
                                          {&btn_close, "btn_close", tr("Close")}}));
    // This slot's name does not fit the pattern connectSlotsByName looks for, so it is connected
    // by hand. The button slots are found by that call, which needs the children and their object
    // names in place first.
    connect(comboBox_decimal, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZrDrillFormat::OnDecimalChanged);
    QMetaObject::connectSlotsByName(this);
}

void ZrDrillFormat::ShowFormat(const FileFormat* format) {
    if (!format || format->GetFileType() != FILE_EXCELLON) return;
    comboBox_coodunit->setCurrentIndex(format->GetUnitType() != ZR_UNIT_INCH ? 1 : 0);
    comboBox_toolunit->setCurrentIndex(format->GetToolUnit() != ZR_UNIT_INCH ? 1 : 0);
    comboBox_cood->setCurrentIndex(format->GetAbsCoord() ? 0 : 1);
    comboBox_decimal->setCurrentIndex(format->IsDecimal() ? 1 : 0);
    // The box index is the ZeroOmitted value itself, which WriteFormat casts back. The clamp keeps
    // a value outside 0 to 2 from leaving the box without a selection.
    comboBox_omitzero->setCurrentIndex(std::clamp(static_cast<int>(format->GetLZero()), 0, 2));
    int integer = 0;
    int decimal = 0;
    // Only the X digits are shown; WriteFormat gives one pair to both axes.
    format->GetDigtalFormatX(integer, decimal);
    comboBox_interDig->setCurrentIndex(DigitIndex(integer));
    comboBox_decimalDig->setCurrentIndex(DigitIndex(decimal));
}

void ZrDrillFormat::WriteFormat(FileFormat* format) const {
    format->SetUnitType(comboBox_coodunit->currentIndex() == 0 ? ZR_UNIT_INCH : ZR_UNIT_MM);
    format->SetToolUnit(comboBox_toolunit->currentIndex() == 0 ? ZR_UNIT_INCH : ZR_UNIT_MM);
    format->SetDecimal(comboBox_decimal->currentIndex() == 1);
    format->SetLZero(static_cast<ZeroOmitted>(comboBox_omitzero->currentIndex()));
    // Indexes 2 and 3 stand for 3 and 4 digits. They are written even while the decimal setting
    // hides their boxes.
    const int integer = comboBox_interDig->currentIndex() + 1;
    const int decimal = comboBox_decimalDig->currentIndex() + 1;
    format->SetDigtalFormatX(integer, decimal);
    format->SetDigtalFormatY(integer, decimal);
    format->SetAbsCoord(comboBox_cood->currentIndex() == 0);
    format->SetOffset(0.0, 0.0);
}

// Leaves the combo boxes as they are; showEvent fills them from the new layer.
void ZrDrillFormat::SetLayerref(ZrLayerref* layer) {
    m_layer = layer;
    HideBoardNotice();
}

void ZrDrillFormat::BoardChanged(ZrBoardChange change) {
    const bool held = m_layer != nullptr;
    // The kind of change is tested first, so for anything but an edit the old layer pointer is
    // dropped without being looked up.
    const bool kept = change == ZrBoardChange::Edit && WorkStepHolds(winMsg, m_layer);
    if (!kept) m_layer = nullptr;
    if (kept) ShowFormat(m_layer->GetFileFormat());
    ShowBoardNotice(this, change, kept, held);
}

void ZrDrillFormat::showEvent(QShowEvent* event) {
    if (m_layer) ShowFormat(m_layer->GetFileFormat());
    ZrDialog::showEvent(event);
}

void ZrDrillFormat::OnDecimalChanged(int index) {
    // Numbers with a written decimal point need neither digit counts nor a zero rule, so index 1
    // hides those widgets.
    const bool digits = index != 1;
    for (QWidget* w : std::initializer_list<QWidget*>{label_number, comboBox_interDig, comboBox_decimalDig,
                                                      label_omitzero, comboBox_omitzero})
        w->setVisible(digits);
}

void ZrDrillFormat::on_btn_apply_clicked() {
    ZrWorkspace* ws = winMsg ? winMsg->workspace : nullptr;
    const FileFormat* current = m_layer ? m_layer->GetFileFormat() : nullptr;
    if (!ws || !current || current->GetFileType() != FILE_EXCELLON) return;
    // The file is read under the new format beside the layer; the layer
    // changes only when that reading gives holes.
    FileFormat* chosen = current->Clone();
    WriteFormat(chosen);
    // The callback can use winMsg without a test because ws was taken from it above.
    const bool read = ReformatDrillLayer(ws, m_layer, chosen, [this] { Q_EMIT winMsg->UpdateLayer(); });
    if (!read) {
        ShowUnreadable();
        return;
    }
    ws->WorldRedraw();
    ws->ZoomHome();
    Q_EMIT winMsg->UpdateLP();
}

void ZrDrillFormat::on_btn_ok_clicked() {
    // The dialog closes after a failed reading too, once the message box has been dismissed.
    on_btn_apply_clicked();
    close();
}

void ZrDrillFormat::on_btn_close_clicked() { close(); }

void ZrDrillFormat::ShowUnreadable() {
    ZrMessageBox box(this);
    box.setText(tr(kUnreadableText));
    box.addButton(QMessageBox::Ok);
    box.exec();
}
