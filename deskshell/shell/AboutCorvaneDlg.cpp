/*
 * Builds the About dialog once, in the constructor, as a single styled panel stacked from top to
 * bottom: title row, free space, text lines, a contact grid and the OK row. The zrabout helpers
 * create the labels and the button and hand some of them back through the public member pointers,
 * which the dialog then fills with its own texts and logo.
 */
#include "deskshell/shell/AboutCorvaneDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "deskshell/shell/ZrAboutForm.h"

namespace {

const char* const kLogo = ":/icon/img/tool_img/corvane_icon.png";

}  // namespace

AboutCorvaneDlg::AboutCorvaneDlg(QWidget* parent) : ZrDialog(parent)
{
    // Must come first: label_icon and btn_ok are null until the form is built.
    BuildForm();
    setWindowIcon(QIcon(QString::fromLatin1(kLogo)));
    label_icon->setPixmap(QPixmap(QString::fromLatin1(kLogo)));
    // Replaces the title set in BuildForm and, unlike that one, is not translated.
    setWindowTitle(QStringLiteral("About Us"));
    connect(btn_ok, &QPushButton::clicked, this, &QWidget::hide);
}

void AboutCorvaneDlg::BuildForm()
{
    setObjectName(QStringLiteral("AboutCorvaneDlg"));
    resize(548, 264);
    setWindowTitle(tr("AboutCorvaneDlg"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("widget"));
    panel->setStyleSheet(zrabout::PanelStyle());
    outer->addWidget(panel);

    auto* column = new QVBoxLayout(panel);
    column->setSpacing(6);
    column->setContentsMargins(25, 15, 25, 15);
    // Sets the three label members, so their texts can only be given afterwards.
    column->addLayout(zrabout::MakeTitleRow(panel, label_icon, label_name, label_version));
    label_name->setText(tr("  Corvane"));
    label_version->setText(tr("Version v1.1"));
    // Takes up the spare height, keeping the title at the top and the remaining rows at the
    // bottom.
    column->addStretch();

    const QString arial = QStringLiteral("Arial");
    QLabel* maker = zrabout::MakeTextLabel(panel, "label_6", tr("Ostrel"), arial, 14);
    // Works on a copy, since a label's font can only be changed by setting a new one; family and
    // size stay as the helper chose them.
    QFont normal = maker->font();
    normal.setWeight(QFont::Normal);
    maker->setFont(normal);
    column->addWidget(maker);
    column->addWidget(zrabout::MakeTextLabel(panel, "label_7", tr("Ostrel Electronics Ltd."), arial, 14));
    column->addWidget(
        zrabout::MakeTextLabel(panel, "label_8", tr("All rights reserved."),
                               arial, 14));

    auto* contacts = new QGridLayout();
    contacts->setSpacing(6);
    contacts->addWidget(
        zrabout::MakeTextLabel(panel, "label_10", tr("Skype: ostrel.support"), arial, 11, true), 0, 0);
    contacts->addWidget(
        zrabout::MakeTextLabel(panel, "label_11", tr("Whatsapp: +00 000 0000 0000"), arial, 11, true), 0, 1);
    contacts->addWidget(
        zrabout::MakeTextLabel(panel, "label_9", tr("Phone: +00 000 0000 0000"), arial, 11, true), 1, 0);
    contacts->addWidget(
        zrabout::MakeTextLabel(panel, "label_12", tr("E-mail: support@ostrel.example"), arial, 11, true), 1, 1);
    column->addLayout(contacts);

    // Creates btn_ok, which the next line and the constructor's connection use.
    column->addLayout(zrabout::MakeOkRow(panel, btn_ok));
    btn_ok->setText(tr("OK"));
}
