// The records of the impedance rows on the calculator's side: a row's
// structure, its record and the structure pages that show it, the etch
// allowance and the solver constants, and the stack-up rules that give a
// row its trace thickness and dielectric heights. The rules themselves are
// widget-free (ImpedanceStructures, StackUpHeights); these members read the
// row's selectors and hand their texts over.
#include <QComboBox>
#include <QCoreApplication>
#include <QScopedValueRollback>
#include <vector>

#include "deskshell/impedance/zrImpedanceCalcu.h"
#include "deskshell/impedance/zrImpedanceConfigSetting.h"

namespace {

// How a page field shows its record value.
enum class FieldKind {
    Height,      // length, four decimals
    Width,       // length, two decimals
    UpperWidth,  // W2: length, two decimals, never stored negative
    Dielectric,  // plain, four decimals, never blank
};

// Ties one member of the record to the line edit that shows it. Both are member pointers, so the
// table below is built once without a form or a record, and transferParameterPage applies the same
// entry in either direction.
struct PageField {
    double ImpedanceParameters::*value;
    QLineEdit* Ui_zrImpedanceCalcu::*edit;
    FieldKind kind;
};

using P = ImpedanceParameters;
using U = Ui_zrImpedanceCalcu;
using K = FieldKind;

// The fields of each structure page in the order the transfer visits them.
const std::vector<PageField> kPageFields[impedance::kStructureCount] = {
    {{&P::W1, &U::lineEditOSW1, K::Width}, {&P::W2, &U::lineEditOSW2, K::UpperWidth},
     {&P::H1, &U::lineEditOSH1, K::Height}, {&P::Er1, &U::lineEditOSEr1, K::Dielectric},
     {&P::T1, &U::lineEditOST1, K::Height}, {&P::C1, &U::lineEditOSC1, K::Height},
     {&P::C2, &U::lineEditOSC2, K::Height}, {&P::CEr, &U::lineEditOSCEr, K::Dielectric}},
    {{&P::W1, &U::lineEditISW1, K::Width}, {&P::W2, &U::lineEditISW2, K::UpperWidth},
     {&P::H1, &U::lineEditISH1, K::Height}, {&P::Er1, &U::lineEditISEr1, K::Dielectric},
     {&P::T1, &U::lineEditIST1, K::Height}, {&P::H2, &U::lineEditISH2, K::Height},
     {&P::Er2, &U::lineEditISEr2, K::Dielectric}},
    {{&P::W1, &U::lineEditODW1, K::Width}, {&P::W2, &U::lineEditODW2, K::UpperWidth},
     {&P::H1, &U::lineEditODH1, K::Height}, {&P::Er1, &U::lineEditODEr1, K::Dielectric},
     {&P::T1, &U::lineEditODT1, K::Height}, {&P::S1, &U::lineEditODS1, K::Width},
     {&P::C1, &U::lineEditODC1, K::Height}, {&P::C2, &U::lineEditODC2, K::Height},
     {&P::C3, &U::lineEditODC3, K::Height}, {&P::CEr, &U::lineEditODCEr, K::Dielectric}},
    {{&P::W1, &U::lineEditIDW1, K::Width}, {&P::W2, &U::lineEditIDW2, K::UpperWidth},
     {&P::H1, &U::lineEditIDH1, K::Height}, {&P::Er1, &U::lineEditIDEr1, K::Dielectric},
     {&P::T1, &U::lineEditIDT1, K::Height}, {&P::S1, &U::lineEditIDS1, K::Width},
     {&P::H2, &U::lineEditIDH2, K::Height}, {&P::Er2, &U::lineEditIDEr2, K::Dielectric}},
    {{&P::W1, &U::lineEditOCSW1, K::Width}, {&P::W2, &U::lineEditOCSW2, K::UpperWidth},
     {&P::H1, &U::lineEditOCSH1, K::Height}, {&P::Er1, &U::lineEditOCSEr1, K::Dielectric},
     {&P::T1, &U::lineEditOCST1, K::Height}, {&P::D1, &U::lineEditOCSD1, K::Width},
     {&P::C1, &U::lineEditOCSC1, K::Height}, {&P::C2, &U::lineEditOCSC2, K::Height},
     {&P::CEr, &U::lineEditOCSCEr, K::Dielectric}},
    {{&P::W1, &U::lineEditOCDW1, K::Width}, {&P::W2, &U::lineEditOCDW2, K::UpperWidth},
     {&P::H1, &U::lineEditOCDH1, K::Height}, {&P::Er1, &U::lineEditOCDEr1, K::Dielectric},
     {&P::T1, &U::lineEditOCDT1, K::Height}, {&P::S1, &U::lineEditOCDS1, K::Width},
     {&P::D1, &U::lineEditOCDD1, K::Width}, {&P::C1, &U::lineEditOCDC1, K::Height},
     {&P::C2, &U::lineEditOCDC2, K::Height}, {&P::C3, &U::lineEditOCDC3, K::Height},
     {&P::CEr, &U::lineEditOCDCEr, K::Dielectric}},
    {{&P::W1, &U::lineEditICSW1, K::Width}, {&P::W2, &U::lineEditICSW2, K::UpperWidth},
     {&P::H1, &U::lineEditICSH1, K::Height}, {&P::Er1, &U::lineEditICSEr1, K::Dielectric},
     {&P::T1, &U::lineEditICST1, K::Height}, {&P::D1, &U::lineEditICSD1, K::Width},
     {&P::H2, &U::lineEditICSH2, K::Height}, {&P::Er2, &U::lineEditICSEr2, K::Dielectric}},
    {{&P::W1, &U::lineEditICDW1, K::Width}, {&P::W2, &U::lineEditICDW2, K::UpperWidth},
     {&P::H1, &U::lineEditICDH1, K::Height}, {&P::Er1, &U::lineEditICDEr1, K::Dielectric},
     {&P::T1, &U::lineEditICDT1, K::Height}, {&P::D1, &U::lineEditICDD1, K::Width},
     {&P::S1, &U::lineEditICDS1, K::Width}, {&P::H2, &U::lineEditICDH2, K::Height},
     {&P::Er2, &U::lineEditICDEr2, K::Dielectric}},
};

// The record-to-page half of the transfer. Lengths are kept in millimetres and formatted in the
// page's unit; the dielectric constants have no unit and skip that step.
QString FieldText(const ImpedanceParameters& record, const PageField& field, int unit)
{
    const double value = record.*field.value;
    switch (field.kind) {
    case K::Height: return impedance::FormatLength(value, unit, 4);
    case K::Width:
    case K::UpperWidth: return impedance::FormatLength(value, unit, 2);
    case K::Dielectric: return impedance::FormatValue(value, 4, false);
    }
    // Each kind returns inside the switch; this line only covers a value outside the enum.
    return QString();
}

// The page-to-record half, the counterpart of FieldText. It changes just the one member the field
// names.
void ReadField(ImpedanceParameters& record, const PageField& field, const QString& text, int unit)
{
    const double number = impedance::ReadNumber(text);
    // A dielectric constant is stored as typed. Sending it through ToMillimetres would change the
    // number whenever the unit is not millimetres.
    if (field.kind == K::Dielectric) {
        record.*field.value = number;
        return;
    }
    // A negative upper width leaves the record's value as it was.
    if (field.kind == K::UpperWidth && number < 0) return;
    // Reached by heights, widths and non-negative upper widths. The unit must be the one the text
    // was typed in, as the record holds millimetres.
    record.*field.value = impedance::ToMillimetres(number, unit);
}

}  // namespace

// The index in the unit selector doubles as the unit code handed to the format and convert
// functions, so the order of its entries matters. etchAllowance converts out of millimetres for
// index 0 only.
int zrImpedanceCalcu::unitFlag() const { return ui.comboBoxUnit->currentIndex(); }

// Null stands for a row out of range, a cell without a widget and a cell whose widget is not a
// combo box. The row readers here rely on that one test instead of checking the table themselves.
QComboBox* zrImpedanceCalcu::rowSelector(int row, int column) const
{
    QTableWidget* table = ui.tableWidgetImpedance;
    if (row < 0 || row >= table->rowCount()) return nullptr;
    return qobject_cast<QComboBox*>(table->cellWidget(row, column));
}

// A selector that is missing leaves its member at the default, so the rules get a RowLayers even
// for a row that is not fully built.
impedance::RowLayers zrImpedanceCalcu::rowLayers(int row) const
{
    impedance::RowLayers layers;
    if (QComboBox* box = rowSelector(row, kColumnTestLayer)) layers.test = box->currentText();
    if (QComboBox* box = rowSelector(row, kColumnUpper)) layers.upper = box->currentText();
    if (QComboBox* box = rowSelector(row, kColumnLower)) layers.lower = box->currentText();
    return layers;
}

// Gives -1 for a missing selector and, by QComboBox's own rule, for one with nothing selected;
// callers cannot tell the two apart.
int zrImpedanceCalcu::rowMode(int row) const
{
    QComboBox* box = rowSelector(row, kColumnMode);
    return box ? box->currentIndex() : -1;
}

// The structure depends on the test layer as well as the mode, so changing either selector can
// move the row to another parameter page.
int zrImpedanceCalcu::structureIndex(int row, int mode) const
{
    return impedance::StructureIndex(layerNames, rowLayers(row).test, mode);
}

int zrImpedanceCalcu::structureCode(int structure) { return impedance::StructureCode(structure); }

bool zrImpedanceCalcu::isOuterLayer(const QString& layer) const { return impedance::IsOuterLayer(layerNames, layer); }

// Takes the zero-based structure index, so the reports pass structureCode - 1. An index without a
// name gives a null string. The translation context is spelled out because the name comes from a
// table and not from a tr() call.
QString zrImpedanceCalcu::getImpedanceMode(int calMode)
{
    const char* name = impedance::StructureName(calMode);
    return name ? QCoreApplication::translate("zrImpedanceCalcu", name) : QString();
}

// The record lives in the width item's data under kRecordRole. A row without that item yields a
// default record, so the result alone does not show whether one was stored.
ImpedanceParameters zrImpedanceCalcu::rowRecord(int row) const
{
    QTableWidgetItem* item = ui.tableWidgetImpedance->item(row, kColumnWidth);
    return item ? ImpedanceParameters::fromVariant(item->data(kRecordRole)) : ImpedanceParameters();
}

void zrImpedanceCalcu::storeRowRecord(int row, const ImpedanceParameters& record)
{
    QTableWidgetItem* item = ui.tableWidgetImpedance->item(row, kColumnWidth);
    // Without a width item there is nowhere to keep the record, and the call ends without storing
    // it.
    if (!item) return;
    // Storing is the program's own change of the item, never an edit to parse.
    const QScopedValueRollback<bool> guard(programWrite, true);
    // Item change signals are delivered during this call, while programWrite is still true. The
    // guard then puts back the former value, not plain false, so a store made inside another
    // program write does not end that one early.
    item->setData(kRecordRole, record.toVariant());
}

// Walks the structure's field table once, either filling the page from the record or the record
// from the page. Shown values are rounded, so a width read back has the two decimals of its text,
// not the digits the record held before.
void zrImpedanceCalcu::transferParameterPage(int structure, ImpedanceParameters& record, bool toRecord)
{
    // The structure indexes kPageFields directly, so a value outside 0 to kStructureCount - 1 must
    // stop here.
    if (structure < 0 || structure >= impedance::kStructureCount) return;
    // Read once, so that all fields of one transfer use the same unit.
    const int unit = unitFlag();
    for (const PageField& field : kPageFields[structure]) {
        QLineEdit* edit = ui.*field.edit;
        if (toRecord) ReadField(record, field, edit->text(), unit);
        else edit->setText(FieldText(record, field, unit));
    }
    // The impedance has one edit common to all the structures, which is why it is handled here and
    // is not in the field table.
    if (toRecord) record.impedance = impedance::ReadNumber(ui.lineEditZ0Calculation->text());
    else ui.lineEditZ0Calculation->setText(record.textImpedance());
}

// Brings up the structure's page and fills it; the caller's record is not changed.
void zrImpedanceCalcu::showParameterPage(int structure, const ImpedanceParameters& record)
{
    if (structure < 0 || structure >= impedance::kStructureCount) return;
    // The pages of the stacked widget must stand in the order of the structure index, the same
    // order kPageFields uses.
    ui.stackedWidget->setCurrentIndex(structure);
    // The transfer takes a writable record for both directions, so the const one is copied first.
    ImpedanceParameters copy = record;
    transferParameterPage(structure, copy, false);
}

// Updates the given record from the page of the row's structure. Members that this structure's
// page does not show keep the values the caller passed in, so pass the row's existing record to
// preserve them.
void zrImpedanceCalcu::readParameterPage(int row, ImpedanceParameters& record)
{
    if (!rowSelector(row, kColumnMode)) return;
    const int structure = structureIndex(row, rowMode(row));
    // A row with no valid structure leaves the record and the visible page as they are.
    if (structure < 0) return;
    ui.stackedWidget->setCurrentIndex(structure);
    transferParameterPage(structure, record, true);
}

// The allowance comes back in millimetres if the caller asks for that or the page unit is not 0;
// otherwise it is converted to unit 0, to match the numbers on the page.
double zrImpedanceCalcu::etchAllowance(int row, bool millimetres) const
{
    const double allowance = impedance::EtchAllowance(stackLayers, layerNames, rowLayers(row).test);
    // The conditional operator binds more loosely than ||, so the whole expression before the
    // question mark is the condition.
    return millimetres || unitFlag() != 0 ? allowance : impedance::FromMillimetres(allowance, 0);
}

// Asks for the allowance in millimetres whatever the page shows, because the record's lengths are
// in millimetres. Without the settings dialog the record stays as it was.
void zrImpedanceCalcu::applySolverConstants(ImpedanceParameters& record, int row) const
{
    if (!configSettingDlg) return;
    impedance::ApplySolverConstants(record, configSettingDlg->config(), etchAllowance(row, true));
}

// Derives W2 from W1 when a lower width has been edited. With an allowance of 1 in the page's
// unit, a W1 of 5 gives a W2 of 4, while a W1 of 0.5 gives -0.5 and the upper field is cleared.
void zrImpedanceCalcu::editingFinishedWidth(QLineEdit* lower, QLineEdit* upper)
{
    const double width = impedance::ReadNumber(lower->text());
    // Passing false gets the allowance in the page's unit, the unit of the typed width; the two
    // could not be subtracted otherwise. The row is the current one, whose test layer decides the
    // allowance.
    const double upperWidth = width - etchAllowance(currentImpedanceRow, false);
    const int unit = unitFlag();
    // FormatLength expects millimetres, so the difference is converted there first and comes back
    // as text in the page's unit.
    upper->setText(upperWidth >= 0
                       ? impedance::FormatLength(impedance::ToMillimetres(upperWidth, unit), unit, 2)
                       : QString());
}

// One handler for each structure page, as each page has its own pair of width edits. A new
// structure needs its handler here as well as its row in kPageFields.
void zrImpedanceCalcu::editingFinishedLayerOSW1() { editingFinishedWidth(ui.lineEditOSW1, ui.lineEditOSW2); }
void zrImpedanceCalcu::editingFinishedLayerISW1() { editingFinishedWidth(ui.lineEditISW1, ui.lineEditISW2); }
void zrImpedanceCalcu::editingFinishedLayerODW1() { editingFinishedWidth(ui.lineEditODW1, ui.lineEditODW2); }
void zrImpedanceCalcu::editingFinishedLayerIDW1() { editingFinishedWidth(ui.lineEditIDW1, ui.lineEditIDW2); }
void zrImpedanceCalcu::editingFinishedLayerOCSW1() { editingFinishedWidth(ui.lineEditOCSW1, ui.lineEditOCSW2); }
void zrImpedanceCalcu::editingFinishedLayerOCDW1() { editingFinishedWidth(ui.lineEditOCDW1, ui.lineEditOCDW2); }
void zrImpedanceCalcu::editingFinishedLayerICSW1() { editingFinishedWidth(ui.lineEditICSW1, ui.lineEditICSW2); }
void zrImpedanceCalcu::editingFinishedLayerICDW1() { editingFinishedWidth(ui.lineEditICDW1, ui.lineEditICDW2); }

// The stack-up rules over the current stack-up, names and copper rate.

stackup::HeightContext zrImpedanceCalcu::heightContext() const
{
    // Put together anew for each call, so a rule works on the stack-up, names and copper rate of
    // that moment.
    return stackup::HeightContext{stackLayers, layerNames, copperRate()};
}

bool zrImpedanceCalcu::findStackLayer(const QString& name, StackUpTemplate& out) const
{
    return stackup::FindStackLayer(stackLayers, name, out);
}

bool zrImpedanceCalcu::layerHoldsName(const StackUpTemplate& layer, const QString& name)
{
    return stackup::LayerHoldsName(layer, name);
}

bool zrImpedanceCalcu::orderLayers(const QString& a, const QString& b, QString& upper, QString& lower) const
{
    return stackup::OrderLayers(heightContext(), a, b, upper, lower);
}

// The test layer is passed beside the row's own selectors, so the caller decides which layer the
// side is judged for.
int zrImpedanceCalcu::referenceSide(const QString& testLayer, int row) const
{
    return stackup::ReferenceSide(heightContext(), testLayer, rowLayers(row));
}

bool zrImpedanceCalcu::lowerReferenceThroughCore(const QString& testLayer, int row) const
{
    return stackup::LowerReferenceThroughCore(heightContext(), testLayer, rowLayers(row));
}

double zrImpedanceCalcu::traceThickness(int row, bool outer) const
{
    // Compares the selector's text, not its index: any entry other than exactly "0.5oz" counts as
    // not half an ounce, and rewording that entry would change the thickness rule.
    const bool halfOunce = ui.comboBoxCopperThickness->currentText() == QLatin1String("0.5oz");
    return stackup::TraceThickness(stackLayers, rowLayers(row), outer, halfOunce);
}

// The distance comes back through height; the return value is the success flag of the rule.
bool zrImpedanceCalcu::dielectricDistance(const QString& testLayer, const QString& reference, double& height,
                                          bool forH2) const
{
    return stackup::DielectricDistance(heightContext(), testLayer, reference, height, forH2);
}

double zrImpedanceCalcu::embeddedCopperH1(const QString& test, const QString& reference, const QString& upper,
                                          const QString& lower) const
{
    return stackup::EmbeddedCopperH1(heightContext(), test, reference, upper, lower);
}

double zrImpedanceCalcu::embeddedCopperH2(const QString& test, const QString& reference, const QString& upper,
                                          const QString& lower) const
{
    return stackup::EmbeddedCopperH2(heightContext(), test, reference, upper, lower);
}

// Recomputes the heights in the record only; neither the page nor the stored row record is
// touched, so the caller has to show or store the result.
void zrImpedanceCalcu::updateDielectricHeights(int row, ImpedanceParameters& record) const
{
    // The mode selector must exist because the structure passed to the rule is worked out from it.
    if (row < 0 || !rowSelector(row, kColumnMode)) return;
    stackup::UpdateDielectricHeights(heightContext(), structureIndex(row, rowMode(row)), rowLayers(row), record);
}
