// The BOM table of the analysis window: the standard column catalogue, the
// header combos that map file columns to standard columns, the rows and
// their records, the context-menu editing and the two row orders.
#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTableWidget>

#include "deskshell/bom/BomCheckRules.h"
#include "deskshell/bom/BomWindowRules.h"
#include "deskshell/bom/zrBomFileAnalysis.h"
#include "deskshell/bom/zrComboxHeaderView.h"
#include "ui_zrBomFileAnalysis.h"

namespace {

// Builds the BOM table from the sheet model in fileEdit and carries edits back to it. refreshTable
// draws everything: buildHeader gives each file column a combo, and fillRow writes each record and
// ties it to its row. Model, rowRecords, table and header combos describe the same sheet, so
// inserting or deleting has to change each of them that holds the row or column. The first cell of
// a row carries the record's pointer, which recordAtRow reads back. Most changes run with the
// table's signals blocked, so that filling cells is not taken for typing.
struct StandardColumn {
    int code;
    const char* name;
};

// Codes jump from 10 to 100, so an entry is found by its code and not by its index. The names are
// marked for translation here and translated in standardColumnName.
const StandardColumn kStandardColumns[] = {
    {0, QT_TRANSLATE_NOOP("zrBomFileAnalysis", "Value")},
    {1, QT_TRANSLATE_NOOP("zrBomFileAnalysis", "Description 1")},
    {2, QT_TRANSLATE_NOOP("zrBomFileAnalysis", "Description 2")},
    {3, QT_TRANSLATE_NOOP("zrBomFileAnalysis", "Footprint")},
    {4, QT_TRANSLATE_NOOP("zrBomFileAnalysis", "Quantity")},
    {5, QT_TRANSLATE_NOOP("zrBomFileAnalysis", "Designator")},
    {6, QT_TRANSLATE_NOOP("zrBomFileAnalysis", "Partnumber 1")},
    {7, QT_TRANSLATE_NOOP("zrBomFileAnalysis", "Partnumber 2")},
    {8, QT_TRANSLATE_NOOP("zrBomFileAnalysis", "Material Type")},
    {9, QT_TRANSLATE_NOOP("zrBomFileAnalysis", "Manufacturer")},
    {10, QT_TRANSLATE_NOOP("zrBomFileAnalysis", "Item")},
    {100, QT_TRANSLATE_NOOP("zrBomFileAnalysis", "BLANK")},
};

constexpr int kBlankCode = 100;
// The columns after those of the file: check result, search and operation. The number of file
// columns is therefore columnCount() minus 3.
constexpr int kResultColumns = 3;
constexpr int kFileColumnWidth = 80;
const char* const kRecognisedColour = "#D5EACA";
const char* const kPlainColour = "white";

// The sheet model's narrow texts are UTF-8, as every narrow text of the
// program; code page 936 exists only in its files.
std::string Narrow(const QString& text)
{
    return text.toStdString();
}

QString Wide(const std::string& text)
{
    return QString::fromStdString(text);
}

// Table columns count from 0 and ConvertToTitle from 1, so column 0 is passed as 1.
QString ColumnLetters(int column)
{
    return Wide(NewBomColManagement::ConvertToTitle(column + 1));
}

QString ComboStyle(bool recognised)
{
    return QStringLiteral("background-color:%1")
        .arg(QLatin1String(recognised ? kRecognisedColour : kPlainColour));
}

QTableWidgetItem* NewCellItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return item;
}

// The pointer is stored as a number and owns nothing: it is good only as long as the record lives.
// Setting it changes the item, so callers block the table's signals first.
void SetRecordOf(QTableWidgetItem* item, STUFILEDATA* record)
{
    item->setData(Qt::UserRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(record)));
}

// Keeps the table hidden while all its rows are rebuilt. A shown item view
// lays its rows out again for each row added; hidden, the rows are placed
// once, before the table shows again, and no paint happens in between, so
// the user sees only the finished table. Keyboard focus inside the table
// comes back to the widget that held it.
class HiddenWhileRefilled {
public:
    // Focus is read before hide(), because hiding a widget takes the focus away from it and its
    // children.
    explicit HiddenWhileRefilled(QTableWidget* table)
        : table(table), wasShown(table->isVisible()), focus(QApplication::focusWidget())
    {
        // A focus widget outside the table is not affected by the hiding and is forgotten.
        if (focus && focus != table && !table->isAncestorOf(focus))
            focus = nullptr;
        if (wasShown)
            table->hide();
    }
    ~HiddenWhileRefilled()
    {
        // A table that was not visible before stays as it is; showing it here would override its
        // earlier state.
        if (!wasShown)
            return;
        table->doItemsLayout();
        table->show();
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
    }
    HiddenWhileRefilled(const HiddenWhileRefilled&) = delete;
    HiddenWhileRefilled& operator=(const HiddenWhileRefilled&) = delete;

private:
    QTableWidget* table;
    bool wasShown;
    // Widgets inside the table may be destroyed during the refill; QPointer then becomes null and
    // the focus is not restored.
    QPointer<QWidget> focus;
};

}  // namespace

// Mode 0 gives the translated name, mode 1 the untranslated one for export. Code 100 gives the
// translated BLANK in mode 0 and an empty text in mode 1. An unknown code or another mode gives an
// empty text.
QString zrBomFileAnalysis::standardColumnName(int code, int mode)
{
    for (const StandardColumn& column : kStandardColumns) {
        if (column.code != code)
            continue;
        if (mode == 0)
            return tr(column.name);
        if (mode == 1)
            return code == kBlankCode ? QString() : QString::fromLatin1(column.name);
    }
    return QString();
}

void zrBomFileAnalysis::buildColumnCatalogue(FileEditOperate& model) const
{
    std::vector<STUCOLNAME> catalogue;
    for (const StandardColumn& column : kStandardColumns) {
        STUCOLNAME entry;
        // No file column is assigned yet; real columns start at 0.
        entry.col = -1;
        entry.code = column.code;
        entry.name = Narrow(standardColumnName(column.code, 0));
        entry.exportName = Narrow(standardColumnName(column.code, 1));
        catalogue.push_back(entry);
    }
    model.SetBomTitle(catalogue);
}

// Returns null for a row outside the table, without a first item, or whose first item holds no
// pointer. Callers test for it before they use the record.
STUFILEDATA* zrBomFileAnalysis::recordAtRow(int row) const
{
    QTableWidgetItem* item = form->tableWidgetExcelDisplay->item(row, 0);
    if (!item)
        return nullptr;
    return reinterpret_cast<STUFILEDATA*>(item->data(Qt::UserRole).value<quintptr>());
}

QStringList zrBomFileAnalysis::unassignedNames() const
{
    std::vector<STUCOLNAME> entries;
    fileEdit->GetBomTitleData(entries, 2);
    QStringList names;
    for (const STUCOLNAME& entry : entries)
        names << Wide(entry.name);
    return names;
}

zrCustomizeCombox* zrBomFileAnalysis::newHeaderCombo(int column)
{
    // The header view is the parent. The signals are connected at once, which is why buildHeader
    // turns reporting off before it fills a combo.
    auto* combo = new zrCustomizeCombox(headerView);
    connect(combo, &zrCustomizeCombox::currentColTextChanged, this, &zrBomFileAnalysis::currentColTextChanged);
    connect(combo, &zrCustomizeCombox::showWidgetExcelMenu, this, &zrBomFileAnalysis::showWidgetExcelMenu);
    combo->setColumn(column);
    combo->setObjectName(QStringLiteral("headercombox"));
    return combo;
}

// With keepHeader the column titles and combos stay and only the rows are rebuilt, which is enough
// for a new row order. Without it the header is built again from the model as well.
void zrBomFileAnalysis::refreshTable(bool keepHeader)
{
    QTableWidget* table = form->tableWidgetExcelDisplay;
    {
        // The three guards end in reverse order: refilling gets its old value back, then the table
        // shows, and the signals return last. Showing the table therefore cannot report item
        // changes.
        const QSignalBlocker blocker(table);
        const HiddenWhileRefilled hidden(table);
        const QScopedValueRollback<bool> noCells(refilling, true);
        liveCells.clear();
        if (keepHeader) {
            table->clearContents();
            table->setRowCount(0);
        } else {
            table->clear();
            table->setRowCount(0);
            headerView->clearCombos();
            buildHeader();
        }
        // rowRecords is read afresh from the model each time. The fault sort then reorders only
        // this list, so returning to the default order needs no undoing.
        fileEdit->GetAllData(rowRecords);
        if (form->radioButtonFaultSort->isChecked() && !form->radioButtonDefaultSort->isChecked())
            FileEditOperate::SortCheckResult(rowRecords);
        // The rows must exist before fillRow runs, since setItem() does not add rows.
        table->setRowCount(static_cast<int>(rowRecords.size()));
        withRowPositions([this] {
            for (size_t i = 0; i < rowRecords.size(); ++i)
                fillRow(rowRecords[i], static_cast<int>(i));
        });
    }
    // The rows are placed: the rows in view get their cells.
    showCellsNearViewport();
}

void zrBomFileAnalysis::buildHeader()
{
    std::vector<std::string> texts;
    // Without column names the method stops here, and the table is left without a new header.
    fileEdit->GetExcelColName(texts);
    if (texts.empty())
        return;
    QTableWidget* table = form->tableWidgetExcelDisplay;
    headerView->show();
    if (table->horizontalHeader() != headerView)
        table->setHorizontalHeader(headerView);
    const int n = static_cast<int>(texts.size());
    // Five file columns give 8 table columns: 0 to 4 hold the file, 5 to 7 the results. The count
    // is set first, as widths and resize modes need existing sections.
    table->setColumnCount(n + kResultColumns);
    QStringList labels;
    for (int i = 0; i < n; ++i) {
        table->setColumnWidth(i, kFileColumnWidth);
        headerView->setSectionResizeMode(i, QHeaderView::Interactive);
        zrCustomizeCombox* combo = newHeaderCombo(i);
        // Filling the combo changes its current text. A report at this point would reach
        // currentColTextChanged and refresh a header that is only half built.
        combo->setReportEnabled(false);
        const QString text = Wide(texts[static_cast<size_t>(i)]);
        const bool recognised = fileEdit->IsExcelTile(texts[static_cast<size_t>(i)]);
        // Each combo offers the names still open, its own title if that is a recognised one, and
        // its column letters as the choice for no standard column.
        QStringList items = unassignedNames();
        if (recognised)
            items << text;
        items << ColumnLetters(i);
        combo->addItems(items);
        combo->setStyleSheet(ComboStyle(recognised));
        combo->setCurrentText(text);
        labels << text;
        combo->setReportEnabled(true);
        headerView->appendCombo(combo);
    }
    const int widths[kResultColumns] = {272, 140, 160};
    labels << tr("Bom Check Result") << tr("Search Components") << tr("Operation");
    for (int k = 0; k < kResultColumns; ++k) {
        table->setColumnWidth(n + k, widths[k]);
        headerView->setSectionResizeMode(n + k, QHeaderView::Interactive);
    }
    table->setHorizontalHeaderLabels(labels);
    table->setSelectionMode(QAbstractItemView::ContiguousSelection);
    table->viewport()->setAcceptDrops(true);
    // Runs again for every rebuilt header. Qt keeps one registration per filter object, so events
    // do not arrive twice.
    table->viewport()->installEventFilter(this);
}

// Reads the titles from the combos, not from the header items, and leaves out the result columns.
// A column without a combo is skipped, so later titles move up one place.
QStringList zrBomFileAnalysis::currentColumnTitles() const
{
    QStringList titles;
    const QTableWidget* table = form->tableWidgetExcelDisplay;
    for (int i = 0; i < table->columnCount() - kResultColumns; ++i)
        if (auto* combo = qobject_cast<zrCustomizeCombox*>(headerView->comboAt(i)))
            titles << combo->currentText();
    return titles;
}

// Brings every combo back in line with the model after a title was chosen or columns were added or
// removed. A recognised title stays and its column is registered at the present position; any
// other text becomes the column's letters.
void zrBomFileAnalysis::refreshHeaderCombos()
{
    QTableWidget* table = form->tableWidgetExcelDisplay;
    for (int i = 0; i < table->columnCount() - kResultColumns; ++i) {
        auto* combo = qobject_cast<zrCustomizeCombox*>(headerView->comboAt(i));
        if (!combo)
            continue;
        QString text = combo->currentText();
        const QString letters = ColumnLetters(i);
        bool recognised = false;
        QStringList items = unassignedNames();
        if (fileEdit->IsExcelTile(Narrow(text))) {
            items << text;
            recognised = true;
            fileEdit->UpdataExcelCol(Narrow(text), i);
        } else if (text != letters) {
            // Letters follow the position: if a column is inserted at 1, the one at 2 moves to 3
            // and still shows the letters of 2, so it gets those of 3.
            text = letters;
        }
        items << letters;
        {
            // Refilling changes the current text. Unblocked, it could lead back through
            // currentColTextChanged into this method.
            const QSignalBlocker blocker(combo);
            combo->clear();
            combo->addItems(items);
            combo->setCurrentText(text);
        }
        combo->setStyleSheet(ComboStyle(recognised));
        // Inserted or removed columns shift the ones after them, and the combo reports its changes
        // under this number.
        combo->setColumn(i);
        if (QTableWidgetItem* headerItem = table->horizontalHeaderItem(i))
            headerItem->setText(text);
    }
}

void zrBomFileAnalysis::insertRowRecord(STUFILEDATA* record, int row)
{
    QTableWidget* table = form->tableWidgetExcelDisplay;
    const QSignalBlocker blocker(table);
    // A negative row means append at the end.
    if (row < 0) {
        row = table->rowCount();
        table->setRowCount(row + 1);
    } else {
        table->insertRow(row);
    }
    fillRow(record, row);
    showCellsNearViewport();
}

// Writes the record's texts and ties the record to the first cell. Search and result cells are not
// made here; they come with showCellsNearViewport. A null record writes no cells but still gives
// the row its height.
void zrBomFileAnalysis::fillRow(STUFILEDATA* record, int row)
{
    QTableWidget* table = form->tableWidgetExcelDisplay;
    if (record) {
        for (size_t j = 0; j < record->cells.size(); ++j)
            table->setItem(row, static_cast<int>(j), NewCellItem(Wide(record->cells[j])));
        // A record without cells still keeps its row's state.
        if (!table->item(row, 0) && table->columnCount() > 0)
            table->setItem(row, 0, NewCellItem(QString()));
        if (QTableWidgetItem* first = table->item(row, 0))
            SetRecordOf(first, record);
    }
    table->setRowHeight(row, resultPlanOf(record ? &record->result : nullptr).height);
}

// Uses only the first selected range. PlanSelection decides whether it means rows, columns or a
// block of cells; a block is emptied only if clearCells is set. Without a selection both lists
// come back empty.
void zrBomFileAnalysis::collectSelection(QList<int>& rows, QList<int>& columns, bool clearCells)
{
    rows.clear();
    columns.clear();
    QTableWidget* table = form->tableWidgetExcelDisplay;
    const QList<QTableWidgetSelectionRange> ranges = table->selectedRanges();
    if (ranges.isEmpty())
        return;
    const QTableWidgetSelectionRange& first = ranges.first();
    const bomwindow::SelectionPlan plan = bomwindow::PlanSelection(
        {first.topRow(), first.bottomRow(), first.leftColumn(), first.rightColumn()}, table->rowCount(),
        table->columnCount());
    for (int r : plan.rows)
        rows << r;
    for (int c : plan.columns)
        columns << c;
    if (!plan.cellBlock || !clearCells)
        return;
    const QSignalBlocker blocker(table);
    for (int r = first.topRow(); r <= first.bottomRow(); ++r) {
        STUFILEDATA* record = recordAtRow(r);
        for (int c = first.leftColumn(); c <= first.rightColumn(); ++c) {
            // The record is cleared directly, because with signals blocked itemWidgetExcelChanged
            // does not carry the change over.
            if (record && c < static_cast<int>(record->cells.size()))
                record->cells[static_cast<size_t>(c)].clear();
            if (QTableWidgetItem* item = table->item(r, c))
                item->setText(QString());
        }
    }
}

// Text for a row without a record, or for a column beyond the record's cells, is dropped.
void zrBomFileAnalysis::storeCellText(int row, int column, const QString& text)
{
    STUFILEDATA* record = recordAtRow(row);
    if (record && column >= 0 && column < static_cast<int>(record->cells.size()))
        record->cells[static_cast<size_t>(column)] = Narrow(text);
}

// A state without messages gives an empty text.
std::string zrBomFileAnalysis::detailLinesOf(const BomCheckResult& result, int stateBit)
{
    const auto it = result.messages.find(stateBit);
    return it == result.messages.end() ? std::string() : bomwindow::JoinDetailLines(it->second);
}

void zrBomFileAnalysis::currentColTextChanged(int col, QString text)
{
    if (col < 0)
        return;
    // The alias must be set first, because refreshHeaderCombos asks the model which names are
    // still open and which titles it recognises.
    fileEdit->SetColAlias(col, Narrow(text));
    refreshHeaderCombos();
}

void zrBomFileAnalysis::itemWidgetExcelChanged(QTableWidgetItem* item)
{
    if (item)
        storeCellText(item->row(), item->column(), item->text());
}

void zrBomFileAnalysis::showWidgetExcelMenu(QPoint pos)
{
    blinkCheckButton = false;
    QTableWidget* table = form->tableWidgetExcelDisplay;
    const int column = table->columnAt(pos.x());
    // With 8 columns, positions 5 to 7 hold results and open no menu. Beside the last column
    // columnAt() gives -1, which passes this test.
    if (column >= table->columnCount() - kResultColumns)
        return;
    QMenu menu(table);
    connect(menu.addAction(tr("Add Row")), &QAction::triggered, this, &zrBomFileAnalysis::addCurlSelectRow);
    connect(menu.addAction(tr("Add Column")), &QAction::triggered, this, &zrBomFileAnalysis::addCurlSelectColumn);
    connect(menu.addAction(tr("Delete")), &QAction::triggered, this, &zrBomFileAnalysis::adjustRowAndCol);
    // exec() wants screen coordinates, while pos was used above as a place inside the table.
    menu.exec(QCursor::pos());
}

// Puts an empty row above the current one, in the model as well as in rowRecords and the table.
void zrBomFileAnalysis::addCurlSelectRow()
{
    QTableWidget* table = form->tableWidgetExcelDisplay;
    QTableWidgetItem* current = table->currentItem();
    if (!current || !fileEdit)
        return;
    const int r = current->row();
    auto* record = new STUFILEDATA;
    record->cells.assign(static_cast<size_t>(std::max(fileEdit->GetMaxColCount(), 0)), std::string());
    // After the fault sort a table row is not the model row, so the model is asked for the
    // record's place. This must happen before the table changes, as row r then belongs to the new
    // record.
    const int modelRow = fileEdit->GetCurRowByData(recordAtRow(r));
    // Kept in step with the table rows, because addCurlSelectColumn finds a row's record by this
    // index.
    rowRecords.insert(rowRecords.begin() + std::min<size_t>(static_cast<size_t>(r), rowRecords.size()), record);
    fileEdit->InsertRowData(modelRow, record);
    insertRowRecord(record, r);
    table->setCurrentCell(r, 0);
    refreshAllRowResult();
}

void zrBomFileAnalysis::addCurlSelectColumn()
{
    QList<int> rows;
    QList<int> columns;
    // Passes false because only the columns are wanted; the selected cells keep their texts.
    collectSelection(rows, columns, false);
    if (columns.isEmpty())
        return;
    const int c = columns.first();
    fileEdit->AddColData(c);
    headerView->insertCombo(c, newHeaderCombo(c));
    QTableWidget* table = form->tableWidgetExcelDisplay;
    const QSignalBlocker blocker(table);
    table->insertColumn(c);
    table->setColumnWidth(c, kFileColumnWidth);
    headerView->setSectionResizeMode(c, QHeaderView::Interactive);
    // Given an item of its own, since refreshHeaderCombos only writes to header items that exist.
    table->setHorizontalHeaderItem(c, new QTableWidgetItem(ColumnLetters(c)));
    for (int i = 0; i < table->rowCount(); ++i) {
        table->setItem(i, c, NewCellItem(QString()));
        // A column inserted at 0 pushes the cell with the record's pointer to column 1. The new
        // first cell has to get the pointer, or recordAtRow would return null for the row.
        if (QTableWidgetItem* first = table->item(i, 0); first && i < static_cast<int>(rowRecords.size()))
            SetRecordOf(first, rowRecords[static_cast<size_t>(i)]);
    }
    // Runs last, when model, combos and table all have the new column and the positions agree.
    refreshHeaderCombos();
}

void zrBomFileAnalysis::adjustRowAndCol()
{
    QList<int> rows;
    QList<int> columns;
    // If the selection is a block of cells, this call already empties it, and both lists decide
    // whether anything is left to remove.
    collectSelection(rows, columns, true);
    QTableWidget* table = form->tableWidgetExcelDisplay;
    const QSignalBlocker blocker(table);
    for (int r : rows) {
        STUFILEDATA* record = recordAtRow(r);
        // Looked up before removeRow(), which deletes the item that holds the record's pointer.
        // Under the fault sort this index can differ from r.
        const int modelRow = record ? fileEdit->GetCurRowByData(record) : -1;
        table->removeRow(r);
        if (r < static_cast<int>(rowRecords.size()))
            rowRecords.erase(rowRecords.begin() + r);
        if (modelRow >= 0)
            fileEdit->DeleteRowData(modelRow);
    }
    // The results are refreshed once, after all rows are gone, not once per row.
    if (!rows.isEmpty())
        refreshAllRowResult();
    for (int c : columns) {
        table->removeColumn(c);
        headerView->removeCombo(c);
        fileEdit->DeleteColData(c);
        fileEdit->UpdataExcelTitle(c);
    }
    // Done once at the end, so that the remaining columns are registered at their final positions.
    if (!columns.isEmpty())
        refreshHeaderCombos();
}

// Does the same as errorSort: the order comes from the radio buttons, which refreshTable reads.
// The header stays, so chosen column titles are kept.
void zrBomFileAnalysis::defaultSort()
{
    blinkCheckButton = false;
    refreshTable(true);
}

void zrBomFileAnalysis::errorSort()
{
    blinkCheckButton = false;
    refreshTable(true);
}
