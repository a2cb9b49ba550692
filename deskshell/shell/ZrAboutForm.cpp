/*
 * Creates the rows and labels of the About forms and returns each layout or label for the caller
 * to place. Widgets belong to the given owner at once, while a row gets its parent when the caller
 * adds it to a layout.
 */
#include "deskshell/shell/ZrAboutForm.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "deskshell/shell/ZrButtonStyle.h"

namespace zrabout {

namespace {

void SetPointSize(QWidget* widget, int points)
{
    // Works on a copy of the current font, so family and weight stay as they are.
    QFont font = widget->font();
    font.setPointSize(points);
    widget->setFont(font);
}

}  // namespace

QLayout* MakeTitleRow(QWidget* owner, QLabel*& icon, QLabel*& name, QLabel*& version)
{
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    icon = new QLabel(owner);
    icon->setObjectName(QStringLiteral("label_icon"));
    icon->setFixedSize(50, 50);
    icon->setScaledContents(true);
    name = new QLabel(owner);
    name->setObjectName(QStringLiteral("label_name"));
    version = new QLabel(owner);
    version->setObjectName(QStringLiteral("label_version"));
    SetPointSize(name, 20);
    SetPointSize(version, 15);
    for (QLabel* label : {name, version}) label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    row->addWidget(icon);
    row->addWidget(name);
    row->addWidget(version);
    // Takes up the spare width, which keeps the icon and labels together at the left.
    row->addStretch();
    return row;
}

QLayout* MakeOkRow(QWidget* owner, QPushButton*& ok)
{
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 10, 0, 0);
    ok = new QPushButton(owner);
    // The automatic connection of slots depends on this name: on_btn_ok_clicked is matched to
    // btn_ok.
    ok->setObjectName(QStringLiteral("btn_ok"));
    ok->setMinimumSize(76, 27);
    SetPointSize(ok, 12);
    ok->setStyleSheet(ZrGreyButtonStyle());
    // Placed before the button, the stretch pushes it to the right edge.
    row->addStretch();
    row->addWidget(ok);
    return row;
}

QLabel* MakeTextLabel(QWidget* owner, const char* name, const QString& text, const QString& family, int points,
                      bool links)
{
    auto* label = new QLabel(text, owner);
    label->setObjectName(QString::fromLatin1(name));
    QFont font = label->font();
    if (!family.isEmpty()) font.setFamily(family);
    font.setPointSize(points);
    label->setFont(font);
    label->setOpenExternalLinks(links);
    return label;
}

QString PanelStyle()
{
    // Without a selector these colours also reach the child widgets, so the labels get white text.
    return QStringLiteral("background-color: rgb(39, 39, 39);\ncolor: rgb(255, 255, 255);");
}

}  // namespace zrabout
