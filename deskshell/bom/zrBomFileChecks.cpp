// The analysis window's BOM checks: the check items of the audit rule file,
// the full check on the worker, the check and deletion of one row, and the
// result and operation cells that draw each row's outcome, built only for
// the rows in or near the view.
#include <algorithm>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpacerItem>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "deskshell/auditrules/AuditRuleFile.h"
#include "deskshell/bom/BomCheckRules.h"
#include "deskshell/bom/BomWindowRules.h"
#include "deskshell/bom/zrBomFileAnalysis.h"
#include "deskshell/shell/ZrMessageBox.h"
#include "ui_zrBomFileAnalysis.h"

namespace {

constexpr int kResultColumns = 3;
constexpr int kMinimumColumns = 4;
constexpr int kBlinkIntervalMs = 500;
// Dynamic properties of the result and search cells: what they show.
const char* const kResultKeyProperty = "resultKey";
const char* const kSearchedProperty = "searched";
constexpr int kButtonMaxWidth = 260;
// The border and rounded corners of a result button take this much width.
constexpr int kButtonTextPadding = 16;

// The phase of the blinking "Bom Analysis" button, shared by every window.
bool g_blinkPhase = false;

const char* const kButtonStyle = "border: 1px solid %1;border-radius:%2px;color:%3;background:white;";
const char* const kLabelStyle = "background-color: %1; color: %2;";
const char* const kLinkButtonStyle = "background-color: transparent; border: none;color:%1;";

QPushButton* NewLinkButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(72, 25);
    button->setStyleSheet(QString::fromLatin1(kLinkButtonStyle).arg(QStringLiteral("#0000FF")));
    return button;
}

// Shrinks the button's font (down to 7 pt) until its widest text line fits
// the width, so that a long state text keeps its whole caption; the tool
// tip holds what still does not fit.
void FitCaption(QPushButton* button, int width)
{
    QFont font = button->font();
    const QStringList lines = button->text().split(QLatin1Char('\n'));
    const auto widest = [&lines](const QFont& f) {
        const QFontMetrics metrics(f);
        int most = 0;
        for (const QString& line : lines)
            most = std::max(most, metrics.horizontalAdvance(line));
        return most;
    };
    bool changed = false;
    while (font.pointSizeF() > 7.0 && widest(font) > width) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
        changed = true;
    }
    if (changed)
        button->setFont(font);
}

QString ResultKeyOf(const bomchecks::ResultCellPlan& plan)
{
    return QString::fromStdString(bomchecks::PlanKey(plan));
}

}  // namespace

bool zrBomFileAnalysis::loadCheckItems()
{
    const QString folder = winMsg ? winMsg->appDir : QCoreApplication::applicationDirPath();
    const AuditRuleList rules = readAuditRules(folder + QStringLiteral("/sys.json"));
    if (rules.status == AuditRuleStatus::Missing)
        return false;
    const bomchecks::CheckItemSwitches switches = bomchecks::ReadCheckItems(rules);
    for (const auto& [item, action] : switches.items)
        fileEdit->UpdateCheckItem(item, action);
    return switches.accumulated != 0;
}

void zrBomFileAnalysis::checkAllBom()
{
    blinkCheckButton = false;
    if (!fileEdit)
        return;
    if (!loadCheckItems()) {
        showBomMessage(4);
        return;
    }
    stopRequested.store(false);
    progressDialog->reset();
    progressDialog->setWindowTitle(tr("File Check"));
    progressDialog->setLabelText(tr("File Check"));
    progressCancelButton->show();
    progressDialog->showNormal();

    FileEditOperate* model = fileEdit.get();
    if (!runOnWorker([model] { model->CheckBomData(-1); }))
        return;
    const bool cancelled = progressDialog->wasCanceled() || stopRequested.load();
    // A sheet without rows reports no progress: the dialog closes here.
    progressDialog->hide();
    if (cancelled)
        return;
    refreshTable(true);
    std::vector<STUFILEDATA*> records;
    fileEdit->GetAllData(records);
    const bomchecks::CheckCounts counts = bomchecks::CountResults(records);
    if (uploadStarter)
        uploadStarter(bomFilePath, counts.components, counts.errors);
}

void zrBomFileAnalysis::checkCurRowBom()
{
    blinkCheckButton = false;
    stopRequested.store(false);
    const int row = rowOfCellWidget(qobject_cast<QWidget*>(sender()));
    const int fileRow = fileEdit->GetCurRowByData(recordAtRow(row));
    if (row >= 0 && fileRow >= 0) {
        if (!loadCheckItems()) {
            showBomMessage(4);
            return;
        }
        fileEdit->CheckBomData(fileRow);
        BomCheckResult result;
        if (fileEdit->GetRowResult(fileRow, result))
            refreshRowResult(result, row);
        refreshAllRowResult();
    }
    showMessage(tr("Check complete !"));
}

void zrBomFileAnalysis::delCurlRow()
{
    blinkCheckButton = false;
    // The button may go while the question is open.
    const QPointer<QWidget> button(qobject_cast<QWidget*>(sender()));
    ZrMessageBox box(this);
    box.addButton(QMessageBox::Yes);
    box.addButton(QMessageBox::No);
    box.setText(tr("Delete current row?"));
    if (box.exec() != QMessageBox::Yes)
        return;
    const int row = rowOfCellWidget(button.data());
    if (row < 0)
        return;
    const int fileRow = fileEdit->GetCurRowByData(recordAtRow(row));
    form->tableWidgetExcelDisplay->removeRow(row);
    if (row < static_cast<int>(rowRecords.size()))
        rowRecords.erase(rowRecords.begin() + row);
    fileEdit->DeleteRowData(fileRow);
    refreshAllRowResult();
}

int zrBomFileAnalysis::rowOfCellWidget(QWidget* button) const
{
    if (!button)
        return -1;
    // Only the rows near the view hold cells; a cell placed this moment may
    // not have its geometry yet, so the row is found by the cell itself.
    QTableWidget* table = form->tableWidgetExcelDisplay;
    const int c = table->columnCount() - kResultColumns;
    for (const QPersistentModelIndex& index : liveCells) {
        if (!index.isValid())
            continue;
        for (int k = 0; k < kResultColumns; ++k) {
            QWidget* cell = table->cellWidget(index.row(), c + k);
            if (cell && (cell == button || cell->isAncestorOf(button)))
                return index.row();
        }
    }
    return -1;
}

void zrBomFileAnalysis::refreshRowResult(BomCheckResult& result, int row)
{
    QTableWidget* table = form->tableWidgetExcelDisplay;
    const int c = table->columnCount();
    if (row < 0 || row >= table->rowCount() || c < kResultColumns)
        return;
    // The row's record holds its state: a row that has no cells now gets
    // them from there when it comes into view.
    if (STUFILEDATA* record = recordAtRow(row); record && &record->result != &result)
        record->result = result;
    const bomchecks::ResultCellPlan plan = resultPlanOf(&result);
    table->setRowHeight(row, plan.height);
    QWidget* shown = table->cellWidget(row, c - 3);
    if (!shown)
        return;
    // A cell that would be drawn the same stays: the redraw after every
    // single-row check rebuilds only what changed.
    if (shown->property(kResultKeyProperty).toString() == ResultKeyOf(plan)) {
        // Rows move after a deletion: the label keeps its row up to date.
        if (auto* label = shown->findChild<QLabel*>(QStringLiteral("label")))
            label->setProperty("row", row);
    } else {
        shown->hide();
        table->removeCellWidget(row, c - 3);
        placeCell(row, c - 3, newResultCell(row, plan));
    }
    shown = table->cellWidget(row, c - 2);
    if (!shown || shown->property(kSearchedProperty) != QVariant(result.foundByMaterialCode)) {
        if (shown)
            shown->hide();
        table->removeCellWidget(row, c - 2);
        placeCell(row, c - 2, buildSearchCell(row, result.foundByMaterialCode));
    }
}

void zrBomFileAnalysis::refreshAllRowResult()
{
    withRowPositions([this] {
        const int rows = std::min<int>(static_cast<int>(rowRecords.size()), form->tableWidgetExcelDisplay->rowCount());
        for (int i = 0; i < rows; ++i)
            refreshRowResult(rowRecords[static_cast<size_t>(i)]->result, i);
    });
    // Heights and rows changed: the rows now near the view get their cells.
    showCellsNearViewport();
}

void zrBomFileAnalysis::withRowPositions(const std::function<void()>& work)
{
    // One record -> position map for the whole pass keeps the renumbering
    // of designator repeats linear in the rows.
    std::unordered_map<const STUFILEDATA*, int> positions;
    positions.reserve(rowRecords.size());
    for (size_t i = 0; i < rowRecords.size(); ++i)
        positions.emplace(rowRecords[i], static_cast<int>(i));
    displayPositions = &positions;
    work();
    displayPositions = nullptr;
}

void zrBomFileAnalysis::showCellsNearViewport()
{
    QTableWidget* table = form->tableWidgetExcelDisplay;
    const int c = table->columnCount() - kResultColumns;
    if (refilling || placingCells || c < kMinimumColumns - kResultColumns)
        return;
    const QScopedValueRollback<bool> placing(placingCells, true);
    const int rows = table->rowCount();
    const int top = std::max(table->rowAt(0), 0);
    const int height = table->viewport()->height();
    int shown = 0;
    if (height > 0) {
        const int bottom = table->rowAt(height - 1);
        shown = bottom >= 0 ? bottom - top + 1 : rows - top;
    }
    const bomwindow::RowBand band = bomwindow::CellRowBand(top, shown, rows);
    std::vector<QPersistentModelIndex> kept;
    for (const QPersistentModelIndex& index : liveCells) {
        if (!index.isValid())
            continue;
        if (index.row() >= band.first && index.row() <= band.last)
            kept.push_back(index);
        else
            dropRowCells(index.row());
    }
    for (int r = band.first; r <= band.last; ++r) {
        if (table->cellWidget(r, c))
            continue;
        buildRowCells(r);
        kept.emplace_back(table->model()->index(r, c));
    }
    liveCells = std::move(kept);
}

void zrBomFileAnalysis::buildRowCells(int row)
{
    QTableWidget* table = form->tableWidgetExcelDisplay;
    const int c = table->columnCount() - kResultColumns;
    STUFILEDATA* record = recordAtRow(row);
    BomCheckResult* result = record ? &record->result : nullptr;
    int height = 0;
    if (!table->cellWidget(row, c))
        placeCell(row, c, buildResultCell(row, height, result));
    if (!table->cellWidget(row, c + 1))
        placeCell(row, c + 1, buildSearchCell(row, result ? result->foundByMaterialCode : 0));
    if (!table->cellWidget(row, c + 2))
        placeCell(row, c + 2, buildOperationCell());
}

void zrBomFileAnalysis::dropRowCells(int row)
{
    QTableWidget* table = form->tableWidgetExcelDisplay;
    const int c = table->columnCount() - kResultColumns;
    for (int k = 0; k < kResultColumns; ++k) {
        // The table deletes the cell with the next pass of the event loop
        // (a button of it may be the sender of the running slot); hidden,
        // it is not drawn meanwhile.
        if (QWidget* cell = table->cellWidget(row, c + k)) {
            cell->hide();
            table->removeCellWidget(row, c + k);
        }
    }
}

void zrBomFileAnalysis::placeCell(int row, int column, QWidget* cell)
{
    if (!cell)
        return;
    QTableWidget* table = form->tableWidgetExcelDisplay;
    table->setCellWidget(row, column, cell);
    // While a layout of the table is pending the table places a new cell
    // widget only with it; the cell goes to its place now.
    cell->setGeometry(table->visualRect(table->model()->index(row, column)));
}

bomchecks::ResultCellPlan zrBomFileAnalysis::resultPlanOf(const BomCheckResult* result)
{
    const BomCheckResult unchecked;
    bomchecks::RepeatRenumber renumber;
    if (isErrorSort())
        renumber = [this](const std::string& details) {
            return mapRowsToDisplay(QString::fromStdString(details)).toStdString();
        };
    return bomchecks::DescribeResult(result ? *result : unchecked, renumber);
}

QWidget* zrBomFileAnalysis::buildResultCell(int row, int& height, BomCheckResult* result)
{
    const bomchecks::ResultCellPlan plan = resultPlanOf(result);
    height = plan.height;
    return newResultCell(row, plan);
}

QWidget* zrBomFileAnalysis::newResultCell(int row, const bomchecks::ResultCellPlan& plan)
{
    if (form->tableWidgetExcelDisplay->columnCount() < kMinimumColumns)
        return nullptr;
    auto* cell = new QWidget;
    cell->setObjectName(QStringLiteral("widgetresult"));
    cell->setProperty(kResultKeyProperty, ResultKeyOf(plan));
    auto* layout = new QVBoxLayout(cell);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(6);
    if (plan.label) {
        layout->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(tr(plan.labelText), cell);
        label->setObjectName(QStringLiteral("label"));
        label->setProperty("row", row);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(
            QString::fromLatin1(kLabelStyle).arg(QLatin1String(plan.background), QLatin1String(plan.foreground)));
        layout->addWidget(label);
        return cell;
    }
    layout->setContentsMargins(5, 0, 5, 0);
    for (const bomchecks::ResultButton& entry : plan.buttons) {
        const QString tail = tr(entry.tailLabel) + QString::fromStdString(entry.tailText);
        auto* button = new QPushButton(tr(entry.stateText) + QString::fromStdString(entry.separator) + tail, cell);
        button->setObjectName(QStringLiteral("pushbutton_%1").arg(entry.bit));
        button->setMinimumSize(130, 25);
        button->setMaximumWidth(kButtonMaxWidth);
        button->setMaximumHeight(entry.maxHeight);
        const QString colour = QLatin1String(entry.colour);
        button->setStyleSheet(QString::fromLatin1(kButtonStyle).arg(colour).arg(10).arg(colour));
        button->setToolTip(entry.toolTipIsTail ? tail : QString::fromStdString(entry.toolTip));
        FitCaption(button, kButtonMaxWidth - kButtonTextPadding);
        layout->addWidget(button);
    }
    return cell;
}

QWidget* zrBomFileAnalysis::buildOperationCell()
{
    if (form->tableWidgetExcelDisplay->columnCount() < kMinimumColumns)
        return nullptr;
    auto* cell = new QWidget;
    cell->setObjectName(QStringLiteral("widgetopt"));
    auto* layout = new QHBoxLayout(cell);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(3);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    QPushButton* check = NewLinkButton(cell, "pushbuttoncheck", tr("check"));
    connect(check, &QPushButton::clicked, this, &zrBomFileAnalysis::checkCurRowBom);
    layout->addWidget(check);
    auto* line = new QFrame(cell);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setLineWidth(1);
    line->setFixedSize(1, 25);
    line->setStyleSheet(QStringLiteral("background-color: #000000;"));
    layout->addWidget(line);
    QPushButton* remove = NewLinkButton(cell, "pushbuttondel", tr("delete"));
    connect(remove, &QPushButton::clicked, this, &zrBomFileAnalysis::delCurlRow);
    layout->addWidget(remove);
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return cell;
}

bool zrBomFileAnalysis::isErrorSort() const
{
    return !form->radioButtonDefaultSort->isChecked() && form->radioButtonFaultSort->isChecked();
}

int zrBomFileAnalysis::displayPositionOf(int fileRow) const
{
    const STUFILEDATA* record = fileEdit->GetCurDataByRow(fileRow - 1);
    if (!record)
        return 0;
    if (displayPositions) {
        const auto it = displayPositions->find(record);
        return it == displayPositions->end() ? 0 : it->second + 1;
    }
    const auto it = std::find(rowRecords.begin(), rowRecords.end(), record);
    return it == rowRecords.end() ? 0 : static_cast<int>(it - rowRecords.begin()) + 1;
}

QString zrBomFileAnalysis::mapRowsToDisplay(QString details)
{
    return QString::fromStdString(bomchecks::MapRowsToDisplay(
        details.toStdString(), [this](int fileRow) { return displayPositionOf(fileRow); }));
}

void zrBomFileAnalysis::showBomMessage(int code)
{
    switch (code) {
    case 1: showMessage(tr("Export Orginal Bom File Failed !")); break;
    case 2: showMessage(tr("Upload Orginal Bom File Failed !")); break;
    case 4: showMessage(tr("Please set the bom check item in the parameter setting menu first!")); break;
    default: break;
    }
}

void zrBomFileAnalysis::startBlinking()
{
    blinkCheckButton = true;
    blinkTimer->start(kBlinkIntervalMs);
}

void zrBomFileAnalysis::updateBomStatus()
{
    if (blinkCheckButton) {
        g_blinkPhase = !g_blinkPhase;
        setBtnStyle(g_blinkPhase);
        return;
    }
    blinkTimer->stop();
    setBtnStyle(true);
}
