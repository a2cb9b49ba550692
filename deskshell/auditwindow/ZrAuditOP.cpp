// The result and order panel: its table of board values and item results,
// user input, the navigation commands and the picture switch. The order
// valuation is in ZrAuditOPValuation.cpp.
#include "deskshell/auditwindow/ZrAuditOP.h"

#include <QCoreApplication>
#include <QFont>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QStyle>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QTimer>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrContext.h"
#include "deskshell/audititems/AuditItemRegistry.h"
#include "deskshell/auditwindow/AuditValueText.h"
#include "deskshell/auditwindow/OrderFormRules.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/boardview/ZrViewCommands.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/shell/DeskShell.h"
#include "deskshell/shell/ZrDpi.h"
#include "deskshell/shell/ZrMessageBox.h"
#include "deskshell/shell/ZrTableWidget.h"

namespace {

// The items that have a row, by key, in row order from row 2.
const char* const kItemKeys[] = {"BreakageLine", "IPCComparison", "MinLineWidth", "MinLineSpace", "PadWidth",
                                 "PadToPadDistance", "GridSearch", "Aperture", "Slot", "RingHole", "HoleToHole",
                                 "HoleToLine", "CopperToEdge", "SpecialHole", "HoleInPad", "MaskCheck", "DrlDensity",
                                 "MarkerPoints", "GoldAreaRatio", "TestPoint", "RoutCheck"};

// Rows 0 and 1 belong to the board's layer count and size, so each item row index starts from this
// offset and clearing the items shrinks the table back to it.
constexpr int kFirstItemRow = 2;

const char* const kRedButton = "background-color: red; color: white;";
const char* const kOrangeButton = "background-color: rgb(255, 165, 0); color: white;";
const char* const kGreenButton = "background-color: green; color: white;";
const char* const kWhiteButton = "background-color: white; color: black;";

// The item's display name as the item itself gives it.
QString DisplayName(const char* key) {
    // The item's class name serves as the translation context, so the row shows the same
    // translated name as the item itself. A key the registry does not know is shown as it is
    // instead of leaving the row nameless.
    const AuditItemDescriptor* item = findAuditItemByKey(QLatin1String(key));
    return item ? QCoreApplication::translate(item->className, item->name) : QString::fromLatin1(key);
}

// A button of the narrow third column: a smaller font, so that its text
// fits the 40-pixel column.
QPushButton* NewRowButton(const QString& text) {
    // The button starts without a parent; it gets its owner when the caller hands it to the table
    // with setCellWidget.
    auto* button = new QPushButton(text);
    QFont font = button->font();
    font.setPointSize(8);
    button->setFont(font);
    return button;
}

QTableWidgetItem* NewCell(const QString& text, bool editable) {
    auto* cell = new QTableWidgetItem(text);
    // A new table item is editable by default, so the flags are set in full and the editable one
    // is added just on request.
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (editable) flags |= Qt::ItemIsEditable;
    cell->setFlags(flags);
    return cell;
}

}  // namespace

ZrAuditOP::ZrAuditOP(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui_ZrAuditOP>()) {
    ui->setupUi(this);
    ui->widget_discount->hide();
    // The sender calls back twice in a valuation: Due makes the panel send the request, and
    // Replied brings the answer back to it.
    m_sender = new ZrValuationSender(this);
    connect(m_sender, &ZrValuationSender::Due, this, &ZrAuditOP::SendValuation);
    connect(m_sender, &ZrValuationSender::Replied, this, &ZrAuditOP::OnValuationReplied);
    BuildBoardRows();
    ResetPrices();
    // Connected after BuildBoardRows, so filling the two board rows cannot reach OnTextChange as
    // if the user had typed.
    connect(ui->tableWidget, &ZrTableWidget::TextChange, this, &ZrAuditOP::OnTextChange);
    formatMessageBox = new ZrMessageBox(this);
    formatMessageBox->addButton(QMessageBox::Ok);
    // This box alone reports its closing, because a rejected entry has to be opened for editing
    // again afterwards. The valuation box has no such follow-up.
    connect(formatMessageBox, &ZrMessageBox::BeClosed, this, &ZrAuditOP::OnCloseMsg);
    valuationMessageBox = new ZrMessageBox(this);
    valuationMessageBox->addButton(QMessageBox::Ok);
    connect(ui->pushButton_kw, &QPushButton::clicked, this, &ZrAuditOP::openCenterPeople);
    connect(ui->btn_order, &QPushButton::clicked, this, &ZrAuditOP::on_btn_order_clicked);
    connect(ui->btn_craftParam, &QPushButton::clicked, this, &ZrAuditOP::on_craftParam_clicked);
    for (const char* key : kItemKeys) {
        // The row is computed before the key is appended, so the list size is still the item's
        // zero-based position: the first key gets 2 + 0 = row 2, the last of the 21 gets 2 + 20 =
        // row 22. The rows themselves are added later by ClearAllItem, which must follow the same
        // order.
        itemRows.insert(QLatin1String(key), kFirstItemRow + itemKeys.size());
        itemKeys << QLatin1String(key);
        itemNames << DisplayName(key);
    }
    ui->pushButton_kw->hide();
    ui->btn_craftParam->hide();
}

ZrAuditOP::~ZrAuditOP() = default;

void ZrAuditOP::BuildBoardRows() {
    QTableWidget* table = ui->tableWidget;
    table->setRowCount(2);
    table->setHorizontalHeaderLabels({QString(), QString(), QString()});
    QTableWidgetItem* name = NewCell(orderform::PanelText("Layer Count"), false);
    name->setToolTip(orderform::PanelText("PCB board layer count"));
    table->setItem(0, 0, name);
    QTableWidgetItem* layers = NewCell(QString(), false);
    layers->setToolTip(orderform::PanelText("Input example: 4"));
    table->setItem(0, 1, layers);
    table->setItem(0, 2, NewCell(QString(), false));
    name = NewCell(orderform::PanelText("Size"), false);
    name->setToolTip(orderform::PanelText("PCB board size"));
    table->setItem(1, 0, name);
    QTableWidgetItem* size = NewCell(QString(), false);
    size->setToolTip(orderform::PanelText("Input example: 50X20mm"));
    table->setItem(1, 1, size);
    auto* check = NewRowButton(orderform::PanelText("check"));
    connect(check, &QPushButton::clicked, this, [this] { Q_EMIT PCBSizeCal(true); });
    table->setCellWidget(1, 2, check);
    // The three lists run parallel to the table: index n is the input pattern, the panel's own
    // text and the key of row n. Code that adds or removes rows has to keep them in step.
    rowPatterns = QStringList{orderform::LayerCountPattern(), orderform::SizePattern()};
    rowValueTexts = QStringList{QString(), QString()};
    rowKeys = QStringList{QStringLiteral("Layercnt"), QStringLiteral("PCBSize")};
}

// Pads the list with empty strings up to the row, so rows may be set beyond the current end.
// Writing row 5 into a list of two entries first grows it to six.
void ZrAuditOP::SetEntry(QStringList& list, int row, const QString& value) {
    while (list.size() <= row) list.append(QString());
    list[row] = value;
}

// Besides making the text, this records a length under its row in millimetres, so that
// OnUnitChange can format it again. Callers that replace a row's value must drop the old length
// first, or a unit change would overwrite the new text.
QString ZrAuditOP::ValueText(int row, const ZrAnalysisItemSol& sol) {
    if (sol.isLength) {
        const double mm = sol.result.toDouble();
        lengthValues[row] = mm;
        return auditLengthText(mm, unitMm != 0);
    }
    // The workspace's unit mode decides when there is a workspace, with mode 0 taken as mil;
    // otherwise the unit last given to OnUnitChange is used.
    const bool mil = winMsg && winMsg->workspace ? winMsg->workspace->GetCurUnitMode() == 0 : unitMm == 0;
    return auditValueText(sol.valuePrefix, sol.value, mil);
}

QPushButton* ZrAuditOP::NewCheckButton(const ZrAnalysisItemSol& sol) {
    auto* button = NewRowButton(orderform::PanelText("check"));
    // The name is copied for the handler because `sol` is a reference that may be gone by the time
    // the button is clicked.
    const QString name = sol.name;
    connect(button, &QPushButton::clicked, this, [this, name] { Q_EMIT ShowAuditSolDlg(name); });
    return button;
}

void ZrAuditOP::OnItemSolModify(ZrAnalysisItemSol sol) {
    // An unknown key gives -1 and is ignored. So is a result for a row the table does not have
    // yet: until ClearAllItem has added the item rows, the table holds just the two board rows.
    const int row = itemRows.value(sol.key, -1);
    if (row < 0 || row >= ui->tableWidget->rowCount()) return;
    FillItemRow(row, sol);
}

void ZrAuditOP::FillItemRow(int row, const ZrAnalysisItemSol& sol) {
    // An item that was not analysed has no value to follow the unit.
    lengthValues.remove(row);
    // State 4 skips ValueText, so no length is recorded for the row and a later unit change leaves
    // the "No analysis" text alone.
    const QString value = sol.state == 4 ? orderform::PanelText("No analysis") : ValueText(row, sol);
    QTableWidgetItem* name = NewCell(sol.name, false);
    name->setToolTip(sol.description);
    // setItem deletes the cell it replaces, so pointers to the row's old cells must not be used
    // after this.
    ui->tableWidget->setItem(row, 0, name);
    QTableWidgetItem* cell = NewCell(value, sol.editable);
    if (sol.editable) cell->setToolTip(sol.inputHint);
    ui->tableWidget->setItem(row, 1, cell);
    SetEntry(rowKeys, row, sol.key);
    SetEntry(rowValueTexts, row, value);
    SetEntry(rowPatterns, row, sol.inputPattern);
    // A result of -1 leaves before column 2 is touched, so the button already in the row stays as
    // it was. Text that is not a number converts to 0 and does get a new button.
    if (sol.result.toInt() == -1) return;
    QPushButton* button = NewCheckButton(sol);
    // States 3 and 2 colour the value as well as the button and ask the user to check; states 1
    // and 4 colour the button alone and offer a view. A state outside 1 to 4 keeps the plain
    // "check" button.
    switch (sol.state) {
    case 3:
        cell->setForeground(Qt::red);
        button->setStyleSheet(QLatin1String(kRedButton));
        button->setText(orderform::PanelText("Check"));
        break;
    case 2:
        cell->setForeground(QColor(255, 165, 0));
        button->setStyleSheet(QLatin1String(kOrangeButton));
        button->setText(orderform::PanelText("Check"));
        break;
    case 1:
        button->setStyleSheet(QLatin1String(kGreenButton));
        button->setText(orderform::PanelText("View"));
        break;
    case 4:
        button->setStyleSheet(QLatin1String(kWhiteButton));
        button->setText(orderform::PanelText("View"));
        break;
    default:
        break;
    }
    ui->tableWidget->setCellWidget(row, 2, button);
}

// Appends at the end of the table without consulting itemRows. The row matches its key's entry
// there only if the items are added in key order straight after the two board rows, as
// ClearAllItem does.
void ZrAuditOP::OnItemSolAdd(ZrAnalysisItemSol sol) {
    const int row = ui->tableWidget->rowCount();
    ui->tableWidget->insertRow(row);
    QTableWidgetItem* name = NewCell(sol.name, false);
    name->setToolTip(sol.description);
    ui->tableWidget->setItem(row, 0, name);
    ui->tableWidget->setItem(row, 1, NewCell(orderform::PanelText("No analysis"), false));
    SetEntry(rowKeys, row, sol.key);
    SetEntry(rowValueTexts, row, ValueText(row, sol));
    SetEntry(rowPatterns, row, sol.inputPattern);
    QPushButton* button = nullptr;
    // With no result to open, the button is made without a click handler; NewCheckButton would
    // connect it to the results dialog.
    if (sol.result.toInt() == -1) {
        button = NewRowButton(orderform::PanelText("check"));
        button->setStyleSheet(QStringLiteral("background-color: white;"));
    } else {
        button = NewCheckButton(sol);
        // Indexed directly by state; the null at index 0 is never read because the next line lets
        // through just 1 to 4.
        const char* styles[] = {nullptr, kGreenButton, kOrangeButton, kRedButton, kWhiteButton};
        if (sol.state >= 1 && sol.state <= 4) button->setStyleSheet(QLatin1String(styles[sol.state]));
    }
    ui->tableWidget->setCellWidget(row, 2, button);
}

// Changes the existing cells in place, where FillItemRow replaces them. The button therefore keeps
// its text and click handler, and only its colour follows the state.
void ZrAuditOP::OnItemSolModification(ZrAnalysisItemSol sol) {
    const int row = itemRows.value(sol.key, -1);
    QTableWidget* table = ui->tableWidget;
    if (row < 0 || row >= table->rowCount() || !table->item(row, 0) || !table->item(row, 1)) return;
    table->item(row, 0)->setToolTip(sol.description);
    table->item(row, 0)->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QTableWidgetItem* cell = table->item(row, 1);
    if (sol.editable) {
        cell->setFlags(cell->flags() | Qt::ItemIsEditable);
        cell->setToolTip(sol.inputHint);
        cell->setText(sol.result.toString());
    } else {
        cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
    }
    auto* button = qobject_cast<QPushButton*>(table->cellWidget(row, 2));
    const char* styles[] = {nullptr, kGreenButton, kOrangeButton, kRedButton, kWhiteButton};
    if (button && sol.state >= 1 && sol.state <= 4) button->setStyleSheet(QLatin1String(styles[sol.state]));
    if (sol.state == 3) cell->setForeground(Qt::red);
    if (sol.state == 2) cell->setForeground(QColor(255, 165, 0));
    // The cell is reused, so it may still be red or orange from an earlier state and has to be set
    // back to black explicitly.
    if (sol.state == 1) cell->setForeground(Qt::black);
}

// Shrinking to two rows deletes the item rows but keeps the board cells and the size button. The
// lengths and the parallel lists are reset before the items are added again, since they are
// indexed by row and would otherwise describe rows that no longer exist.
void ZrAuditOP::ClearAllItem() {
    ui->tableWidget->setRowCount(kFirstItemRow);
    lengthValues.clear();
    rowPatterns = QStringList{orderform::LayerCountPattern(), orderform::SizePattern()};
    rowKeys = QStringList{QStringLiteral("Layercnt"), QStringLiteral("PCBSize")};
    rowValueTexts = QStringList{QString(), QString()};
    ResetPrices();
    // Lets SetSizeInfo and SetLayerCount start valuations again for the next board data.
    valuationPaused = false;
    SetBoardCellsEditable(false);
    for (const QString& name : itemNames) {
        ZrAnalysisItemSol sol;
        sol.name = name;
        sol.state = -1;
        // The value -1 makes OnItemSolAdd give the row a button that opens nothing until a real
        // result replaces it.
        sol.result = -1;
        OnItemSolAdd(sol);
    }
}

void ZrAuditOP::SetBoardCellsEditable(bool on) {
    for (int row = 0; row < kFirstItemRow; ++row)
        if (QTableWidgetItem* cell = ui->tableWidget->item(row, 1))
            cell->setFlags(on ? Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled
                              : Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

// Each text is made afresh from the stored millimetres, not from the text on display, so switching
// units back and forth adds up no rounding errors.
void ZrAuditOP::OnUnitChange(int unittype) {
    unitMm = unittype;
    for (auto it = lengthValues.cbegin(); it != lengthValues.cend(); ++it) {
        QTableWidgetItem* cell = ui->tableWidget->item(it.key(), 1);
        if (!cell) continue;
        const QString text = auditLengthText(it.value(), unitMm != 0);
        cell->setText(text);
        // The text is still the panel's own.
        SetEntry(rowValueTexts, it.key(), text);
    }
}

// Negative widths are signals: -1 empties the cell and removes the button's colour, -2 empties it
// and turns the button orange. The values are stored in the view as well as in the panel, so that
// RestoreFromView can bring them back after a tab switch. Without a current view nothing is
// stored.
void ZrAuditOP::SetSizeInfo(double w, double h, int type) {
    ZrGLWidget* view = CurrentView();
    if (!view) return;
    view->AuditState()->boardWidth = w;
    view->AuditState()->boardHeight = h;
    boardWidth = w;
    boardHeight = h;
    sizeKind = type;
    QTableWidgetItem* cell = ui->tableWidget->item(1, 1);
    auto* button = qobject_cast<QPushButton*>(ui->tableWidget->cellWidget(1, 2));
    if (w >= 0) {
        if (cell) cell->setText(orderform::SizeText(w, h));
        if (button) button->setStyleSheet(QLatin1String(kGreenButton));
        // While valuations are paused, or before the window is ready, the size is shown and stored
        // but no price is requested.
        if (!valuationPaused && Ready()) UpdateValueAll();
        return;
    }
    if (w != -1 && w != -2) return;
    if (cell) cell->setText(QString());
    if (button) button->setStyleSheet(w == -2 ? QLatin1String(kOrangeButton) : QString());
}

// A negative count means unknown and empties the cell without starting a valuation.
void ZrAuditOP::SetLayerCount(const int& count) {
    QTableWidgetItem* cell = ui->tableWidget->item(0, 1);
    if (!cell) return;
    if (count < 0) {
        cell->setText(QString());
        return;
    }
    cell->setText(QString::number(count));
    if (!valuationPaused && Ready()) UpdateValueAll();
}

void ZrAuditOP::OnTextChange(int row, QString text) {
    if (row < 0 || row >= rowPatterns.size() || rowPatterns[row].isEmpty()) return;
    bool accepted = false;
    double width = 0.0;
    double height = 0.0;
    if (row == 1) {
        // The size is parsed instead of merely matched because both numbers are needed for
        // boardWidth and boardHeight.
        accepted = orderform::ParseSizeText(text, width, height);
    } else {
        // Anchoring makes the pattern cover the whole entry; otherwise a valid part inside a wrong
        // text would be enough to accept it.
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(rowPatterns[row]));
        accepted = pattern.isValid() && pattern.match(text).hasMatch();
    }
    if (accepted) {
        // A typed value belongs to the user, so it must no longer be rewritten from the old length
        // when the unit changes.
        lengthValues.remove(row);
        if (row == 1) {
            boardWidth = width;
            boardHeight = height;
        }
        // Set before UpdateValueAll so that the valuation it asks for is already marked as the
        // user's. Valuations started by SetSizeInfo or SetLayerCount do not set this flag.
        m_askedByUser = true;
        UpdateValueAll();
        return;
    }
    // An item row left with the panel's own text is no mistake, even when that text does not fit
    // the input pattern, as with "No analysis". The board rows get no such exception.
    if (row >= kFirstItemRow && row < rowValueTexts.size() && text == rowValueTexts[row]) return;
    QTableWidgetItem* cell = ui->tableWidget->item(row, 1);
    if (!cell) return;
    editedItem = cell;
    formatMessageBox->setText(orderform::PanelText("Wrong format !") + QStringLiteral("\r\n") + cell->toolTip());
    formatMessageBox->show();
}

// The timer has the panel as its context, so the postponed step is dropped if the panel is
// destroyed first.
void ZrAuditOP::OnCloseMsg() {
    // Once the box has gone and the panel has the focus back: an editor
    // opened while the box still closes would lose the focus and close.
    QTimer::singleShot(0, this, [this] {
        // The rejected cell may have been replaced since; only a cell that
        // is still in the table is edited again.
        QTableWidget* table = ui->tableWidget;
        // The stored pointer is only compared with the table's present cells until a match is
        // found, since the cell behind it may have been deleted.
        for (int row = 0; editedItem && row < table->rowCount(); ++row)
            if (table->item(row, 1) == editedItem) {
                table->setCurrentItem(editedItem);
                table->editItem(editedItem);
                return;
            }
        editedItem = nullptr;
    });
}

void ZrAuditOP::OnitemDoubleClicked(QTableWidgetItem* item) {
    if (!item || item->column() != 1) return;
    if (item->row() == 0) Q_EMIT ShowLayerCntDlg();
    if (item->row() == 1) Q_EMIT ShowCalPCBSizeDlg();
}

void ZrAuditOP::on_btn_order_clicked() { Q_EMIT orderBtnClickedOpenTips(); }

void ZrAuditOP::on_btn_dfm_clicked() {
    if (Ready()) Q_EMIT ShowAuditPreDlg();
}

void ZrAuditOP::on_craftParam_clicked() { Q_EMIT ShowPCBParamDlg(); }

void ZrAuditOP::on_btn_measure_clicked() {
    if (Ready()) Q_EMIT ShowMeasureDlg();
}

void ZrAuditOP::on_btn_simpic_clicked() { ClickSimpic(); }

// Does nothing when the simulated picture is already showing, so repeated clicks neither send the
// switch again nor add another usage record. ClickActual is the mirror image.
void ZrAuditOP::ClickSimpic() {
    if (!Ready() || !winMsg->workspace) return;
    ZrContext* context = winMsg->workspace->GetActiveContext();
    if (!context || context->GetShowImage()) return;
    Q_EMIT winMsg->UpdateShowPic(true);
    RecordUsage(11);
}

void ZrAuditOP::on_btn_actual_clicked() { ClickActual(); }

void ZrAuditOP::ClickActual() {
    if (!Ready() || !winMsg->workspace) return;
    ZrContext* context = winMsg->workspace->GetActiveContext();
    if (!context || !context->GetShowImage()) return;
    Q_EMIT winMsg->UpdateShowPic(false);
    RecordUsage(12);
}

void ZrAuditOP::on_btn_home_clicked() { Commands()->on_btn_home_clicked(); }
void ZrAuditOP::on_btn_left_clicked() { Commands()->on_btn_left_clicked(); }
void ZrAuditOP::on_btn_right_clicked() { Commands()->on_btn_right_clicked(); }
void ZrAuditOP::on_btn_up_clicked() { Commands()->on_btn_up_clicked(); }
void ZrAuditOP::on_btn_down_clicked() { Commands()->on_btn_down_clicked(); }
void ZrAuditOP::on_btn_zoomIn_clicked() { Commands()->on_btn_zoomIn_clicked(); }
void ZrAuditOP::on_btn_zoomOut_clicked() { Commands()->on_btn_zoomOut_clicked(); }

ZrViewCommands* ZrAuditOP::Commands() {
    // Created on first use and then kept, with the panel as its parent.
    if (!m_commands) m_commands = new ZrViewCommands(this);
    // The commands act on the bridge of the moment.
    m_commands->winMsg = winMsg;
    return m_commands;
}

void ZrAuditOP::resizeEvent(QResizeEvent* event) {
    const double dpi = ZrDpiFactor();
    QTableWidget* table = ui->tableWidget;
    // Room is kept for the vertical scroll bar, which appears once the item
    // rows fill the table and would otherwise cover the button column.
    const int scrollBar = table->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The name column takes what the other two leave. For a factor of 1, a table 400 wide and a
    // scroll bar of 17, it gets 400 - 165 - 17 - 2 = 216; with 115 and 40 for the others that
    // makes 371, so 29 pixels stay free for the scroll bar and margins.
    table->setColumnWidth(0, table->width() - static_cast<int>(165 * dpi) - scrollBar - 2);
    table->setColumnWidth(1, static_cast<int>(115 * dpi));
    table->setColumnWidth(2, static_cast<int>(40 * dpi));
    ResizePriceTable();
    QWidget::resizeEvent(event);
}

QString ZrAuditOP::GetRowValue(const QString& key) const {
    const int row = rowKeys.indexOf(key);
    if (row < 0) return QString();
    const QTableWidgetItem* cell = ui->tableWidget->item(row, 1);
    return cell ? cell->text() : QString();
}

int ZrAuditOP::GetLayerCount() const {
    bool ok = false;
    // A failed conversion returns 0, which could pass for a count, so `ok` decides: "4" gives 4,
    // while an empty cell gives -1.
    const int count = GetRowValue(QStringLiteral("Layercnt")).toInt(&ok);
    return ok ? count : -1;
}

// Returns the stored numbers, not the cell's text. They are negative while no size is known, so
// callers have to check before calculating with them.
void ZrAuditOP::GetSize(double& width, double& height) const {
    width = boardWidth;
    height = boardHeight;
}

void ZrAuditOP::SelectItemRow(const QString& name) {
    QTableWidget* table = ui->tableWidget;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem* first = table->item(row, 0);
        const bool selected = first && first->text() == name;
        for (int column = 0; column < table->columnCount(); ++column)
            if (QTableWidgetItem* cell = table->item(row, column)) cell->setSelected(selected);
    }
}

void ZrAuditOP::ClickRowCheckButton(int row) {
    // Emitting the signal runs the connected handlers directly, whether or not the button is
    // visible or enabled. A row without a button is skipped.
    if (auto* button = qobject_cast<QPushButton*>(ui->tableWidget->cellWidget(row, 2))) Q_EMIT button->clicked();
}

QRect ZrAuditOP::GetCheckButtonRect(int row) const {
    const auto* button = qobject_cast<QPushButton*>(ui->tableWidget->cellWidget(row, 2));
    if (!button) return QRect();
    const QTableWidget* table = ui->tableWidget;
    const int left = table->columnWidth(0) + table->columnWidth(1) + x() + 10;
    // The button's y is relative to the table's visible area, so the rectangle moves as the table
    // is scrolled and must be asked for again afterwards.
    const int top = y() + button->y() + 92;
    return QRect(left, top, button->width(), button->height());
}

// Reads back what the view has stored, including its last valuation, and does not itself request a
// new one.
void ZrAuditOP::RestoreFromView() {
    ZrGLWidget* view = CurrentView();
    if (!view) return;
    const ZrViewAuditState* state = view->AuditState();
    if (QTableWidgetItem* cell = ui->tableWidget->item(0, 1)) cell->setText(QString::number(state->layerCount));
    boardWidth = state->boardWidth;
    boardHeight = state->boardHeight;
    sizeKind = 1;
    if (QTableWidgetItem* cell = ui->tableWidget->item(1, 1))
        cell->setText(orderform::SizeText(boardWidth, boardHeight));
    if (state->valuation) ShowValuation(*state->valuation);
}

ZrGLWidget* ZrAuditOP::CurrentView() const {
    return winMsg && winMsg->mainWidget ? winMsg->mainWidget->GetCurrentGLWidget() : nullptr;
}

// True also guarantees that winMsg is set, which is why callers use it without a further check
// after this test; the workspace still needs its own.
bool ZrAuditOP::Ready() const { return winMsg && winMsg->ready; }

void ZrAuditOP::RecordUsage(int operationId) const {
    ZrNetConnect::GetInstance()->AddOperationRecord(ZrOperationInfo(operationId));
}
