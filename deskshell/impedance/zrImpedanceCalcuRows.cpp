// The impedance table of the calculator: one row per controlled trace with
// its demand, test layer, mode, reference layers, widths and result. The
// row's record lives in its column-5 item; the selectors are cell widgets.
#include <QComboBox>
#include <QCursor>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <functional>
#include <set>

#include "deskshell/impedance/ResultItemDelegate.h"
#include "deskshell/impedance/zrImpedanceCalcu.h"

namespace {

const char kSelectorStyle[] =
    "QComboBox{border-style:none;background:transparent;}QComboBox QAbstractItemView::item{min-height:25px;}";
// Marks a value that does not apply, both as the sole entry of a reference selector and as the
// text of a spacing or distance cell. refreshImpedanceRows compares with it, so that a unit change
// does not put a number in such a cell.
const char kNoReference[] = "/";
const QColor kEnabledBackground(255, 255, 255);
const QColor kDisabledBackground(240, 240, 240);

// The order must follow the kColumn constants, since the labels are assigned by position. The
// texts are passed through tr() when the table is set up.
const char* const kHeaders[] = {
    "Demand Impedance(ohm)", "Impedance Layer", "Impedance Mode", "Upper Reference", "Lower Reference",
    "Line Width",            "Line Spacing",    "Distance To Copper", "Actual Impedance(ohm)",
};

}  // namespace

void zrImpedanceCalcu::initUnitList()
{
    // Emptied first, so a repeated call does not list the units twice.
    ui.comboBoxUnit->clear();
    ui.comboBoxUnit->addItems({QStringLiteral("MIL"), QStringLiteral("MM")});
    ui.comboBoxUnit->setCurrentIndex(0);
}

// Meant to run once per table: a second run would connect the slots again, and each edit would
// then be handled twice.
void zrImpedanceCalcu::initImpedanceTable()
{
    QTableWidget* table = ui.tableWidgetImpedance;
    table->setColumnCount(kImpedanceColumns);
    QStringList headers;
    for (const char* header : kHeaders) headers << tr(header);
    table->setHorizontalHeaderLabels(headers);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    QHeaderView* header = table->horizontalHeader();
    for (int column = 0; column < kImpedanceColumns; ++column)
        header->setSectionResizeMode(column, column == kColumnMode ? QHeaderView::Stretch
                                                                    : QHeaderView::ResizeToContents);
    // One edit raises both signals: impedanceClickitemChanged parses the text into the record, and
    // cellImpedanceChanged shows the row again.
    connect(table, &QTableWidget::itemChanged, this, &zrImpedanceCalcu::impedanceClickitemChanged);
    connect(table, &QTableWidget::cellChanged, this, &zrImpedanceCalcu::cellImpedanceChanged);
    // The filter goes on the viewport because an item view receives its mouse events there and not
    // on the table widget itself.
    table->viewport()->installEventFilter(this);
    // The table owns the delegate and keeps it for the dialog's lifetime.
    resultDelegate = new ResultItemDelegate(table);
    table->setItemDelegateForColumn(kColumnResult, resultDelegate);
}

// Creates an empty selector and connects it at once. Whoever fills it must block its signals, or
// the slot runs while the row is still being built.
QComboBox* zrImpedanceCalcu::newRowSelector(int row, int column, void (zrImpedanceCalcu::*slot)(int))
{
    auto* box = new QComboBox();
    box->setStyleSheet(QLatin1String(kSelectorStyle));
    box->setView(new QListView());
    // The creation row, for readers of the property; the slots look the
    // row up by the selector's place in the table, which follows deletions.
    box->setProperty("row", row);
    // The table takes ownership of the box here, so it needs no parent and is deleted with its
    // row.
    ui.tableWidgetImpedance->setCellWidget(row, column, box);
    connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, slot);
    return box;
}

// Finds the row by comparing widget pointers in one column, which must be the selector's own; -1
// if it is not there. After row 1 of three is deleted, the selector created in row 2 is found in
// row 1, while its "row" property still says 2.
int zrImpedanceCalcu::selectorRow(const QObject* selector, int column) const
{
    QTableWidget* table = ui.tableWidgetImpedance;
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->cellWidget(row, column) == selector) return row;
    return -1;
}

// Appends a row with its selectors, items and record and returns its index. Without a stack-up
// nothing is added and the result is 0, the same value as for the first row of an empty table.
int zrImpedanceCalcu::addImpedanceRow()
{
    // No stack-up, no impedance line to compute on it.
    if (stackLayers.isEmpty()) return 0;
    QTableWidget* table = ui.tableWidgetImpedance;
    // Keeps the change slots from parsing the items set below. The rollback restores the former
    // value and not simply false, so nested guards, as in setCellApplies, do not end the outer one
    // early.
    const QScopedValueRollback<bool> guard(programWrite, true);
    const int row = table->rowCount();
    table->setRowCount(row + 1);
    table->setItem(row, kColumnDemand, new QTableWidgetItem(QStringLiteral("50")));

    QComboBox* test = newRowSelector(row, kColumnTestLayer, &zrImpedanceCalcu::testLayerIndexChanged);
    {
        // Without the block, the first entry would start testLayerIndexChanged on a row that has
        // no reference selectors and no record yet.
        const QSignalBlocker quiet(test);
        test->addItems(layerNames.GetLayerNames());
        test->setCurrentIndex(0);
    }
    QComboBox* mode = newRowSelector(row, kColumnMode, &zrImpedanceCalcu::impeIndexChanged);
    {
        const QSignalBlocker quiet(mode);
        for (int m = 0; m < impedance::kModeCount; ++m) mode->addItem(tr(impedance::ModeName(m)));
        mode->setCurrentIndex(0);
    }
    newRowSelector(row, kColumnUpper, &zrImpedanceCalcu::topIndexChanged);
    // Reads the current test layer, so the test selector has to be filled by now. fillReferences
    // blocks the box's signals itself.
    fillUpperReferences(row);
    newRowSelector(row, kColumnLower, &zrImpedanceCalcu::botIndexChanged);
    fillLowerReferences(row);

    ImpedanceParameters record;
    applySolverConstants(record, row);
    const std::optional<QString> layer = rowLayers(row).testLayer();
    // A first value only: 0 without a test layer, 1 for an outer and 2 for an inner one.
    // showImpedanceRow replaces it with the code of the structure that belongs to the mode.
    record.structureCode = !layer ? 0 : isOuterLayer(*layer) ? 1 : 2;
    record.demand = 50;
    table->setItem(row, kColumnWidth, new QTableWidgetItem());
    // The record is kept in the width item, so that item must be in the table before this call.
    storeRowRecord(row, record);
    table->setItem(row, kColumnSpacing, new QTableWidgetItem());
    table->setItem(row, kColumnDistance, new QTableWidgetItem());
    auto* result = new QTableWidgetItem();
    // Disabled, so the user cannot edit the result. setImpedanceCellText skips disabled cells,
    // hence results go through setActualImpedance.
    result->setFlags(result->flags() & ~Qt::ItemIsEnabled);
    result->setBackground(kEnabledBackground);
    table->setItem(row, kColumnResult, result);

    // These need the mode selector and the items set above; setCellApplies returns without effect
    // if either is missing.
    updateSpacingCell(row);
    updateDistanceCell(row);
    updateTraceThickness(row);
    return row;
}

void zrImpedanceCalcu::addNewImpedanceRecord()
{
    const int row = addImpedanceRow();
    ui.tableWidgetImpedance->selectRow(row);
    currentImpedanceRow = row;
    showImpedanceRow(row);
}

// Makes the row the current one and fills the parameter page from it. It also changes the record:
// structure code and dielectric heights are derived again from the row's selectors and stored, so
// callers use it after a selector change and before a calculation.
void zrImpedanceCalcu::showImpedanceRow(int row)
{
    // Set before the checks, so the row counts as current even when there is nothing to show for
    // it.
    currentImpedanceRow = row;
    if (!rowSelector(row, kColumnMode)) return;
    const int structure = structureIndex(row, rowMode(row));
    QTableWidgetItem* item = ui.tableWidgetImpedance->item(row, kColumnWidth);
    if (!item) return;
    ImpedanceParameters record;
    if (item->data(kRecordRole).userType() == qMetaTypeId<ImpedanceParameters>()) {
        record = rowRecord(row);
        record.structureCode = structureCode(structure);
        updateDielectricHeights(row, record);
        storeRowRecord(row, record);
    } else {
        // Without a stored record the page is filled from a default one that carries just the
        // structure code, and nothing is stored.
        record.structureCode = structureCode(structure);
    }
    showParameterPage(structure, record);
}

// Brings all rows in line after a change of unit, configuration or layers. Old results are cleared
// in each row that has a record; the two flags add the solver constants and the rebuilding of the
// layer selectors.
void zrImpedanceCalcu::refreshImpedanceRows(bool takeSolverConstants, bool rebuildSelectors)
{
    QTableWidget* table = ui.tableWidgetImpedance;
    const int unit = unitFlag();
    for (int row = 0; row < table->rowCount(); ++row) {
        // Done first, because the trace thickness and the page below depend on the test layer
        // selected.
        if (rebuildSelectors) refreshRowLayers(row);
        QTableWidgetItem* width = table->item(row, kColumnWidth);
        if (width && width->data(kRecordRole).userType() == qMetaTypeId<ImpedanceParameters>()) {
            ImpedanceParameters record = rowRecord(row);
            {
                // The cells follow the display unit; the record keeps its values.
                const QScopedValueRollback<bool> guard(programWrite, true);
                // An empty cell stays empty. Filled ones are written from the record and not
                // converted from their text, so switching units back and forth adds no rounding.
                if (!width->text().isEmpty()) width->setText(record.textW1(unit));
                QTableWidgetItem* spacing = table->item(row, kColumnSpacing);
                if (spacing && !spacing->text().isEmpty() && spacing->text() != QLatin1String(kNoReference))
                    spacing->setText(record.textS1(unit));
                QTableWidgetItem* distance = table->item(row, kColumnDistance);
                if (distance && !distance->text().isEmpty() && distance->text() != QLatin1String(kNoReference))
                    distance->setText(record.textD1(unit));
            }
            if (takeSolverConstants) applySolverConstants(record, row);
            record.impedance = 0;
            setActualImpedance(row, QString(), isImpedanceMatched(0, record.demand));
            // Must come before updateTraceThickness, which reads the record back and changes only
            // T1; stored later, this copy would overwrite the new thickness.
            storeRowRecord(row, record);
        }
        updateTraceThickness(row);
        showImpedanceRow(row);
    }
    if (table->rowCount() > 0) {
        table->selectRow(currentImpedanceRow);
        showImpedanceRow(currentImpedanceRow);
    }
}

// Rebuilds the three layer selectors and keeps each choice by name where the new lists still
// contain it.
void zrImpedanceCalcu::refreshRowLayers(int row)
{
    QComboBox* test = rowSelector(row, kColumnTestLayer);
    QComboBox* upper = rowSelector(row, kColumnUpper);
    QComboBox* lower = rowSelector(row, kColumnLower);
    if (test) {
        const QString kept = test->currentText();
        const QSignalBlocker quiet(test);
        test->clear();
        test->addItems(layerNames.GetLayerNames());
        // findText gives -1 for a layer that is gone, and max(0, -1) then picks the first layer.
        test->setCurrentIndex(std::max(0, test->findText(kept)));
    }
    // Both names are saved before the refill, which replaces the entries and picks a default.
    const QString keptUpper = upper ? upper->currentText() : QString();
    const QString keptLower = lower ? lower->currentText() : QString();
    fillUpperReferences(row);
    // A name no longer offered leaves the default of fillUpperReferences in place. This also
    // covers a former "/" once there are real candidates.
    if (upper && upper->findText(keptUpper) >= 0) {
        const QSignalBlocker quiet(upper);
        upper->setCurrentText(keptUpper);
    }
    fillLowerReferences(row);
    if (lower && lower->findText(keptLower) >= 0) {
        const QSignalBlocker quiet(lower);
        lower->setCurrentText(keptLower);
    }
}

// Fills a reference selector without raising its signal, so the caller has to refresh the page. A
// negative index means the last candidate: with three candidates, -1 selects index 2. The box must
// not be null.
void zrImpedanceCalcu::fillReferences(QComboBox* box, const QStringList& candidates, int selected)
{
    const QSignalBlocker quiet(box);
    box->clear();
    // With no layer on that side, the selector shows the marker alone and is disabled. A later
    // call with candidates enables it again.
    if (candidates.isEmpty()) {
        box->addItem(QLatin1String(kNoReference));
        box->setCurrentIndex(0);
        box->setEnabled(false);
        return;
    }
    box->setEnabled(true);
    box->addItems(candidates);
    box->setCurrentIndex(selected < 0 ? candidates.size() - 1 : selected);
}

void zrImpedanceCalcu::fillUpperReferences(int row)
{
    QComboBox* test = rowSelector(row, kColumnTestLayer);
    QComboBox* upper = rowSelector(row, kColumnUpper);
    if (!test || !upper) return;
    QStringList candidates;
    layerNames.GetLayersAbove(test->currentText(), candidates);
    // The layer directly above the test layer.
    fillReferences(upper, candidates, -1);
}

void zrImpedanceCalcu::fillLowerReferences(int row)
{
    QComboBox* test = rowSelector(row, kColumnTestLayer);
    QComboBox* lower = rowSelector(row, kColumnLower);
    if (!test || !lower) return;
    QStringList candidates;
    layerNames.GetLayersBelow(test->currentText(), candidates);
    // The layer directly below the test layer.
    fillReferences(lower, candidates, 0);
}

// Switches a cell between usable and not applicable. The text is replaced in both cases, so a
// typed number disappears from the cell, while the record keeps its value because the write is
// guarded.
void zrImpedanceCalcu::setCellApplies(int row, int column, bool applies)
{
    QTableWidgetItem* item = ui.tableWidgetImpedance->item(row, column);
    if (!item || !rowSelector(row, kColumnMode)) return;
    const QScopedValueRollback<bool> guard(programWrite, true);
    // This flag is also what setImpedanceCellText checks, so answers do not overwrite the marker.
    item->setFlags(applies ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
    item->setBackground(applies ? kEnabledBackground : kDisabledBackground);
    item->setText(applies ? QString() : QLatin1String(kNoReference));
}

void zrImpedanceCalcu::updateSpacingCell(int row)
{
    setCellApplies(row, kColumnSpacing, impedance::HasSpacing(structureIndex(row, rowMode(row))));
}

void zrImpedanceCalcu::updateDistanceCell(int row)
{
    setCellApplies(row, kColumnDistance, impedance::HasGroundCopper(structureIndex(row, rowMode(row))));
}

// Renews T1 in the stored record from the test layer, which may be outer or inner. Without a layer
// or a record, nothing changes.
void zrImpedanceCalcu::updateTraceThickness(int row)
{
    QTableWidgetItem* item = ui.tableWidgetImpedance->item(row, kColumnWidth);
    const std::optional<QString> layer = rowLayers(row).testLayer();
    if (!item || item->data(kRecordRole).userType() != qMetaTypeId<ImpedanceParameters>() || !layer) return;
    ImpedanceParameters record = rowRecord(row);
    record.T1 = traceThickness(row, isOuterLayer(*layer));
    storeRowRecord(row, record);
}

void zrImpedanceCalcu::impedanceClickitemChanged(QTableWidgetItem* item)
{
    // Only the user's edits are parsed: the program's own writes (unit
    // changes, results, stored records) leave the record's full precision.
    if (programWrite || !item) return;
    const int row = item->row();
    // Whatever column was edited, the record to change is the one in the row's width item.
    QTableWidgetItem* width = ui.tableWidgetImpedance->item(row, kColumnWidth);
    if (!width || width->data(kRecordRole).userType() != qMetaTypeId<ImpedanceParameters>()) return;
    ImpedanceParameters record = rowRecord(row);
    const int unit = unitFlag();
    // The number is in the display unit. The lengths are converted to millimetres before they are
    // stored; the demand is taken as it is.
    const double number = impedance::ReadNumber(item->text());
    switch (item->column()) {
    case kColumnDemand: record.demand = number; break;
    case kColumnWidth: {
        record.W1 = impedance::ToMillimetres(number, unit);
        // W2 follows W1 less the etch allowance, subtracted before the conversion and so in the
        // display unit. With an allowance of 1, a width of 5 gives 4; a width of 0.5 would give
        // -0.5, and W2 then keeps its former value.
        const double upper = number - etchAllowance(row, false);
        if (upper >= 0) record.W2 = impedance::ToMillimetres(upper, unit);
        break;
    }
    case kColumnSpacing: record.S1 = impedance::ToMillimetres(number, unit); break;
    case kColumnDistance: record.D1 = impedance::ToMillimetres(number, unit); break;
    default: break;
    }
    storeRowRecord(row, record);
}

// Shows the row again after a user's edit. Program writes are ignored, as showing the row for each
// cell written would also change the current row.
void zrImpedanceCalcu::cellImpedanceChanged(int row, int)
{
    if (programWrite) return;
    showImpedanceRow(row);
}

void zrImpedanceCalcu::testLayerIndexChanged(int)
{
    const int row = selectorRow(sender(), kColumnTestLayer);
    if (row < 0) return;
    // Both reference lists depend on the test layer. They are renewed before showImpedanceRow,
    // which derives the dielectric heights.
    fillUpperReferences(row);
    fillLowerReferences(row);
    ui.tableWidgetImpedance->selectRow(row);
    updateTraceThickness(row);
    showImpedanceRow(row);
}

void zrImpedanceCalcu::impeIndexChanged(int)
{
    const int row = selectorRow(sender(), kColumnMode);
    if (row < 0) return;
    // The mode decides whether spacing and distance apply, so both cells are reset before the page
    // is shown.
    updateSpacingCell(row);
    updateDistanceCell(row);
    ui.tableWidgetImpedance->selectRow(row);
    showImpedanceRow(row);
}

void zrImpedanceCalcu::topIndexChanged(int)
{
    const int row = selectorRow(sender(), kColumnUpper);
    // Nothing else needs renewing for a new reference: showImpedanceRow recomputes the dielectric
    // heights and stores them.
    if (row >= 0) showImpedanceRow(row);
}

void zrImpedanceCalcu::botIndexChanged(int)
{
    const int row = selectorRow(sender(), kColumnLower);
    if (row >= 0) showImpedanceRow(row);
}

// Rewrites the cell texts in the new unit and clears the results; solver constants and layer
// selectors stay.
void zrImpedanceCalcu::unitIndexChanged(int) { refreshImpedanceRows(false, false); }

void zrImpedanceCalcu::showMenuImpedance(const QPoint&)
{
    QMenu menu(ui.tableWidgetImpedance);
    menu.addAction(tr("delete"), this, &zrImpedanceCalcu::delImpedanceAction);
    // Opens at the cursor, so the position passed in is not used. exec returns once the menu is
    // closed, which lets the menu live on the stack.
    menu.exec(QCursor::pos());
}

void zrImpedanceCalcu::delImpedanceAction()
{
    // Rows must not disappear while a request is waiting for one of them.
    if (isCalculationPending()) return;
    QTableWidget* table = ui.tableWidgetImpedance;
    std::set<int, std::greater<int>> rows;
    // The selection lists cells, so one row can turn up several times; the set keeps it once and
    // sorts in descending order.
    for (const QModelIndex& index : table->selectionModel()->selectedIndexes()) rows.insert(index.row());
    if (rows.empty()) return;
    // From the bottom, so that the rows still to go keep their indexes.
    for (int row : rows) table->removeRow(row);
    // In descending order the last element is the smallest index.
    const int smallest = *rows.rbegin();
    int shown = 0;
    // The table is not left empty as long as there is a stack-up to add a row for. Otherwise the
    // row above the topmost deleted one is shown: deleting 2 and 3 shows 1, deleting 0 and 3 shows
    // 0.
    if (table->rowCount() == 0) addImpedanceRow();
    else shown = smallest == 0 ? 0 : smallest - 1;
    table->selectRow(shown);
    showImpedanceRow(shown);
}

// Writes a cell for the program without touching the record. Indexes out of range, missing items
// and disabled cells are passed over silently.
void zrImpedanceCalcu::setImpedanceCellText(int row, int column, const QString& text)
{
    QTableWidget* table = ui.tableWidgetImpedance;
    if (row < 0 || row >= table->rowCount() || column < 0 || column >= table->columnCount()) return;
    QTableWidgetItem* item = table->item(row, column);
    if (!item || !(item->flags() & Qt::ItemIsEnabled)) return;
    const QScopedValueRollback<bool> guard(programWrite, true);
    item->setText(text);
}

// Writes the result cell and colours it green for a match and red otherwise. It does not check the
// enabled flag, since the result cell is disabled from its creation.
void zrImpedanceCalcu::setActualImpedance(int row, const QString& text, bool matched)
{
    QTableWidget* table = ui.tableWidgetImpedance;
    QTableWidgetItem* item = row >= 0 && row < table->rowCount() ? table->item(row, kColumnResult) : nullptr;
    if (!item) return;
    const QScopedValueRollback<bool> guard(programWrite, true);
    item->setText(text);
    item->setBackground(matched ? QColor(0, 255, 0, 255) : QColor(255, 0, 0, 255));
}

// The one match rule for the colouring; callers pass the computed impedance first and the demand
// second.
bool zrImpedanceCalcu::isImpedanceMatched(double a, double b) { return impedance::IsImpedanceMatched(a, b); }
