// The impedance table side of the calculator as far as the stack-up needs
// it: the unit list, one row per impedance line and the refresh that keeps
// the rows in step with the stack-up. The calculations, structure pages and
// reports hang off the slots below, which accept their signals and do
// nothing more yet.
#include "deskshell/impedance/zrImpedanceCalcu.h"

void zrImpedanceCalcu::initUnitList()
{
    ui.comboBoxUnit->clear();
    ui.comboBoxUnit->addItems({QStringLiteral("MIL"), QStringLiteral("MM")});
    ui.comboBoxUnit->setCurrentIndex(0);
}

void zrImpedanceCalcu::initImpedanceTable()
{
    ui.tableWidgetImpedance->viewport()->installEventFilter(this);
}

void zrImpedanceCalcu::addImpedanceRow()
{
    // No stack-up, no impedance line to compute on it.
    if (stackLayers.isEmpty()) return;
    ui.tableWidgetImpedance->insertRow(ui.tableWidgetImpedance->rowCount());
}

void zrImpedanceCalcu::showImpedanceRow(int row)
{
    if (row >= 0 && row < ui.tableWidgetImpedance->rowCount()) currentImpedanceRow = row;
}

void zrImpedanceCalcu::refreshImpedanceRows(bool, bool) {}

void zrImpedanceCalcu::unitIndexChanged(int) {}
void zrImpedanceCalcu::testLayerIndexChanged(int) {}
void zrImpedanceCalcu::impeIndexChanged(int) {}
void zrImpedanceCalcu::topIndexChanged(int) {}
void zrImpedanceCalcu::botIndexChanged(int) {}
void zrImpedanceCalcu::showMenuImpedance(const QPoint&) {}
void zrImpedanceCalcu::delImpedanceAction() {}
void zrImpedanceCalcu::impedanceClickitemChanged(QTableWidgetItem*) {}
void zrImpedanceCalcu::cellImpedanceChanged(int, int) {}
void zrImpedanceCalcu::addNewImpedanceRecord() {}
void zrImpedanceCalcu::pushButtonOSW1Calculation() {}
void zrImpedanceCalcu::pushButtonISW1Calculation() {}
void zrImpedanceCalcu::pushButtonODW1Calculation() {}
void zrImpedanceCalcu::pushButtonODS1Calculation() {}
void zrImpedanceCalcu::pushButtonIDW1Calculation() {}
void zrImpedanceCalcu::pushButtonIDS1Calculation() {}
void zrImpedanceCalcu::pushButtonOCSW1Calculation() {}
void zrImpedanceCalcu::pushButtonOCSD1Calculation() {}
void zrImpedanceCalcu::pushButtonOCDW1Calculation() {}
void zrImpedanceCalcu::pushButtonOCDS1Calculation() {}
void zrImpedanceCalcu::pushButtonOCDD1Calculation() {}
void zrImpedanceCalcu::pushButtonICSW1Calculation() {}
void zrImpedanceCalcu::pushButtonICSD1Calculation() {}
void zrImpedanceCalcu::pushButtonICDW1Calculation() {}
void zrImpedanceCalcu::pushButtonICDS1Calculation() {}
void zrImpedanceCalcu::pushButtonICDD1Calculation() {}
void zrImpedanceCalcu::calculationAllImpedance() {}
void zrImpedanceCalcu::exportTmpedanceTable() {}
void zrImpedanceCalcu::inverseCalculationAllImpedance() {}
void zrImpedanceCalcu::pushButtonZ0Calculation() {}
void zrImpedanceCalcu::pushButtonMakeImpedance() {}
QString zrImpedanceCalcu::getImpedanceMode(int) { return QString(); }
void zrImpedanceCalcu::onProcessOptUpdata(int, int, int, int) {}
void zrImpedanceCalcu::editingFinishedLayerOSW1() {}
void zrImpedanceCalcu::editingFinishedLayerISW1() {}
void zrImpedanceCalcu::editingFinishedLayerODW1() {}
void zrImpedanceCalcu::editingFinishedLayerIDW1() {}
void zrImpedanceCalcu::editingFinishedLayerOCSW1() {}
void zrImpedanceCalcu::editingFinishedLayerOCDW1() {}
void zrImpedanceCalcu::editingFinishedLayerICSW1() {}
void zrImpedanceCalcu::editingFinishedLayerICDW1() {}
