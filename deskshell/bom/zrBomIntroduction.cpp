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
    // The form's height holds the text in the font it was laid out for; a
    // wider font wraps into more lines, and the dialog grows so that none is cut.
    const int needed = layout()->totalHeightForWidth(width());
    if (needed > height())
        resize(width(), needed);
}

void zrBomIntroduction::closeBtnClick()
{
    reject();
}
