// The calculation requests of the impedance calculator: a row's record goes
// to the impedance service, forward (the impedance of the geometry) or
// inverse (the width, spacing or distance that gives a target), and the
// answer or the failure changes the row. The rules of the block and of the
// answers are widget-free (ImpedanceRequests); these members read the rows,
// call the service through the network facade and write the cells.
#include <QPushButton>

#include "deskshell/impedance/zrImpedanceCalcu.h"
#include "deskshell/impedance/zrImpedanceConfigSetting.h"
#include "deskshell/impedance/zrMaterialList.h"
#include "deskshell/net/NetFacadeSettings.h"
#include "deskshell/net/ZrNetConnect.h"

// Marks the calculator busy while it lives; nested scopes share one busy
// period (a whole-table run calls the single-row calculation).
class CalculationScope {
public:
    // Only a reference is taken, so the calculator has to outlive the scope.
    explicit CalculationScope(zrImpedanceCalcu& calculator) : m_calculator(calculator)
    {
        m_calculator.setCalculationPending(true);
    }
    // The release sits in the destructor, so each way out of the enclosing block, an early return
    // included, gives the widgets back.
    ~CalculationScope() { m_calculator.setCalculationPending(false); }
    // A copy would release a second time for one entry and end the busy period too early, so
    // copying is ruled out.
    CalculationScope(const CalculationScope&) = delete;
    CalculationScope& operator=(const CalculationScope&) = delete;

private:
    zrImpedanceCalcu& m_calculator;
};

namespace {

// The usage record of a report export.
constexpr int kImpedanceExportOperation = 44;

// The result code of a calculation from the service's code.
int CalculationResult(int code)
{
    // Zero passes through, -1 and -2 both become -1, and each other code becomes -2: a service
    // code of -2 gives -1, a code of 7 gives -2. The callers also return -1 for a row without a
    // record and for a row that changed during the call.
    if (code == 0) return 0;
    return code == -1 || code == -2 ? -1 : -2;
}

}  // namespace

// The whole block is assigned, so anything set in it beforehand is lost. calculateInverse
// therefore sets inverseTarget after this call.
void zrImpedanceCalcu::toCalcParameters(const ImpedanceParameters& record, ImpedanceCalcParameters& block)
{
    block = impedance::CalcBlockOf(record);
}

void zrImpedanceCalcu::splitInverseResult(const QVector<double>& values, double& first, double& second)
{
    impedance::SplitInverseResult(values, first, second);
}

// Calls must come in pairs, which CalculationScope takes care of. Only the outermost pair touches
// the widgets; the inner ones just move the depth counter.
void zrImpedanceCalcu::setCalculationPending(bool pending)
{
    // The old depth is compared: the first entry sees 0 and goes on with depth 1, a nested entry
    // sees 1, raises it to 2 and leaves.
    if (pending && calculationDepth++ > 0) return;
    // The new depth is compared: going from 2 to 1 leaves here, going from 1 to 0 falls through to
    // the restore.
    if (!pending && --calculationDepth > 0) return;
    if (pending) {
        // The calculation buttons, the table, the stack-up editing and the
        // two dialogs that change the rows stay disabled until the answer.
        QVector<QWidget*> widgets = {ui.pushButtonZ0Calculation, ui.pushButtonAllCalculation,
                                     ui.pushButtonAllInverseCalculation, ui.pushButtonAddImpedance,
                                     ui.tableWidgetImpedance, ui.tableWidgetStack, ui.lineEditLayerCnt,
                                     ui.comboBoxBoardThickness, ui.comboBoxCopperThickness,
                                     ui.comboBoxStructure, ui.comboBoxUnit, ui.pushButtonLoadStack,
                                     ui.pushButtonParameterConfig, materialListDlg, configSettingDlg};
        // The pages' buttons are collected by a search, so a push button added to a page is
        // covered without being listed above.
        for (QPushButton* button : ui.stackedWidget->findChildren<QPushButton*>()) widgets.append(button);
        enabledBeforeCalculation.clear();
        for (QWidget* widget : widgets) {
            // A null entry, such as a dialog pointer that is not set, is passed over.
            if (!widget) continue;
            // The state is noted before the widget is disabled, so a control that was already
            // disabled comes back disabled and not enabled.
            enabledBeforeCalculation.append({widget, widget->isEnabled()});
            widget->setEnabled(false);
        }
        return;
    }
    for (const auto& [widget, enabled] : enabledBeforeCalculation) widget->setEnabled(enabled);
    enabledBeforeCalculation.clear();
    // A configuration change noted during the busy period is carried out only now, with the depth
    // back at zero and the widgets restored. The flag is cleared before the call, so a change
    // noted during the call is not wiped out afterwards.
    if (configurationChangedWhileBusy) {
        configurationChangedWhileBusy = false;
        configurationChange();
    }
}

// Decides after a service call whether the answer still belongs to the row. The item pointer
// catches a removed or shifted row, the record comparison catches a row edited in place.
bool zrImpedanceCalcu::rowStillHolds(int row, const QTableWidgetItem* item, const ImpedanceParameters& sent) const
{
    QTableWidget* table = ui.tableWidgetImpedance;
    // The stored pointer is only compared here. It may be followed below because the table has
    // just confirmed that it still holds this item; removing a row deletes its items.
    if (row < 0 || row >= table->rowCount() || table->item(row, kColumnWidth) != item) return false;
    return item->data(kRecordRole).userType() == qMetaTypeId<ImpedanceParameters>() && rowRecord(row) == sent;
}

// Writes only the cells the answer changed, as told by the flags. The record's values are turned
// into text for the current display unit, and setImpedanceCellText drops a write to a cell that is
// disabled for the row's mode.
void zrImpedanceCalcu::writeRecordCells(int row, const ImpedanceParameters& record,
                                        const impedance::CellWrites& cells)
{
    const int unit = unitFlag();
    if (cells.width) setImpedanceCellText(row, kColumnWidth, record.textW1(unit));
    if (cells.spacing) setImpedanceCellText(row, kColumnSpacing, record.textS1(unit));
    if (cells.distance) setImpedanceCellText(row, kColumnDistance, record.textD1(unit));
}

// The common entry check of the requests: null for an index outside the table, a missing width
// item or an item without a record. The type is checked here, so callers may read the record with
// rowRecord afterwards.
QTableWidgetItem* zrImpedanceCalcu::recordItem(int row) const
{
    const QTableWidget* table = ui.tableWidgetImpedance;
    if (row < 0 || row >= table->rowCount()) return nullptr;
    QTableWidgetItem* item = table->item(row, kColumnWidth);
    if (!item || item->data(kRecordRole).userType() != qMetaTypeId<ImpedanceParameters>()) return nullptr;
    return item;
}

// Forward calculation of one row. With fromPage the values on the parameter page replace those of
// the stored record first; without it the stored record is sent as it is. Returns 0, -1 or -2,
// where -1 also covers a row with no record or one that changed while waiting.
int zrImpedanceCalcu::calculateImpedanceRow(int row, bool showMessage, bool fromPage)
{
    QTableWidgetItem* item = recordItem(row);
    if (!item) return -1;
    // This copy stays untouched, because the table still holds these values while the request
    // runs. rowStillHolds has to compare with it and not with the working copy, which may carry
    // page values the table has not seen.
    const ImpedanceParameters sent = rowRecord(row);
    ImpedanceParameters record = sent;
    if (fromPage) readParameterPage(row, record);
    ImpedanceCalcParameters block;
    toCalcParameters(record, block);

    QString message;
    double answer = 0;
    int code = 0;
    {
        // The scope covers just the call. Leaving it can run a postponed configurationChange,
        // which is why the row is compared only afterwards. In a whole-table run the outer scope
        // keeps the widgets disabled beyond this block.
        const CalculationScope busy(*this);
        code = ZrNetConnect::GetInstance()->CalculationImpedance(block, net_facade_settings::ImpedanceUrl(),
                                                                 message, answer);
    }
    if (code != 0 && showMessage) this->showMessage(message);
    // The row was changed or removed meanwhile: the answer is not its own.
    if (!rowStillHolds(row, item, sent)) return -1;
    // A failed call comes through here as well, with the last argument false, so the result cell
    // and the stored record are updated on failure too.
    const impedance::CellWrites cells = impedance::ApplyForwardAnswer(record, answer, fromPage && code == 0);
    setActualImpedance(row, record.textImpedance(), isImpedanceMatched(record.impedance, record.demand));
    storeRowRecord(row, record);
    // After a failure the width, spacing and distance cells keep their text; only the result has
    // changed.
    if (code != 0) return CalculationResult(code);
    writeRecordCells(row, record, cells);
    ui.tableWidgetImpedance->selectRow(row);
    // The page is filled from the stored record, so this has to follow storeRowRecord.
    showImpedanceRow(row);
    return 0;
}

// Solves one quantity for a row from the values on the page. Unlike the forward calculation, a
// failed call returns before anything is written, so the row keeps its record, its cells and its
// result.
int zrImpedanceCalcu::calculateInverse(int row, int inverseTarget)
{
    QTableWidgetItem* item = recordItem(row);
    if (!item) return -1;
    const ImpedanceParameters sent = rowRecord(row);
    ImpedanceParameters record = sent;
    readParameterPage(row, record);
    ImpedanceCalcParameters block;
    toCalcParameters(record, block);
    // Set after toCalcParameters, which overwrites the whole block.
    block.inverseTarget = inverseTarget;

    QString message;
    QVector<double> values;
    int code = 0;
    {
        const CalculationScope busy(*this);
        code = ZrNetConnect::GetInstance()->CalculationImpedanceInverse(
            block, net_facade_settings::ImpedanceUrl(), message, values);
    }
    if (code != 0) {
        showMessage(message);
        return CalculationResult(code);
    }
    if (!rowStillHolds(row, item, sent)) return -1;
    // The flags returned here limit writeRecordCells to the cells this target changed.
    const impedance::CellWrites cells = impedance::ApplyInverseAnswer(record, inverseTarget, values);
    writeRecordCells(row, record, cells);
    setActualImpedance(row, record.textImpedance(), isImpedanceMatched(record.impedance, record.demand));
    storeRowRecord(row, record);
    showImpedanceRow(row);
    return 0;
}

// Works on the row last shown, with the page's values and with the service's message on failure.
void zrImpedanceCalcu::pushButtonZ0Calculation()
{
    if (isCalculationPending()) return;
    calculateImpedanceRow(currentImpedanceRow, true, true);
}

void zrImpedanceCalcu::calculationAllImpedance()
{
    if (isCalculationPending()) return;
    // This outer scope makes one busy period of the run: the scope inside each
    // calculateImpedanceRow only moves the depth from 1 to 2 and back, so the widgets do not
    // flicker between rows.
    const CalculationScope busy(*this);
    QTableWidget* table = ui.tableWidgetImpedance;
    for (int row = 0; row < table->rowCount(); ++row) {
        table->selectRow(row);
        // This is more than display: showImpedanceRow renews the structure code and dielectric
        // heights in the stored record, and the calculation below sends that record.
        showImpedanceRow(row);
        const std::optional<QString> test = rowLayers(row).test;
        // Rows without a test layer, or with the kNewLayer entry, are skipped. Messages are off,
        // so one failing row does not interrupt the rest.
        if (test && *test != QLatin1String(impedance::kNewLayer)) calculateImpedanceRow(row, false, false);
    }
    showImpedanceRow(currentImpedanceRow);
}

// One step of the whole-table inverse run. It opens no scope of its own; the caller must hold the
// busy state.
void zrImpedanceCalcu::inverseCalculateTableRow(int row)
{
    QTableWidget* table = ui.tableWidgetImpedance;
    table->selectRow(row);
    // Comes before the record is read, because it may store new dielectric heights. Taken earlier,
    // the copy would no longer equal the table's record and rowStillHolds would reject the answer.
    showImpedanceRow(row);
    const std::optional<QString> test = rowLayers(row).test;
    QTableWidgetItem* item = recordItem(row);
    const int mode = rowMode(row);
    if (!test || *test == QLatin1String(impedance::kNewLayer) || mode < 0 || !item) return;
    const ImpedanceParameters sent = rowRecord(row);
    ImpedanceParameters record = sent;
    const QTableWidgetItem* distance = table->item(row, kColumnDistance);
    // The request depends on which cells are still empty, judged by their text; a distance item
    // that does not exist counts as empty.
    ImpedanceCalcParameters block = impedance::WholeTableInverseRequest(
        record, mode, item->text().isEmpty(), !distance || distance->text().isEmpty(), etchAllowance(row, true));

    QString message;
    QVector<double> values;
    const int code = ZrNetConnect::GetInstance()->CalculationImpedanceInverse(
        block, net_facade_settings::ImpedanceUrl(), message, values);
    if (!rowStillHolds(row, item, sent)) return;
    if (code == 0) {
        const impedance::CellWrites cells = impedance::ApplyWholeTableInverseAnswer(record, block, mode, values);
        writeRecordCells(row, record, cells);
    } else {
        // On failure the old result is dropped by recording 0, while the width, spacing and
        // distance stay as they were.
        record.impedance = 0;
    }
    setActualImpedance(row, record.textImpedance(), isImpedanceMatched(record.impedance, record.demand));
    storeRowRecord(row, record);
    if (code == 0) {
        table->selectRow(row);
        showImpedanceRow(row);
    }
}

void zrImpedanceCalcu::inverseCalculationAllImpedance()
{
    if (isCalculationPending()) return;
    const CalculationScope busy(*this);
    // The row count is read again for each pass, so the loop stays inside the table if it shrinks
    // during a call.
    for (int row = 0; row < ui.tableWidgetImpedance->rowCount(); ++row) inverseCalculateTableRow(row);
    ui.tableWidgetImpedance->selectRow(currentImpedanceRow);
    showImpedanceRow(currentImpedanceRow);
}

namespace {

// The one body of all page buttons that solve the same quantity: the row
// shown on the page, refused while another calculation waits.
void PageInverse(zrImpedanceCalcu& calculator, int target)
{
    // The return code is not needed here: calculateInverse has already shown the service's message
    // on failure.
    if (!calculator.isCalculationPending()) calculator.calculateInverse(calculator.impedanceRow(), target);
}

}  // namespace

// The page slots differ only in the quantity they solve. The geometry comes from the row shown, so
// the slot does not pass on which page its button sits.
void zrImpedanceCalcu::pushButtonOSW1Calculation() { PageInverse(*this, impedance::kSolveW1); }
void zrImpedanceCalcu::pushButtonISW1Calculation() { PageInverse(*this, impedance::kSolveW1); }
void zrImpedanceCalcu::pushButtonODW1Calculation() { PageInverse(*this, impedance::kSolveW1); }
void zrImpedanceCalcu::pushButtonIDW1Calculation() { PageInverse(*this, impedance::kSolveW1); }
void zrImpedanceCalcu::pushButtonOCSW1Calculation() { PageInverse(*this, impedance::kSolveW1); }
void zrImpedanceCalcu::pushButtonOCDW1Calculation() { PageInverse(*this, impedance::kSolveW1); }
void zrImpedanceCalcu::pushButtonICSW1Calculation() { PageInverse(*this, impedance::kSolveW1); }
void zrImpedanceCalcu::pushButtonICDW1Calculation() { PageInverse(*this, impedance::kSolveW1); }
void zrImpedanceCalcu::pushButtonODS1Calculation() { PageInverse(*this, impedance::kSolveS1); }
void zrImpedanceCalcu::pushButtonIDS1Calculation() { PageInverse(*this, impedance::kSolveS1); }
void zrImpedanceCalcu::pushButtonOCDS1Calculation() { PageInverse(*this, impedance::kSolveS1); }
void zrImpedanceCalcu::pushButtonICDS1Calculation() { PageInverse(*this, impedance::kSolveS1); }
void zrImpedanceCalcu::pushButtonOCSD1Calculation() { PageInverse(*this, impedance::kSolveD1); }
void zrImpedanceCalcu::pushButtonOCDD1Calculation() { PageInverse(*this, impedance::kSolveD1); }
void zrImpedanceCalcu::pushButtonICSD1Calculation() { PageInverse(*this, impedance::kSolveD1); }
void zrImpedanceCalcu::pushButtonICDD1Calculation() { PageInverse(*this, impedance::kSolveD1); }

// Reports the counts of an export to the service. An export count of zero or less sends nothing.
void zrImpedanceCalcu::onProcessOptUpdata(int layerCnt, int boardThick, int calCnt, int calExport)
{
    if (calExport <= 0) return;
    ZrNetConnect::GetInstance()->AddOperationRecord(
        ZrOperationInfo(kImpedanceExportOperation, layerCnt, boardThick, calCnt, calExport));
}

