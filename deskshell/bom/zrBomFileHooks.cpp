// The analysis window's actions that belong to the BOM information upload
// and the window's links. Until those are built each slot does only what
// the window itself needs of it.
#include "deskshell/bom/zrBomFileAnalysis.h"

#include "ui_zrBomFileAnalysis.h"

void zrBomFileAnalysis::linkActivated(QString) {}

void zrBomFileAnalysis::onUploadBomInfo(QString, int, int) {}

void zrBomFileAnalysis::returnHome()
{
    form->stackedWidget->setCurrentIndex(0);
}

void zrBomFileAnalysis::functionIntroduction() {}

void zrBomFileAnalysis::linkActivatedBomCase(QString) {}

void zrBomFileAnalysis::linkActivatedIntroduction(QString) {}
