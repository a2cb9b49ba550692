// The analysis window's actions that belong to the checks, the web shop and
// the BOM information upload. Until those are built each slot does only
// what the window itself needs of it.
#include "deskshell/bom/zrBomFileAnalysis.h"

#include "ui_zrBomFileAnalysis.h"

void zrBomFileAnalysis::searchComponents() {}

void zrBomFileAnalysis::checkCurRowBom() {}

void zrBomFileAnalysis::delCurlRow() {}

void zrBomFileAnalysis::checkAllBom()
{
    blinkCheckButton = false;
}

void zrBomFileAnalysis::refreshRowResult(BomCheckResult&, int) {}

void zrBomFileAnalysis::refreshShoppingNum(int) {}

void zrBomFileAnalysis::bomOnline() {}

void zrBomFileAnalysis::openShoppingCar() {}

void zrBomFileAnalysis::openSearchDlg(QString) {}

void zrBomFileAnalysis::openHtmlDlg(QString, int) {}

void zrBomFileAnalysis::sendShoppingNum() {}

void zrBomFileAnalysis::linkActivated(QString) {}

void zrBomFileAnalysis::onUploadBomInfo(QString, int, int) {}

void zrBomFileAnalysis::returnHome()
{
    form->stackedWidget->setCurrentIndex(0);
}

void zrBomFileAnalysis::functionIntroduction() {}

void zrBomFileAnalysis::linkActivatedBomCase(QString) {}

void zrBomFileAnalysis::linkActivatedIntroduction(QString) {}

void zrBomFileAnalysis::updateBomStatus() {}

QWidget* zrBomFileAnalysis::resultCellWidget(int, STUFILEDATA*, int&)
{
    return nullptr;
}

QWidget* zrBomFileAnalysis::searchCellWidget(int, int)
{
    return nullptr;
}

QWidget* zrBomFileAnalysis::operationCellWidget(int)
{
    return nullptr;
}
