#include "deskshell/bom/zrBomIntroduction.h"

#include "ui_zrBomIntroduction.h"

zrBomIntroduction::zrBomIntroduction(QWidget* parent) : QDialog(parent)
{
    form = new Ui_zrBomIntroduction;
    form->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    connect(form->pushButtonClose, &QPushButton::clicked, this, &zrBomIntroduction::closeBtnClick);
}

zrBomIntroduction::~zrBomIntroduction()
{
    delete form;
}

void zrBomIntroduction::setContentText(const QString& text)
{
    form->labelcontents->setText(text);
    form->labelcontents->adjustSize();
}

void zrBomIntroduction::closeBtnClick()
{
    reject();
}
