/*
 * Builds a modal-capable Yes/No dialog with a framed contents text above a question. Callers fill
 * in the texts, may hide No, and read the answer from the result of exec(), which the two button
 * slots set.
 */
#include "deskshell/shell/zrUpdateTips.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

zrUpdateTips::zrUpdateTips(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("zrUpdateTips"));
    resize(377, 167);
    auto* layout = new QVBoxLayout(this);
    // tr() is evaluated here, so a translator has to be installed before the dialog is built.
    m_group = new QGroupBox(tr("Update Contents"), this);
    m_group->setObjectName(QStringLiteral("groupBox"));
    auto* groupLayout = new QVBoxLayout(m_group);
    m_contents = new QLabel(m_group);
    m_contents->setObjectName(QStringLiteral("labelcontents"));
    m_contents->setWordWrap(true);
    m_contents->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    groupLayout->addWidget(m_contents);
    m_tips = new QLabel(this);
    m_tips->setObjectName(QStringLiteral("labeltips"));
    m_tips->setWordWrap(true);

    auto* buttons = new QHBoxLayout;
    m_yes = new QPushButton(tr("Yes"), this);
    m_yes->setObjectName(QStringLiteral("pushButtonYes"));
    m_yes->setFixedWidth(75);
    // Enter accepts, unless the focus is on another button.
    m_yes->setDefault(true);
    m_no = new QPushButton(tr("No"), this);
    m_no->setObjectName(QStringLiteral("pushButtonNo"));
    m_no->setFixedWidth(75);
    buttons->addStretch(1);
    buttons->addWidget(m_yes);
    buttons->addWidget(m_no);

    layout->addWidget(m_group, 9);
    layout->addWidget(m_tips, 3);
    layout->addLayout(buttons, 1);
    connect(m_yes, &QPushButton::clicked, this, &zrUpdateTips::yesBtnClick);
    connect(m_no, &QPushButton::clicked, this, &zrUpdateTips::noBtnClick);
}

// Hides the button only; Escape and closing the window still reject.
void zrUpdateTips::SetNoButtonVisible(bool visible)
{
    m_no->setVisible(visible);
}

void zrUpdateTips::SetText(const QString& text)
{
    m_tips->setText(text);
}

void zrUpdateTips::setContentText(const QString& text)
{
    m_contents->setText(text);
    m_contents->adjustSize();
}

// Accepting hides the dialog without deleting it, so it can be run again.
void zrUpdateTips::yesBtnClick()
{
    accept();
}

void zrUpdateTips::noBtnClick()
{
    reject();
}
