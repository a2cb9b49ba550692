/*
 * Builds the dialog from the shared About building blocks, fills in its texts and closes it on OK.
 * The blocks hand back the created widgets through the public pointers, which are null until the
 * form is built.
 */
#include "deskshell/shell/ZrAbout.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "deskshell/shell/ZrAboutForm.h"

ZrAbout::ZrAbout(QWidget* parent) : ZrDialog(parent)
{
    // Has to come first, as it creates the labels used below. The name it sets is replaced by the
    // next line.
    BuildForm();
    label_name->setText(tr("Tollard"));
    // A picture the launcher program carries among its resources.
    label_icon->setPixmap(QPixmap(QStringLiteral(":/ZrZiviDuzor/star.png")));
}

void ZrAbout::BuildForm()
{
    setObjectName(QStringLiteral("ZrAbout"));
    resize(494, 238);
    setWindowTitle(tr("ZrAbout"));
    setStyleSheet(zrabout::PanelStyle());
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(25, 15, 25, 15);
    // The numbers passed with the rows are stretch weights: title 2, gap 1, text 4 and OK row 2
    // share the height.
    column->addLayout(zrabout::MakeTitleRow(this, label_icon, label_name, label_version), 2);
    label_name->setText(tr("  Tollard"));
    label_version->setText(tr("Version v1.0"));
    column->addStretch(1);

    auto* text = new QVBoxLayout();
    text->setSpacing(6);
    const QString family;
    text->addWidget(zrabout::MakeTextLabel(this, "label_6", tr("OEC"), family, 12));
    text->addWidget(zrabout::MakeTextLabel(this, "label_4", tr("Ostrel Electronics Ltd."), family, 12));
    text->addWidget(
        zrabout::MakeTextLabel(this, "label_7", tr("All rights reserved."),
                               family, 12));
    text->addWidget(zrabout::MakeTextLabel(
        this, "label_5", tr("Phone: +00 000 0000  E-mail: info@ostrel.example"), family, 12, true));
    column->addLayout(text, 4);

    column->addLayout(zrabout::MakeOkRow(this, btn_ok), 2);
    btn_ok->setText(tr("OK"));
    // Finds the OK button by its object name and connects it to on_btn_ok_clicked, so it must run
    // after the button exists.
    QMetaObject::connectSlotsByName(this);
}

void ZrAbout::on_btn_ok_clicked()
{
    close();
}
